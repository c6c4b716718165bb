// Whole runs of LISTWARD in process on temporary boards: start-up failures, the settings echo
// and its log lines, the log levels, "No Files to Process!", the aborts with their restores,
// the failures nothing catches, and the ending's rate.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "listward/index_backup.h"
#include "listward/listward.h"
#include "listward/progress.h"
#include "listward/run.h"
#include "platform/board_lock.h"
#include "platform/cp437.h"
#include "listward/test_support.h"
#include "platform/testing/board.h"
#include "platform/testing/lock_holder.h"

namespace listward {
namespace {

using platform::testing::BoardOptions;
using platform::testing::CrLf;
using platform::testing::TestBoard;
namespace keys = platform::console::keys;

// The previous run's index: two names in C:\FILES\.
const std::string kNames = CrLf({"A.ZIP          1", "B.ZIP          1"});
// One record of 9 + 54 + 1 = 64 characters plus CR LF, 66 bytes in all. The tests compare the file
// byte for byte, so the padding counts as much as the path.
const std::string kLocations = "C:\\FILES\\" + std::string(54, ' ') + ".\r\n";
const std::string kTabs(72, '\x01');

// Puts the three index files under the names the program uses when the configuration names no
// others, as the settings echo below lists them. The constants double as the expected contents
// after a run that must leave or restore the index.
void WriteIndex(TestBoard& board) {
  board.Write("C:\\FIDX.DEF", kNames);
  board.Write("C:\\LIDX.DEF", kLocations);
  board.Write("C:\\FIDXT.DEF", kTabs);
}

using test_support::ScreenLines;

// Looks for the text inside one screen line at a time, so a message that ran over two rows would
// not be found. Leading blanks in the text count: " Bad or Missing" asks for the blank too.
bool Shows(TestBoard& board, std::string_view text) {
  for (const std::string& line : ScreenLines(board))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The log's lines without their CR LF.
std::vector<std::string> LogLines(TestBoard& board, std::string_view path = "C:\\RUN.LOG") {
  std::vector<std::string> lines;
  const std::string log = board.Read(path);
  std::size_t at = 0;
  // A log that ends in CR LF gives no extra element for the end of the file. An empty last string
  // in an expected log therefore stands for a real empty line, which an aborted or completed run
  // writes behind its "End LISTWARD" line.
  while (at < log.size()) {
    const std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) {
      // The mark makes a line that was cut off compare unequal to its whole form, so a log that
      // lost its last CR LF fails the test instead of passing unnoticed.
      lines.push_back(log.substr(at) + "<no line end>");
      break;
    }
    lines.push_back(log.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Runs the whole program on the board and gives its exit code. The tests that compare the stderr
// text of a whole run go through RunToEnd instead.
int RunListward(TestBoard& board, std::vector<std::string> args = {}) {
  return board.Run(&listward::run, std::move(args), 255);
}

TEST(ListwardRun, MissingConfigurationFile) {
  TestBoard board;
  EXPECT_EQ(RunListward(board), 255);
  EXPECT_TRUE(Shows(board, " Bad or Missing configuration file LISTWARD.CFG!"));
  // The board is still empty: with no configuration there is no log to write to and no index to
  // back up, so the run must not create a file.
  EXPECT_TRUE(board.Files().empty());

  // The tail names the file, upper-cased.
  TestBoard named;
  EXPECT_EQ(RunListward(named, {"my.cfg"}), 255);
  EXPECT_TRUE(Shows(named, " Bad or Missing configuration file MY.CFG!"));
}

TEST(ListwardRun, TitleAndBadges) {
  TestBoard board;
  // The board holds no ZIP file, so the run gets through its title and settings and ends normally
  // with 0, without needing an index or a list.
  board.WriteLines("C:\\LISTWARD.CFG", {"FILESPEC C:\\*.ZIP"});
  EXPECT_EQ(RunListward(board), 0);
  const std::vector<std::string> lines = ScreenLines(board);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("LISTWARD v3.2", 0), 0u);
  EXPECT_EQ(lines[1], "");
  // The badges end at the two sides of the row, each having erased the cells it left.
  const std::string zorv = platform::cp437<" ≡ZORV≡ ">().str();
  const std::string mosg = platform::cp437<" ≡MOSG≡ ">().str();
  // The left badge takes 8 cells, 62 blanks follow, and the right badge starts at column 70
  // counted from 0. Its own trailing blank is left out of the expected text, which makes 8 + 62 +
  // 7 = 77 characters.
  EXPECT_EQ(lines[2], zorv + std::string(62, ' ') + mosg.substr(0, 7));
}

TEST(ListwardRun, TitleColours) {
  TestBoard board;
  // The ESC stops the run early, so little is printed below the title and its row can still be
  // found among the 25 on the screen.
  board.screen().Script({keys::kEsc});
  board.WriteLines("C:\\LISTWARD.CFG", {"LOGLEVEL 0"});
  EXPECT_EQ(RunListward(board), 255);
  auto& console = board.machine().console();
  // The title scrolled no further than the screen: find its row.
  int title = -1;
  for (int r = 0; r < 25; ++r)
    if (console.row_text(r).rfind("LISTWARD v3.2", 0) == 0) title = r;
  // The search leaves -1 when no row starts with the title; stopping here keeps the cell lookups
  // below from using a row that does not exist.
  ASSERT_GE(title, 0);
  // An attribute holds the background in its high four bits and the foreground in its low four: 1
  // * 16 + 11 = 0x1B, and for the badges 2 * 16 + 15 = 0x2F and 4 * 16 + 15 = 0x4F.
  EXPECT_EQ(console.cell(title, 0).attr, 0x1B);   // 11 on 1
  EXPECT_EQ(console.cell(title + 2, 1).attr, 0x2F);  // ZORV: 15 on 2
  // The right badge begins at column 70 with a blank, so column 71 is its first visible character,
  // as column 1 is for the left badge.
  EXPECT_EQ(console.cell(title + 2, 71).attr, 0x4F);  // MOSG: 15 on 4
}

// One configuration, the echo it gives and the ":" lines it logs at LOGLEVEL 2.
struct EchoCase {
  const char* what;
  std::vector<std::string> config;
  // The first entry is the line the test searches the screen for; the others must follow it
  // directly and in this order.
  std::vector<std::string> echo;  // the screen lines of the echo, in order
  std::vector<std::string> log;   // the log's lines up to "No Files to Process!"
};

// Builds an echo line as the screen shows it: the label is filled up with dots to 49 characters,
// then come a blank and the value, which so starts at column 50 counted from 0. "LogFile " has 8
// characters and gets 41 dots. A label must not exceed 49 characters, as the unsigned subtraction
// would wrap round to a huge count.
std::string Echo(std::string label, std::string value) {
  return label + std::string(49 - label.size(), '.') + " " + value;
}

TEST(ListwardRun, SettingsEchoAndLogLines) {
  // The board's clock stands still during these runs, so one time fits every line. The blanks at
  // both ends let a prefix character and the text be joined on directly.
  const std::string t = " 04-03 14:05:00 ";
  // The second case gives FMSDUPEPATH with and without a path, and both resulting lines must
  // appear. It also has lower-case values that come out upper-cased, and two FMSFILE lines, of
  // which the first is named and both are counted; the third case, with one list, shows no count
  // line. The third also pins the values used when nothing is set: DATE, Deleted, 999, 46 and 3.
  // The log stops at "No Files to Process!", without the "End" line that aborted runs write.
  const std::vector<EchoCase> cases = {
      {"the lines every run shows",
       {"LOGFILE C:\\RUN.LOG", "LOGLEVEL 2", "FILESPEC C:\\FILES\\*.ZIP"},
       {
           "Configuration File Used ......................... LISTWARD.CFG",
           "LogFile ......................................... C:\\RUN.LOG",
           "QDX Style FFS ................................... Off",
           "Name of FFS Name File ........................... FIDX.DEF",
           "Name of FFS List File ........................... LIDX.DEF",
           "Name of FFS Tab File ............................ FIDXT.DEF",
           "# of DOS Directories to Process ................. 1",
           "# of File Lists to Process ...................... 0",
       },
       {
           "+" + t + "Begin LISTWARD version 3.2",
           ":" + t + "Configuration File: LISTWARD.CFG",
           ":" + t + "QDX Style FFS Off",
           ":" + t + "Name File: FIDX.DEF",
           ":" + t + "Location File: LIDX.DEF",
           ":" + t + "Tab File: FIDXT.DEF",
           ":" + t + "# of DOS Directories to Process: 1",
           ":" + t + "# of File Lists to Process: 0",
           "+" + t + "Processing FileSpec C:\\FILES\\*.ZIP",
           "!" + t + "No Files to Process!",
       }},
      {"every line of a run with lists",
       {"LOGFILE C:\\RUN.LOG", "LOGLEVEL 3", "MAKEQDX", "NAMEFILE c:\\zorv\\names.def", "FILESPEC C:\\FILES\\*.*",
        "FILESPEC C:\\FILES\\*.ZIP", "FILEDIR C:\\LIST.TXT", "FMSDUPEPATH C:\\DUPES", "FMSDUPEPATH",
        "FMSFILE C:\\FILES\\FMS.DIR", "FMSFILE C:\\FILES\\TWO.DIR", "FMSFORMAT name", "FMSALPHA C:\\ALPHA.DIR",
        "FMSMISSING *MISSING*", "FILEID FILE_ID.DIZ", "GIF", "FMSCATCODE 100", "FMSDESCLEN 40", "FMSEXTRA 5",
        "FMSCATLEN 4"},
       {
           Echo("Configuration File Used ", "LISTWARD.CFG"),
           Echo("LogFile ", "C:\\RUN.LOG"),
           Echo("QDX Style FFS ", "On"),
           Echo("Name of FFS Name File ", "C:\\ZORV\\NAMES.DEF"),
           Echo("Name of FFS List File ", "LIDX.DEF"),
           Echo("Name of FFS Tab File ", "FIDXT.DEF"),
           Echo("# of DOS Directories to Process ", "2"),
           Echo("# of File Lists to Process ", "1"),
           Echo("Duplicate FFS files will be moved to ", "C:\\DUPES\\"),
           Echo("Duplicate FFS files will be deleted ", "On"),
           Echo("FMS File to Process ", "C:\\FILES\\FMS.DIR"),
           Echo("# of FMS Directory Files to Process ", "2"),
           Echo("FMS File Format ", "NAME"),
           Echo("Alphabetical Listing to Process ", "C:\\ALPHA.DIR"),
           "Missing FMS File Entries will be Labeled  ....... *MISSING*",
           "Look for FILE_ID.DIZ for Extended Descriptions .. On",
           Echo("Import GIF Dimensions for Main Descriptions ", "On"),
           Echo("Unknown FMS Files Category Code is ", "100"),
           Echo("FMS Description Length will be set to ", "40"),
           Echo("Extra FMS Field(s) set to ", "5"),
           Echo("FMS Category Length set to ", "4"),
       },
       {
           "+" + t + "Begin LISTWARD version 3.2",
           ":" + t + "Configuration File: LISTWARD.CFG",
           ":" + t + "QDX Style FFS On",
           ":" + t + "Name File: C:\\ZORV\\NAMES.DEF",
           ":" + t + "Location File: LIDX.DEF",
           ":" + t + "Tab File: FIDXT.DEF",
           ":" + t + "# of DOS Directories to Process: 2",
           ":" + t + "# of File Lists to Process: 1",
           ":" + t + "Duplicate FFS files will be moved to: C:\\DUPES\\",
           ":" + t + "Duplicate FFS files will be deleted",
           ":" + t + "FMS File to Process: C:\\FILES\\FMS.DIR",
           ":" + t + "# of FMS Directory Files to Process: 2",
           ":" + t + "FMS File Format: NAME",
           ":" + t + "Alphabetical Listing to Porcess: C:\\ALPHA.DIR",
           ":" + t + "Missing FMS File Entries will be Labeled: *MISSING*",
           ":" + t + "Look for FILE_ID.DIZ for Extended Descriptions",
           ":" + t + "Import GIF Dimensions for Main Descriptions",
           ":" + t + "Unknown FMS Files Category Code: 100",
           ":" + t + "FMS Description Length will be set to: 40",
           ":" + t + "Extra FMS Field(s) set to: 5",
           ":" + t + "FMS Category Length set to: 4",
           "+" + t + "Processing FileSpec C:\\FILES\\*.*",
           "+" + t + "Processing FileSpec C:\\FILES\\*.ZIP",
           "+" + t + "Processing FileDir C:\\LIST.TXT",
           "!" + t + "No Files to Process!",
       }},
      {"a list without FMSFORMAT and FMSMISSING, and the settings logged only from LOGLEVEL 2",
       {"LOGFILE C:\\RUN.LOG", "LOGLEVEL 1", "FILESPEC C:\\FILES\\*.ZIP", "FMSFILE C:\\FILES\\FMS.DIR"},
       {
           Echo("Configuration File Used ", "LISTWARD.CFG"),
           Echo("LogFile ", "C:\\RUN.LOG"),
           Echo("QDX Style FFS ", "Off"),
           Echo("Name of FFS Name File ", "FIDX.DEF"),
           Echo("Name of FFS List File ", "LIDX.DEF"),
           Echo("Name of FFS Tab File ", "FIDXT.DEF"),
           Echo("# of DOS Directories to Process ", "1"),
           Echo("# of File Lists to Process ", "0"),
           Echo("FMS File to Process ", "C:\\FILES\\FMS.DIR"),
           Echo("FMS File Format ", "DATE"),
           Echo("Missing FMS File Entries will be ", "Deleted"),
           Echo("Unknown FMS Files Category Code is ", "999"),
           Echo("FMS Description Length will be set to ", "46"),
           Echo("FMS Category Length set to ", "3"),
       },
       {
           "+" + t + "Begin LISTWARD version 3.2",
           "!" + t + "No Files to Process!",
       }},
  };
  for (const EchoCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestBoard board;
    board.MakeDir("C:\\FILES");
    // NAMEFILE in the second case points into this directory.
    board.MakeDir("C:\\ZORV");
    // The file list named by FILEDIR exists but is empty, so the run processes it and still finds
    // no file.
    board.Write("C:\\LIST.TXT", "");
    board.WriteLines("C:\\LISTWARD.CFG", c.config);
    EXPECT_EQ(RunListward(board), 0);
    const std::vector<std::string> lines = ScreenLines(board);
    // The title and the badges stand above the echo, so its start has to be searched for.
    auto first = std::find(lines.begin(), lines.end(), c.echo.front());
    ASSERT_NE(first, lines.end());
    // Asks for one line more than the echo has, because the empty line behind it is read as well.
    // Without this check the iterators below could run past the end of the lines.
    ASSERT_GE(static_cast<std::size_t>(lines.end() - first), c.echo.size() + 1);
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(c.echo.size())), c.echo);
    // This also catches a setting that is echoed although the case does not expect it: such a line
    // would stand where the empty one belongs.
    EXPECT_EQ(*(first + static_cast<long>(c.echo.size())), "");  // the echo ends with an empty line
    // The log is compared as a whole, so a line too many fails just as a missing one does. At
    // LOGLEVEL 1 that proves that neither the \":\" lines nor the \"Processing\" lines were
    // written.
    EXPECT_EQ(LogLines(board), c.log);
  }
}

TEST(ListwardRun, SettingsEchoColours) {
  TestBoard board;
  board.WriteLines("C:\\LISTWARD.CFG", {"FILESPEC C:\\*.ZIP"});
  EXPECT_EQ(RunListward(board), 0);
  auto& console = board.machine().console();
  int row = -1;
  for (int r = 0; r < 25; ++r)
    if (console.row_text(r).rfind("Configuration File Used", 0) == 0) row = r;
  ASSERT_GE(row, 0);
  // The three columns sample the three parts of an echo line. The label has 24 characters with its
  // blank, so column 0 lies in the label and column 30 in the dots, while column 50 is the first
  // character of the value.
  EXPECT_EQ(console.cell(row, 0).attr, 0x0A);
  EXPECT_EQ(console.cell(row, 30).attr, 0x0B);
  EXPECT_EQ(console.cell(row, 50).attr, 0x0E);
  // The L of LISTWARD.CFG confirms that column 50 is where the value starts, so the colour above
  // was not read from the blank in front of it.
  EXPECT_EQ(console.cell(row, 50).ch, 'L');
}

// A configuration that names no area is refused before anything is written, on the screen, in
// the log and on stderr; one whose areas hold nothing still ends with "No Files to Process!" and
// 0, file lists alone among them, as their names do not count as files found.
TEST(ListwardRun, AConfigurationWithoutAreasFailsWhereAreasWithoutFilesDoNot) {
  const std::string t = " 04-03 14:05:00 ";
  const std::string fault = "LISTWARD.CFG has no FILESPEC or FILEDIR line: no file area to index";
  struct Case {
    const char* what;
    // Configuration lines added behind the LOGFILE and FMSFILE lines that the cases share; with
    // none, the configuration names a log and a list but no area.
    std::vector<std::string> areas;
    int exit_code;
    std::string shown;
    std::vector<std::string> log;
    std::string stderr_text;
  };
  // The same fault takes three forms: a leading blank and an exclamation mark on the screen, a "!"
  // prefix and the time in the log, and the program's name in front on stderr. The refused run
  // also closes its log with the "End" line and an empty line, while a run that finds no files
  // stops at its message.
  const std::vector<Case> cases = {
      {"no area at all", {}, 255, " " + fault + "!",
       {"+" + t + "Begin LISTWARD version 3.2", "!" + t + fault, "+" + t + "End LISTWARD version 3.2", ""},
       "LISTWARD: " + fault + "\n"},
      {"an area without its files", {"FILESPEC C:\\FILES\\*.ZIP"}, 0, "No Files to Process!",
       {"+" + t + "Begin LISTWARD version 3.2", "!" + t + "No Files to Process!"}, ""},
      {"a file list alone", {"FILEDIR C:\\FILES.LST"}, 0, "No Files to Process!",
       {"+" + t + "Begin LISTWARD version 3.2", "!" + t + "No Files to Process!"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBoard board;
    WriteIndex(board);
    board.MakeDir("C:\\FILES");
    const std::string list = CrLf({"A.ZIP           1234  01-02-94  An archive"});
    // The list has an entry for A.ZIP, which is not in the directory. With FMSMISSING unset such
    // entries are due to be deleted, so an unchanged list shows that the run ended before it
    // touched the lists.
    board.Write("C:\\FILES\\FMS.DIR", list);
    board.Write("C:\\FILES.LST", CrLf({"C:\\FILES", "A.ZIP"}));
    std::vector<std::string> config = {"LOGFILE C:\\RUN.LOG", "FMSFILE C:\\FILES\\FMS.DIR"};
    config.insert(config.end(), c.areas.begin(), c.areas.end());
    board.WriteLines("C:\\LISTWARD.CFG", config);
    // RunToEnd is used here because the case also checks what arrived on stderr.
    EXPECT_EQ(platform::testing::RunToEnd(board, &listward::run), c.exit_code);
    EXPECT_TRUE(Shows(board, c.shown));
    EXPECT_EQ(LogLines(board), c.log);
    EXPECT_EQ(board.screen().stderr_text(), c.stderr_text);
    EXPECT_EQ(board.Read("C:\\FIDX.DEF"), kNames);
    EXPECT_EQ(board.Read("C:\\FILES\\FMS.DIR"), list);
    // Refused, the run made no backup either.
    if (c.exit_code != 0) {
      EXPECT_FALSE(board.Exists("C:\\FIDX.BAK"));
    }
  }
}

TEST(ListwardRun, NoFilesToProcessLeavesThePreviousIndex) {
  TestBoard board;
  WriteIndex(board);
  board.MakeDir("C:\\FILES");
  const std::string list = CrLf({"A.ZIP           1234  01-02-94  An archive"});
  board.Write("C:\\FILES\\FMS.DIR", list);
  // The area holds no file the FILESPEC names.
  board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "FILESPEC C:\\FILES\\*.ZIP", "FMSFILE C:\\FILES\\FMS.DIR"});
  EXPECT_EQ(RunListward(board), 0);
  EXPECT_TRUE(Shows(board, "No Files to Process!"));
  // The run makes its backups before it knows that there is nothing to index. They must be copies
  // and not renames, or the index would be gone after this early end.
  EXPECT_EQ(board.Read("C:\\FIDX.DEF"), kNames);
  EXPECT_EQ(board.Read("C:\\LIDX.DEF"), kLocations);
  EXPECT_EQ(board.Read("C:\\FIDXT.DEF"), kTabs);
  EXPECT_EQ(board.Read("C:\\FILES\\FMS.DIR"), list);
  // The backups of the run are there for the next one.
  EXPECT_EQ(board.Read("C:\\FIDX.BAK"), kNames);
  EXPECT_EQ(board.Read("C:\\LIDX.BAK"), kLocations);
  EXPECT_EQ(board.Read("C:\\FIDXT.BAK"), kTabs);
  EXPECT_EQ(LogLines(board), (std::vector<std::string>{"+ 04-03 14:05:00 Begin LISTWARD version 3.2",
                                                       "! 04-03 14:05:00 No Files to Process!"}));
  // The full list of files shows that no work file FIDX.WRK stays behind and that nothing else was
  // created.
  EXPECT_EQ(board.Files(), (std::vector<std::string>{"C/FIDX.BAK", "C/FIDX.DEF", "C/FIDXT.BAK", "C/FIDXT.DEF",
                                                     "C/FILES/FMS.DIR", "C/LIDX.BAK", "C/LIDX.DEF",
                                                     "C/LISTWARD.CFG", "C/RUN.LOG"}));
}

TEST(ListwardRun, AKeyOtherThanEscIsConsumed) {
  TestBoard board;
  board.WriteLines("C:\\LISTWARD.CFG", {"LOGLEVEL 0", "FILESPEC C:\\*.ZIP"});
  // Two keys that mean nothing to the program: the run must take them and carry on to its normal
  // end, with exit code 0 and not 255.
  board.screen().Script({keys::Char('x'), keys::Char('q')});
  EXPECT_EQ(RunListward(board), 0);
  EXPECT_TRUE(Shows(board, "No Files to Process!"));
}

TEST(ListwardRun, EscWhileTheConfigurationIsReadRestoresNothing) {
  TestBoard board;
  WriteIndex(board);
  // A backup an earlier run left, unlike the index now.
  const std::string stale = CrLf({"OLD.ZIP        1"});
  // The stale backup differs from the index on purpose. A restore that went by the mere presence
  // of FIDX.BAK would put OLD.ZIP into the index; only backups made by this run may be restored.
  board.Write("C:\\FIDX.BAK", stale);
  board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "LOGLEVEL 2", "FILESPEC C:\\*.*"});
  // The first look at the keyboard finds nothing and the second finds ESC. By then the LOGFILE
  // line has taken effect, so the abort is logged, while the backups have not been made.
  board.screen().Script({platform::console::kNoKey, keys::kEsc});
  EXPECT_EQ(RunListward(board), 255);
  EXPECT_EQ(board.Read("C:\\FIDX.DEF"), kNames);
  EXPECT_EQ(board.Read("C:\\FIDX.BAK"), stale);
  EXPECT_FALSE(board.Exists("C:\\LIDX.BAK"));
  EXPECT_FALSE(Shows(board, "Restoring"));
  EXPECT_TRUE(Shows(board, platform::cp437<" ≡LISTWARD Aborted!≡">().str()));
  // LOGLEVEL 2 is set, yet no ":" line appears, as the abort came before the settings were logged.
  EXPECT_EQ(LogLines(board),
            (std::vector<std::string>{"+ 04-03 14:05:00 Begin LISTWARD version 3.2",
                                      "! 04-03 14:05:00 aborted from keyboard",
                                      "+ 04-03 14:05:00 End LISTWARD version 3.2", ""}));
}

