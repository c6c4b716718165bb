// Whole runs of LISTWARD that write beside the lists: the list index file (.IDX) and the
// alphabetical listing (FMSALPHA) across two lists, and the malformed list that ends the run
// with both left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hostfiles/fms_line.h"
#include "hostfiles/fms_test_support.h"
#include "listward/listward.h"
#include "listward/test_support.h"
#include "platform/testing/board.h"

namespace listward {
namespace {

using test_support::Day;
using test_support::Lines;

namespace fs = std::filesystem;
using platform::DateTime;
using platform::testing::CrLf;
using platform::testing::TestBoard;

// A file entry line at the default widths (description 46, no count field, category 3).
std::string Entry(std::string_view name, std::uint64_t size, std::string_view date, std::string_view description,
                  std::string_view category = "001") {
  return fms::testing::Entry(name, fms::SizeField(size), date, description, category);
}

std::string Marked(std::string_view text) { return fms::testing::Marked(text, false); }

class Board {
 public:
  Board() { board.MakeDir("C:\\ZORV"); }
  void File(std::string_view path, std::uint64_t size, DateTime date) {
    board.Write(path, std::string(size, 'x'), date);
  }
  void List(std::string_view path, const std::vector<std::string>& lines) { board.Write(path, CrLf(lines)); }
  void Config(const std::vector<std::string>& lines) {
    std::vector<std::string> all = {"NAMEFILE C:\\ZORV\\FIDX.DEF", "LOCATIONFILE C:\\ZORV\\LIDX.DEF",
                                    "TABFILE C:\\ZORV\\FIDXT.DEF", "LOGFILE C:\\ZORV\\RUN.LOG"};
    all.insert(all.end(), lines.begin(), lines.end());
    board.WriteLines("C:\\ZORV\\LISTWARD.CFG", all);
  }
  int Run() { return board.Run(&listward::run, {"C:\\ZORV\\LISTWARD.CFG"}, 255); }
  std::vector<std::string> Read(std::string_view path) { return Lines(board.Read(path)); }

