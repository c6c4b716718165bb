/*
 * Checks the field query engine from the bottom up: pattern matching, the code table, resolving a
 * code to type, block and place, then whole queries and the formatters they read through. Offsets
 * are written out as plain numbers, so a change to the record layout shows up here. The query
 * tests fill a `VendRecord` by offset and compare the lines that come back; one `FieldQuery`
 * serves several codes in turn, since a call with a code starts afresh.
 */
#include "venddesc/field_query.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace venddesc {
namespace {

struct MatchCase {
  const char* pattern;
  const char* code;
  bool matches;
};

TEST(MatchFieldCode, Table) {
  // "#" needs at least one digit ("rc" fails), "?" stands for exactly one character, and "*" takes
  // one or more, so "a*" matches "abc" but not "a".
  const MatchCase cases[] = {
      {"pd", "pd", true},     {"pd", "pd1", false},   {"pd1", "pd1", true},  {"pd1", "pd", false},
      {"p?c", "p1c", true},   {"p?c", "p1", false},   {"p?c", "p12c", false}, {"r#c", "r12c", true},
      {"r#c", "r1c", true},   {"r#c", "rc", false},   {"r#c", "rxc", false}, {"r#c", "r12", false},
      {"r#i1", "r3i1", true}, {"r#i1", "r3i2", false}, {"pc?", "pc5", true}, {"i?bad", "i1bad", true},
      {"a*", "ab", true},     {"a*", "abc", true},    {"a*", "a", false},    {"", "", true},
      {"", "a", false},       {"ab", "", false},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(MatchFieldCode(c.pattern, c.code), c.matches) << c.pattern << " / " << c.code;
}

TEST(FieldCodeTable, HoldsEveryRowOnce) {
  const auto table = FieldCodeTable();
  ASSERT_EQ(table.size(), kFieldCodeCount);
  int per_type[33] = {};
  for (const FieldCodeRow& row : table) {
    ASSERT_LE(row.type, 32);
    ++per_type[row.type];
  }
  // The counts, indexed by type, add up to 315, which is `kFieldCodeCount`; a row added to the
  // table changes both.
  const int expected[33] = {3, 35, 0, 37, 21, 1, 2, 1, 32, 2, 1,  1, 4, 3, 2, 1, 1,
                            55, 1, 7, 9,  1, 1, 1, 37, 8, 5, 1, 6, 7, 7, 2, 20};
  for (int type = 0; type <= 32; ++type) EXPECT_EQ(per_type[type], expected[type]) << "type " << type;
}

TEST(FieldCodeTable, NoWildcardShadowsALiteralCode) {
  for (const FieldCodeRow& row : FieldCodeTable()) {
    if (row.pattern.find_first_of("?#*") != std::string_view::npos) continue;
    // Compares addresses, not contents: the lookup has to return this very row, so a repeated
    // literal further down fails just as one hidden by an earlier wildcard does.
    EXPECT_EQ(LookupFieldCode(row.pattern), &row) << row.pattern;
  }
  // The literals that wildcard rows would take otherwise.
  for (const char* code : {"ppc", "pfdf", "pfre", "pfrm", "pfrx", "imp", "isp"})
    EXPECT_EQ(LookupFieldCode(code)->pattern, code);
  EXPECT_EQ(LookupFieldCode("p1c")->type, 16);
  EXPECT_EQ(LookupFieldCode("pd")->type, 7);
  EXPECT_EQ(LookupFieldCode("pd1")->type, 25);
  EXPECT_EQ(LookupFieldCode("zz"), nullptr);
}

TEST(ResolveFieldCode, BlockRules) {
  struct Case {
    const char* code;
    int type;
    std::optional<std::size_t> block;
  };
  // The block follows from a character of the code by a fixed stride: 86 bytes from "p1" to "p2",
  // 93 from "i1" to "i2", 97 for the "d" codes, where "b" is block 0, "f" 1 and "u" 12 (7854 +
  // 1164 = 9018). A character without a block still matches its row. "aez" finds its row too, but
  // no sub-row, hence type -1.
  const Case cases[] = {
      {"p1c", 16, 3700}, {"p2c", 16, 3786}, {"p3c", 16, std::nullopt}, {"p1dm", 19, 3700},
      {"i1p", 21, 6069}, {"i2v", 23, 6162}, {"i3p", 21, std::nullopt}, {"i2bad", 1, 6162},
      {"aea", 24, 4657}, {"oeo", 25, 5403}, {"seu", 24, 6783},         {"aez", -1, std::nullopt},
      {"dbma", 8, 7854}, {"dfdd", 9, 7854 + 97}, {"dua", 10, 7854 + 97 * 12}, {"dxdc", 12, std::nullopt},
      {"r12c", 26, std::nullopt},
  };
  for (const Case& c : cases) {
    const ResolvedCode resolved = ResolveFieldCode(c.code);
    ASSERT_NE(resolved.row, nullptr) << c.code;
    EXPECT_EQ(resolved.type, c.type) << c.code;
    EXPECT_EQ(resolved.block, c.block) << c.code;
  }
}

TEST(ResolveFieldCode, OnlyThePlacesTheFormatFixesArePresent) {
  const struct {
    const char* code;
    ValueKind kind;
    std::size_t offset;
  } present[] = {
      {"pd", ValueKind::kDescription, 0},        {"pd1", ValueKind::kWrappedText, 564},
      {"pd6", ValueKind::kWrappedText, 2199},    {"pc1", ValueKind::kFixedNumber, 4259},
      {"pc5", ValueKind::kFixedNumber, 4275},    {"p1c", ValueKind::kProcessor, 3700},
      {"p2o", ValueKind::kOperatingSystem, 3820},
  };
  // "pc5" lies four 32-bit values after "pc1", and "p2o" 34 bytes into the block at 3786. "pd" has
  // offset 0 because the description is only chosen when the query runs.
  for (const auto& p : present) {
    const FieldPlace place = ResolveFieldCode(p.code).place;
    EXPECT_EQ(place.kind, p.kind) << p.code;
    EXPECT_EQ(place.offset, p.offset) << p.code;
  }
  // Kind none covers both codes the table knows but gives no place for, such as "i1p", and codes
  // outside the table, such as "zz".
  for (const char* code : {"aa", "i1bad", "gmaa", "ama", "pc6", "pc0", "hd", "dbma", "dbdd", "dba", "gt", "dbdc",
                           "aea", "ht", "hv", "pfaf", "p1s", "irm", "i1p", "py", "i1v", "ac", "po", "ss",
                           "r1c", "r1a", "r1ca", "r1ma", "r1sa", "r1i1", "r1xa", "i3p", "zz"})
    EXPECT_EQ(ResolveFieldCode(code).place.kind, ValueKind::kNone) << code;
}

// Collects a whole value: the first call passes the code, later ones pass none, and an empty
// optional ends the loop. The position is held in `query`, so the same object must serve every
// call.
std::vector<std::string> Query(FieldQuery& query, const char* code, const VendRecord& record, int width,
                               int limit) {
  std::vector<std::string> lines;
  for (auto line = query.GetField(code, record, width, limit); line;
       line = query.GetField(std::nullopt, record, width, limit))
    lines.push_back(*line);
  return lines;
}

TEST(GetField, ValuesAtFixedPlaces) {
  VendRecord record;
  record.SetU32(4259, 1234);
  record.SetU32(4275, 99999999);
  record.SetU32(3700, 0x0C);           // 80386 and 80486: the first row wins
  // The "p2" block starts at 3786 and its system flags 34 bytes later, at 3820; 4 more bytes reach
  // the second 32-bit flag word.
  record.SetU32(3786 + 34 + 4, 0x08);  // Windows 3.1
  std::memcpy(record.bytes.data() + 564, "Short one", 9);
  FieldQuery query;
  EXPECT_EQ(Query(query, "pc1", record, 45, 10), std::vector<std::string>{"00001234"});
  EXPECT_EQ(Query(query, "pc5", record, 45, 10), std::vector<std::string>{"99999999"});
  EXPECT_EQ(Query(query, "pc2", record, 45, 10), std::vector<std::string>{"00000000"});
  EXPECT_EQ(Query(query, "p1c", record, 45, 10), std::vector<std::string>{"Intel 80386"});
  EXPECT_EQ(Query(query, "p2c", record, 45, 10), std::vector<std::string>{"Unknown"});
  EXPECT_EQ(Query(query, "p2o", record, 45, 10), std::vector<std::string>{"Windows 3.1"});
  EXPECT_EQ(Query(query, "p1o", record, 45, 10), std::vector<std::string>{"Unknown"});
  EXPECT_EQ(Query(query, "pd1", record, 45, 10), std::vector<std::string>{"Short one"});
  // "i3p" matches a row but has no block, so no line comes back, and the call without a code below
  // finds nothing to continue.
  EXPECT_TRUE(Query(query, "i3p", record, 45, 10).empty());
  EXPECT_FALSE(query.GetField(std::nullopt, record, 45, 10));
}

TEST(GetField, TheLineLimitCountsTheFirstLine) {
  VendRecord record;
  const std::string text = "alpha beta gamma delta epsilon";
  std::memcpy(record.bytes.data() + 2199, text.data(), text.size());
  FieldQuery query;
  // The blank after a word counts towards the width of 6: "alpha " is full, and "beta " ends early
  // because "gamma" would not fit beside it. "epsilon" has 7 letters, so it is split into "epsilo"
  // and "n".
  EXPECT_EQ(Query(query, "pd6", record, 6, 1), std::vector<std::string>{"alpha "});
  EXPECT_EQ(Query(query, "pd6", record, 6, 3), (std::vector<std::string>{"alpha ", "beta ", "gamma "}));
  EXPECT_EQ(Query(query, "pd6", record, 6, 0),  // 0: no limit
            (std::vector<std::string>{"alpha ", "beta ", "gamma ", "delta ", "epsilo", "n"}));
  // Too long for three lines, so description 1 is chosen, and it is empty.
  EXPECT_TRUE(Query(query, "pd", record, 6, 3).empty());
  EXPECT_EQ(Query(query, "pd", record, 6, 6).size(), 6u);
}

TEST(GetField, KindsOnPlacesTheFormatKeeps) {
  VendRecord record;
  // Text entries lie 31 bytes apart, so the second starts at 131. The field of 93 bytes has room
  // for a third at 162, which is empty and adds no line.
  std::memcpy(record.bytes.data() + 100, "First entry", 11);
  std::memcpy(record.bytes.data() + 131, "Second entry", 12);
  record.bytes[200] = 0x05;
  record.bytes[201] = 0xFF;  // a negative support level
  record.bytes[202] = 3;
  record.SetU16(203, 7 << 5 | 3 | 14 << 9);  // 3 July 1994
  record.SetU32(205, 12345);
  record.SetU16(209, 1);
  FieldQuery query;
  auto all = [&](FieldPlace place, std::optional<std::string_view> extra = std::nullopt) {
    std::vector<std::string> lines;
    for (auto line = query.Begin(place, record, 45, 10, extra); line;
         line = query.GetField(std::nullopt, record, 45, 10, extra))
      lines.push_back(*line);
    return lines;
  };
  EXPECT_EQ(all({ValueKind::kText, 100, 93}), (std::vector<std::string>{"First entry", "Second entry"}));
  EXPECT_EQ(all({ValueKind::kFlag, 200, 1, 0x04}), std::vector<std::string>{"TRUE"});
  EXPECT_EQ(all({ValueKind::kFlag, 200, 1, 0x02}), std::vector<std::string>{"FALSE"});
  EXPECT_EQ(all({ValueKind::kSupportLevel, 201, 1}), std::vector<std::string>{"Unknown"});
  EXPECT_EQ(all({ValueKind::kSupportLevel, 202, 1}), std::vector<std::string>{"Required"});
  EXPECT_EQ(all({ValueKind::kProductKind, 202, 1}), std::vector<std::string>{"Text File"});
  EXPECT_EQ(all({ValueKind::kDate, 203, 2}), std::vector<std::string>{"7/3/94"});
  EXPECT_EQ(all({ValueKind::kDate, 203, 2}, "d M Y"), std::vector<std::string>{"3 Jul 1994"});
  EXPECT_EQ(all({ValueKind::kAmount, 205, 4}), std::vector<std::string>{"123.45"});
  EXPECT_EQ(all({ValueKind::kAmount, 205, 4}, ","), std::vector<std::string>{"123,45"});
  EXPECT_EQ(all({ValueKind::kNumber, 209, 2}), std::vector<std::string>{"1"});
  EXPECT_EQ(all({ValueKind::kDistribution, 209, 2}),
            std::vector<std::string>{"\"Commercial\" product, intended for distribution with other products"});
  // Reads the low word of the amount, 12345, which is far beyond the 11 statuses, so the name
  // falls back to "Unknown".
  EXPECT_EQ(all({ValueKind::kDistribution, 205, 2}), std::vector<std::string>{"Unknown"});
}

TEST(Formatters, Cents) {
  const struct {
    std::uint32_t value;
    std::optional<char> separator;
    const char* text;
  } cases[] = {{12345, std::nullopt, "123.45"}, {5, std::nullopt, "0.05"},    {0, std::nullopt, "0.00"},
               {100, std::nullopt, "1.00"},     {99999999, ',', "999999,99"}, {4294967295u, std::nullopt, "42949672.95"}};
  for (const auto& c : cases) EXPECT_EQ(FormatCents(c.value, c.separator), c.text) << c.value;
}

TEST(Formatters, Numbers) {
  EXPECT_EQ(FormatUnsigned(0), "0");
  EXPECT_EQ(FormatUnsigned(65535), "65535");
  EXPECT_EQ(FormatFixedNumber(0), "00000000");
  EXPECT_EQ(FormatFixedNumber(123), "00000123");
  // Eight digits are a minimum width: a ninth is kept, not cut off.
  EXPECT_EQ(FormatFixedNumber(123456789), "123456789");
}

TEST(Formatters, DosDates) {
  auto date = [](int year, int month, int day) {
    // Seven bits hold the years since 1980, four the month and five the day. That makes 2107 the
    // last year (1980 + 127) and lets an invalid month such as 13 still fit.
    return static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
  };
  // A run of one letter counts as one field and days and months are not padded: "dd" gives 7, as
  // "d" does. "m" is the month's number, "M" its name, "y" two digits of the year, "Y" four. Month
  // 13 has no name, so "M" falls back to the number.
  const struct {
    std::uint16_t date;
    std::optional<std::string_view> pattern;
    const char* text;
  } cases[] = {
      {date(1994, 3, 7), std::nullopt, "3/7/94"},     {date(2005, 12, 25), std::nullopt, "12/25/05"},
      {date(2000, 1, 1), "mm/dd/yy", "1/1/00"},       {date(1994, 3, 7), "M d, Y", "Mar 7, 1994"},
      {date(1994, 3, 7), "dd.MM.YYYY", "7.Mar.1994"}, {date(2107, 12, 31), "Y-m-d", "2107-12-31"},
      {date(1994, 13, 7), "M", "13"},                 {date(1994, 0, 0), "d/m", "0/0"},
      {date(1980, 1, 1), "y", "80"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDosDate(c.date, c.pattern), c.text) << c.text;
}

TEST(Enumerations, Sizes) {
  EXPECT_EQ(ProcessorTable().size(), 19u);
  EXPECT_EQ(SystemTable().size(), 39u);
  EXPECT_EQ(SupportLevels().size(), 6u);
  EXPECT_EQ(ProductKinds().size(), 8u);
  EXPECT_EQ(DistributionStatuses().size(), 11u);
  EXPECT_EQ(MonthNames().size(), 12u);
  EXPECT_EQ(TextBlockSubTable().size(), 12u);
}

}  // namespace
}  // namespace venddesc