// A run that is stopped once its backups are made, by ESC or an interrupt signal: at the first
// look at the keyboard behind them, or at the 70th, some hundreds of files into a scan of many,
// where the keyboard is looked at only every so many polls.
struct Stop {
  // True stops the run through Interrupt, false through an ESC key. The two must restore alike and
  // differ only in the reason they log.
  bool signal;
  int files;  // in C:\FILES
  int look;   // the look behind the backups that stops the run
};
class AbortAfterBackups : public ::testing::TestWithParam<Stop> {};

TEST_P(AbortAfterBackups, RestoresTheBackupsOfThisRun) {
  const Stop stop = GetParam();
  TestBoard board;
  WriteIndex(board);
  board.MakeDir("C:\\FILES");
  // One-byte files F0.ZIP, F1.ZIP and so on; the content does not matter, only that the scan has
  // enough entries to be stopped part-way.
  for (int i = 0; i < stop.files; ++i) board.Write("C:\\FILES\\F" + std::to_string(i) + ".ZIP", "x");
  board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "LOGLEVEL 2", "FILESPEC C:\\FILES\\*.*"});
  int looks = 0;
  board.screen().OnIdle([&]() -> std::optional<platform::console::Key> {
    // The order of the tests matters. Once the chosen look has come, the first test ends the
    // counting, so looks made during the restore change nothing. Looks made before FIDX.BAK exists
    // are skipped by the second. Only then is the look counted, and only the one that reaches
    // stop.look goes on: with 70, the looks 1 to 69 return no key.
    if (looks == stop.look || !board.Exists("C:\\FIDX.BAK") || ++looks != stop.look) return std::nullopt;
    // What a crashed phase would have left: an index half written.
    board.Write("C:\\FIDX.DEF", "HALF");
    if (stop.signal) {
      // An interrupt is no key, so the handler reports none; the run has to notice the request by
      // itself.
      board.machine().Interrupt();
      return std::nullopt;
    }
    return keys::kEsc;
  });
  EXPECT_EQ(RunListward(board), 255);
  // Proves that the stop came at the chosen look. A run that ended sooner would have counted
  // fewer.
  EXPECT_EQ(looks, stop.look);
  EXPECT_EQ(board.Read("C:\\FIDX.DEF"), kNames);
  EXPECT_EQ(board.Read("C:\\LIDX.DEF"), kLocations);
  EXPECT_EQ(board.Read("C:\\FIDXT.DEF"), kTabs);
  // Each backup went once its file was back.
  EXPECT_FALSE(board.Exists("C:\\FIDX.BAK"));
  EXPECT_FALSE(board.Exists("C:\\LIDX.BAK"));
  EXPECT_FALSE(board.Exists("C:\\FIDXT.BAK"));
  // The abort must clear away the work file as well as the backups.
  EXPECT_FALSE(board.Exists("C:\\FIDX.WRK"));
  EXPECT_TRUE(Shows(board, "Restoring FIDX.DEF"));
  EXPECT_TRUE(Shows(board, "Restoring FIDXT.DEF"));
  // The scan had not reached its end.
  EXPECT_FALSE(Shows(board, "Sorting FIDX"));

  std::vector<std::string> log = LogLines(board);
  // The last six lines are three restores, the reason, the "End" line and the empty line. The
  // configuration sets LOGLEVEL 2 because the restore lines are not written below it.
  std::vector<std::string> tail(log.end() - 6, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"+ 04-03 14:05:00 Restoring FIDX.DEF", "+ 04-03 14:05:00 Restoring LIDX.DEF",
                                            "+ 04-03 14:05:00 Restoring FIDXT.DEF",
                                            stop.signal ? "! 04-03 14:05:00 aborted by a request to end"
                                                        : "! 04-03 14:05:00 aborted from keyboard",
                                            "+ 04-03 14:05:00 End LISTWARD version 3.2", ""}));
}

