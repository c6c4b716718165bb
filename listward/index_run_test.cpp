// Whole runs of LISTWARD that scan a board and build its FFS index: the name, location and tab
// files byte for byte in each variant of the scan, the duplicates and what is done with them,
// the sort's failures, the date-added bytes carried over, and the limits of the tables.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "listward/config.h"
#include "listward/ffs_records.h"
#include "listward/index_backup.h"
#include "listward/index_build.h"
#include "listward/listward.h"
#include "listward/run_state.h"
#include "listward/scan.h"
#include "listward/test_support.h"
#include "platform/testing/board.h"

namespace listward {
namespace {

namespace fs = std::filesystem;
using platform::DateTime;
using platform::testing::BoardOptions;
using platform::testing::CrLf;
using platform::testing::TestBoard;

// A name record: the name blank-padded to 12, the location right-aligned in 4, then the
// optional fields, CR LF.
std::string Rec(std::string name, int location, std::string extra = "") {
  name.resize(12, ' ');
  std::string number = std::to_string(location);
  return name + std::string(4 - number.size(), ' ') + number + extra + "\r\n";
}

std::string Loc(std::string directory) {
  directory.resize(63, ' ');
  return directory + ".\r\n";
}

std::string Locs(const std::vector<std::string>& directories) {
  std::string bytes;
  for (const std::string& d : directories) bytes += Loc(d);
  return bytes;
}

// The date-added bytes of a day.
std::string Added(int year, int month, int day) {
  return {static_cast<char>(year - 1948), static_cast<char>(month + 31), static_cast<char>(day + 31)};
}
// The run date of every board: 3 April 1994.
const std::string kToday = Added(1994, 4, 3);

// The tab record from its 36 entries, "0".."9" then "A".."Z".
std::string Tab(const std::array<int, 36>& entries) {
  std::string bytes;
  for (int e : entries) {
    bytes += static_cast<char>(e & 0xFF);
    bytes += static_cast<char>(e >> 8 & 0xFF);
  }
  return bytes;
}

// The tab record from runs of characters (in the order "0".."9", "A".."Z") and their entries;
// characters in no run hold 1.
struct Run {
  char first, last;
  int entry;
};
std::string TabOf(std::initializer_list<Run> runs) {
  constexpr std::string_view kOrder = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::array<int, 36> entries;
  entries.fill(1);
  for (const Run& r : runs)
    for (std::size_t k = kOrder.find(r.first); k <= kOrder.find(r.last); ++k) entries[k] = r.entry;
  return Tab(entries);
}

using test_support::ScreenLines;

// Whether a text stood on the screen at any time the run looked at the keyboard, or at its end.
bool EverShown(TestBoard& board, std::string_view text) {
  for (const std::vector<std::string>& snapshot : board.screen().snapshots())
    for (const std::string& line : snapshot)
      if (line.find(text) != std::string::npos) return true;
  for (const std::string& line : ScreenLines(board))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The log's lines without their CR LF and without the date and time behind the prefix.
std::vector<std::string> LogLines(TestBoard& board, std::string_view path = "C:\\RUN.LOG") {
  std::vector<std::string> lines;
  if (!board.Exists(path)) return lines;
  const std::string log = board.Read(path);
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    // "+ 04-03 14:05:00 text": the prefix and the text.
    if (line.size() > 17 && line[1] == ' ') line = line.substr(0, 2) + line.substr(17);
    lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

bool Logged(TestBoard& board, std::string_view line) {
  for (const std::string& l : LogLines(board))
    if (l == line) return true;
  return false;
}

int RunListward(TestBoard& board) { return board.Run(&listward::run, {}, 255); }

// The row of a phase on the screen: its text padded to column 49, the count at column 50 and
// the closing words right behind it.
std::string CountLine(std::string text, long n, std::string_view words) {
  text.resize(49, ' ');
  return text + " " + std::to_string(n) + " " + std::string(words);
}

// The same with the closing words at column 56, as "Files Found" and "Duplicates" stand.
std::string FoundLine(std::string text, long n, std::string_view words = "Files Found") {
  text.resize(49, ' ');
  std::string count = " " + std::to_string(n) + " ";
  count.resize(6, ' ');
  return text + count + std::string(words);
}

// A line of the settings echo: the label, dots to column 49, a blank and the value.
std::string Echo(std::string label, std::string_view value) {
  label.resize(49, '.');
  return label + " " + std::string(value);
}

// --- The index files of a small board in each variant of the scan.

struct IndexCase {
  const char* what;
  std::string drives;
  std::vector<std::string> files;   // DOS paths, each written with its own name as content
  std::vector<std::pair<std::string, std::string>> fixtures;  // DOS path and bytes
  std::vector<std::string> config;
  std::string names, locations, tabs;
  std::vector<std::string> screen;  // lines the run shows
  std::vector<std::string> log;     // lines the log holds (prefix and text)
};

TEST(ListwardIndex, TheIndexFilesOfEachKindOfScan) {
  const std::string kCdList = CrLf({
      "EARLY.ZIP  comes before any directory line",
      " Volume in drive D is GAMES",
      " Directory of D:\\GAMES",
      "",
      ".            <DIR>        03-01-94",
      "CHESS    ZIP     31000 03-28-94",
      "MAZE.ZIP  2048 03-30-94 a maze",
      "toolongname.zip 100",
      "BAD*NAME.ZIP",
      "        3 file(s)",
      " Directory of D:\\UTIL\\*.*",
      "arj      exe      1234 02-01-94",
  });
  const std::vector<IndexCase> cases = {
      {"a /S walk in search order, an excluded subtree left out",
       "C",
       {"C:\\FILES\\A.ZIP", "C:\\FILES\\NEW\\B.ZIP", "C:\\FILES\\NEW\\DEEP\\C.ZIP", "C:\\FILES\\OLD\\D.ZIP",
        "C:\\FILES\\OLD\\SUB\\E.ZIP", "C:\\FILES\\ZED\\F.ZIP", "C:\\FILES\\ZED\\README.TXT"},
       {},
       {"DIRECTORYEXCLUDE C:\\FILES\\OLD\\*.*", "FILESPEC C:\\FILES\\*.ZIP /S"},
       Rec("A.ZIP", 1) + Rec("B.ZIP", 2) + Rec("C.ZIP", 3) + Rec("F.ZIP", 4),
       Locs({"C:\\FILES\\", "C:\\FILES\\NEW\\", "C:\\FILES\\NEW\\DEEP\\", "C:\\FILES\\ZED\\"}),
       TabOf({{'B', 'B', 2}, {'C', 'C', 3}, {'D', 'F', 4}}),
       {Echo("# of DOS Directories to Process ", "4"),
        FoundLine("Processing FileSpec C:\\FILES\\*.ZIP", 1),
        FoundLine("Processing FileSpec C:\\FILES\\NEW\\*.ZIP", 1),
        FoundLine("Processing FileSpec C:\\FILES\\NEW\\DEEP\\*.ZIP", 1),
        FoundLine("Processing FileSpec C:\\FILES\\ZED\\*.ZIP", 1),
        CountLine("Building FIDX.DEF", 4, "Total Files"), CountLine("Creating FIDXT.DEF", 4, "Files Processed")},
       {}},
      {"FILENAMEEXCLUDE in every directory; a directory whose only file is excluded still gets its number",
       "C",
       {"C:\\FILES\\FILES.BBS", "C:\\FILES\\A.ZIP", "C:\\FILES\\SUB\\FILES.BBS", "C:\\FILES\\SUB2\\B.ZIP"},
       {},
       {"FILESPEC C:\\FILES\\*.* /S", "FILENAMEEXCLUDE FILES.BBS"},
       Rec("A.ZIP", 1) + Rec("B.ZIP", 3),
       Locs({"C:\\FILES\\", "C:\\FILES\\SUB\\", "C:\\FILES\\SUB2\\"}),
       TabOf({{'B', 'B', 2}}),
       {FoundLine("Processing FileSpec C:\\FILES\\*.*", 1), FoundLine("Processing FileSpec C:\\FILES\\SUB\\*.*", 0)},
       {}},
      {"CDROMDRIVE: the flag byte, T for files and listed names on the CD's drive",
       "CD",
       {"C:\\FILES\\A.ZIP", "D:\\CD\\B.ZIP"},
       {{"C:\\LISTS\\CD.LST", CrLf({" Directory of D:\\MORE", "C.ZIP"})}},
       {"FILESPEC C:\\FILES\\*.*", "FILESPEC D:\\CD\\*.*", "FILEDIR C:\\LISTS\\CD.LST", "CDROMDRIVE D"},
       Rec("A.ZIP", 1, "F") + Rec("B.ZIP", 2, "T") + Rec("C.ZIP", 3, "T"),
       Locs({"C:\\FILES\\", "D:\\CD\\", "D:\\MORE\\"}),
       TabOf({{'B', 'B', 2}, {'C', 'C', 3}}),
       {},
       {}},
      {"MAKEQDX on a first run: 21-byte records dated the run day",
       "C",
       {"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP"},
       {},
       {"MAKEQDX", "FILESPEC C:\\FILES\\*.*"},
       Rec("A.ZIP", 1, kToday) + Rec("B.ZIP", 1, kToday),
       Locs({"C:\\FILES\\"}),
       TabOf({{'B', 'B', 2}}),
       {},
       {}},
      {"MAKEQDX: the dates of the previous index carried over, by name, a file that changed directory "
       "included",
       "C",
       {"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP", "C:\\OTHER\\Z.ZIP"},
       {{"C:\\FIDX.DEF", Rec("A.ZIP", 1, Added(1993, 1, 5)) + Rec("OLD.ZIP", 1, Added(1992, 7, 7)) +
                             Rec("Z.ZIP", 2, Added(1990, 6, 1))},
        {"C:\\LIDX.DEF", Locs({"C:\\FILES\\", "C:\\MOVED\\"})}},
       {"MAKEQDX", "FILESPEC C:\\FILES\\*.*", "FILESPEC C:\\OTHER\\*.*", "LOGFILE C:\\RUN.LOG", "LOGLEVEL 2"},
       Rec("A.ZIP", 1, Added(1993, 1, 5)) + Rec("B.ZIP", 1, kToday) + Rec("Z.ZIP", 2, Added(1990, 6, 1)),
       Locs({"C:\\FILES\\", "C:\\OTHER\\"}),
       TabOf({{'B', 'B', 2}, {'C', 'Z', 3}}),
       {CountLine("ReIndexing FIDX.DEF", 3, "Files ReIndexed")},
       {"+ ReIndexing FIDX.DEF", ": 3 Files ReIndexed"}},
      {"MAKEQDX switched on since the last run: the old records have no dates to give",
       "C",
       {"C:\\FILES\\A.ZIP"},
       {{"C:\\FIDX.DEF", Rec("A.ZIP", 1)}, {"C:\\LIDX.DEF", Locs({"C:\\FILES\\"})}},
       {"MAKEQDX", "FILESPEC C:\\FILES\\*.*"},
       Rec("A.ZIP", 1, kToday),
       Locs({"C:\\FILES\\"}),
       TabOf({}),
       {},
       {}},
      {"WRITEMODE KEEP: the location numbers of the previous location file stay, new directories behind",
       "C",
       {"C:\\FILES\\A.ZIP", "C:\\NEW\\B.ZIP"},
       {{"C:\\LIDX.DEF", Locs({"C:\\OLD\\", "C:\\GONE\\", "C:\\FILES\\"})}},
       {"WRITEMODE KEEP", "FILESPEC C:\\NEW\\*.*", "FILESPEC C:\\FILES\\*.*"},
       Rec("A.ZIP", 3) + Rec("B.ZIP", 4),
       Locs({"C:\\OLD\\", "C:\\GONE\\", "C:\\FILES\\", "C:\\NEW\\"}),
       TabOf({{'B', 'B', 2}}),
       {},
       {}},
      {"replace mode on the same board numbers the directories afresh",
       "C",
       {"C:\\FILES\\A.ZIP", "C:\\NEW\\B.ZIP"},
       {{"C:\\LIDX.DEF", Locs({"C:\\OLD\\", "C:\\GONE\\", "C:\\FILES\\"})}},
       {"FILESPEC C:\\NEW\\*.*", "FILESPEC C:\\FILES\\*.*"},
       Rec("A.ZIP", 2) + Rec("B.ZIP", 1),
       Locs({"C:\\NEW\\", "C:\\FILES\\"}),
       TabOf({{'B', 'B', 2}}),
       {},
       {}},
      {"FILEDIR lists: names in both layouts under their directory lines",
       "C",
       {},
       {{"C:\\LISTS\\CD.LST", kCdList}},
       {"FILEDIR C:\\LISTS\\CD.LST", "LOGFILE C:\\RUN.LOG", "LOGLEVEL 2"},
       Rec("ARJ.EXE", 2) + Rec("CHESS.ZIP", 1) + Rec("MAZE.ZIP", 1),
       Locs({"D:\\GAMES\\", "D:\\UTIL\\"}),
       TabOf({{'B', 'C', 2}, {'D', 'M', 3}}),
       {FoundLine("Processing FileDir C:\\LISTS\\CD.LST", 3)},
       {"+ Processing FileDir C:\\LISTS\\CD.LST",
        ": 3 Lines Skipped in C:\\LISTS\\CD.LST (no file name or no directory)", ": 3 Total Files"}},
      {"a directory line that names no directory leaves the names behind it without one",
       "C",
       {},
       {{"C:\\LISTS\\A.LST", CrLf({" Directory of C:\\A", "A.ZIP", " Directory of   ", "B.ZIP"})}},
       {"FILEDIR C:\\LISTS\\A.LST"},
       Rec("A.ZIP", 1),
       Locs({"C:\\A\\"}),
       TabOf({}),
       {},
       {}},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.what);
    BoardOptions options;
    options.drives = c.drives;
    TestBoard board(options);
    for (const std::string& file : c.files) board.Write(file, file);
    for (const auto& [path, bytes] : c.fixtures) board.Write(path, bytes);
    board.WriteLines("C:\\LISTWARD.CFG", c.config);
    ASSERT_EQ(RunListward(board), 0) << board.last_failure();
    EXPECT_EQ(board.Read("C:\\FIDX.DEF"), c.names);
    EXPECT_EQ(board.Read("C:\\LIDX.DEF"), c.locations);
    EXPECT_EQ(board.Read("C:\\FIDXT.DEF"), c.tabs);
    // The work file is gone, and the previous index is in the backups.
    EXPECT_FALSE(board.Exists("C:\\FIDX.WRK"));
    for (const auto& [path, bytes] : c.fixtures) {
      if (path == "C:\\FIDX.DEF" || path == "C:\\LIDX.DEF") {
        EXPECT_EQ(board.Read(path.substr(0, path.size() - 3) + "BAK"), bytes);
      }
    }
    const std::vector<std::string> screen = ScreenLines(board);
    for (const std::string& line : c.screen)
      EXPECT_NE(std::find(screen.begin(), screen.end(), line), screen.end()) << "not shown: [" << line << "]";
    for (const std::string& line : c.log) EXPECT_TRUE(Logged(board, line)) << "not logged: [" << line << "]";
  }
}

// --- Duplicates.

struct DuplicateCase {
  const char* what;
  std::vector<std::string> config;  // FILESPEC lines and the duplicate settings
  std::vector<std::string> files;   // DOS paths, each written with its path as content
  std::vector<std::pair<std::string, std::string>> fixtures;
  std::string names;                     // the name file
  std::vector<std::pair<std::string, std::string>> after;  // the area files and their content
  std::string marks;                     // shown behind the count, "" for none
  int duplicates;
};

// The files under the areas and the duplicate directory, with their content.
std::vector<std::pair<std::string, std::string>> AreaFiles(TestBoard& board) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& f : board.Files()) {
    for (std::string_view area : {"C/A/", "C/B/", "C/C/", "C/DUPES/"})
      if (f.rfind(area, 0) == 0) {
        std::string dos = "C:\\" + f.substr(2);
        std::replace(dos.begin(), dos.end(), '/', '\\');
        files.emplace_back(dos, board.Read(dos));
      }
  }
  return files;
}

TEST(ListwardIndex, Duplicates) {
  const std::string kA = "C:\\A\\X.ZIP", kB = "C:\\B\\X.ZIP", kC = "C:\\C\\X.ZIP";
  const std::string kDupe = "C:\\DUPES\\X.ZIP";
  const std::vector<DuplicateCase> cases = {
      {"without FMSDUPEPATH only reported",
       {"FILESPEC C:\\A\\*.*", "FILESPEC C:\\B\\*.*"},
       {kA, kB},
       {},
       Rec("X.ZIP", 1),
       {{kA, kA}, {kB, kB}},
       "DUPLICATE",
       1},
      {"moved: the lower path goes although its directory was scanned second; the record stays",
       {"FILESPEC C:\\B\\*.*", "FILESPEC C:\\A\\*.*", "FMSDUPEPATH C:\\DUPES"},
       {kA, kB},
       {},
       Rec("X.ZIP", 1),
       {{kB, kB}, {kDupe, kA}},
       "MOVING DUPLICATE",
       1},
      {"moved: the file of the kept record goes, and the record takes the survivor's directory",
       {"FILESPEC C:\\A\\*.*", "FILESPEC C:\\B\\*.*", "FMSDUPEPATH C:\\DUPES\\"},
       {kA, kB},
       {},
       Rec("X.ZIP", 2),
       {{kB, kB}, {kDupe, kA}},
       "MOVING DUPLICATE",
       1},
      {"deleted with an empty FMSDUPEPATH: three copies leave one, each compared with the survivor",
       {"FILESPEC C:\\C\\*.*", "FILESPEC C:\\A\\*.*", "FILESPEC C:\\B\\*.*", "FMSDUPEPATH"},
       {kA, kB, kC},
       {},
       Rec("X.ZIP", 1),
       {{kC, kC}},
       "DELETING DUPLICATE",
       2},
      {"deleted, three copies, the record following the survivor each time",
       {"FILESPEC C:\\A\\*.*", "FILESPEC C:\\B\\*.*", "FILESPEC C:\\C\\*.*", "FMSDUPEPATH"},
       {kA, kB, kC},
       {},
       Rec("X.ZIP", 3),
       {{kC, kC}},
       "DELETING DUPLICATE",
       2},
      {"NEVERDELETE, written as another form of the same DOS path, is copied and stays",
       {"FILESPEC C:\\B\\*.*", "FILESPEC C:\\A\\*.*", "FMSDUPEPATH C:\\DUPES", "NEVERDELETE c:/b/../a/x.zip"},
       {kA, kB},
       {},
       Rec("X.ZIP", 1),
       {{kA, kA}, {kB, kB}, {kDupe, kA}},
       "MOVING DUPLICATE",
       1},
      {"NEVERDELETE keeps a file from deletion",
       {"FILESPEC C:\\B\\*.*", "FILESPEC C:\\A\\*.*", "FMSDUPEPATH", "NEVERDELETE C:\\A\\X.ZIP"},
       {kA, kB},
       {},
       Rec("X.ZIP", 1),
       {{kA, kA}, {kB, kB}},
       "DELETING DUPLICATE",
       1},
      {"a file of that name in FMSDUPEPATH is never overwritten; the duplicate stays",
       {"FILESPEC C:\\B\\*.*", "FILESPEC C:\\A\\*.*", "FMSDUPEPATH C:\\DUPES"},
       {kA, kB},
       {{kDupe, "moved there by an earlier run"}},
       Rec("X.ZIP", 1),
       {{kA, kA}, {kB, kB}, {kDupe, "moved there by an earlier run"}},
       "MOVING DUPLICATE",
       1},
      {"one file met through two FILESPECs is no duplicate",
       {"FILESPEC C:\\A\\*.*", "FILESPEC C:\\A\\*.ZIP", "FMSDUPEPATH"},
       {kA},
       {},
       Rec("X.ZIP", 1),
       {{kA, kA}},
       "",
       0},
      {"a name read from a file list never moves or deletes a file, though one lies there",
       {"FILESPEC C:\\A\\*.*", "FILEDIR C:\\LIST.TXT", "FMSDUPEPATH"},
       {kA, kB},
       {{"C:\\LIST.TXT", CrLf({"DIRECTORY OF C:\\B", "X.ZIP"})}},
       Rec("X.ZIP", 1),
       {{kA, kA}, {kB, kB}},
       "DUPLICATE",
       1},
      {"a file a list names in its own directory is still a file found on disk, whose copy goes",
       {"FILESPEC C:\\A\\*.*", "FILESPEC C:\\B\\*.*", "FILEDIR C:\\LIST.TXT", "FMSDUPEPATH"},
       {kA, kB},
       {{"C:\\LIST.TXT", CrLf({"DIRECTORY OF C:\\A", "X.ZIP"})}},
       Rec("X.ZIP", 2),
       {{kB, kB}},
       "DELETING DUPLICATE",
       1},
  };
  for (const DuplicateCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestBoard board;
    board.MakeDir("C:\\DUPES");
    for (const std::string& file : c.files) board.Write(file, file);
    for (const auto& [path, bytes] : c.fixtures) board.Write(path, bytes);
    board.WriteLines("C:\\LISTWARD.CFG", c.config);
    ASSERT_EQ(RunListward(board), 0) << board.last_failure();
    EXPECT_EQ(board.Read("C:\\FIDX.DEF"), c.names);
    EXPECT_EQ(AreaFiles(board), c.after);
    if (c.marks.empty()) {
      EXPECT_FALSE(EverShown(board, "DUPLICATE"));
    } else {
      EXPECT_TRUE(EverShown(board, CountLine("Building FIDX.DEF", 1, c.marks)));
      // A move or delete is shown in full, a report alone with "DUPLICATE" only.
      if (c.marks == "DUPLICATE") {
        EXPECT_FALSE(EverShown(board, "MOVING"));
        EXPECT_FALSE(EverShown(board, "DELETING"));
      }
    }
    const std::vector<std::string> screen = ScreenLines(board);
    if (c.duplicates == 0) {
      EXPECT_EQ(std::find(screen.begin(), screen.end(), FoundLine("", 0, "Duplicate")), screen.end());
    } else {
      const std::string words = c.duplicates > 1 ? "Duplicates" : "Duplicate";
      EXPECT_NE(std::find(screen.begin(), screen.end(), FoundLine("", c.duplicates, words)), screen.end());
    }
  }
}

// The duplicate lines at each log level; a copy that cannot be placed says why at every level.
// A duplicate that is a link to a file kept elsewhere on the board goes to FMSDUPEPATH as a
// link to the same file, aimed from there; the kept file is neither copied nor touched.
TEST(ListwardIndex, ADuplicateThatIsALinkMovesAsALink) {
  namespace fs = std::filesystem;
  TestBoard board;
  board.Write("C:\\STORE\\REAL.ZIP", "stored");
  board.Write("C:\\B\\X.ZIP", "C:\\B\\X.ZIP");
  board.MakeDir("C:\\A");
  board.MakeDir("C:\\DUPES\\OLD");
  fs::create_symlink("../STORE/REAL.ZIP", board.Host("C:\\A\\X.ZIP"));
  board.WriteLines("C:\\LISTWARD.CFG", {"FILESPEC C:\\B\\*.*", "FILESPEC C:\\A\\*.*", "FMSDUPEPATH C:\\DUPES\\OLD"});
  ASSERT_EQ(RunListward(board), 0) << board.last_failure();
  EXPECT_FALSE(fs::exists(fs::symlink_status(board.Host("C:\\A\\X.ZIP"))));
  ASSERT_TRUE(fs::is_symlink(board.Host("C:\\DUPES\\OLD\\X.ZIP")));
  EXPECT_EQ(fs::read_symlink(board.Host("C:\\DUPES\\OLD\\X.ZIP")), "../../STORE/REAL.ZIP");
  EXPECT_EQ(board.Read("C:\\STORE\\REAL.ZIP"), "stored");
  EXPECT_EQ(board.Read("C:\\B\\X.ZIP"), "C:\\B\\X.ZIP");
}

TEST(ListwardIndex, DuplicatesInTheLog) {
  struct Case {
    int level;
    std::vector<std::string> log;
  } cases[] = {
      {1,
       {"+ Begin LISTWARD version 3.2", "! Duplicate File: C:\\B\\X.ZIP", "! Duplicate File: C:\\A\\X.ZIP",
        "! Duplicate File not moved: C:\\DUPES\\X.ZIP is there already", ": Elapsed Time: 00:00:00",
        ": Files Per Sec: 0", "+ End LISTWARD version 3.2", ""}},
      {2,
       {"+ Processing FileSpec C:\\B\\*.*", "+ Processing FileSpec C:\\A\\*.*", "+ Sorting FIDX.DEF",
        "+ Building FIDX.DEF", "! Duplicate File not moved: C:\\DUPES\\X.ZIP is there already",
        ": 1 Total Files", ": 1 Total Duplicates", "+ Creating FIDXT.DEF", ": 1 Files Processed"}},
      {3,
       {"+ Building FIDX.DEF", "! Duplicate File: C:\\B\\X.ZIP", "! Duplicate File: C:\\A\\X.ZIP",
        "! Duplicate File not moved: C:\\DUPES\\X.ZIP is there already", ": 1 Total Files",
        ": 1 Total Duplicates"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    TestBoard board;
    board.Write("C:\\A\\X.ZIP", "a");
    board.Write("C:\\B\\X.ZIP", "b");
    board.Write("C:\\DUPES\\X.ZIP", "there already");
    board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "LOGLEVEL " + std::to_string(c.level),
                                          "FILESPEC C:\\B\\*.*", "FILESPEC C:\\A\\*.*", "FMSDUPEPATH C:\\DUPES"});
    ASSERT_EQ(RunListward(board), 0) << board.last_failure();
    const std::vector<std::string> log = LogLines(board);
    if (c.level == 1) {
      EXPECT_EQ(log, c.log);
      continue;
    }
    // The lines in their order, among the settings and the rest.
    auto at = log.begin();
    for (const std::string& line : c.log) {
      at = std::find(at, log.end(), line);
      EXPECT_NE(at, log.end()) << "not logged in this order: [" << line << "]";
      if (at == log.end()) break;
    }
    const bool duplicate_lines = std::find(log.begin(), log.end(), "! Duplicate File: C:\\A\\X.ZIP") != log.end();
    EXPECT_EQ(duplicate_lines, c.level != 2);
  }
}

// --- The sort, checked.

// The previous run's index, which a failed run leaves in place.
const std::string kOldNames = Rec("OLD.ZIP", 1);
const std::string kOldLocations = Loc("C:\\OLD\\");

// Stand-ins of a test's own: shell scripts under DOS names, beside the real QSORT.
void FakeSorter(TestBoard& board, const std::string& dos_name, const std::string& script) {
  const fs::path dir = board.root() / "fake";
  fs::create_directories(dir);
  const fs::path path = dir / dos_name;
  std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
  fs::permissions(path, fs::perms::owner_all);
  board.UseStandins(dir);
}

TEST(ListwardIndex, TheSortIsChecked) {
  const std::string qsort = (fs::path(ZORV_DOS_BIN_DIR) / "QSORT.EXE").string();
  struct Case {
    const char* what;
    std::string sorter;  // SORTER; a fake one's script below
    std::string script;
    int exit_code;
    std::vector<std::string> log;  // lines the log holds, in order
  } cases[] = {
      {"a sorter that is not there leaves the work file out of order: the run ends and puts back the index",
       "NOSORT", "", 255,
       {"! The sort of FIDX.WRK left it out of order (record 2, A.ZIP)", "! aborted"}},
      {"a sorter that ends with an exit code but leaves the file in order is only logged", "BADEXIT",
       "'" + qsort + "' \"$@\"; exit 3", 0, {"! BADEXIT FIDX.WRK  ended with exit code 3", ": 2 Total Files"}},
      {"a sorter that changes the record count or length", "ADDS", "printf X >> \"$WORK\"", 255,
       {"! The sort of FIDX.WRK changed its records (2 written, 3 after the sort)", "! aborted"}},
      {"a sorter that sorts nothing", "NOTHING", "exit 0", 255,
       {"! The sort of FIDX.WRK left it out of order (record 2, A.ZIP)", "! aborted"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBoard board;
    board.Write("C:\\FIDX.DEF", kOldNames);
    board.Write("C:\\LIDX.DEF", kOldLocations);
    // Scanned in this order, the names are out of order until the sort.
    board.Write("C:\\B\\Z.ZIP", "z");
    board.Write("C:\\A\\A.ZIP", "a");
    board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "LOGLEVEL 2", "SORTER " + c.sorter,
                                          "FILESPEC C:\\B\\*.*", "FILESPEC C:\\A\\*.*"});
    if (!c.script.empty()) {
      std::string script = c.script;
      const std::string work = board.Host("C:\\FIDX.WRK").string();
      if (const std::size_t at = script.find("$WORK"); at != std::string::npos) script.replace(at, 5, work);
      FakeSorter(board, c.sorter + ".EXE", script);
    }
    EXPECT_EQ(RunListward(board), c.exit_code) << board.last_failure();
    const std::vector<std::string> log = LogLines(board);
    auto at = log.begin();
    for (const std::string& line : c.log) {
      at = std::find(at, log.end(), line);
      EXPECT_NE(at, log.end()) << "not logged in this order: [" << line << "]";
      if (at == log.end()) break;
    }
    EXPECT_FALSE(board.Exists("C:\\FIDX.WRK"));
    if (c.exit_code == 0) {
      EXPECT_EQ(board.Read("C:\\FIDX.DEF"), Rec("A.ZIP", 2) + Rec("Z.ZIP", 1));
    } else {
      EXPECT_EQ(board.Read("C:\\FIDX.DEF"), kOldNames);
      EXPECT_EQ(board.Read("C:\\LIDX.DEF"), kOldLocations);
      EXPECT_TRUE(EverShown(board, c.log.front().substr(2)));
    }
  }
  // A sorter that is missing is logged; the files of one directory come in order anyway.
  TestBoard board;
  board.Write("C:\\A\\B.ZIP", "b");
  board.Write("C:\\A\\A.ZIP", "a");
  board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "SORTER NOSORT", "FILESPEC C:\\A\\*.*"});
  EXPECT_EQ(RunListward(board), 0) << board.last_failure();
  EXPECT_EQ(board.Read("C:\\FIDX.DEF"), Rec("A.ZIP", 1) + Rec("B.ZIP", 1));
  const std::vector<std::string> log = LogLines(board);
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.rfind("! Sort not run: ", 0) == 0; }));
}

