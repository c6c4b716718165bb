/*
 * Turns the category file's bytes into records and then picks those that go into the table.
 * CategoryItems walks the bytes once with a single position that its helpers move forward: empty
 * lines are skipped only before a record, then three items are taken in turn. SelectCategories
 * works on the finished records and needs no file access.
 */
#include "summalog/categories.h"

#include <algorithm>
#include <unordered_set>

namespace summalog {

namespace {

constexpr char kCtrlZ = '\x1A';

class CategoryItems {
 public:
  explicit CategoryItems(std::string_view bytes) : b_(bytes.substr(0, bytes.find(kCtrlZ))) {}

  bool NextRecord(CategoryRecord& record) {
    if (!SkipEmptyLines()) return false;
    record.directory = NextItem();
    record.code = NextItem();
    record.description = NextItem();
    return true;
  }

 private:
  bool AtLineEnd() const { return p_ < b_.size() && (b_[p_] == '\r' || b_[p_] == '\n'); }
  // False at the end of the bytes too, so loops on it must test p_ against the size themselves.
  bool EndsItem() const { return p_ < b_.size() && (b_[p_] == ',' || AtLineEnd()); }
  void SkipBlanks() {
    while (p_ < b_.size() && b_[p_] == ' ') ++p_;
  }
  // Takes CR, LF or the pair CR LF as one line end; a second LF is left for the next call.
  void ConsumeLineEnd() {
    if (p_ < b_.size() && b_[p_] == '\r') ++p_;
    if (p_ < b_.size() && b_[p_] == '\n') ++p_;
  }
  // Passes lines that hold nothing but blanks and tabs; false at the end of the file.
  bool SkipEmptyLines() {
    for (;;) {
      // Looks ahead with q and moves p_ only past blank lines, so a line with content is still
      // read from its first character.
      std::size_t q = p_;
      while (q < b_.size() && (b_[q] == ' ' || b_[q] == '\t')) ++q;
      if (q >= b_.size()) return false;
      if (b_[q] != '\r' && b_[q] != '\n') return true;
      p_ = q;
      ConsumeLineEnd();
    }
  }
  // The comma or line end that ends an item.
  void EndItem() {
    if (p_ < b_.size() && b_[p_] == ',') ++p_;
    else ConsumeLineEnd();
  }
  std::string NextItem() {
    SkipBlanks();
    std::string item;
    if (p_ < b_.size() && b_[p_] == '"') {
      ++p_;
      while (p_ < b_.size() && b_[p_] != '"' && !AtLineEnd()) item += b_[p_++];
      while (p_ < b_.size() && !EndsItem()) ++p_;
    } else {
      for (; p_ < b_.size() && !EndsItem(); ++p_)
        if (b_[p_] != '\t') item += b_[p_];
    }
    // Exactly one separator is consumed, so "DOS,,x" gives an empty code instead of shifting the
    // description forward. At the end of the bytes this does nothing and the item is empty.
    EndItem();
    return item;
  }

  std::string_view b_;
  std::size_t p_ = 0;
};

}  // namespace

std::vector<CategoryRecord> ReadCategoryRecords(std::string_view bytes) {
  std::vector<CategoryRecord> records;
  CategoryItems items(bytes);
  CategoryRecord record;
  while (items.NextRecord(record)) records.push_back(record);
  return records;
}

bool SelectCategories(const std::vector<CategoryRecord>& records, const Settings& settings,
                      std::vector<Category>& table) {
  table.clear();
  const std::unordered_set<std::string> include(settings.include.begin(), settings.include.end());
  for (const CategoryRecord& r : records) {
    if (r.code.find(',') != std::string::npos) continue;
    if (settings.filters_categories() && !include.contains(r.directory)) continue;
    // Tested before the push: record 999 still fits, and the next kept one empties the table.
    if (table.size() == kMaxCategories) {
      table.clear();
      return false;
    }
    table.push_back({r.directory, r.code, r.description, 0, 0});
  }
  return true;
}

}  // namespace summalog
