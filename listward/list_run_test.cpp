// Whole runs of LISTWARD over FMS directory lists on temporary boards: the lists it writes, byte
// for byte, for date-sorted and name-ordered lists, missing files, categories, dates, widths,
// extended lines, and the refusals and failures that leave a list as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hostfiles/fms_test_support.h"
#include "listward/listward.h"
#include "platform/cp437.h"
#include "platform/dos/file.h"
#include "listward/test_support.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace listward {
namespace {

using test_support::Day;
using test_support::Lines;
using test_support::Pad;

namespace fs = std::filesystem;
using platform::DateTime;
using platform::testing::BoardOptions;
using platform::testing::CrLf;
using platform::testing::TestBoard;
using fms::testing::Entry;

// An FMS header or extended description line: its text across the first 33 + D columns, then
// the download count and category fields.
std::string Marked(std::string_view text, std::string_view fields = "  .", std::size_t width = 46) {
  return Pad(text, 33 + width) + std::string(fields);
}


// A board with the index in C:\ZORV and the configuration C:\ZORV\LISTWARD.CFG.
class Lists {
 public:
  explicit Lists(BoardOptions options = {}) : board(options) { board.MakeDir("C:\\ZORV"); }

  // A file of `size` bytes with a date (large ones are sparse).
  void File(std::string_view path, std::uint64_t size, DateTime date) {
    board.Write(path, "");
    fs::resize_file(board.Host(path), size);
    board.SetTime(path, date);
  }
  void List(std::string_view path, const std::vector<std::string>& lines) { board.Write(path, CrLf(lines)); }
  void Config(const std::vector<std::string>& lines) {
    std::vector<std::string> all = {"NAMEFILE C:\\ZORV\\FIDX.DEF", "LOCATIONFILE C:\\ZORV\\LIDX.DEF",
                                    "TABFILE C:\\ZORV\\FIDXT.DEF"};
    all.insert(all.end(), lines.begin(), lines.end());
    board.WriteLines("C:\\ZORV\\LISTWARD.CFG", all);
  }
  int Run() { return board.Run(&listward::run, {"C:\\ZORV\\LISTWARD.CFG"}, 255); }
  std::vector<std::string> Read(std::string_view path) { return Lines(board.Read(path)); }
  std::vector<std::string> Log() { return Lines(board.Read("C:\\ZORV\\RUN.LOG")); }

  // A sort program of the test's own: the real one, then `damage` when the file it was given
  // ends with `suffix` (the script sees the DOS name as $1).
  void Sorter(std::string_view suffix, std::string_view damage) {
    const fs::path dir = board.root() / "sorter";
    fs::create_directories(dir);
    const fs::path script = dir / "BADSORT.EXE";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "'" << (fs::path(ZORV_DOS_BIN_DIR) / "QSORT.EXE").string() << "' \"$@\" || exit $?\n"
                          << "case \"$1\" in *" << suffix << ") " << damage << " ;; esac\n";
    fs::permissions(script, fs::perms::owner_all);
    board.UseStandins(dir);
  }