// Both ways to stop are tried at both moments: at once with an empty directory, and at the 70th
// look with 1500 files.
INSTANTIATE_TEST_SUITE_P(ListwardEscOrSignal, AbortAfterBackups,
                         ::testing::Values(Stop{false, 0, 1}, Stop{true, 0, 1}, Stop{false, 1500, 70},
                                           Stop{true, 1500, 70}));

TEST(ListwardRun, AnotherRunOnItsFilesEndsTheRunBeforeItWritesAnything) {
  // Whichever of its files another run holds, LISTWARD refuses at once with 75, naming the
  // holder, and leaves the board, its log included, as it was.
  for (const char* held : {"C:\\FILES\\FMS.DIR", "C:\\RUN.LOG", "C:\\FIDX.DEF"}) {
    SCOPED_TRACE(held);
    TestBoard board;
    WriteIndex(board);
    // A file that matches the FILESPEC gives the run real work, so an unchanged board is due to
    // the refusal and not to an empty area.
    board.Write("C:\\FILES\\A.ZIP", "a");
    board.Write("C:\\RUN.LOG", "an older run\r\n");
    board.WriteLines("C:\\LISTWARD.CFG",
                     {"LOGFILE C:\\RUN.LOG", "FILESPEC C:\\FILES\\*.ZIP", "FMSFILE C:\\FILES\\FMS.DIR"});
    board.WriteLines("C:\\FILES\\FMS.DIR", {});
    platform::testing::LockHolder holder(board, "DIRAPPND", {{held}});
    // If the other process failed to take the lock, the run would go ahead and the checks below
    // would say nothing about refusal.
    ASSERT_TRUE(holder.taken());
    // Taken after the lock is held, so anything the holder itself changed on the board is already
    // part of the picture.
    const auto before = board.Snapshot();
    // Exit code 75 sets a busy file apart from the 255 of an abort or a refused configuration: the
    // same run can succeed later.
    EXPECT_EQ(RunListward(board), 75);
    EXPECT_EQ(board.last_failure(), std::string(held) + " is in use by DIRAPPND (process " + std::to_string(holder.pid()) +
                                        "), try again later");
    EXPECT_EQ(board.Snapshot(), before);
  }
}