  TestBoard board;
};

// The index of a rebuilt list: a record for each file entry line with the line it stands on,
// header and extended lines counted, in name order; a list without entries gives an empty one.
// A run without FMSINDEX leaves an old index alone.
TEST(ListwardListIndex, RecordsOfTheRebuiltList) {
  Board t;
  t.File("C:\\FILES\\ONE\\ZEBRA.ZIP", 10, Day(1994, 1, 1));
  t.File("C:\\FILES\\ONE\\ABC.ZIP", 20, Day(1994, 2, 1));
  t.List("C:\\ZORV\\ONE.DIR", {
                                  Marked("\\FMS Files"),
                                  Entry("ABC.ZIP", 20, "02-01-94", "A short name"),
                                  Marked("  second of ZEBRA"),
                                  Marked("  first of ZEBRA"),
                                  Entry("ZEBRA.ZIP", 10, "01-01-94", "The oldest"),
                              });
  t.List("C:\\ZORV\\TWO.DIR", {Marked("\\FMS TOP")});
  t.board.Write("C:\\ZORV\\TWO.IDX", "an old index\r\n");
  t.Config({"FILESPEC C:\\FILES\\ONE\\*.*", "FMSFILE C:\\ZORV\\ONE.DIR", "FMSFILE C:\\ZORV\\TWO.DIR", "FMSINDEX",
            "LOGLEVEL 2"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  ASSERT_EQ(t.Read("C:\\ZORV\\ONE.DIR"), (std::vector<std::string>{
                                             Marked("\\FMS Files"),
                                             Marked("  second of ZEBRA"),
                                             Marked("  first of ZEBRA"),
                                             Entry("ZEBRA.ZIP", 10, "01-01-94", "The oldest"),
                                             Entry("ABC.ZIP", 20, "02-01-94", "A short name"),
                                         }));
  EXPECT_EQ(t.board.Read("C:\\ZORV\\ONE.IDX"), "ABC.ZIP     000005\r\nZEBRA.ZIP   000004\r\n");
  EXPECT_EQ(t.board.Read("C:\\ZORV\\TWO.IDX"), "");
  const std::vector<std::string> log = t.Read("C:\\ZORV\\RUN.LOG");
  for (const char* line : {"+ 04-03 14:05:00 Indexing C:\\ZORV\\ONE.DIR", ": 04-03 14:05:00 2 Files Indexed",
                           "+ 04-03 14:05:00 Sorting C:\\ZORV\\ONE.IDX", ": 04-03 14:05:00 0 Files Indexed"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;

  t.board.Write("C:\\ZORV\\ONE.IDX", "kept\r\n");
  t.Config({"FILESPEC C:\\FILES\\ONE\\*.*", "FMSFILE C:\\ZORV\\ONE.DIR"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.board.Read("C:\\ZORV\\ONE.IDX"), "kept\r\n");
}

// A list longer than the index's reading takes in at once is indexed whole, every line number
// counted across the chunks.
TEST(ListwardListIndex, ALongListIsIndexedWhole) {
  Board t;
  constexpr int kEntries = 7000;
  std::vector<std::string> list = {Marked("\\FMS TOP")};
  std::string expected;
  for (int i = 0; i < kEntries; ++i) {
    char name[16], line[32];
    std::snprintf(name, sizeof name, "F%05d.ZIP", i);
    t.File(std::string("C:\\FILES\\") + name, 1, Day(1994, 1, 1));
    list.push_back(Entry(name, 1, "01-01-94", "One of many"));
    std::snprintf(line, sizeof line, "%-12s%06d\r\n", name, i + 2);
    expected += line;
  }
  t.List("C:\\ZORV\\MANY.DIR", list);
  t.Config({"FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\MANY.DIR", "FMSINDEX"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read("C:\\ZORV\\MANY.DIR"), list);
  EXPECT_EQ(t.board.Read("C:\\ZORV\\MANY.IDX"), expected);
}

// A list whose index file would be written over another file the run keeps is refused before
// anything is written.
TEST(ListwardListIndex, AnIndexOverAListIsRefused) {
  Board t;
  t.File("C:\\FILES\\A.ZIP", 10, Day(1994, 1, 1));
  t.List("C:\\ZORV\\A.IDX", {Entry("A.ZIP", 10, "01-01-94", "A list named like an index")});
  t.Config({"FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\A.IDX", "FMSINDEX"});
  const std::vector<std::string> before = t.Read("C:\\ZORV\\A.IDX");
  EXPECT_EQ(t.Run(), 255);
  EXPECT_EQ(t.Read("C:\\ZORV\\A.IDX"), before);
  const std::vector<std::string> log = t.Read("C:\\ZORV\\RUN.LOG");
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.ends_with("The index C:\\ZORV\\A.IDX of C:\\ZORV\\A.IDX would be written over C:\\ZORV\\A.IDX");
  }));
}

// Two lists and the alphabetical listing: each list's entries that matched its old lines, in
// name order under the header, each with its extended lines below it (at most
// MAXEXTENDEDLINES); after the run the listing holds the second list's and its backup the
// first list's. A file new to a list joins the listing on the next run.
TEST(ListwardAlphaListing, AcrossTwoLists) {
  Board t;
  t.File("C:\\FILES\\ONE\\A.ZIP", 10, Day(1994, 2, 1));
  t.File("C:\\FILES\\ONE\\B.ZIP", 20, Day(1994, 1, 15));
  t.File("C:\\FILES\\ONE\\NEW.ZIP", 30, Day(1994, 4, 1));
  t.File("C:\\FILES\\TWO\\C.ZIP", 40, Day(1994, 1, 1));
  t.File("C:\\FILES\\TWO\\D.ZIP", 50, Day(1994, 1, 1));
  t.List("C:\\ZORV\\ONE.DIR", {
                                  Marked("  third of B"),
                                  Marked("  second of B"),
                                  Marked("  first of B"),
                                  Entry("B.ZIP", 20, "01-15-94", "Bee"),
                                  Entry("A.ZIP", 10, "02-01-94", "Ay"),
                              });
  t.List("C:\\ZORV\\TWO.DIR", {
                                  Marked("\\FMS TOP"),
                                  Entry("D.ZIP", 50, "01-01-94", "Dee"),
                                  Entry("C.ZIP", 40, "01-01-94", "Cee", "010"),
                                  Marked("  line of C"),
                              });
  t.board.Write("C:\\ZORV\\ALPHA.LST", "the listing before the run\r\n");
  const std::vector<std::string> config = {"FILESPEC C:\\FILES\\ONE\\*.*", "FILESPEC C:\\FILES\\TWO\\*.*",
                                           "FMSFILE C:\\ZORV\\ONE.DIR",    "FMSFILE C:\\ZORV\\TWO.DIR",
                                           "FMSALPHA C:\\ZORV\\ALPHA.LST", "MAXEXTENDEDLINES 2"};
  t.Config(config);
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read("C:\\ZORV\\ALPHA.LST"), (std::vector<std::string>{
                                               Marked("\\FMS TOP NOSORT"),
                                               Entry("C.ZIP", 40, "01-01-94", "Cee", "010"),
                                               Marked("  line of C"),
                                               Entry("D.ZIP", 50, "01-01-94", "Dee"),
                                           }));
  EXPECT_EQ(t.Read("C:\\ZORV\\ALPHA.BAK"), (std::vector<std::string>{
                                               Marked("\\FMS TOP NOSORT"),
                                               Entry("A.ZIP", 10, "02-01-94", "Ay"),
                                               Entry("B.ZIP", 20, "01-15-94", "Bee"),
                                               Marked("  first of B"),
                                               Marked("  second of B"),
                                           }));

  // The next run: NEW.ZIP, entered in the first list, is in its listing now; a header of the
  // sysop's own.
  std::vector<std::string> with_header = config;
  with_header.push_back("FMSALPHAHEADER \\FMS TOP NOSORT the files by name");
  t.Config(with_header);
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read("C:\\ZORV\\ALPHA.BAK"), (std::vector<std::string>{
                                               Marked("\\FMS TOP NOSORT THE FILES BY NAME"),
                                               Entry("A.ZIP", 10, "02-01-94", "Ay"),
                                               Entry("B.ZIP", 20, "01-15-94", "Bee"),
                                               Marked("  first of B"),
                                               Marked("  second of B"),
                                               Entry("NEW.ZIP", 30, "04-03-94", "<Description Unavailable>", "999"),
                                           }));
}

// A new list (no old file) lists every entry; an empty FMSALPHAHEADER gives no header line.
TEST(ListwardAlphaListing, ANewListWithoutAHeader) {
  Board t;
  t.File("C:\\FILES\\B.ZIP", 20, Day(1994, 1, 15));
  t.File("C:\\FILES\\A.ZIP", 10, Day(1994, 2, 1));
  t.Config({"FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\NEW.DIR", "FMSALPHA C:\\ZORV\\ALPHA.LST", "FMSALPHAHEADER"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read("C:\\ZORV\\ALPHA.LST"), (std::vector<std::string>{
                                               Entry("A.ZIP", 10, "04-03-94", "<Description Unavailable>", "999"),
                                               Entry("B.ZIP", 20, "04-03-94", "<Description Unavailable>", "999"),
                                           }));
}

// A list whose lines are not all of one length ends the run with 255: that list and the
// listing as they were, the lists before it rewritten, the lists after it not touched, no work
// file left, the message in the log.
TEST(ListwardAlphaListing, AMalformedListLeavesTheListingAsItWas) {
  const std::string good_one = Entry("A.ZIP", 10, "02-01-94", "Ay");
  const std::vector<std::string> bad = {Entry("B.ZIP", 20, "01-15-94", "Bee"), "B.ZIP too short"};
  const std::vector<std::string> other = {Marked("\\FMS TOP"), Entry("C.ZIP", 30, "01-01-94", "Cee")};
  for (const bool first_is_bad : {true, false}) {
    SCOPED_TRACE(first_is_bad ? "the first list" : "the second list");
    Board t;
    t.File("C:\\FILES\\ONE\\A.ZIP", 10, Day(1994, 2, 1));
    t.File("C:\\FILES\\TWO\\B.ZIP", 20, Day(1994, 1, 15));
    t.File("C:\\FILES\\THREE\\C.ZIP", 30, Day(1994, 1, 1));
    t.List("C:\\ZORV\\ONE.DIR", first_is_bad ? bad : std::vector<std::string>{good_one});
    t.List("C:\\ZORV\\TWO.DIR", first_is_bad ? std::vector<std::string>{good_one} : bad);
    t.List("C:\\ZORV\\THREE.DIR", other);
    t.board.Write("C:\\ZORV\\ALPHA.LST", "the listing before the run\r\n");
    t.Config({"FILESPEC C:\\FILES\\ONE\\*.*", "FILESPEC C:\\FILES\\TWO\\*.*", "FILESPEC C:\\FILES\\THREE\\*.*",
              "FMSFILE C:\\ZORV\\ONE.DIR", "FMSFILE C:\\ZORV\\TWO.DIR", "FMSFILE C:\\ZORV\\THREE.DIR",
              "FMSALPHA C:\\ZORV\\ALPHA.LST", "FMSINDEX", "WORKDIR C:\\WORK"});
    t.board.MakeDir("C:\\WORK");
    const std::string one = t.board.Read("C:\\ZORV\\ONE.DIR");
    const std::string two = t.board.Read("C:\\ZORV\\TWO.DIR");
    EXPECT_EQ(t.Run(), 255);
    if (first_is_bad) {
      EXPECT_EQ(t.board.Read("C:\\ZORV\\ONE.DIR"), one);
      EXPECT_EQ(t.board.Read("C:\\ZORV\\ALPHA.LST"), "the listing before the run\r\n");
      EXPECT_FALSE(t.board.Exists("C:\\ZORV\\ONE.IDX"));
    } else {
      // The first list was rebuilt, and the listing is the one its rebuild wrote.
      EXPECT_EQ(t.Read("C:\\ZORV\\ONE.DIR"), (std::vector<std::string>{good_one}));
      EXPECT_EQ(t.Read("C:\\ZORV\\ALPHA.LST"), (std::vector<std::string>{Marked("\\FMS TOP NOSORT"), good_one}));
      EXPECT_EQ(t.board.Read("C:\\ZORV\\TWO.DIR"), two);
      EXPECT_FALSE(t.board.Exists("C:\\ZORV\\TWO.IDX"));
    }
    EXPECT_EQ(t.Read("C:\\ZORV\\THREE.DIR"), other);
    EXPECT_TRUE(platform::testing::EmptyButLockFiles(t.board.Host("C:\\WORK")));
    const std::vector<std::string> log = t.Read("C:\\ZORV\\RUN.LOG");
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
      return l.starts_with("! ") && l.ends_with("Line #2 not 82 characters long!  Aborting...");
    }));
    EXPECT_TRUE(log.size() >= 2 && log[log.size() - 2].ends_with("End LISTWARD version 3.2") && log.back().empty());
  }
}

}  // namespace
}  // namespace listward