  TestBoard board;
};

std::vector<std::string> WithoutWorkFiles(std::vector<std::string> files) {
  std::erase_if(files, [](const std::string& f) { return f.ends_with(".SRT") || f.ends_with(".WRK") || f.ends_with(".EXT"); });
  return files;
}

// Two areas, two lists: the first date-sorted without a header, the second name-ordered under a
// header with " TOP ". A file new to both lists lands in the first; a file that is gone keeps its
// entry with the missing label in the first list and leaves the second.
TEST(ListwardLists, DateSortedAndNameOrderedLists) {
  Lists t;
  t.File("C:\\FILES\\UTIL\\ARJ.EXE", 100, Day(1994, 3, 1));
  t.File("C:\\FILES\\UTIL\\SORTER.ZIP", 2000, Day(1994, 3, 20));
  t.File("C:\\FILES\\GAMES\\CHESS.ZIP", 31822, Day(1994, 1, 10));
  t.File("C:\\FILES\\GAMES\\MAZE.ZIP", 512, Day(1994, 4, 2));
  t.List("C:\\ZORV\\UTIL.DIR", {
                                   Entry("ARJ.EXE", "    1000 ", "03-01-94", "An archiver", "001"),
                                   Entry("GONE.ZIP", "   20480 ", "11-30-93", "A tool since deleted", "002"),
                                   Entry("SORTER.ZIP", "    1530 ", "02-01-94", "Sorts text files", "002"),
                               });
  t.List("C:\\ZORV\\GAMES.DIR", {
                                    Marked("\\FMS TOP of the games"),
                                    Entry("LOST.ZIP", "     958 ", "01-10-94", "A game nobody has", "010"),
                                    Entry("CHESS.ZIP", "   31000 ", "01-10-94", "Chess openings", "010"),
                                });
  t.Config({"FILESPEC C:\\FILES\\UTIL\\*.*", "FILESPEC C:\\FILES\\GAMES\\*.*", "FMSFILE C:\\ZORV\\UTIL.DIR",
            "FMSFILE C:\\ZORV\\GAMES.DIR", "FMSMISSING *MISSING*", "UNKNOWNDESC New upload"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();

  // Sorted by the default DATESORT: year, then month and day, then whole records descending.
  // SORTER.ZIP changed after the list dated it: it takes the day's date.
  EXPECT_EQ(t.Read("C:\\ZORV\\UTIL.DIR"), (std::vector<std::string>{
                                              Entry("GONE.ZIP", "*MISSING*", "11-30-93", "A tool since deleted", "002"),
                                              Entry("ARJ.EXE", "     100 ", "03-01-94", "An archiver", "001"),
                                              Entry("SORTER.ZIP", "    2000 ", "04-03-94", "Sorts text files", "002"),
                                              Entry("MAZE.ZIP", "     512 ", "04-03-94", "New upload", "999"),
                                          }));
  EXPECT_EQ(t.Read("C:\\ZORV\\GAMES.DIR"), (std::vector<std::string>{
                                               Marked("\\FMS TOP of the games"),
                                               Entry("CHESS.ZIP", "   31822 ", "01-10-94", "Chess openings", "010"),
                                           }));
  // The old lists are the backups; no work file stays behind.
  EXPECT_EQ(t.Read("C:\\ZORV\\GAMES.BAK")[1], Entry("LOST.ZIP", "     958 ", "01-10-94", "A game nobody has", "010"));
  const std::vector<std::string> files = t.board.Files();
  EXPECT_EQ(WithoutWorkFiles(files), files);
  EXPECT_FALSE(t.board.Exists("C:\\ZORV\\FIDX.WRK"));

  // The next run finds the lists as this one left them and changes nothing but the dates that
  // moved on: MAZE.ZIP stays in the first list.
  t.board.clock().Set(Day(1994, 4, 9));
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read("C:\\ZORV\\UTIL.DIR"), (std::vector<std::string>{
                                              Entry("GONE.ZIP", "*MISSING*", "11-30-93", "A tool since deleted", "002"),
                                              Entry("ARJ.EXE", "     100 ", "03-01-94", "An archiver", "001"),
                                              Entry("SORTER.ZIP", "    2000 ", "04-03-94", "Sorts text files", "002"),
                                              Entry("MAZE.ZIP", "     512 ", "04-03-94", "New upload", "999"),
                                          }));
}

// The phases' log lines at LOGLEVEL 2, from the verification on.
TEST(ListwardLists, LogLines) {
  Lists t;
  t.File("C:\\FILES\\ARJ.EXE", 100, Day(1994, 3, 1));
  t.File("C:\\FILES\\NEW.ZIP", 100, Day(1994, 3, 1));
  t.List("C:\\ZORV\\UTIL.DIR", {
                                   Marked("  Its extended line"),
                                   Entry("ARJ.EXE", "     100 ", "03-01-94", "An archiver", "001"),
                                   Entry("GONE.ZIP", "   20480 ", "11-30-93", "A tool since deleted", "002"),
                               });
  t.Config({"LOGFILE C:\\ZORV\\RUN.LOG", "LOGLEVEL 2", "FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\UTIL.DIR",
            "FMSMISSING *MISSING*"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  std::vector<std::string> log = t.Log();
  for (std::string& line : log)
    if (line.size() > 17) line.erase(1, 16);  // the date and time
  const auto first = std::find(log.begin(), log.end(), "+Verifying Files");
  ASSERT_NE(first, log.end());
  const std::vector<std::string> expected = {
      "+Verifying Files",
      "!GONE.ZIP Missing",
      ":1 Files Verified",
      "!1 Files Missing",
      "+Re-Sorting C:\\ZORV\\FIDX.DEF",
      "+Backing Up C:\\ZORV\\UTIL.DIR",
      "+Analyzing Files",
      ":2 Files Analyzed",
      ":1 Files Extended",
      "+Sorting C:\\ZORV\\UTIL.DIR",
      "+Processing Files",
      ":3 Files Processed",
      "+Date Sorting C:\\ZORV\\UTIL.DIR",
      "+Extending Files",
      ":1 Files Extended",
  };
  ASSERT_GE(static_cast<std::size_t>(log.end() - first), expected.size());
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(t.Read("C:\\ZORV\\UTIL.DIR"), (std::vector<std::string>{
                                              Entry("GONE.ZIP", "*MISSING*", "11-30-93", "A tool since deleted", "002"),
                                              Marked("  Its extended line"),
                                              Entry("ARJ.EXE", "     100 ", "03-01-94", "An archiver", "001"),
                                              Entry("NEW.ZIP", "     100 ", "04-03-94", "<Description Unavailable>", "999"),
                                          }));
}

// How the format word decides each list's kind and carries over to the list after it. The second
// list holds A.ZIP (dated 02-01-94) above Z.ZIP (01-01-94): in name order it stays, sorted by
// date it turns round.
struct FormatCase {
  const char* what;
  std::string fms_format;                 // FMSFORMAT, empty for none
  std::vector<std::string> first_list;    // the first list
  std::vector<std::string> second_head;   // lines above the second list's entries
  bool name_order;
};

TEST(ListwardLists, FormatWordAndListKinds) {
  const std::string a = Entry("A.ZIP", "     100 ", "02-01-94", "Archive A", "999");
  const std::string z = Entry("Z.ZIP", "     200 ", "01-01-94", "Archive Z", "999");
  const std::string m = Entry("M.ZIP", "     300 ", "01-15-94", "Archive M", "999");
  const std::vector<FormatCase> cases = {
      {"a header with TOP carries to a list without header", "", {Marked("\\FMS TOP"), m}, {}, true},
      {"a header without the words: both date-sorted", "", {Marked("\\FMS Files"), m}, {}, false},
      {"NOSORT in a header", "", {Marked("\\FMS Files NOSORT"), m}, {}, true},
      {"FMSALPHAHEADER's default", "", {Marked("\\FMS TOP NOSORT"), m}, {}, true},
      {"TOP in the description of a first line without header",
       "",
       {Entry("M.ZIP", "     300 ", "01-15-94", "Files on TOP of the rest", "999")},
       {},
       true},
      {"lower-case words keep no order", "", {Marked("\\FMS top nosort"), m}, {}, false},
      {"FMSFORMAT makes a list without header name-ordered", "DATE", {m}, {}, true},
      {"a header empties FMSFORMAT", "NAME", {Marked("\\FMS"), m}, {}, false},
      {"the second list's own header decides", "", {Marked("\\FMS TOP"), m}, {Marked("\\FMS Games")}, false},
      {"a missing first list leaves FMSFORMAT as it is", "NAME", {}, {}, true},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.what);
    Lists t;
    t.File("C:\\FILES\\A.ZIP", 100, Day(1994, 2, 1));
    t.File("C:\\FILES\\Z.ZIP", 200, Day(1994, 1, 1));
    t.File("C:\\FILES\\M.ZIP", 300, Day(1994, 1, 15));
    if (!c.first_list.empty()) t.List("C:\\ZORV\\ONE.DIR", c.first_list);
    std::vector<std::string> second = c.second_head;
    second.push_back(a);
    second.push_back(z);
    t.List("C:\\ZORV\\TWO.DIR", second);
    std::vector<std::string> config = {"FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\ONE.DIR", "FMSFILE C:\\ZORV\\TWO.DIR"};
    if (!c.fms_format.empty()) config.push_back("FMSFORMAT " + c.fms_format);
    t.Config(config);
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    std::vector<std::string> expected = c.second_head;
    expected.push_back(c.name_order ? a : z);
    expected.push_back(c.name_order ? z : a);
    EXPECT_EQ(t.Read("C:\\ZORV\\TWO.DIR"), expected);
  }
}

// Extended description lines stay with their entries: above them in a date-sorted list (the
// first line directly above), below them in a name-ordered one; lines that belong to no entry go.
TEST(ListwardLists, ExtendedLinesOfBothKinds) {
  const std::string a = Entry("A.ZIP", "     100 ", "02-01-94", "Archive A", "999");
  const std::string z = Entry("Z.ZIP", "     200 ", "01-01-94", "Archive Z", "999");
  struct Case {
    const char* what;
    std::vector<std::string> config;
    std::vector<std::string> list;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"date-sorted",
       {},
       {Marked("\\FMS Files"), Marked("  third line of A"), Marked("  second line of A", "ABC"),
        Marked("  first line of A"), a, Marked("  the line of Z"), z, Marked("  below the last entry")},
       {Marked("\\FMS Files"), Marked("  the line of Z"), z, Marked("  third line of A"),
        Marked("  second line of A", "ABC"), Marked("  first line of A"), a}},
      {"date-sorted with MAXEXTENDEDLINES 2",
       {"MAXEXTENDEDLINES 2"},
       {Marked("\\FMS Files"), Marked("  third line of A"), Marked("  second line of A"), Marked("  first line of A"), a,
        z},
       {Marked("\\FMS Files"), z, Marked("  second line of A"), Marked("  first line of A"), a}},
      {"date-sorted with MAXEXTENDEDLINES 0",
       {"MAXEXTENDEDLINES 0"},
       {Marked("\\FMS Files"), Marked("  first line of A"), a, z},
       {Marked("\\FMS Files"), z, a}},
      {"name-ordered",
       {},
       {Marked("\\FMS TOP"), Marked("  before the first entry"), z, Marked("  first line of Z"),
        Marked("  second line of Z"), a, Marked("  the line of A")},
       {Marked("\\FMS TOP"), a, Marked("  the line of A"), z, Marked("  first line of Z"), Marked("  second line of Z")}},
      {"name-ordered with MAXEXTENDEDLINES 1",
       {"MAXEXTENDEDLINES 1"},
       {Marked("\\FMS TOP"), z, Marked("  first line of Z"), Marked("  second line of Z"), a},
       {Marked("\\FMS TOP"), a, z, Marked("  first line of Z")}},
      {"a first line that is an entry keeps the lines below it",
       {"FMSFORMAT NAME"},
       {z, Marked("  below the first line"), a, Marked("  the line of A")},
       {a, Marked("  the line of A"), z, Marked("  below the first line")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lists t;
    t.File("C:\\FILES\\A.ZIP", 100, Day(1994, 2, 1));
    t.File("C:\\FILES\\Z.ZIP", 200, Day(1994, 1, 1));
    t.List("C:\\ZORV\\FILES.DIR", c.list);
    std::vector<std::string> config = {"FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR"};
    config.insert(config.end(), c.config.begin(), c.config.end());
    t.Config(config);
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"), c.expected);
    // A second run keeps what the first wrote.
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"), c.expected);
  }
}

// A list whose first line is 5 characters longer than the configured widths give is read at its
// own description width and written at FMSDESCLEN, with a download count field (FMSEXTRA 5).
TEST(ListwardLists, ReLaidAtTheConfiguredWidths) {
  Lists t;
  t.File("C:\\FILES\\A.ZIP", 100, Day(1994, 2, 1));
  t.File("C:\\FILES\\B.ZIP", 200, Day(1994, 2, 1));
  const std::string long_text = "A description of fifty-one characters, to be cut!!!";
  const std::string header = "\\FMS TOP of the area its words run on to the end of the description field, cut off";
  const std::string extended = "  An extended line whose text runs on past the new width, and is cut at its end..";
  ASSERT_EQ(long_text.size(), 51u);
  ASSERT_EQ(header.size(), 82u);
  ASSERT_EQ(extended.size(), 81u);
  t.List("C:\\ZORV\\FILES.DIR", {
                                    Marked(header, "    .  .", 51),
                                    Entry("A.ZIP", "     100 ", "02-01-94", long_text, "00042010", 51),
                                    Marked(extended, "    7ABC", 51),
                                    Marked("\\FMS a second header line, which goes", "    .  .", 51),
                                });
  t.Config({"FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR", "FMSEXTRA 5"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"),
            (std::vector<std::string>{
                Marked(header.substr(0, 79), "    .  ."),
                Entry("A.ZIP", "     100 ", "02-01-94", long_text.substr(0, 46), "00042010"),
                Marked(extended.substr(0, 79), "    7ABC"),
                Entry("B.ZIP", "     200 ", "04-03-94", "<Description Unavailable>", "00000999"),
            }));
  EXPECT_EQ(t.board.Read("C:\\ZORV\\FILES.DIR").size(), 4u * 89u);
}

// A list laid out narrower than the configured width is blank-padded; without FMSEXTRA the
// header carries only the category mark.
TEST(ListwardLists, ReLaidWider) {
  Lists t;
  t.File("C:\\FILES\\A.ZIP", 100, Day(1994, 2, 1));
  t.List("C:\\ZORV\\FILES.DIR", {
                                    Marked("\\FMS TOP", "  .", 30),
                                    Entry("A.ZIP", "     100 ", "02-01-94", "Thirty characters of text here", "010", 30),
                                });
  t.Config({"FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"), (std::vector<std::string>{
                                               Marked("\\FMS TOP"),
                                               Entry("A.ZIP", "     100 ", "02-01-94", "Thirty characters of text here", "010"),
                                           }));
}

// Category codes: FMSCATCODE for new entries, CATEGORYCHANGE (the first pair whose old code is
// the whole field) for old ones, CATEGORYDIRCHANGE for every entry of its directory.
TEST(ListwardLists, CategoryCodes) {
  Lists t;
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "N.ZIP"}) t.File(std::string("C:\\FILES\\UTIL\\") + name, 10, Day(1994, 1, 1));
  for (const char* name : {"G.ZIP", "H.ZIP"}) t.File(std::string("C:\\FILES\\GAMES\\") + name, 20, Day(1994, 1, 1));
  t.List("C:\\ZORV\\FILES.DIR", {
                                    Marked("\\FMS TOP"),
                                    Entry("A.ZIP", "      10 ", "01-01-94", "Changed by the first pair", "010"),
                                    Entry("B.ZIP", "      10 ", "01-01-94", "Changed by another pair", "020"),
                                    Entry("C.ZIP", "      10 ", "01-01-94", "A code the pairs miss", "10 "),
                                    Entry("G.ZIP", "      20 ", "01-01-94", "In the games directory", "010"),
                                });
  t.Config({"FILESPEC C:\\FILES\\UTIL\\*.*", "FILESPEC C:\\FILES\\GAMES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR",
            "FMSCATCODE 100", "CATEGORYCHANGE 010 030", "CATEGORYCHANGE 010 060", "CATEGORYCHANGE 020 050",
            "CATEGORYCHANGE 10 040", "CATEGORYDIRCHANGE C:\\FILES\\GAMES 7770", "CATEGORYDIRCHANGE C:\\FILES\\GAMES\\ 888",
            "CATEGORYDIRCHANGE c:\\files\\util\\ 555"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"),
            (std::vector<std::string>{
                Marked("\\FMS TOP"),
                Entry("A.ZIP", "      10 ", "01-01-94", "Changed by the first pair", "030"),
                Entry("B.ZIP", "      10 ", "01-01-94", "Changed by another pair", "050"),
                Entry("C.ZIP", "      10 ", "01-01-94", "A code the pairs miss", "10 "),
                Entry("G.ZIP", "      20 ", "01-01-94", "In the games directory", "777"),
                Entry("H.ZIP", "      20 ", "04-03-94", "<Description Unavailable>", "777"),
                Entry("N.ZIP", "      10 ", "04-03-94", "<Description Unavailable>", "100"),
            }));
}

// Which date an entry shows: FMSDATE empty keeps the list's date unless the file changed since
// (and its date is not still to come), "." gives every entry its file's date, any other text
// the day's date; DATESEPARATOR set or empty.
TEST(ListwardLists, DatesOfFmsDateAndDateSeparator) {
  struct Case {
    const char* what;
    std::vector<std::string> config;
    std::vector<std::string> dates;  // CHANGED, FUTURE, NEW, OLDER
  };
  const std::vector<Case> cases = {
      {"FMSDATE empty", {}, {"04-03-94", "02-01-94", "04-03-94", "02-01-94"}},
      {"FMSDATE empty, DATESEPARATOR .", {"DATESEPARATOR ."}, {"04.03.94", "02-01-94", "04.03.94", "02-01-94"}},
      {"the file's own date", {"FMSDATE .", "DATESEPARATOR ."}, {"03.20.94", "05.01.94", "03.25.94", "01.15.94"}},
      {"the file's own date, DATESEPARATOR empty",
       {"FMSDATE .", "DATESEPARATOR"},
       {"03/20/94", "05/01/94", "03/25/94", "01/15/94"}},
      {"the day's date", {"FMSDATE today", "DATESEPARATOR /"}, {"04/03/94", "04/03/94", "04/03/94", "04/03/94"}},
      {"the day's date, DATESEPARATOR empty",
       {"FMSDATE today", "DATESEPARATOR"},
       {"04-03-94", "04-03-94", "04-03-94", "04-03-94"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lists t;
    t.File("C:\\FILES\\CHANGED.ZIP", 1, Day(1994, 3, 20));
    t.File("C:\\FILES\\FUTURE.ZIP", 2, Day(1994, 5, 1));
    t.File("C:\\FILES\\NEW.ZIP", 3, Day(1994, 3, 25));
    t.File("C:\\FILES\\OLDER.ZIP", 4, Day(1994, 1, 15));
    t.List("C:\\ZORV\\FILES.DIR", {
                                      Marked("\\FMS TOP"),
                                      Entry("CHANGED.ZIP", "       1 ", "02-01-94", "Changed", "999"),
                                      Entry("FUTURE.ZIP", "       2 ", "02-01-94", "Dated ahead", "999"),
                                      Entry("OLDER.ZIP", "       4 ", "02-01-94", "Older", "999"),
                                  });
    std::vector<std::string> config = {"FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR"};
    config.insert(config.end(), c.config.begin(), c.config.end());
    t.Config(config);
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"),
              (std::vector<std::string>{
                  Marked("\\FMS TOP"),
                  Entry("CHANGED.ZIP", "       1 ", c.dates[0], "Changed", "999"),
                  Entry("FUTURE.ZIP", "       2 ", c.dates[1], "Dated ahead", "999"),
                  Entry("NEW.ZIP", "       3 ", c.dates[2], "<Description Unavailable>", "999"),
                  Entry("OLDER.ZIP", "       4 ", c.dates[3], "Older", "999"),
              }));
  }
}

// Sizes of 7, 8 and 9 digits, and the missing label aligned like a size.
TEST(ListwardLists, SizeFieldsAndTheMissingLabel) {
  struct Case {
    std::string fms_missing;
    std::string label;  // the size field of the missing entry
  };
  for (const Case& c : std::vector<Case>{{"Gone", "    Gone "}, {"Deleted!", "Deleted! "}, {"*MISSING-FILE*", "*MISSING-"}}) {
    SCOPED_TRACE(c.fms_missing);
    Lists t;
    t.File("C:\\FILES\\SEVEN.ZIP", 1234567, Day(1994, 1, 1));
    t.File("C:\\FILES\\EIGHT.ZIP", 12345678, Day(1994, 1, 1));
    t.File("C:\\FILES\\NINE.ZIP", 123456789, Day(1994, 1, 1));
    t.List("C:\\ZORV\\FILES.DIR", {Marked("\\FMS TOP"), Entry("GONE.ZIP", "     100 ", "01-01-94", "Deleted", "999")});
    t.Config({"FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR", "FMSMISSING " + c.fms_missing,
              "FMSDATE ."});
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"),
              (std::vector<std::string>{
                  Marked("\\FMS TOP"),
                  Entry("EIGHT.ZIP", "12345678 ", "01-01-94", "<Description Unavailable>", "999"),
                  Entry("GONE.ZIP", c.label, "01-01-94", "Deleted", "999"),
                  Entry("NINE.ZIP", "123456789", "01-01-94", "<Description Unavailable>", "999"),
                  Entry("SEVEN.ZIP", " 1234567 ", "01-01-94", "<Description Unavailable>", "999"),
              }));
  }
}

// The missing label without a tab file: the verification needs none.
TEST(ListwardLists, MissingLabelWithoutATabFile) {
  Lists t;
  t.File("C:\\FILES\\A.ZIP", 100, Day(1994, 2, 1));
  t.List("C:\\ZORV\\FILES.DIR", {Entry("A.ZIP", "     100 ", "02-01-94", "Here", "999"),
                                 Entry("GONE.ZIP", "     100 ", "02-01-94", "Deleted", "999")});
  t.Config({"TABFILE", "FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR", "FMSMISSING Gone"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_FALSE(t.board.Exists("C:\\ZORV\\FIDXT.DEF"));
  // Date-sorted: one date, so the names descending.
  EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"), (std::vector<std::string>{Entry("GONE.ZIP", "    Gone ", "02-01-94", "Deleted", "999"),
                                                                    Entry("A.ZIP", "     100 ", "02-01-94", "Here", "999")}));
}

// Without FMSMISSING an entry whose file is gone leaves the first list too.
TEST(ListwardLists, FmsMissingEmptyRemovesTheEntry) {
  Lists t;
  t.File("C:\\FILES\\A.ZIP", 100, Day(1994, 2, 1));
  t.List("C:\\ZORV\\FILES.DIR", {Entry("A.ZIP", "     100 ", "02-01-94", "Here", "999"),
                                 Entry("GONE.ZIP", "     100 ", "02-01-94", "Deleted", "999")});
  t.Config({"LOGFILE C:\\ZORV\\RUN.LOG", "LOGLEVEL 2", "FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"), (std::vector<std::string>{Entry("A.ZIP", "     100 ", "02-01-94", "Here", "999")}));
  // Nothing verified, nothing sorted again.
  for (const std::string& line : t.Log()) {
    EXPECT_EQ(line.find("Verifying"), std::string::npos) << line;
    EXPECT_EQ(line.find("Re-Sorting"), std::string::npos) << line;
  }
}

// A file found in two directories, and files named in several lists: every file is listed once,
// in the last list that names it; a file new to every list lands in the first.
TEST(ListwardLists, EachFileInOneList) {
  Lists t;
  t.File("C:\\FILES\\A\\TWICE.ZIP", 100, Day(1994, 2, 1));
  t.File("C:\\FILES\\B\\TWICE.ZIP", 200, Day(1994, 2, 1));
  t.File("C:\\FILES\\A\\BOTH.ZIP", 300, Day(1994, 2, 1));
  t.File("C:\\FILES\\A\\P.ZIP", 400, Day(1994, 2, 1));
  t.File("C:\\FILES\\B\\Q.ZIP", 500, Day(1994, 2, 1));
  t.File("C:\\FILES\\B\\FRESH.ZIP", 600, Day(1994, 2, 1));
  t.List("C:\\ZORV\\ONE.DIR", {Marked("\\FMS TOP"), Entry("BOTH.ZIP", "     300 ", "02-01-94", "In one", "999"),
                               Entry("P.ZIP", "     400 ", "02-01-94", "P", "999")});
  t.List("C:\\ZORV\\TWO.DIR", {Marked("\\FMS TOP"), Entry("Q.ZIP", "     500 ", "02-01-94", "Q", "999")});
  t.List("C:\\ZORV\\THREE.DIR", {Marked("\\FMS TOP"), Entry("BOTH.ZIP", "     300 ", "02-01-94", "In three", "999"),
                                 Entry("TWICE.ZIP", "     100 ", "02-01-94", "Twice", "999")});
  t.Config({"FILESPEC C:\\FILES\\A\\*.*", "FILESPEC C:\\FILES\\B\\*.*", "FMSFILE C:\\ZORV\\ONE.DIR",
            "FMSFILE C:\\ZORV\\TWO.DIR", "FMSFILE C:\\ZORV\\THREE.DIR"});
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    EXPECT_EQ(t.Read("C:\\ZORV\\ONE.DIR"),
              (std::vector<std::string>{Marked("\\FMS TOP"),
                                        Entry("FRESH.ZIP", "     600 ", "04-03-94", "<Description Unavailable>", "999"),
                                        Entry("P.ZIP", "     400 ", "02-01-94", "P", "999")}));
    EXPECT_EQ(t.Read("C:\\ZORV\\TWO.DIR"),
              (std::vector<std::string>{Marked("\\FMS TOP"), Entry("Q.ZIP", "     500 ", "02-01-94", "Q", "999")}));
    EXPECT_EQ(t.Read("C:\\ZORV\\THREE.DIR"),
              (std::vector<std::string>{Marked("\\FMS TOP"), Entry("BOTH.ZIP", "     300 ", "02-01-94", "In three", "999"),
                                        Entry("TWICE.ZIP", "     100 ", "02-01-94", "Twice", "999")}));
  }
}

// A file found on disk that a file list names in the same directory too is one file: its entry
// shows the size and date the disk gives, not the blanks of the list's record.
TEST(ListwardLists, AFileListedAndFoundOnDiskHasItsSize) {
  Lists t;
  t.File("C:\\FILES\\NEW.ZIP", 1234, Day(1994, 3, 1));
  t.board.Write("C:\\ZORV\\AREA.LST", CrLf({"Directory of C:\\FILES", "NEW.ZIP"}));
  t.List("C:\\ZORV\\FILES.DIR", {Marked("\\FMS TOP")});
  t.Config({"FILESPEC C:\\FILES\\*.*", "FILEDIR C:\\ZORV\\AREA.LST", "FMSFILE C:\\ZORV\\FILES.DIR", "FMSDATE ."});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"),
            (std::vector<std::string>{Marked("\\FMS TOP"),
                                      Entry("NEW.ZIP", "    1234 ", "03-01-94", "<Description Unavailable>", "999")}));
}

// Dates on both sides of 2000: the key takes 00-79 as 20xx, and the default DATESORT orders 99
// before 00; a DATESORT the sysop sets is passed as it stands.
TEST(ListwardLists, DatesAcrossTheCentury) {
  BoardOptions options;
  options.now = Day(2000, 1, 5);
  const std::vector<std::string> list = {
      Entry("CHG.ZIP", "       3 ", "12-30-99", "Changed since", "999"),
      Entry("NEW.ZIP", "       2 ", "01-01-00", "In the new year", "999"),
      Entry("OLD.ZIP", "       1 ", "12-31-99", "In the old year", "999"),
  };
  struct Case {
    const char* what;
    std::vector<std::string> config;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"the default DATESORT",
       {},
       {Entry("OLD.ZIP", "       1 ", "12-31-99", "In the old year", "999"),
        Entry("NEW.ZIP", "       2 ", "01-01-00", "In the new year", "999"),
        Entry("CHG.ZIP", "       3 ", "01-05-00", "Changed since", "999")}},
      {"a DATESORT of the sysop's",
       {"DATESORT /30:2 /24:5 /-1"},
       {Entry("NEW.ZIP", "       2 ", "01-01-00", "In the new year", "999"),
        Entry("CHG.ZIP", "       3 ", "01-05-00", "Changed since", "999"),
        Entry("OLD.ZIP", "       1 ", "12-31-99", "In the old year", "999")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lists t(options);
    t.File("C:\\FILES\\OLD.ZIP", 1, Day(1999, 12, 31));
    t.File("C:\\FILES\\NEW.ZIP", 2, Day(2000, 1, 1));
    t.File("C:\\FILES\\CHG.ZIP", 3, Day(2000, 1, 2));
    t.List("C:\\ZORV\\FILES.DIR", list);
    std::vector<std::string> config = {"FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR"};
    config.insert(config.end(), c.config.begin(), c.config.end());
    t.Config(config);
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"), c.expected);
  }
}

// Lists that are not there, or hold no line: new lists, every file of theirs a new entry.
TEST(ListwardLists, NewLists) {
  for (const char* old : {"", "\r\n", "\x1a"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(old)));
    Lists t;
    t.File("C:\\FILES\\B.ZIP", 1, Day(1994, 3, 1));
    t.File("C:\\FILES\\A.ZIP", 2, Day(1994, 3, 2));
    if (*old) t.board.Write("C:\\ZORV\\FILES.DIR", old);
    t.Config({"FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR", "FMSCATCODE 1", "FMSCATLEN 1", "FMSDESCLEN 10",
              "UNKNOWNDESC Unknown description"});
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    // Date-sorted: the day's date for both, then the names descending.
    EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"), (std::vector<std::string>{
                                                 Entry("B.ZIP", "       1 ", "04-03-94", "Unknown de", "1", 10),
                                                 Entry("A.ZIP", "       2 ", "04-03-94", "Unknown de", "1", 10),
                                             }));
  }
}