// The previous name file is merged with the new one by name; one the sort could not order is
// searched forward from the last match, as far as the end.
TEST(ListwardIndex, DatesFromAPreviousIndexOutOfOrder) {
  const std::string d1 = Added(1991, 1, 1), d2 = Added(1992, 2, 2), d3 = Added(1993, 3, 3);
  const std::string backup = Rec("C.ZIP", 1, d1) + Rec("A.ZIP", 1, d2) + Rec("B.ZIP", 1, d3);
  struct Case {
    const char* what;
    std::string sorter;
    std::string names;
  } cases[] = {
      {"sorted first: every date found", "QSORT", Rec("A.ZIP", 1, d2) + Rec("B.ZIP", 1, d3) + Rec("C.ZIP", 1, d1)},
      {"left out of order: C.ZIP stands before the match of A.ZIP and is not found again", "NOSORT",
       Rec("A.ZIP", 1, d2) + Rec("B.ZIP", 1, d3) + Rec("C.ZIP", 1, kToday)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBoard board;
    board.Write("C:\\FIDX.DEF", backup);
    for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) board.Write(std::string("C:\\FILES\\") + name, name);
    board.WriteLines("C:\\LISTWARD.CFG", {"MAKEQDX", "SORTER " + c.sorter, "FILESPEC C:\\FILES\\*.*"});
    ASSERT_EQ(RunListward(board), 0) << board.last_failure();
    EXPECT_EQ(board.Read("C:\\FIDX.DEF"), c.names);
  }

  // A previous index with an end-of-file mark behind its records: not whole records, so it is
  // searched forward, and every date is still found.
  {
    TestBoard board;
    const std::string sorted = Rec("A.ZIP", 1, d2) + Rec("B.ZIP", 1, d3) + Rec("C.ZIP", 1, d1);
    board.Write("C:\\FIDX.DEF", sorted + "\x1A");
    for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) board.Write(std::string("C:\\FILES\\") + name, name);
    board.WriteLines("C:\\LISTWARD.CFG", {"MAKEQDX", "FILESPEC C:\\FILES\\*.*"});
    ASSERT_EQ(RunListward(board), 0) << board.last_failure();
    EXPECT_EQ(board.Read("C:\\FIDX.DEF"), sorted);
  }

  // A sort that changes the backup's length: the backup is made again from the previous name
  // file before the run ends, so the restore puts back the previous index as it was.
  {
    TestBoard board;
    board.Write("C:\\FIDX.DEF", backup);
    for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) board.Write(std::string("C:\\FILES\\") + name, name);
    const std::string qsort = (fs::path(ZORV_DOS_BIN_DIR) / "QSORT.EXE").string();
    FakeSorter(board, "DAMAGE.EXE",
               "case \"$1\" in *BAK) printf X >> '" + board.Host("C:\\FIDX.BAK").string() + "';; esac\n'" + qsort +
                   "' \"$@\"");
    board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "MAKEQDX", "SORTER DAMAGE", "FILESPEC C:\\FILES\\*.*"});
    EXPECT_EQ(RunListward(board), 255);
    EXPECT_TRUE(Logged(board, "! The sort of FIDX.BAK changed its length (63 bytes before, 64 after)"));
    EXPECT_EQ(board.Read("C:\\FIDX.DEF"), backup);
    EXPECT_FALSE(board.Exists("C:\\FIDX.WRK"));
  }

  // The same sort, and the backup cannot be made again (the sorter left it read-only): the
  // damaged copy is no backup, and the name file, which nothing has touched, is not written over.
  {
    TestBoard board;
    board.Write("C:\\FIDX.DEF", backup);
    for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) board.Write(std::string("C:\\FILES\\") + name, name);
    const std::string bak = board.Host("C:\\FIDX.BAK").string();
    FakeSorter(board, "DAMAGE.EXE", "case \"$1\" in *BAK) printf X >> '" + bak + "'; chmod a-w '" + bak + "';; esac");
    board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "MAKEQDX", "SORTER DAMAGE", "FILESPEC C:\\FILES\\*.*"});
    EXPECT_EQ(RunListward(board), 255);
    EXPECT_TRUE(Logged(board, "! The sort of FIDX.BAK changed its length (63 bytes before, 64 after)"));
    EXPECT_EQ(board.Read("C:\\FIDX.DEF"), backup);
    EXPECT_FALSE(board.Exists("C:\\FIDX.WRK"));
  }
}