TEST(ListwardRun, LogLevels) {
  // Which of an aborted run's lines each level writes.
  struct Case {
    int level;
    // Whether the level writes the ":" lines of the settings and the "Restoring" lines. Level 1
    // matches level 0 here because what it adds is the duplicate lines, and this run has no
    // duplicates.
    bool settings, restores;
  } cases[] = {{0, false, false}, {1, false, false}, {2, true, true}, {3, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    TestBoard board;
    WriteIndex(board);
    board.MakeDir("C:\\FILES");
    board.WriteLines("C:\\LISTWARD.CFG",
                     {"LOGFILE C:\\RUN.LOG", "LOGLEVEL " + std::to_string(c.level), "FILESPEC C:\\FILES\\*.*"});
    // ESC is offered for as long as the backup exists. The restore deletes FIDX.BAK, and from then
    // on the looks find no key.
    board.screen().OnIdle([&]() -> std::optional<platform::console::Key> {
      if (board.Exists("C:\\FIDX.BAK")) return keys::kEsc;
      return std::nullopt;
    });
    EXPECT_EQ(RunListward(board), 255);
    int settings = 0, restores = 0, essential = 0;
    for (const std::string& line : LogLines(board)) {
      if (line.rfind(": ", 0) == 0) ++settings;
      if (line.find("Restoring ") != std::string::npos) ++restores;
      if (line.find("Begin LISTWARD") != std::string::npos || line.find("aborted from keyboard") != std::string::npos ||
          line.find("End LISTWARD") != std::string::npos)
        ++essential;
    }
    EXPECT_EQ(settings > 0, c.settings);
    // One line for each of the three index files, or none at all.
    EXPECT_EQ(restores, c.restores ? 3 : 0);
    // The "Begin" line, the reason for the abort and the "End" line must be in the log even at
    // level 0.
    EXPECT_EQ(essential, 3);
    EXPECT_EQ(LogLines(board).back(), "");
  }
}

TEST(ListwardLog, LevelsAndLineLayout) {
  // A fixed date and time in the board's clock, so the time in each line can be written out:
  // month-day, then hours, minutes and seconds, without the year.
  TestBoard board(BoardOptions{.now = {1994, 12, 26, 6, 30, 5, 0, 1}});
  RunLog log(board.machine());
  EXPECT_EQ(log.Line('+', "Sorting FIDX.DEF"), "+ 12-26 06:30:05 Sorting FIDX.DEF");
  // A prefix of 0 leaves out both the prefix character and the blank behind it.
  EXPECT_EQ(log.Line(0, "no prefix"), "12-26 06:30:05 no prefix");
  // An empty text gives an empty line, without prefix or time, even though a prefix was passed.
  // This is how the empty line at the end of a run comes about.
  EXPECT_EQ(log.Line('!', ""), "");
  for (int level : {0, 1, 2, 3, 7}) {
    log.SetLevel(level);
    EXPECT_TRUE(log.Wants(LogClass::kEssential));
    // The levels do not simply add up: level 1 takes the duplicate lines but no details, level 2
    // the details but no duplicates, and level 3 both. Level 7 shows that higher numbers act like
    // 3.
    EXPECT_EQ(log.Wants(LogClass::kDuplicate), level == 1 || level >= 3) << level;
    EXPECT_EQ(log.Wants(LogClass::kDetail), level >= 2) << level;
  }
  // Without LOGFILE nothing is written; with it each line is appended to what is there.
  log.Write('+', "nowhere");
  EXPECT_TRUE(board.Files().empty());
  board.Write("C:\\RUN.LOG", "earlier\r\n");
  log.SetFile("C:\\RUN.LOG");
  // At level 1 the duplicate line passes and the detail line is dropped, so "3 Total Files" is
  // absent from the expected text. The empty line is written as a bare CR LF.
  log.SetLevel(1);
  log.Write('!', "Duplicate File: C:\\A\\X.ZIP", LogClass::kDuplicate);
  log.Write(':', "3 Total Files", LogClass::kDetail);
  log.Write('+', "");
  EXPECT_EQ(board.Read("C:\\RUN.LOG"), "earlier\r\n! 12-26 06:30:05 Duplicate File: C:\\A\\X.ZIP\r\n\r\n");
}

TEST(ListwardRun, AFailedBackupEndsTheRunBeforeAnythingIsRemoved) {
  TestBoard board;
  WriteIndex(board);
  board.MakeDir("C:\\FILES");
  // A directory where the backup would go: the copy cannot be made.
  board.MakeDir("C:\\LIDX.BAK");
  board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "FILESPEC C:\\FILES\\*.*"});
  EXPECT_EQ(RunListward(board), 255);
  EXPECT_EQ(board.Read("C:\\FIDX.DEF"), kNames);
  EXPECT_EQ(board.Read("C:\\LIDX.DEF"), kLocations);
  EXPECT_EQ(board.Read("C:\\FIDXT.DEF"), kTabs);
  // The backups are made in the order name, location, tab file. The second one fails, so the third
  // must not have been started.
  EXPECT_FALSE(board.Exists("C:\\FIDXT.BAK"));
  const std::vector<std::string> log = LogLines(board);
  // Four lines: "Begin", the failure, "End" and the empty line.
  ASSERT_EQ(log.size(), 4u);
  // Only the start of the line is compared, because more text follows the word "failed".
  EXPECT_EQ(log[1].rfind("! 04-03 14:05:00 Backup of LIDX.DEF to LIDX.BAK failed", 0), 0u) << log[1];
  EXPECT_EQ(log[2], "+ 04-03 14:05:00 End LISTWARD version 3.2");
  EXPECT_TRUE(Shows(board, "Backup of LIDX.DEF to LIDX.BAK failed"));
  // A failed backup ends the run with its own message; the abort badge belongs to other endings.
  EXPECT_FALSE(Shows(board, "Aborted"));
}