// Malformed lists end the run with 255 and leave the list as it was.
TEST(ListwardLists, MalformedListsAreLeftAlone) {
  struct Case {
    const char* what;
    std::string list;
    std::string message;
  };
  const std::string a = Entry("A.ZIP", "     100 ", "02-01-94", "Archive A", "999");
  const std::vector<Case> cases = {
      {"a line shorter than the first", CrLf({a, a.substr(0, 80), a}), "Line #2 not 82 characters long!  Aborting..."},
      {"a header longer than the entries", CrLf({Marked("\\FMS Files", "  .   "), a}),
       "Line #2 not 85 characters long!  Aborting..."},
      {"a first line too short for the fields", CrLf({"A.ZIP 100", a}), "Line #1 not 82 characters long!  Aborting..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lists t;
    t.File("C:\\FILES\\A.ZIP", 100, Day(1994, 2, 1));
    t.File("C:\\FILES\\B.ZIP", 100, Day(1994, 2, 1));
    t.board.Write("C:\\ZORV\\FILES.DIR", c.list);
    t.Config({"LOGFILE C:\\ZORV\\RUN.LOG", "FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR"});
    EXPECT_EQ(t.Run(), 255);
    EXPECT_EQ(t.board.Read("C:\\ZORV\\FILES.DIR"), c.list);
    // The log ends with the list's "!" line, the end line and an empty line.
    const std::vector<std::string> log = t.Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_TRUE(log[log.size() - 3].starts_with("! ") && log[log.size() - 3].ends_with(c.message)) << log[log.size() - 3];
    EXPECT_TRUE(log[log.size() - 2].starts_with("+ ") && log[log.size() - 2].ends_with("End LISTWARD version 3.2"))
        << log[log.size() - 2];
    EXPECT_EQ(log.back(), "");
    const std::vector<std::string> files = t.board.Files();
    EXPECT_EQ(WithoutWorkFiles(files), files);
  }
}

// A malformed list met after the new index went in leaves that index in place: files moved or
// removed by this run are not named again by the index of the run before.
TEST(ListwardLists, AMalformedListKeepsTheNewIndex) {
  const std::string a = Entry("A.ZIP", "     100 ", "02-01-94", "Archive A", "999");
  Lists t;
  t.File("C:\\FILES\\A.ZIP", 100, Day(1994, 2, 1));
  t.board.Write("C:\\ZORV\\FILES.DIR", CrLf({a}));
  t.Config({"LOGFILE C:\\ZORV\\RUN.LOG", "FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.board.Read("C:\\ZORV\\FIDX.DEF").find("B.ZIP"), std::string::npos);

  t.File("C:\\FILES\\B.ZIP", 100, Day(1994, 2, 1));
  const std::string malformed = CrLf({a, a.substr(0, 80)});
  t.board.Write("C:\\ZORV\\FILES.DIR", malformed);
  EXPECT_EQ(t.Run(), 255);
  EXPECT_EQ(t.board.Read("C:\\ZORV\\FILES.DIR"), malformed);
  EXPECT_NE(t.board.Read("C:\\ZORV\\FIDX.DEF").find("B.ZIP"), std::string::npos);
}

// A sort program that damages the file it sorts: the list stays as it was, the run ends with 255.
TEST(ListwardLists, AFailedSortLeavesTheList) {
  struct Case {
    const char* what;
    std::string suffix;
    std::string damage;  // shell words on $f, the file's host path
    std::string reason;  // what the log says of it
  };
  const std::vector<Case> cases = {
      {"the entry sort file reversed", "FILES.SRT", "tac \"$f\" > \"$f.t\" && cat \"$f.t\" > \"$f\" && rm \"$f.t\"",
       " failed: it left the names out of order at record 2"},
      {"the list work file cut short", "FILES.WRK", ": > \"$f\"", " failed: it left 0 bytes in place of "},
      {"a record of the list work file changed", "FILES.WRK", "sed -i 's/B.ZIP/X.ZIP/' \"$f\"",
       " failed: its records are not the ones it was given"},
  };
  const std::vector<std::string> list = {
      Entry("A.ZIP", "     100 ", "02-01-94", "Archive A", "999"),
      Entry("B.ZIP", "     100 ", "02-01-94", "Archive B", "999"),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lists t;
    t.File("C:\\FILES\\A.ZIP", 100, Day(1994, 2, 1));
    t.File("C:\\FILES\\B.ZIP", 100, Day(1994, 2, 1));
    t.List("C:\\ZORV\\FILES.DIR", list);
    const std::string host = t.board.Host("C:\\ZORV\\" + c.suffix).string();
    t.Sorter(c.suffix, "f='" + host + "'; " + c.damage);
    t.Config({"LOGFILE C:\\ZORV\\RUN.LOG", "SORTER BADSORT", "FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR"});
    EXPECT_EQ(t.Run(), 255);
    EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"), list);
    const std::vector<std::string> log = t.Log();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&c](const std::string& l) {
      return l.starts_with("! ") && l.find("Sorting C:\\ZORV\\FILES.") != std::string::npos &&
             l.find(c.reason) != std::string::npos;
    }));
    const std::vector<std::string> files = t.board.Files();
    EXPECT_EQ(WithoutWorkFiles(files), files);
  }
}