TEST(ListwardIndex, ConfigurationsWhoseFilesWouldBeOneAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> config;
    std::vector<std::string> named;  // what the one "!" line names
  } cases[] = {
      {"the FFS index work file is a work file of a list",
       {"NAMEFILE C:\\ZORV\\FIDX.DEF", "WORKDIR C:\\WORK", "FMSFILE C:\\LISTS\\FIDX.DIR", "FILESPEC C:\\FILES\\*.*"},
       {"C:\\WORK\\FIDX.WRK", "C:\\LISTS\\FIDX.DIR"}},
      {"a file list that the work file would overwrite",
       {"NAMEFILE C:\\ZORV\\FIDX.DEF", "FILEDIR C:\\ZORV\\FIDX.WRK", "FILESPEC C:\\FILES\\*.*"},
       {"The FFS index work file C:\\ZORV\\FIDX.WRK and C:\\ZORV\\FIDX.WRK are one file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBoard board;
    board.MakeDir("C:\\WORK");
    board.MakeDir("C:\\ZORV");
    board.MakeDir("C:\\LISTS");
    board.Write("C:\\FILES\\A.ZIP", "a");
    board.Write("C:\\ZORV\\FIDX.DEF", kOldNames);
    board.Write("C:\\ZORV\\FIDX.WRK", "a list the sysop keeps");
    std::vector<std::string> config = c.config;
    config.insert(config.begin(), "LOGFILE C:\\RUN.LOG");
    board.WriteLines("C:\\LISTWARD.CFG", config);
    std::vector<std::string> before = board.Files();
    EXPECT_EQ(RunListward(board), 255);
    const std::vector<std::string> log = LogLines(board);
    const auto names_all = [&](const std::string& line) {
      return line.rfind("! ", 0) == 0 && std::all_of(c.named.begin(), c.named.end(), [&](const std::string& n) {
               return line.find(n) != std::string::npos;
             });
    };
    EXPECT_EQ(std::count_if(log.begin(), log.end(), names_all), 1);
    // Nothing written but the log.
    before.push_back("C/RUN.LOG");
    std::sort(before.begin(), before.end());
    EXPECT_EQ(board.Files(), before);
    EXPECT_EQ(board.Read("C:\\ZORV\\FIDX.WRK"), "a list the sysop keeps");
  }
}

// --- The limits of the tables and fields.

// A run's scan phases on their own, for what the work file holds before the build removes it.
struct Scanned {
  std::string work;  // the work file's bytes
};

Scanned ScanOnly(TestBoard& board, RunState& state, const std::vector<std::string>& config) {
  for (const std::string& line : config) ApplyConfigLine(state, line);
  ApplyAfterReading(state);
  state.work_file = WorkFileName(state.settings);
  ApplyWriteMode(state);
  ScanFileSpecs(state);
  ScanFileLists(state);
  return {board.Exists(state.work_file) ? board.Read(state.work_file) : std::string()};
}

TEST(ListwardIndex, WorkRecordsOfFilesAndOfListedNames) {
  BoardOptions options;
  options.drives = "CD";
  TestBoard board(options);
  board.Write("C:\\FILES\\A.ZIP", std::string(1234, 'a'), DateTime{1994, 3, 15, 10, 0, 0, 0, 0});
  board.Write("C:\\FILES\\BIG.ISO", "");
  fs::resize_file(board.Host("C:\\FILES\\BIG.ISO"), 1'500'000'000);
  board.SetTime("C:\\FILES\\BIG.ISO", DateTime{1993, 12, 31, 23, 59, 58, 0, 0});
  board.Write("C:\\LIST.TXT", CrLf({"DIRECTORY OF D:\\CDGAMES", "CHESS.ZIP 31000", "DIRECTORY OF C:\\TAPES", "X.ARJ"}));
  RunState state(board.machine());
  const Scanned scanned = ScanOnly(board, state, {"MAKEQDX", "CDROMDRIVE D", "FILESPEC C:\\FILES\\*.*", "FILEDIR C:\\LIST.TXT"});
  const std::string blank17(17, ' ');
  EXPECT_EQ(scanned.work, "A.ZIP          1" + kToday + "1234     03/15/94F001\r\n" +  //
                              "BIG.ISO        1" + kToday + "99999999912/31/93F001\r\n" +
                              "CHESS.ZIP      2" + kToday + blank17 + "T001\r\n" +  //
                              "X.ARJ          3" + kToday + blank17 + "F001\r\n");
  EXPECT_EQ(state.files_found, 4u);
  const FfsLayout layout = FfsLayout::Of(state.settings);
  EXPECT_EQ(layout.work_record_length(), 42u);
  EXPECT_TRUE(WorkRecord::Read(scanned.work.substr(0, 42), layout).on_disk());
  EXPECT_FALSE(WorkRecord::Read(scanned.work.substr(84, 42), layout).on_disk());
  ASSERT_NE(LocationDirectory(state, 2), nullptr);
  EXPECT_EQ(*LocationDirectory(state, 2), "D:\\CDGAMES\\");
  EXPECT_EQ(LocationDirectory(state, 0), nullptr);
  EXPECT_EQ(LocationDirectory(state, 4), nullptr);
}

TEST(ListwardIndex, ADirectoryTheLocationFileCannotHold) {
  // 30 + 30 characters of directory names: a path of 68 characters, over the 63 of the field.
  const std::string deep = "C:\\" + std::string(30, 'D') + "\\" + std::string(30, 'E') + "\\";
  TestBoard board;
  board.Write(deep + "LONG.ZIP", "long");
  board.Write("C:\\FILES\\A.ZIP", "a");
  {
    RunState state(board.machine());
    const Scanned scanned = ScanOnly(board, state, {"FILESPEC " + deep + "*.*", "FILESPEC C:\\FILES\\*.*"});
    // The work record names the directory in full, under a number outside the location file.
    EXPECT_EQ(scanned.work.substr(0, 16), "LONG.ZIP    9999");
    ASSERT_NE(LocationDirectory(state, 9999), nullptr);
    EXPECT_EQ(*LocationDirectory(state, 9999), deep);
    EXPECT_EQ(scanned.work.substr(38, 16), "A.ZIP          1");
    board.dos().Delete(state.work_file);
  }
  board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "FILESPEC " + deep + "*.*", "FILESPEC C:\\FILES\\*.*"});
  ASSERT_EQ(RunListward(board), 0) << board.last_failure();
  EXPECT_EQ(board.Read("C:\\FIDX.DEF"), Rec("A.ZIP", 1));
  EXPECT_EQ(board.Read("C:\\LIDX.DEF"), Loc("C:\\FILES\\"));
  EXPECT_TRUE(Logged(board, "! Directory left out of the FFS name file (the path is over 63 characters): " + deep));
}

