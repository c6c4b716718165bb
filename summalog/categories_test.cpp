/*
 * Checks the reading of category bytes and the selection of records separately, so the selection
 * tests build their records by hand. Reading is covered by a table of inputs with their expected
 * records; selection by the include list's effect and by the table's size limit.
 */
#include "summalog/categories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace summalog {
namespace {

using Records = std::vector<CategoryRecord>;

TEST(SummalogCategoryFile, ItemRules) {
  struct Case {
    std::string name;
    std::string bytes;
    Records records;
  };
  // Each row isolates one rule. In the row on line structure, "DOS,001" ends with a line end where
  // a comma could stand, so "Utils" on the next line becomes the description and "GAMES" starts a
  // new record. In the row with the open quote, the comma in "DOS,001" is still part of the item,
  // because only the line end closes it.
  const std::vector<Case> cases = {
      {"plain", "DOS,001,MS-DOS Utilities\r\nGAMES,002,Games\r\n",
       {{"DOS", "001", "MS-DOS Utilities"}, {"GAMES", "002", "Games"}}},
      {"blanks before an item skipped, behind it kept", "  DOS ,  001,Utils  \r\n", {{"DOS ", "001", "Utils  "}}},
      {"quotes hold commas, blanks behind the quote are passed", "\"A,B\"  ,\"0,1\" ,\"x, y\"\r\n",
       {{"A,B", "0,1", "x, y"}}},
      {"tabs are left out", "D\tOS,0\t01,Ut\tils\r\n", {{"DOS", "001", "Utils"}}},
      {"the line structure is not tested", "DOS,001\r\nUtils,GAMES\r\n002,Games\r\n",
       {{"DOS", "001", "Utils"}, {"GAMES", "002", "Games"}}},
      {"empty lines between records are passed", "\r\nDOS,001,Utils\r\n\r\n   \r\nGAMES,002,Games\r\n\r\n",
       {{"DOS", "001", "Utils"}, {"GAMES", "002", "Games"}}},
      {"Ctrl-Z ends the file", "DOS,001,Utils\r\n\x1AGAMES,002,Games\r\n", {{"DOS", "001", "Utils"}}},
      {"LF line ends", "DOS,001,Utils\nGAMES,002,Games\n", {{"DOS", "001", "Utils"}, {"GAMES", "002", "Games"}}},
      {"a record cut short at the end", "DOS,001,Utils\r\nGAMES,002", {{"DOS", "001", "Utils"}, {"GAMES", "002", ""}}},
      {"a quote left open ends at the line end", "\"DOS,001\r\n002,Games\r\n", {{"DOS,001", "002", "Games"}}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadCategoryRecords(c.bytes), c.records) << c.name;
}

TEST(SummalogCategoryFile, Selection) {
  // "dos" and "DOS " are near misses for the exact comparison with "DOS", and "0,4" is the one
  // code that is dropped under any settings.
  const Records records = {{"DOS", "001", "MS-DOS Utilities"},
                           {"dos", "002", "lower case"},
                           {"DOS ", "003", "blank behind"},
                           {"GAMES", "0,4", "comma in the code"},
                           {"GAMES", "005", "Games"},
                           {"DOS", "006", "again"}};
  Settings all;
  std::vector<Category> table;
  ASSERT_TRUE(SelectCategories(records, all, table));
  ASSERT_EQ(table.size(), 5u);  // the one with a comma in its code takes no index
  // Index 3 is the fifth record: "0,4" before it was skipped without leaving a gap.
  EXPECT_EQ(table[3].code, "005");

  Settings dos;
  dos.include = {"DOS"};
  // The table still holds five entries from the call above, so a size of two also shows that it is
  // cleared first.
  ASSERT_TRUE(SelectCategories(records, dos, table));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].code, "001");
  EXPECT_EQ(table[1].code, "006");

  Settings two;
  // The doubled GAMES must not add its record twice, and GAMES standing first must not move it
  // ahead of DOS.
  two.include = {"GAMES", "DOS", "GAMES"};
  ASSERT_TRUE(SelectCategories(records, two, table));
  EXPECT_EQ(table.size(), 3u);  // in file order, each record once

  Settings unset;
  // An empty first entry switches the filter off, so the "DOS" behind it has no effect and five
  // records are kept again.
  unset.include = {"", "DOS"};
  ASSERT_TRUE(SelectCategories(records, unset, table));
  EXPECT_EQ(table.size(), 5u);
}

TEST(SummalogCategoryFile, MoreCategoriesThanThePrefixHolds) {
  Records records;
  for (std::size_t i = 0; i < kMaxCategories; ++i) records.push_back({"D", std::to_string(i), "x"});
  std::vector<Category> table;
  EXPECT_TRUE(SelectCategories(records, Settings{}, table));
  EXPECT_EQ(table.size(), kMaxCategories);
  // One record over the limit. The table comes in full from the call before, so finding it empty
  // proves that the failure clears it.
  records.push_back({"D", "last", "x"});
  EXPECT_FALSE(SelectCategories(records, Settings{}, table));
  EXPECT_TRUE(table.empty());
}

}  // namespace
}  // namespace summalog