// The sort program is told which file it sorts is the run's own work file (which it may then
// write over in place, unflushed): the index work file, the entry sort file and the list work
// file, never the list's index, which stays; nor any program started after the sort.
TEST(ListwardLists, TheSortIsToldOfTheWorkFiles) {
  Lists t;
  t.File("C:\\FILES\\A.ZIP", 100, Day(1994, 2, 1));
  t.File("C:\\FILES\\B.ZIP", 100, Day(1994, 3, 1));
  t.List("C:\\ZORV\\FILES.DIR", {Entry("B.ZIP", "     100 ", "03-01-94", "Archive B", "999"),
                                  Entry("GONE.ZIP", "     100 ", "01-01-94", "Not in the area", "999"),
                                  Entry("A.ZIP", "     100 ", "02-01-94", "Archive A", "999")});
  const fs::path dir = t.board.root() / "sorter";
  const fs::path said = t.board.root() / "said.txt";
  fs::create_directories(dir);
  std::ofstream(dir / "TELLING.EXE") << "#!/bin/sh\n"
                                     << "printf '%s [%s]\\r\\n' \"$1\" \"$ZORV_WORK_FILE\" >> '" << said.string() << "'\n"
                                     << "exec '" << (fs::path(ZORV_DOS_BIN_DIR) / "QSORT.EXE").string() << "' \"$@\"\n";
  fs::permissions(dir / "TELLING.EXE", fs::perms::owner_all);
  t.board.UseStandins(dir);
  t.Config({"SORTER TELLING", "FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR", "FMSMISSING *MISSING*",
            "FMSINDEX"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(Lines(platform::testing::ReadHost(said)),
            (std::vector<std::string>{"C:\\ZORV\\FIDX.WRK [C:\\ZORV\\FIDX.WRK]",
                                      // Again with the record of the entry whose file is missing.
                                      "C:\\ZORV\\FIDX.WRK [C:\\ZORV\\FIDX.WRK]", "C:\\ZORV\\FILES.SRT [C:\\ZORV\\FILES.SRT]",
                                      "C:\\ZORV\\FILES.WRK [C:\\ZORV\\FILES.WRK]", "C:\\ZORV\\FILES.IDX []"}));
  EXPECT_FALSE(t.board.machine().env().Get(platform::dos::kWorkFileVariable));
  EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"), (std::vector<std::string>{
                                               Entry("GONE.ZIP", "*MISSING*", "01-01-94", "Not in the area", "999"),
                                               Entry("A.ZIP", "     100 ", "02-01-94", "Archive A", "999"),
                                               Entry("B.ZIP", "     100 ", "03-01-94", "Archive B", "999"),
                                           }));
}