// A backup that the disk has no room for says so, and which file, on stderr: the disk is too
// full for the log to take the line too. The screen keeps its line as it was.
TEST(ListwardRun, ABackupOnAFullDiskNamesTheDiskAndTheFile) {
  TestBoard board;
  WriteIndex(board);
  board.MakeDir("C:\\FILES");
  board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", "FILESPEC C:\\FILES\\*.*"});
  const std::string begin = "+ 04-03 14:05:00 Begin LISTWARD version 3.2\r\n";
  // The name file has two records of 16 characters plus CR LF, 36 bytes, so the 10 bytes left
  // after the log's first line cannot hold its copy.
  board.dos().faults().bytes_left = begin.size() + 10;  // the log's first line, then the name file's backup fills the disk
  EXPECT_EQ(platform::testing::RunToEnd(board, &listward::run), 255);
  board.dos().faults().bytes_left.reset();
  EXPECT_EQ(board.Read("C:\\FIDX.DEF"), kNames);
  // The part of the copy that did fit must be removed. Left behind, it would look like a backup of
  // the index.
  EXPECT_FALSE(board.Exists("C:\\FIDX.BAK"));
  // Neither the failure nor the "End" line found room. The log must still end with a whole line,
  // and the failed writes must not hide the message about the backup.
  EXPECT_EQ(board.Read("C:\\RUN.LOG"), begin);
  EXPECT_TRUE(Shows(board, " Backup of FIDX.DEF to FIDX.BAK failed (error -1)!"));
  EXPECT_EQ(board.screen().stderr_text(),
            "LISTWARD: Backup of FIDX.DEF to FIDX.BAK failed (error -1); the disk is full: FIDX.BAK: DOS error 39 "
            "(Insufficient disk space)\n");
}