// Every board file as it is, for a run that must leave the board alone.
std::map<std::string, std::string> BoardBytes(TestBoard& board) {
  std::map<std::string, std::string> bytes;
  for (std::string file : board.Files()) {
    if (file == "C/RUN.LOG") continue;
    const std::string name = file;
    file.insert(1, ":");
    std::replace(file.begin(), file.end(), '/', '\\');
    bytes[name] = board.Read(file);
  }
  return bytes;
}

// A line naming what is not there stops the run before it writes anything, so a typo, a list
// that is gone or a CD-ROM drive not mounted never empties an area's list: one "!" line on the
// screen, in the log and on stderr, and the index, the list and their backups as they were.
TEST(ListwardIndex, ALineNamingWhatIsNotThereStopsTheRun) {
  const struct {
    const char* what;
    std::string line;
    std::string fault;
  } cases[] = {
      {"a directory that is not there", "FILESPEC C:\\FILSE\\*.*", "directory C:\\FILSE\\ not found"},
      {"a walk from a directory that is not there", "FILESPEC C:\\FILSE\\*.ZIP /S C:\\OFF 30",
       "directory C:\\FILSE\\ not found"},
      {"a drive that is not ready", "FILESPEC D:\\CDROM\\*.*", "drive D: is not ready"},
      {"a file list that is not there", "filedir C:\\LISTS\\CD.LST", "file list C:\\LISTS\\CD.LST not found"},
      {"a file list on a drive that is not ready", "FILEDIR D:\\CD.LST", "drive D: is not ready"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestBoard board(BoardOptions{.drives = "CD"});
    board.Write("C:\\FILES\\A.ZIP", "a");
    board.Write("C:\\FIDX.DEF", Rec("OLD.ZIP", 1));
    board.Write("C:\\FIDX.BAK", Rec("OLDER.ZIP", 1));
    board.Write("C:\\LIDX.DEF", Loc("C:\\FILES\\"));
    board.Write("C:\\ZORV\\FILES.DIR", "OLD.ZIP and its description\r\n");
    board.WriteLines("C:\\LISTWARD.CFG",
                     {"LOGFILE C:\\RUN.LOG", "FILESPEC C:\\FILES\\*.*", c.line, "FMSFILE C:\\ZORV\\FILES.DIR"});
    board.dos().faults().not_ready.push_back('D');
    const std::map<std::string, std::string> before = BoardBytes(board);
    EXPECT_EQ(RunListward(board), 255);
    EXPECT_EQ(BoardBytes(board), before);
    const std::string fault = "LISTWARD.CFG line 3: " + c.line + ": " + c.fault;
    const std::vector<std::string> log = LogLines(board);
    EXPECT_EQ(std::count(log.begin(), log.end(), "! " + fault), 1) << fault;
    const std::vector<std::string> screen = ScreenLines(board);
    // White on red, on a line of its own (a long one goes on on the next row).
    EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [&](const std::string& row) {
      return (" " + fault).starts_with(row.substr(0, 80)) && row.size() > 40;
    })) << fault;
    board.machine().console().Shutdown();
    EXPECT_EQ(board.screen().stderr_text(), "LISTWARD: " + fault + "\n");
  }
}