// A sort that fails on a full disk leaves its file as it was, out of order: the line that says so
// also says how the sort ended, that the disk is full and which file, in the log and on stderr.
TEST(ListwardLists, ASortOnAFullDiskSaysSo) {
  const std::vector<std::string> list = {
      Entry("C.ZIP", "     100 ", "02-01-94", "Archive C", "999"),
      Entry("B.ZIP", "     100 ", "02-01-94", "Archive B", "999"),
      Entry("A.ZIP", "     100 ", "02-01-94", "Archive A", "999"),
  };
  Lists t;
  for (const char* name : {"A", "B", "C"}) t.File("C:\\FILES\\" + std::string(name) + ".ZIP", 100, Day(1994, 2, 1));
  t.List("C:\\ZORV\\FILES.DIR", list);
  // The sort of the list's entries fails as the sort program does on a full disk; the others sort.
  const fs::path dir = t.board.root() / "sorter";
  fs::create_directories(dir);
  std::ofstream(dir / "BADSORT.EXE") << "#!/bin/sh\ncase \"$1\" in *FILES.SRT) exit 2 ;; esac\nexec '"
                                     << (fs::path(ZORV_DOS_BIN_DIR) / "QSORT.EXE").string() << "' \"$@\"\n";
  fs::permissions(dir / "BADSORT.EXE", fs::perms::owner_all);
  t.board.UseStandins(dir);
  t.board.dos().faults().free_space = platform::dos::DiskSpace{1, 150, 1, 1000};  // 150 bytes
  t.Config({"LOGFILE C:\\ZORV\\RUN.LOG", "SORTER BADSORT", "FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR"});
  EXPECT_EQ(platform::testing::RunToEnd(t.board, &listward::run, {"C:\\ZORV\\LISTWARD.CFG"}), 255);
  EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"), list);
  const std::string line =
      "Sorting C:\\ZORV\\FILES.SRT failed: it left the names out of order at record 2; BADSORT ended with code 2, the "
      "disk is full: C:\\ZORV\\FILES.SRT: DOS error 39 (Insufficient disk space)";
  const std::vector<std::string> log = t.Log();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.ends_with(line); }))
      << t.board.Read("C:\\ZORV\\RUN.LOG");
  EXPECT_EQ(t.board.screen().stderr_text(), "LISTWARD: " + line + "\n");
}