TEST(ListwardRun, IndexFilesSharingABackupNameAreRefused) {
  TestBoard board;
  WriteIndex(board);
  // The backup name comes from replacing the extension with .BAK, so FIDX.DEF and C:\FIDX.LOC both
  // lead to FIDX.BAK in the same directory and the second copy would overwrite the first. One name
  // has a path and the other has none, so comparing the two as plain text would not reveal the
  // clash.
  board.Write("C:\\FIDX.LOC", kLocations);
  board.MakeDir("C:\\FILES");
  board.WriteLines("C:\\LISTWARD.CFG",
                   {"LOGFILE C:\\RUN.LOG", "LOCATIONFILE c:\\fidx.loc", "FILESPEC C:\\FILES\\*.*"});
  EXPECT_EQ(RunListward(board), 255);
  EXPECT_FALSE(board.Exists("C:\\FIDX.BAK"));
  const std::vector<std::string> log = LogLines(board);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1], "! 04-03 14:05:00 FIDX.DEF and C:\\FIDX.LOC would share the backup FIDX.BAK");
}

TEST(ListwardRun, TheRecordLengthTestKeepsABackupOfAnotherLayoutForTheRestore) {
  TestBoard board;
  WriteIndex(board);  // 16-character name records
  board.MakeDir("C:\\FILES");
  board.WriteLines("C:\\LISTWARD.CFG", {"MAKEQDX", "FILESPEC C:\\FILES\\*.*"});
  // The test drives the steps itself on a RunState, because the flags it checks cannot be seen
  // from outside a whole run.
  RunState run(board.machine());
  ApplyConfigLine(run, "MAKEQDX");
  MakeBackups(run);
  EXPECT_TRUE(run.name_backup.made);
  // With MAKEQDX set, the 16-character records do not fit the layout asked for. The backup still
  // counts as made, so it can be restored, but name_backup_dated stays false.
  EXPECT_FALSE(run.name_backup_dated);
  EXPECT_EQ(board.Read("C:\\FIDX.BAK"), kNames);

  RunState plain(board.machine());
  MakeBackups(plain);
  // The same file without MAKEQDX: now the record length fits and the flag is set. MakeBackups
  // also fills in the name of the work file.
  EXPECT_TRUE(plain.name_backup_dated);
  EXPECT_EQ(plain.work_file, "FIDX.WRK");
}