// A line read as something else is said on the screen, in the log and on stderr; the run goes on.
TEST(ListwardIndex, AnUnknownKeyIsSaidAndTheRunGoesOn) {
  TestBoard board;
  board.Write("C:\\FILES\\A.ZIP", "a");
  board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "COLOUR 7", "FILESPEC C:\\FILES\\*.*"});
  ASSERT_EQ(RunListward(board), 0) << board.last_failure();
  const std::string warning = "Warning: LISTWARD.CFG line 2: COLOUR is not a key; the line is ignored";
  const std::vector<std::string> screen = ScreenLines(board);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), warning), 1);
  EXPECT_TRUE(Logged(board, "! " + warning));
  EXPECT_EQ(board.Read("C:\\FIDX.DEF"), Rec("A.ZIP", 1));
  board.machine().console().Shutdown();
  EXPECT_EQ(board.screen().stderr_text(), "LISTWARD: warning: LISTWARD.CFG line 2: COLOUR is not a key; the line is ignored\n");
}

// The table takes as many directories as a location number can number: a walk over more than a
// thousand indexes every one of them.
TEST(ListwardIndex, AWalkOverMoreThanAThousandDirectoriesIndexesThemAll) {
  TestBoard board;
  for (int i = 0; i < 1005; ++i)
    board.Write("C:\\AREAS\\A" + std::to_string(1000 + i) + "\\F" + std::to_string(1000 + i) + ".ZIP", "f");
  board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "FILESPEC C:\\AREAS\\*.* /S"});
  ASSERT_EQ(RunListward(board), 0) << board.last_failure();
  const std::vector<std::string> screen = ScreenLines(board);
  EXPECT_NE(std::find(screen.begin(), screen.end(), Echo("# of DOS Directories to Process ", "1006")), screen.end());
  const std::string names = board.Read("C:\\FIDX.DEF");
  ASSERT_EQ(names.size(), 1005u * 18);
  EXPECT_EQ(names.substr(1004 * 18), Rec("F2004.ZIP", 1005));
  const std::string locations = board.Read("C:\\LIDX.DEF");
  ASSERT_EQ(locations.size(), 1005 * Loc("C:\\AREAS\\A2004\\").size());
  EXPECT_EQ(locations.substr(1004 * Loc("C:\\AREAS\\A2004\\").size()), Loc("C:\\AREAS\\A2004\\"));
}