// A disk that fails while a list is rebuilt: the run ends with the failure, the list as it was.
TEST(ListwardLists, AFailingWriteLeavesTheList) {
  Lists t;
  t.File("C:\\FILES\\A.ZIP", 100, Day(1994, 2, 1));
  t.File("C:\\FILES\\B.ZIP", 100, Day(1994, 2, 1));
  const std::vector<std::string> list = {Entry("A.ZIP", "     100 ", "02-01-94", "Archive A", "999")};
  t.List("C:\\ZORV\\FILES.DIR", list);
  t.board.dos().faults().io_faults.push_back({"FILES.WRK", platform::dos::IoOp::kWrite, platform::dos::kWriteFault});
  t.Config({"FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR"});
  EXPECT_EQ(t.Run(), 255);
  EXPECT_NE(t.board.last_failure().find("FILES.WRK"), std::string::npos) << t.board.last_failure();
  EXPECT_EQ(t.Read("C:\\ZORV\\FILES.DIR"), list);
}

// A list whose backup cannot be made is left as it stands; the other lists are rebuilt.
TEST(ListwardLists, ABackupThatFailsSkipsTheList) {
  Lists t;
  t.File("C:\\FILES\\A.ZIP", 100, Day(1994, 2, 1));
  t.File("C:\\FILES\\B.ZIP", 100, Day(1994, 2, 1));
  const std::vector<std::string> one = {Marked("\\FMS TOP"), Entry("GONE.ZIP", "     100 ", "02-01-94", "Gone", "999")};
  t.List("C:\\ZORV\\ONE.DIR", one);
  t.List("C:\\ZORV\\TWO.DIR", {Marked("\\FMS TOP"), Entry("B.ZIP", "     100 ", "02-01-94", "B", "999")});
  t.board.dos().faults().io_faults.push_back({"ONE.BAK", platform::dos::IoOp::kWrite, platform::dos::kWriteFault});
  t.Config({"LOGFILE C:\\ZORV\\RUN.LOG", "FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\ONE.DIR", "FMSFILE C:\\ZORV\\TWO.DIR"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read("C:\\ZORV\\ONE.DIR"), one);
  EXPECT_EQ(t.Read("C:\\ZORV\\TWO.DIR"),
            (std::vector<std::string>{Marked("\\FMS TOP"), Entry("B.ZIP", "     100 ", "02-01-94", "B", "999")}));
  const std::vector<std::string> log = t.Log();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.starts_with("! ") && l.ends_with("Backup of C:\\ZORV\\ONE.DIR to C:\\ZORV\\ONE.BAK failed (error 29), "
                                              "C:\\ZORV\\ONE.DIR skipped; DOS error 29 (Write fault)");
  }));
}

