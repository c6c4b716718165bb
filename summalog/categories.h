// The host's category file and SUMMALOG's category table.
//
// The file holds records of three items (directory name, category code, description), separated
// by commas or line ends and read one item after the other, so the line structure is not tested.
// Blanks before an item are skipped. An item that begins with a double quote runs to the next
// double quote (or the line end) and may hold commas; whatever stands behind the closing quote is
// passed over up to the comma or line end. Any other item runs to the next comma or line end; its
// blanks, also those at its end, belong to it, and tabs are left out. A Ctrl-Z ends the file.
// Empty lines between records are passed over, so a blank line never shifts the records behind it.
//
// The reading differs from the shared item reader (platform/items.h), which trims an unquoted
// item's trailing blanks: here "DOS ,001,..." names the directory "DOS " and does not match an
// INCLUDECAT DOS, as the host's own tools have always read it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "summalog/config.h"

namespace summalog {

struct CategoryRecord {
  std::string directory;
  std::string code;
  std::string description;
  friend bool operator==(const CategoryRecord&, const CategoryRecord&) = default;
};

// The records of a category file's bytes, in file order. A record cut short by the end of the
// file has its missing items empty.
std::vector<CategoryRecord> ReadCategoryRecords(std::string_view bytes);

struct Category {
  std::string directory;
  std::string code;
  std::string description;
  std::int64_t files = 0;  // entries listed
  std::int64_t bytes = 0;  // their sizes
};

// The table's index is written in three columns in front of every work file line.
inline constexpr std::size_t kMaxCategories = 999;

// The kept records in file order: a record whose code holds "," is skipped; with an include
// list whose first entry is set, only records whose directory name equals one of its entries
// (exact comparison) are kept. More than kMaxCategories kept records: false (nothing kept).
bool SelectCategories(const std::vector<CategoryRecord>& records, const Settings& settings,
                      std::vector<Category>& table);

}  // namespace summalog