// Past the 9,999 a location number can number, the run stops before it writes anything, with
// one "!" line for the line that overflowed.
TEST(ListwardIndex, MoreDirectoriesThanALocationNumberCanNumberStopTheRun) {
  TestBoard board;
  board.Write("C:\\FILES\\A.ZIP", "a");
  std::vector<std::string> config = {"LOGFILE C:\\RUN.LOG"};
  for (int i = 0; i < 10001; ++i) config.push_back("FILESPEC C:\\FILES\\*.*");
  board.WriteLines("C:\\LISTWARD.CFG", config);
  EXPECT_EQ(RunListward(board), 255);
  EXPECT_EQ(board.Files(), (std::vector<std::string>{"C/FILES/A.ZIP", "C/LISTWARD.CFG", "C/RUN.LOG"}));
  const std::vector<std::string> log = LogLines(board);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("Too Many") != std::string::npos; }), 1);
  EXPECT_TRUE(Logged(board, "! LISTWARD.CFG line 10001: FILESPEC C:\\FILES\\*.*: Too Many FileSpecs! More than 9999 directories to index"));
}

TEST(ListwardIndex, MoreNamesThanTheTabFileCanReach) {
  std::vector<std::string> list = {"DIRECTORY OF C:\\CD"};
  for (int i = 0; i < 32767; ++i) list.push_back("A" + std::to_string(1000000 + i) + ".ZIP");
  list.push_back("B0000000.ZIP");
  list.push_back("C0000000.ZIP");
  TestBoard board;
  board.Write("C:\\CD.LST", CrLf(list));
  board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "FILEDIR C:\\CD.LST"});
  ASSERT_EQ(RunListward(board), 0) << board.last_failure();
  EXPECT_EQ(board.Read("C:\\FIDX.DEF").size(), 32769u * 18);
  // B begins at record 32768 and C at 32769: both held at 32767, never wrapped below 1.
  EXPECT_EQ(board.Read("C:\\FIDXT.DEF"), TabOf({{'B', 'C', 32767}}));
  EXPECT_TRUE(Logged(board, "! More than 32767 names: FIDXT.DEF points no further than record 32767"));
}