TEST(ListwardRun, BackupAndWorkFileNames) {
  EXPECT_EQ(BackupName("C:\\ZORV\\FIDX.DEF"), "C:\\ZORV\\FIDX.BAK");
  EXPECT_EQ(BackupName("FIDXT.DEF"), "FIDXT.BAK");
  // The dot belongs to the directory AREA.1 and not to the file name. Cutting at the last dot of
  // the whole path would give C:\AREA.BAK, so the search for an extension has to stop at the last
  // backslash.
  EXPECT_EQ(BackupName("C:\\AREA.1\\FIDX"), "C:\\AREA.1\\FIDX.BAK");
  Settings s;
  s.name_file = "C:\\ZORV\\FIDX.DEF";
  // Without a work directory the work file goes beside the name file; with one, only the file name
  // is kept and the directory replaced.
  EXPECT_EQ(WorkFileName(s), "C:\\ZORV\\FIDX.WRK");
  s.work_dir = "D:\\TEMP";
  EXPECT_EQ(WorkFileName(s), "D:\\TEMP\\FIDX.WRK");
  s.work_dir = "D:";
  // A bare drive gets its backslash as well. In DOS, D:FIDX.WRK would mean the current directory
  // of drive D and not its root.
  EXPECT_EQ(WorkFileName(s), "D:\\FIDX.WRK");
}

TEST(ListwardRun, RefusedWidthEndsTheRunWithOneLine) {
  for (std::string line : {"FMSDESCLEN 0", "FMSCATLEN 0", "FMSEXTRA -1"}) {
    SCOPED_TRACE(line);
    TestBoard board;
    WriteIndex(board);
    // The configuration names no area either, yet the message expected is the one about the
    // setting, so the setting must be refused first.
    board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\RUN.LOG", line});
    EXPECT_EQ(RunListward(board), 255);
    EXPECT_FALSE(board.Exists("C:\\FIDX.BAK"));
    const std::vector<std::string> log = LogLines(board);
    ASSERT_EQ(log.size(), 4u);
    // The prefix, the date and the time with their blanks take 2 + 6 + 9 = 17 characters; after
    // them the refused line must appear as it was written. What follows it is not compared.
    EXPECT_EQ(log[1].substr(0, 17 + line.size()), "! 04-03 14:05:00 " + line);
    EXPECT_TRUE(Shows(board, line));
  }
}

TEST(ListwardRun, AnUncaughtFailureRestoresTheBackupsAndEndsWith255) {
  TestBoard board;
  WriteIndex(board);
  board.MakeDir("C:\\FILES");
  board.MakeDir("C:\\LOGS");
  board.WriteLines("C:\\LISTWARD.CFG", {"LOGFILE C:\\LOGS\\RUN.LOG", "FILESPEC C:\\FILES\\*.*"});
  // Makes the damage happen once. Without it, a later look while the backup still exists would
  // write HALF over the index again.
  bool struck = false;
  board.screen().OnIdle([&]() -> std::optional<platform::console::Key> {
    if (struck || !board.Exists("C:\\FIDX.BAK")) return std::nullopt;
    struck = true;
    // The log's directory goes away under the run, and the index is left half written.
    std::filesystem::remove_all(board.Host("C:\\LOGS"));
    // The restore has to undo this although the log can no longer be written: a failure to log
    // must not keep the index from being put back.
    board.Write("C:\\FIDX.DEF", "HALF");
    return std::nullopt;
  });
  EXPECT_EQ(RunListward(board), 255);
  EXPECT_TRUE(struck);
  // The failure must be reported and not swallowed by the restore that follows it.
  EXPECT_FALSE(board.last_failure().empty());
  EXPECT_EQ(board.Read("C:\\FIDX.DEF"), kNames);
  EXPECT_FALSE(board.Exists("C:\\FIDX.BAK"));
  EXPECT_TRUE(Shows(board, "Restoring FIDX.DEF"));
}

TEST(ListwardRun, OutOfDriveSpace) {
  TestBoard board;
  RunState run(board.machine());
  run.log.SetFile("C:\\RUN.LOG");
  board.dos().faults().free_space = platform::dos::DiskSpace{32, 10, 512, 100};
  EXPECT_NO_THROW(CheckDriveSpace(run, "C", "C:\\FIDX.WRK", 1));
  // The free space is 32 * 512 * 10 = 163840 bytes, and a need of exactly that many still passes;
  // the check stops the run only when more is needed than is free.
  EXPECT_NO_THROW(CheckDriveSpace(run, "C", "C:\\FIDX.WRK", 32 * 512 * 10));
  // A figure read at the last directory may be stale; a new directory asks again.
  board.dos().faults().free_space = platform::dos::DiskSpace{32, 0, 512, 100};
  // The figure from the first check is kept between calls. Without this call the next check would
  // go by the 163840 bytes read before and let the write through.
  ForgetDriveSpace(run);
  try {
    CheckDriveSpace(run, "C", "C:\\FIDX.WRK", 1);
    // Reached only if the check returned normally, which would otherwise let the test pass without
    // an abort.
    ADD_FAILURE() << "no abort";
  } catch (const RunAborted& abort) {
    EXPECT_EQ(abort.code, RunAborted::kDriveFull);
  }
  const std::string text = platform::cp437<" ≡Out of Drive Space on Drive C!≡ ">().str();
  // The message ends in a blank that the screen comparison leaves out; the log line below keeps
  // it.
  EXPECT_TRUE(Shows(board, text.substr(0, text.size() - 1)));
  EXPECT_EQ(board.Read("C:\\RUN.LOG"), "! 04-03 14:05:00 " + text + "\r\n");
}

