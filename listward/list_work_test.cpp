// The pieces of the FMS list phases: the date key across the century, the list work record and
// its damaged numbers, the work files' names, and the index search in a work file in and out
// of name order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listward/ffs_records.h"
#include "listward/list_entries.h"
#include "listward/list_search.h"
#include "listward/list_work.h"
#include "listward/run_state.h"
#include "platform/testing/board.h"

namespace listward {
namespace {

using platform::testing::TestBoard;

// Two-digit years run from 80 up to 99 and on from 00 to 79, so 12-31-99 must sort before
// 01-01-00, and 79 is the latest year of all.
TEST(ListwardListWork, DateKeysOrderTheCenturies) {
  EXPECT_EQ(DateKey(1, 1, 80), 32);
  EXPECT_LT(DateKey(12, 31, 99), DateKey(1, 1, 0));
  EXPECT_GT(DateKey(12, 31, 79), DateKey(1, 1, 80));
  EXPECT_EQ(DateKeyOfField(" 03-15-94  "), DateKey(3, 15, 94));
  // Dots serve as separators as well as dashes. A one-digit year or a blank field, as in the next
  // lines, must give no key rather than a wrong one.
  EXPECT_EQ(DateKeyOfField(" 03.15.00  "), DateKey(3, 15, 0));
  EXPECT_EQ(DateKeyOfField(" 03-15-9   "), std::nullopt);
  EXPECT_EQ(DateKeyOfField("           "), std::nullopt);
  EXPECT_EQ(DateKeyOfIndexDate("12/26/94"), DateKey(12, 26, 94));
  EXPECT_EQ(DateKeyOfIndexDate("        "), std::nullopt);
  EXPECT_EQ(DateKeyOfIndexDate("12/26"), std::nullopt);
}

// The line is 13 + 9 + 11 characters of name, size and date, then 10 + 5 + 3 for the widths: 51,
// and 63 with the two numbers and CR LF.
TEST(ListwardListWork, ListWorkRecord) {
  const fms::Widths widths{10, 5, 3};
  const std::string line = "A.ZIP        " "     100 " " 02-01-94  " "Ten chars!" "00042" "010";
  ListWorkRecord record;
  record.line = fms::Line::Read(line, widths);
  record.extended_count = 3;
  record.extended_position = 17;
  const std::string bytes = record.Write(widths);
  EXPECT_EQ(bytes, line + "0003000017\r\n");
  EXPECT_EQ(bytes.size(), ListWorkRecord::Length(widths));
  const ListWorkRecord back = ListWorkRecord::Read(bytes, widths);
  EXPECT_EQ(back.line.Write(widths), record.line.Write(widths));
  EXPECT_EQ(back.extended_count, 3u);
  EXPECT_EQ(back.extended_position, 17u);
  // Numbers a sorter or an editor damaged read as none.
  const ListWorkRecord damaged =
      ListWorkRecord::Read(line + " 3x7-00001\r\n", widths);
  // The count field is " 3x7" and the position field "-00001". One character that is no digit
  // voids its whole field, so neither 37 nor 1 may come out.
  EXPECT_EQ(damaged.extended_count, 0u);
  EXPECT_EQ(damaged.extended_position, 0u);
  // The line length is 33 + 10 + 0 + 1 = 44, so eight characters of text are followed by 36 blanks
  // before the six digits.
  EXPECT_EQ(ExtendedRecord::Write("  A line", 12, fms::Widths{10, 0, 1}), "  A line" + std::string(36, ' ') + "000012\r\n");
}

TEST(ListwardListWork, WorkFileNames) {
  Settings s;
  // The path goes in with small letters and the names must come out in capitals.
  const ListWorkNames beside = WorkNamesOf(s, "c:\\zorv\\dirs\\util.dir");
  EXPECT_EQ(beside.entry_sort, "C:\\ZORV\\DIRS\\UTIL.SRT");
  EXPECT_EQ(beside.list_work, "C:\\ZORV\\DIRS\\UTIL.WRK");
  EXPECT_EQ(beside.extended, "C:\\ZORV\\DIRS\\UTIL.EXT");
  s.work_dir = "D:\\WORK";
  EXPECT_EQ(WorkNamesOf(s, "C:\\ZORV\\DIRS\\UTIL.DIR").list_work, "D:\\WORK\\UTIL.WRK");
  s.work_dir.clear();
  // With neither a work directory nor a directory in the list's path, the name stays bare, with no
  // backslash put before it.
  EXPECT_EQ(WorkNamesOf(s, "UTIL.DIR").entry_sort, "UTIL.SRT");
}

// Work records of the default layout: name, location, size, date, list number.
std::string Work(std::string_view name, int location, std::string_view list = "001") {
  // Size and date are the same in each record, so the tests' records differ only in name, location
  // and list number.
  WorkRecord record;
  record.name = NameField(name);
  record.location = location;
  record.size = "100";
  record.file_date = "02/01/94";
  record.list_number = std::string(list);
  return record.Write(FfsLayout{});
}

class ListwardIndexSearch : public ::testing::Test {
 protected:
  ListwardIndexSearch() : run(board.machine()) { run.work_file = "C:\\FIDX.WRK"; }
  void WriteWork(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    board.Write("C:\\FIDX.WRK", bytes);
  }
  // `board` must stand before `run`: members are built in the order of their declaration, and
  // `run` is made from the board's machine.
  TestBoard board;
  RunState run;
};

TEST_F(ListwardIndexSearch, FindsTheFirstOfANameAndGivesTheWholeRunToAList) {
  WriteWork({Work("A.ZIP", 1), Work("B.ZIP", 1), Work("B.ZIP", 2), Work("B.ZIP", 3), Work("C.ZIP", 2)});
  IndexImage index = IndexImage::Load(run);
  ASSERT_EQ(index.count(), 5u);
  EXPECT_EQ(index.Find("B.ZIP"), 1u);
  // A name padded with blanks must find the same record as the bare one.
  EXPECT_EQ(index.Find("B.ZIP       "), 1u);
  EXPECT_EQ(index.Find("A.ZIP"), 0u);
  EXPECT_EQ(index.Find("C.ZIP"), 4u);
  // "D.ZIP" and "_.ZIP" sort behind the last record and "0.ZIP" before the first, so the search is
  // tried past both ends.
  EXPECT_EQ(index.Find("D.ZIP"), std::nullopt);
  EXPECT_EQ(index.Find("0.ZIP"), std::nullopt);
  EXPECT_EQ(index.Find("_.ZIP"), std::nullopt);
  // The three B.ZIP records, 1 to 3, take list number 12 in one call; an absent name changes none
  // and returns 0.
  EXPECT_EQ(index.GiveToList("B.ZIP", 12), 3u);
  EXPECT_EQ(index.GiveToList("X.ZIP", 12), 0u);
  index.Save(run);
  EXPECT_EQ(board.Read("C:\\FIDX.WRK"),
            Work("A.ZIP", 1) + Work("B.ZIP", 1, "012") + Work("B.ZIP", 2, "012") + Work("B.ZIP", 3, "012") + Work("C.ZIP", 2));
  // Loading again shows that the number went into the file as "012" and not just into the image.
  EXPECT_EQ(IndexImage::Load(run).ListNumber(3), 12u);
}

TEST_F(ListwardIndexSearch, AWorkFileOutOfNameOrderIsStillSearched) {
  WriteWork({Work("Z.ZIP", 1), Work("B.ZIP", 2), Work("_X.ZIP", 1), Work("B.ZIP", 1), Work("$A.ZIP", 3)});
  IndexImage index = IndexImage::Load(run);
  // B.ZIP stands in records 1 and 3; the one earlier in the file must be found.
  EXPECT_EQ(index.Find("B.ZIP"), 1u);
  EXPECT_EQ(index.Find("_X.ZIP"), 2u);
  EXPECT_EQ(index.Find("$A.ZIP"), 4u);
  EXPECT_EQ(index.Find("Z.ZIP"), 0u);
  std::vector<std::uint32_t> order;
  for (std::uint32_t p = 0; p < index.count(); ++p) order.push_back(index.InNameOrder(p));
  // In byte order "$" comes before the letters and "_" after "Z". The two B.ZIP records keep their
  // file order, 1 before 3.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{4, 1, 3, 0, 2}));
  EXPECT_EQ(index.GiveToList("B.ZIP", 2), 2u);
  EXPECT_EQ(index.ListNumber(1), 2u);
  EXPECT_EQ(index.ListNumber(3), 2u);
  // Record 0 is Z.ZIP, which was not given away and keeps the list number it was written with.
  EXPECT_EQ(index.ListNumber(0), 1u);
}

TEST_F(ListwardIndexSearch, NamesAlikeInTheirFirstEightCharactersAndNamesPastZ) {
  // In byte order: a name's first eight characters decide most steps of a search, its last
  // four the rest; a character above 127 sorts behind every letter.
  const std::vector<std::string> names = {"ABCDEFGH", "ABCDEFGH.A", "ABCDEFGH.ARJ", "ABCDEFGH.ZIP",
                                          "ABCDEFGI.A",  "Z.ZIP",    "\x80.ZIP",      "\x9A\x9A.ZIP"};
  std::vector<std::string> records;
  for (const std::string& name : names) records.push_back(Work(name, 1));
  WriteWork(records);
  const IndexImage index = IndexImage::Load(run);
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    // The names are written in byte order already, so position and record number must agree.
    EXPECT_EQ(index.InNameOrder(i), i);
    EXPECT_EQ(index.Find(names[i]), i);
  }
  // Most of these sit close to a name that is there: one letter short, another extension, or the
  // same eight characters without the extension. "\xFF" lies behind the last record.
  for (const char* absent : {"ABCDEFG", "ABCDEFGH.B", "ABCDEFGH.ZIQ", "ABCDEFGI", "\x81.ZIP", "\xFF"}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(index.Find(absent), std::nullopt);
  }
}

// A missing work file loads as an empty index instead of failing. The seven bytes behind the one
// whole record are no record, so B.ZIP must not be found.
TEST_F(ListwardIndexSearch, AMissingOrShortWorkFile) {
  EXPECT_EQ(IndexImage::Load(run).count(), 0u);
  board.Write("C:\\FIDX.WRK", Work("A.ZIP", 1) + "B.ZIP  ");
  const IndexImage index = IndexImage::Load(run);
  EXPECT_EQ(index.count(), 1u);
  EXPECT_EQ(index.Find("B.ZIP"), std::nullopt);
}

}  // namespace
}  // namespace listward