// Names that would collide are refused before anything is written.
TEST(ListwardLists, CollidingNamesAreRefused) {
  struct Case {
    std::vector<std::string> config;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"FMSFILE C:\\ZORV\\FILES.DIR", "FMSALPHA C:\\ZORV\\FILES.ALP"},
       "C:\\ZORV\\FILES.DIR and C:\\ZORV\\FILES.ALP would share the backup C:\\ZORV\\FILES.BAK"},
      {{"FMSFILE C:\\ZORV\\OTHER.DIR", "FMSFILE C:\\ZORV\\FIDX.DIR"},
       "C:\\ZORV\\FIDX.DIR and C:\\ZORV\\FIDX.DEF would share the backup C:\\ZORV\\FIDX.BAK"},
      // One list named twice would be backed up again as its first pass left it, and every
      // description in it lost; two lists of one base name in one directory would take each
      // other's backup.
      {{"FMSFILE C:\\ZORV\\FILES.DIR", "FMSFILE c:\\zorv\\files.dir"},
       "C:\\ZORV\\FILES.DIR and C:\\ZORV\\FILES.DIR would share the backup C:\\ZORV\\FILES.BAK"},
      {{"FMSFILE C:\\ZORV\\FILES.DIR", "FMSFILE C:\\ZORV\\FILES.TXT"},
       "C:\\ZORV\\FILES.TXT and C:\\ZORV\\FILES.DIR would share the backup C:\\ZORV\\FILES.BAK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Lists t;
    t.File("C:\\FILES\\A.ZIP", 100, Day(1994, 2, 1));
    t.List("C:\\ZORV\\FILES.DIR", {Entry("A.ZIP", "     100 ", "02-01-94", "A", "999")});
    std::vector<std::string> config = {"LOGFILE C:\\ZORV\\RUN.LOG", "FILESPEC C:\\FILES\\*.*"};
    config.insert(config.end(), c.config.begin(), c.config.end());
    t.Config(config);
    const std::vector<std::string> before = t.board.Files();
    EXPECT_EQ(t.Run(), 255);
    std::vector<std::string> after = t.board.Files();
    std::erase(after, "C/ZORV/RUN.LOG");
    EXPECT_EQ(after, before);
    EXPECT_TRUE(t.Log()[1].ends_with(c.message)) << t.Log()[1];
  }
}

}  // namespace
}  // namespace listward
