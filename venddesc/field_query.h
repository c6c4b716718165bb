// The field query engine: a short lower-case field code names a value of a VENDDATA record, and
// the engine gives it as display text, one line a call for values that span lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "venddesc/description.h"
#include "venddesc/vend_record.h"

namespace venddesc {

// One row of the field code table: a pattern of lower-case letters, digits and the wild
// characters "?" (any one character) and "#" (a run of digits), the value type and the index
// of the field among those of its type.
struct FieldCodeRow {
  std::string_view pattern;
  std::uint8_t type = 0;
  std::uint8_t sub_index = 0;
};

inline constexpr std::size_t kFieldCodeCount = 315;

// The table in search order, without its end row. A literal row stands before every wildcard
// row, so no wildcard shadows a code the table spells out ("ppc" is found before "p?c").
std::span<const FieldCodeRow> FieldCodeTable();

// The twelve sub-fields of the text blocks that codes "ae?", "oe?" and "se?" select.
std::span<const FieldCodeRow> TextBlockSubTable();

// Whether `code` matches `pattern`; the whole code must be consumed ("pd1" is not "pd").
bool MatchFieldCode(std::string_view pattern, std::string_view code);

// The first row whose pattern matches, or none.
const FieldCodeRow* LookupFieldCode(std::string_view code);

// What GetField returns for a value.
enum class ValueKind {
  kNone,
  kText,             // entries of 31 bytes, one a line
  kFlag,             // "TRUE" / "FALSE"
  kNumber,           // unsigned decimal of a byte or a 16-bit word
  kFixedNumber,      // a 32-bit value as eight digits
  kDate,             // a DOS date word by a pattern
  kDescription,      // the best-fitting product description, wrapped
  kWrappedText,      // a text field wrapped to the width
  kAmount,           // hundredths, 16 or 32 bits
  kProcessor,        // first processor whose flag is set
  kOperatingSystem,  // first system whose flag is set
  kSupportLevel,
  kProductKind,
  kDistribution,
};

ValueKind KindOfType(int value_type);

// Where a value stands in the record and how it reads.
struct FieldPlace {
  ValueKind kind = ValueKind::kNone;
  std::size_t offset = 0;  // in the record
  std::size_t size = 0;    // bytes of the value; for texts the whole field
  std::uint32_t mask = 0;  // flags
  int choice = 0;          // descriptions: 0 the best fit, 1-6 that description
};

// A code resolved against the table and the block rules. The record format keeps the place of
// most fields to itself; those codes resolve to their row (and block) with kind none.
struct ResolvedCode {
  const FieldCodeRow* row = nullptr;  // none: not in the table
  int type = -1;                      // the row's type, or the sub-row's for the text blocks
  std::optional<std::size_t> block;   // the record block the code's characters select
  FieldPlace place;
};

ResolvedCode ResolveFieldCode(std::string_view code);

// Formatters.
std::string FormatUnsigned(std::uint16_t value);
std::string FormatFixedNumber(std::uint32_t value);
std::string FormatCents(std::uint32_t value, std::optional<char> separator = std::nullopt);
std::string FormatDosDate(std::uint16_t date, std::optional<std::string_view> pattern = std::nullopt);

// The enumerations the values read through.
struct FlagName {
  std::string_view name;
  int word;  // 32-bit flag word, counted from the value's place
  std::uint32_t mask;
};
std::span<const FlagName> ProcessorTable();
std::span<const FlagName> SystemTable();
std::span<const std::string_view> SupportLevels();
std::span<const std::string_view> ProductKinds();
std::span<const std::string_view> DistributionStatuses();
std::span<const std::string_view> MonthNames();

// One query at a time: a call with a code starts it, calls without one continue it.
class FieldQuery {
 public:
  // Width wraps the wrapped kinds; a line limit of 0 means 9999; extra is the date pattern for
  // dates and holds the separator for amounts (none: "mm/dd/yy" and ".").
  std::optional<std::string> GetField(std::optional<std::string_view> code, const VendRecord& record,
                                      int width, int line_limit,
                                      std::optional<std::string_view> extra = std::nullopt);
  // Starts a query on a place the caller knows, as a code resolved to it would.
  std::optional<std::string> Begin(const FieldPlace& place, const VendRecord& record, int width,
                                   int line_limit, std::optional<std::string_view> extra = std::nullopt);

 private:
  bool active_ = false;
  FieldPlace place_;
  int remaining_ = 0;
  int width_ = 0;
  std::size_t entry_ = 0;  // text kind: offset of the current entry in the field
  Wrapper wrapper_;
};

}  // namespace venddesc