TEST(ListwardIndex, TheWalkFollowsLinksButEntersNoDirectoryTwice) {
  TestBoard board;
  board.Write("C:\\FILES\\REAL\\X.ZIP", "x");
  fs::create_directory_symlink(board.Host("C:\\FILES\\REAL"), board.Host("C:\\FILES\\ALIAS"));
  // A link back up the tree, which a walk without memory would follow until DOS's names ran out.
  fs::create_directory_symlink(board.Host("C:\\FILES"), board.Host("C:\\FILES\\REAL\\LOOP"));
  board.WriteLines("C:\\LISTWARD.CFG", {"FILESPEC C:\\FILES\\*.* /S", "FMSDUPEPATH"});
  ASSERT_EQ(RunListward(board), 0) << board.last_failure();
  const std::vector<std::string> screen = ScreenLines(board);
  EXPECT_NE(std::find(screen.begin(), screen.end(), Echo("# of DOS Directories to Process ", "2")), screen.end());
  EXPECT_EQ(board.Read("C:\\FIDX.DEF"), Rec("X.ZIP", 1));
  EXPECT_EQ(board.Read("C:\\LIDX.DEF"), Loc("C:\\FILES\\ALIAS\\"));
  EXPECT_TRUE(board.Exists("C:\\FILES\\REAL\\X.ZIP"));

  // Two FILESPECs over one directory by two names: one file, not a duplicate to delete.
  TestBoard twice;
  twice.Write("C:\\FILES\\REAL\\X.ZIP", "x");
  fs::create_directory_symlink(twice.Host("C:\\FILES\\REAL"), twice.Host("C:\\FILES\\ALIAS"));
  twice.WriteLines("C:\\LISTWARD.CFG", {"FILESPEC C:\\FILES\\REAL\\*.*", "FILESPEC C:\\FILES\\ALIAS\\*.*", "FMSDUPEPATH"});
  ASSERT_EQ(RunListward(twice), 0) << twice.last_failure();
  EXPECT_EQ(twice.Read("C:\\FIDX.DEF"), Rec("X.ZIP", 1));
  EXPECT_TRUE(twice.Exists("C:\\FILES\\REAL\\X.ZIP"));
  EXPECT_FALSE(EverShown(twice, "DUPLICATE"));

  // Two /S lines of other patterns over one tree: each walks all of it, through its link too.
  TestBoard patterns;
  patterns.Write("C:\\FILES\\SUB\\A.ZIP", "a");
  patterns.Write("C:\\FILES\\SUB\\B.ARJ", "b");
  fs::create_directory_symlink(patterns.Host("C:\\FILES"), patterns.Host("C:\\FILES\\SUB\\LOOP"));
  patterns.WriteLines("C:\\LISTWARD.CFG", {"FILESPEC C:\\FILES\\*.ZIP /S", "FILESPEC C:\\FILES\\*.ARJ /S"});
  ASSERT_EQ(RunListward(patterns), 0) << patterns.last_failure();
  const std::vector<std::string> walked = ScreenLines(patterns);
  EXPECT_NE(std::find(walked.begin(), walked.end(), Echo("# of DOS Directories to Process ", "4")), walked.end());
  EXPECT_EQ(patterns.Read("C:\\FIDX.DEF"), Rec("A.ZIP", 1) + Rec("B.ARJ", 1));
  EXPECT_EQ(patterns.Read("C:\\LIDX.DEF"), Loc("C:\\FILES\\SUB\\"));
}

}  // namespace
}  // namespace listward