// stderr names the drive, the room there was and the file being written, with the DOS error of
// a full disk; a drive that cannot be read has no room either.
TEST(ListwardRun, OutOfDriveSpaceSaysOnStderrWhichFileWasBeingWritten) {
  struct Case {
    const char* drive;
    const char* file;
    std::string stderr_line;
  };
  // Drive C can be read and has 0 bytes free, so both figures are named. Drive Q does not give its
  // free space, so the message says that instead and carries no DOS error.
  const std::vector<Case> cases = {
      {"C", "C:\\ZORV\\FIDX.WRK",
       "LISTWARD: Out of Drive Space on Drive C: 0 bytes free, 120 needed; the disk is full: C:\\ZORV\\FIDX.WRK: "
       "DOS error 39 (Insufficient disk space)\n"},
      {"Q", "Q:\\FIDX.WRK",
       "LISTWARD: Out of Drive Space on Drive Q: its free space could not be read while writing Q:\\FIDX.WRK\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive);
    TestBoard board;
    board.MakeDir("C:\\ZORV");
    RunState run(board.machine());
    board.dos().faults().free_space = platform::dos::DiskSpace{32, 0, 512, 100};
    EXPECT_THROW(CheckDriveSpace(run, c.drive, c.file, 120), RunAborted);
    // The text for stderr is read after the console has been shut down, when the run's output is
    // complete.
    board.machine().console().Shutdown();
    EXPECT_EQ(board.screen().stderr_text(), c.stderr_line);
  }
}

TEST(ListwardRun, ProgressSpinner) {
  TestBoard board;
  RunState run(board.machine());
  auto& console = run.console;
  console.Cls();
  console.Locate(1, 10);
  std::vector<int> columns;
  for (int call = 1; call <= 12; ++call) {
    ProgressSpinner(run);
    columns.push_back(console.Pos());
  }
  // The spinner turns in place and moves on with every fourth call: calls 1 to 3 leave the cursor
  // at column 10, call 4 takes it to 11, call 8 to 12 and call 12 to 13.
  EXPECT_EQ(columns, (std::vector<int>{10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 13}));
  // Each finished turn leaves a line character behind. Columns count from 1 for Locate and Pos but
  // from 0 in the row text, so columns 10 to 12 are read from position 9.
  EXPECT_EQ(console.row_text(0).substr(9, 3), platform::cp437<"───">().str());
  // Past column 78 the row is blanked from column 10 and the spinner starts there again.
  console.Locate(1, 78);
  // Twelve calls have completed three turns, so these four make one whole turn, and its end
  // carries the cursor past column 78.
  for (int call = 0; call < 4; ++call) ProgressSpinner(run);
  EXPECT_EQ(console.Pos(), 10);
  // The row has 80 cells; from position 9 on, 71 of them must be blank, the line characters drawn
  // before included.
  EXPECT_EQ(console.row_text(0).substr(9), std::string(71, ' '));
}

// A count shown for record after record is drawn again once a tenth of a second has passed,
// within the shows between two readings of the clock, and not before; Draw draws the final value.
TEST(ListwardRun, LiveCountRedrawsAsTimePassesAndDrawsTheFinalValue) {
  TestBoard board;
  RunState run(board.machine());
  run.console.Cls();
  run.console.Print("Building FIDX.DEF");
  LiveCount count(run, 50);
  // The count is drawn at column 50, which is position 49 in the row text.
  auto shown = [&] { return run.console.row_text(0).substr(49, 5); };
  // The first value is drawn at once, without waiting for a tenth of a second.
  count.Show(1);
  EXPECT_EQ(shown(), " 1   ");
  board.clock().Advance(std::chrono::milliseconds(50));
  for (int n = 2; n <= 100; ++n) count.Show(n);
  EXPECT_EQ(shown(), " 1   ");
  // Together with the 50 milliseconds above, 110 have now passed since the first value was drawn,
  // which is over the tenth of a second.
  board.clock().Advance(std::chrono::milliseconds(60));
  // The clock is not read at every Show, so the redraw may come a few calls late. The loop goes on
  // until the display changes, for at most ShowsPerClockRead() calls, and n is then the value that
  // was drawn.
  int n = 100;
  while (n < 100 + ShowsPerClockRead() && shown() == " 1   ") count.Show(++n);
  EXPECT_EQ(shown(), " " + std::to_string(n) + " ");
  for (++n; n <= 500; ++n) count.Show(n);
  // The last Show calls may have been held back by the clock, so the final value needs Draw, which
  // does not wait.
  count.Draw(500);
  EXPECT_EQ(shown(), " 500 ");
  // The text " 500 " fills columns 50 to 54, which leaves the cursor at 55.
  EXPECT_EQ(run.console.Pos(), 55);
}

TEST(ListwardRun, FilesPerSecond) {
  // The rate is rounded to the nearest whole number: 7202 / 3601 is exactly 2, and 1800 / 3601 is
  // just under one half and gives 0.
  EXPECT_EQ(FilesPerSecond(7202, 3601), 2);
  EXPECT_EQ(FilesPerSecond(5402, 3601), 2);  // 1.5001 rounds up
  EXPECT_EQ(FilesPerSecond(1800, 3601), 0);
  // A run that ends within the second it began in has 0 seconds; it is counted as one, so there is
  // no division by zero and 120 files give 120.
  EXPECT_EQ(FilesPerSecond(120, 0), 120);
  EXPECT_EQ(FilesPerSecond(0, 0), 0);
}

TEST(ListwardRun, TheEndingOfARunOfOneHourAndOneSecond) {
  TestBoard board;
  RunState run(board.machine());
  run.log.SetFile("C:\\RUN.LOG");
  run.start_time = "14:05:00";
  run.work_file = "C:\\FIDX.WRK";
  board.Write("C:\\FIDX.WRK", "work");
  // 36010 files in the 3601 seconds set below give a rate of exactly 10.
  run.name_file_count = 36010;
  run.list_work_count = 12;
  // Moves the clock from 14:05:00 to 15:05:01, so the hours, the minutes and the seconds of the
  // elapsed time each have to come out right.
  board.clock().Advance(std::chrono::seconds(3601));
  run.console.Cls();
  EXPECT_EQ(FinishRun(run), 0);
  // FinishRun deletes the work file, whose name it takes from the run's state.
  EXPECT_FALSE(board.Exists("C:\\FIDX.WRK"));
  EXPECT_TRUE(Shows(board, "Elapsed Time: 01:00:01"));
  EXPECT_TRUE(Shows(board, "Files Per Sec: 10"));
  EXPECT_TRUE(Shows(board, platform::cp437<" ≡All Done!≡">().str()));
  const std::vector<std::string> log = LogLines(board);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], ": 04-03 15:05:01 Elapsed Time: 01:00:01");
  EXPECT_EQ(log[1], ": 04-03 15:05:01 Files Per Sec: 10");
  EXPECT_EQ(log[2].substr(0, 7), "+ 04-03");
  // The first 17 characters hold the prefix, the date and the time. The time of this line is
  // skipped and not compared; only the date in front and the text behind are checked.
  EXPECT_EQ(log[2].substr(17), "End LISTWARD version 3.2");
  EXPECT_EQ(log[3], "");
}

}  // namespace
}  // namespace listward
