// SUMMALOG run in process on a temporary board: the lists and archives it writes, byte for byte,
// the screen it shows, and every stop.
#include "summalog/summalog.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/file.h"
#include "platform/testing/board.h"
#include "summalog/archive.h"
#include "summalog/console_lines.h"
#include "summalog/list.h"
#include "summalog/test_support.h"

namespace summalog {
namespace {

namespace fs = std::filesystem;
using platform::testing::BoardOptions;
using platform::testing::TestBoard;
using namespace summalog::testing;

// Tests that pass bare names such as master.dir or myfile.cfg need this working directory, because
// the names resolve against C:\ZORV. The board's starting date is what the expected end box prints
// as "Sunday, April 03, 1994", and what FILESSINCE counts back from.
BoardOptions InZorv() {
  BoardOptions o;
  o.cwd = "C:\\ZORV";  // 3 April 1994, a Sunday
  return o;
}

// The list path shared by the configuration and the checks: BaseConfig writes it as OUTPUTFILE and
// the tests read the result back from it.
const std::string kList = "C:\\ZORV\\ALLFILES.TXT";

// Leaves out DATESORT, OFFLINE and the ZIP keys, so a run on these lines alone sorts by name,
// drops offline entries and makes no archive. FMSLEN 46 has to agree with the default width of
// Fms, Marked and Out, and ADTIMENUM 5 with five-digit counts such as "00041". The number of lines
// matters too: the warning test derives a line number from it.
std::vector<std::string> BaseConfig() {
  return {"* SUMMALOG on the test board",
          "WORKDIR C:\\ZORV\\WORK",
          "CATDIR C:\\ZORV\\CATS.LST",
          "FMSDIR C:\\ZORV\\MASTER.DIR",
          "FMSLEN 46",
          "ADTIMENUM 5",
          "OUTPUTFILE " + kList};
}

// EMPTY matches no entry in the master list. It gets no block in the list, yet the screen still
// counts it among the 3 categories.
const std::string kCategories = "GAMES,001,Games and Utils\r\nDOS,002,MS-DOS Utilities\r\nEMPTY,003,Nothing here\r\n";

// A date-sorted list: extended description lines above their entry, last line first.
std::vector<std::string> DateSortedList() {
  // The sizes give the totals expected throughout: 31,822 + 1,536 = 33,358 for GAMES, 8,811 for
  // DOS, 42,169 together. STRAY has code 077, which no category carries, so it disappears along
  // with its extended line. GONE has *MISSING* in place of a size and appears only with OFFLINE
  // YES. MAZE comes last although its category is 001, so the entries are not in category order
  // until they are sorted.
  return {Marked("\\FMS Example master list"),
          Marked("  Second line of chess."),
          Marked("  First line of chess."),
          Fms("CHESS.ZIP", "31822", "03-28-94", "Chess openings", "00041", "001"),
          Fms("SORTER.ZIP", "8811", "03-02-94", "Sorts text files", "00002", "002"),
          Marked("  Line of an entry without a category."),
          Fms("STRAY.ZIP", "100", "03-01-94", "Unknown code", "00001", "077"),
          Marked("  Line of the gone file."),
          Fms("GONE.ZIP", "*MISSING*", "01-02-94", "A file gone", "00000", "002"),
          Fms("MAZE.ZIP", "1536", "03-30-94", "A maze", "00007", "001")};
}

// An extended description line as the list shows it: the FMS line's first 79 columns.
std::string Ext(std::string_view text) {
  // Resizing works both ways: a short text is padded with blanks and a long one is cut, so the
  // result is exactly 79 characters.
  std::string line(text);
  line.resize(79, ' ');
  return line;
}

// The caller passes the left padding of the second line instead of having it computed, which keeps
// the expectation independent of the code under test. The values follow half of 76 less the text
// length, rounded down: the 40-character line "* Total files 2 *  Total bytes  33,358 *" gives (76
// - 40) / 2 = 18. A changed text therefore needs a new padding.
std::vector<std::string> GamesBlock(std::string_view line2, int pad2) {
  std::vector<std::string> b = {"", DoubleTop(), Row(19, "* Directory GAMES * Games and Utils *"), Row(pad2, line2),
                                DoubleBottom()};
  // The argument true selects the column titles with the download count, matching ADTIMENUM in
  // BaseConfig. A test without counts has to build its block itself.
  for (const std::string& l : ColumnBox(true)) b.push_back(l);
  return b;
}
std::vector<std::string> DosBlock(std::string_view line2, int pad2) {
  std::vector<std::string> b = {"", DoubleTop(), Row(20, "* Directory DOS * MS-DOS Utilities *"), Row(pad2, line2),
                                DoubleBottom()};
  for (const std::string& l : ColumnBox(true)) b.push_back(l);
  return b;
}
// The date is fixed, so this box fits only a run at the board's starting date. A test that moves
// the clock has to check its own "Updated" line.
std::vector<std::string> EndBox(std::string_view line2, int pad2) {
  return {"",
          DoubleTop(),
          Row(21, "* Updated Sunday, April 03, 1994 *"),
          Row(pad2, line2),
          Row(0, ""),
          Row(0, BannerText77()),
          DoubleBottom()};
}
// Joins the pieces in order with nothing between them. Each block brings its own leading blank
// line, so the result can be compared with a whole file, and a stray or lost line fails the test.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// googletest builds a new fixture for each test, so no files pass from one test to another. Within
// a test the usual order is: adjust the board's files, write the configuration, Run, then examine
// files and screen.
class SummalogRun : public ::testing::Test {
 protected:
  SummalogRun() { Fresh(); }

  // A new board with the category file and the date-sorted list.
  void Fresh() {
    board_ = std::make_unique<TestBoard>(InZorv());
    B().MakeDir("C:\\ZORV\\WORK");
    B().Write("C:\\ZORV\\CATS.LST", kCategories);
    B().WriteLines("C:\\ZORV\\MASTER.DIR", DateSortedList());
  }
  TestBoard& B() { return *board_; }

  // The extra lines go after the base ones, and a repeated key takes its later value. A test can
  // thus override OUTPUTFILE or FMSDIR, or blank a setting by giving the key alone. Calling it
  // again replaces the file, so earlier extras do not add up. The default name is the one a run
  // without arguments reads.
  void Config(const std::vector<std::string>& extra, std::string name = "C:\\ZORV\\SUMMALOG.CFG") {
    std::vector<std::string> lines = BaseConfig();
    lines.insert(lines.end(), extra.begin(), extra.end());
    B().WriteLines(name, lines);
  }
  // The exit code is taken before the console is shut down, so whatever a test reads from the
  // screen afterwards is its state after the shutdown.
  int Run(std::vector<std::string> args = {}) {
    const int code = B().Run(&summalog::run, std::move(args), kFailureExitCode);
    B().machine().console().Shutdown();
    return code;
  }
  // Maps each file's path below the board's root to its full contents. Two equal snapshots mean
  // that no file was added, removed or changed by a single byte. Directories are not recorded.
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    for (const std::string& f : B().Files()) {
      // Binary mode keeps the CR LF pairs as they are on disk, so a changed line ending would show
      // as a difference.
      std::ifstream in(B().root() / f, std::ios::binary);
      files[f] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  }
  // A folder of stand-ins of our own: shell scripts under the DOS names.
  void FakeStandin(const std::string& dos_name, const std::string& script) {
    // The script is written before the loop below links the real programs. The loop skips names
    // that exist, so the script keeps its place and the other tool stays the real one. Faking
    // PKZIP.EXE, for example, leaves QSORT.EXE working.
    const fs::path dir = B().root() / "fake";
    fs::create_directories(dir);
    const fs::path p = dir / dos_name;
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before it is made executable and run.
    std::ofstream(p) << "#!/bin/sh\n" << script << "\n";
    fs::permissions(p, fs::perms::owner_all);
    for (const char* real : {"QSORT.EXE", "PKZIP.EXE"})
      if (!fs::exists(dir / real)) fs::create_symlink(fs::path(ZORV_DOS_BIN_DIR) / real, dir / real);
    B().UseStandins(dir);
  }
  // Compares the whole line: leading blanks count, while trailing ones were already removed by
  // ScreenLines. Lines that scrolled off the top are searched as well.
  bool ScreenHas(std::string_view line) {
    for (const std::string& l : ScreenLines(B()))
      if (l == line) return true;
    return false;
  }

  std::unique_ptr<TestBoard> board_;
};

// Sizes are shown in units of 1,024 bytes, rounded to the nearest: 31,822 / 1,024 = 31.07 gives
// 31k, 1,536 / 1,024 = 1.5 gives 2k and 8,811 / 1,024 = 8.6 gives 9k. STRAY and GONE are absent
// from both the entries and the totals, and the extended lines of CHESS come out in reading order,
// the reverse of the input.
TEST_F(SummalogRun, NameOrderWithOfflineOff) {
  Config({});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  const std::vector<std::string> expected = Join({
      GamesBlock("* Total files 2 *  Total bytes  33,358 *", 18),
      {Out("CHESS.ZIP", "   31k ", "03-28-94", "Chess openings", "  41"), Ext("  First line of chess."),
       Ext("  Second line of chess."), Out("MAZE.ZIP", "    2k ", "03-30-94", "A maze", "   7")},
      DosBlock("* Total files 1 *  Total bytes  8,811 *", 18),
      {Out("SORTER.ZIP", "    9k ", "03-02-94", "Sorts text files", "   2")},
      EndBox("* Total Files 3 * Total Bytes 42,169 *", 19),
  });
  EXPECT_EQ(B().Read(kList), Lines(expected));
  // The work file is gone; nothing else was written.
  EXPECT_FALSE(B().Exists("C:\\ZORV\\WORK\\SUMMALOG.TMP"));
  // Naming every file on the board also catches leftovers a test would not think to look for, such
  // as a temporary file under another name.
  EXPECT_EQ(B().Files(), (std::vector<std::string>{"C/ZORV/ALLFILES.TXT", "C/ZORV/CATS.LST", "C/ZORV/MASTER.DIR",
                                                      "C/ZORV/SUMMALOG.CFG"}));
  // Only the list is flushed to disk: the work file, which the run removes, never is.
  EXPECT_EQ(B().machine().dos().faults().count(platform::dos::OpKind::kFlush), 1u);
}

// Within a category the newest date comes first, so MAZE of 03-30 precedes CHESS of 03-28, whose
// extended lines move with it.
TEST_F(SummalogRun, DateOrderWithOfflineOn) {
  Config({"DATESORT", "OFFLINE YES", "OFFINFO File is offline, ask the sysop"});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  // The offline entry raises the file counts, DOS to 2 and the end box to 4, but adds no bytes, so
  // 8,811 and 42,169 stay. The arrow's two halves must meet: the 13-column name and the three
  // characters before the lower corner make 16, hence the 16 blanks before the upper corner on the
  // line above.
  const std::vector<std::string> expected = Join({
      GamesBlock("* Total files 2 *  Total bytes  33,358 *", 18),
      {Out("MAZE.ZIP", "    2k ", "03-30-94", "A maze", "   7"),
       Out("CHESS.ZIP", "   31k ", "03-28-94", "Chess openings", "  41"), Ext("  First line of chess."),
       Ext("  Second line of chess.")},
      DosBlock("* Total files 2 *  Total bytes  8,811 *", 18),
      {Out("SORTER.ZIP", "    9k ", "03-02-94", "Sorts text files", "   2"),
       std::string(16, ' ') + cp437<"┌───« File is offline, ask the sysop">().str(),
       // One column further left: the offline size column has 6 characters.
       Out("GONE.ZIP", cp437<"«──┘  ">().str(), "01-02-94", "A file gone", "   0"), Ext("  Line of the gone file.")},
      EndBox("* Total Files 4 * Total Bytes 42,169 *", 19),
  });
  EXPECT_EQ(B().Read(kList), Lines(expected));
}

TEST_F(SummalogRun, FilesSinceKeepsTheNewestAndHeadsEveryBlock) {
  // 3 April 1994 less 5 days: 03-30-94 stays, 03-28-94 and older go; the DOS block keeps its
  // boxes with nothing under them.
  Config({"DATESORT", "FILESSINCE 5"});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  // Only the entries shown are limited by age. The end box still counts the 3 files and 42,169
  // bytes of the whole list, and the second heading line gives the period in place of the
  // category's totals.
  const std::vector<std::string> expected = Join({
      GamesBlock(" Latest files in the last 5 days", 22),
      {Out("MAZE.ZIP", "    2k ", "03-30-94", "A maze", "   7")},
      DosBlock(" Latest files in the last 5 days", 22),
      EndBox("* Total Files 3 * Total Bytes 42,169 *", 19),
  });
  EXPECT_EQ(B().Read(kList), Lines(expected));
}

TEST_F(SummalogRun, TwoDigitYearsSortTheTwoThousandsFirst) {
  // The years are chosen so that plain text order fails: descending it would give 99, 80, 05,
  // while the true order, newest first, is 2005, 1999, 1980.
  B().WriteLines("C:\\ZORV\\MASTER.DIR", {Fms("OLD.ZIP", "2048", "12-31-99", "Last of the 1900s", "00001", "001"),
                                             Fms("NEW.ZIP", "2048", "01-05-05", "A 2005 file", "00001", "001"),
                                             Fms("MID.ZIP", "2048", "06-15-80", "Oldest", "00001", "001")});
  B().Write("C:\\ZORV\\CATS.LST", "GAMES,001,Games and Utils\r\n");
  // Today is 20 January 2005: 30 days back reaches 12-21-04, so only NEW.ZIP is recent.
  B().clock().Set({2005, 1, 20, 10, 0, 0, 0, 4});
  Config({"DATESORT"});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  std::string list = B().Read(kList);
  // These are offsets into the same text, so a smaller one means an earlier place in the list.
  const std::size_t n = list.find("NEW.ZIP"), o = list.find("OLD.ZIP"), m = list.find("MID.ZIP");
  EXPECT_LT(n, o);
  EXPECT_LT(o, m);

  // Runs again on the same board: the new configuration replaces the previous one and the list is
  // written over, so OLD.ZIP must be absent although the first run listed it.
  Config({"DATESORT", "FILESSINCE 30"});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  list = B().Read(kList);
  EXPECT_NE(list.find("NEW.ZIP"), std::string::npos);
  EXPECT_EQ(list.find("OLD.ZIP"), std::string::npos);
  EXPECT_NE(list.find("* Updated Thursday, January 20, 2005 *"), std::string::npos);
}

// In this layout the extended lines follow their entry and are already in reading order, so they
// must not be reversed. The line before the first entry belongs to nothing and is dropped, and the
// stray entry takes its own line with it instead of leaving it to CHESS or SORTER.
TEST_F(SummalogRun, NameOrderedListKeepsExtendedLinesBelowTheirEntry) {
  B().WriteLines("C:\\ZORV\\MASTER.DIR", {Marked("\\FMS TOP NOSORT"), Marked("  Orphan line before any entry."),
                                             Fms("CHESS.ZIP", "31822", "03-28-94", "Chess openings", "00041", "001"),
                                             Marked("  First line of chess."), Marked("  Second line of chess."),
                                             Fms("MAZE.ZIP", "1536", "03-30-94", "A maze", "00007", "001"),
                                             Fms("STRAY.ZIP", "100", "03-01-94", "Unknown code", "00001", "077"),
                                             Marked("  Line of the stray entry."),
                                             Fms("SORTER.ZIP", "8811", "03-02-94", "Sorts text files", "00002", "002"),
                                             Marked("  Sorter's own line.")});
  Config({"DATESORT"});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  const std::vector<std::string> expected = Join({
      GamesBlock("* Total files 2 *  Total bytes  33,358 *", 18),
      {Out("MAZE.ZIP", "    2k ", "03-30-94", "A maze", "   7"),
       Out("CHESS.ZIP", "   31k ", "03-28-94", "Chess openings", "  41"), Ext("  First line of chess."),
       Ext("  Second line of chess.")},
      DosBlock("* Total files 1 *  Total bytes  8,811 *", 18),
      {Out("SORTER.ZIP", "    9k ", "03-02-94", "Sorts text files", "   2"), Ext("  Sorter's own line.")},
      EndBox("* Total Files 3 * Total Bytes 42,169 *", 19),
  });
  EXPECT_EQ(B().Read(kList), Lines(expected));
}

TEST_F(SummalogRun, EveryExtendedLineOfAnEntryIsKept) {
  std::vector<std::string> fms;
  std::vector<std::string> below;
  for (int i = 20; i >= 1; --i) fms.push_back(Marked("  Line " + std::to_string(i) + "."));
  for (int i = 1; i <= 20; ++i) below.push_back(Ext("  Line " + std::to_string(i) + "."));
  fms.push_back(Fms("CHESS.ZIP", "31822", "03-28-94", "Chess openings", "00041", "001"));
  fms.push_back(Fms("MAZE.ZIP", "1536", "03-30-94", "A maze", "00007", "001"));
  B().WriteLines("C:\\ZORV\\MASTER.DIR", fms);
  Config({});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  // MAZE follows CHESS directly in the input and has no lines above it, so it must receive none of
  // the twenty. No entry has code 002, so the DOS block is missing altogether.
  const std::vector<std::string> expected = Join({
      GamesBlock("* Total files 2 *  Total bytes  33,358 *", 18),
      {Out("CHESS.ZIP", "   31k ", "03-28-94", "Chess openings", "  41")},
      below,
      {Out("MAZE.ZIP", "    2k ", "03-30-94", "A maze", "   7")},
      EndBox("* Total Files 2 * Total Bytes 33,358 *", 19),
  });
  EXPECT_EQ(B().Read(kList), Lines(expected));
}

TEST_F(SummalogRun, HeaderAndDirectoryTextsWithMacroCodesStripped) {
  B().WriteLines("C:\\ZORV\\HEADER.TXT", {"Welcome to the board {CS kept as it is", ""});
  // Covers the three forms of a brace: "{C" and the character after it go together, as in "{CS" or
  // "{C9"; a brace before another letter goes alone, so "a{b" becomes "ab"; and the code is
  // case-sensitive, so "{cs stays" loses just its brace.
  B().WriteLines("C:\\ZORV\\DIRTEXT.TXT", {"{CSThe {C9files{C0 of the board", "a{b", "{cs stays"});
  Config({"HEADERFILE C:\\ZORV\\HEADER.TXT", "DIRECTORY C:\\ZORV\\DIRTEXT.TXT"});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  const std::string list = B().Read(kList);
  // The header as it is, the directory text without its codes, then the first block.
  const std::string top = Lines({"Welcome to the board {CS kept as it is", "", "The files of the board", "ab", "cs stays",
                                 "", DoubleTop()});
  // Compares just the beginning of the list. A list shorter than the expected text yields a
  // shorter piece and fails.
  EXPECT_EQ(list.substr(0, top.size()), top);
}

TEST_F(SummalogRun, ListWithoutCountsAndLongHeadings) {
  const std::string long_description(70, 'D');
  B().Write("C:\\ZORV\\CATS.LST", "LONG,001," + long_description + "\r\n");
  // The width of 40 passed here has to match FMSLEN 40 in the configuration below, and the count
  // is empty because that configuration has no ADTIMENUM.
  B().WriteLines("C:\\ZORV\\MASTER.DIR", {Fms("A.ZIP", "2048", "03-28-94", "Entry", "", "001", 40),
                                             Marked("  Its line.", false, 40)});
  // Written directly instead of through Config, which would bring in ADTIMENUM and FMSLEN 46 from
  // the base lines.
  B().WriteLines("C:\\ZORV\\SUMMALOG.CFG", {"WORKDIR C:\\ZORV\\WORK", "CATDIR C:\\ZORV\\CATS.LST",
                                               "FMSDIR C:\\ZORV\\MASTER.DIR", "FMSLEN 40", "OUTPUTFILE " + kList,
                                               "DATESORT"});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  // Heading line 1 cut to 76 fills the box from its first column; column 77 stays blank.
  const std::string heading = ("* Directory LONG * " + long_description + " *").substr(0, 76);
  std::vector<std::string> block = {"", DoubleTop(), Row(0, heading), Row(18, "* Total files 1 *  Total bytes  2,048 *"),
                                    DoubleBottom()};
  for (const std::string& l : ColumnBox(false)) block.push_back(l);
  // The date-sorted list's extended line stands below the last entry: it belongs to no entry.
  block.push_back(Out("A.ZIP", "    2k ", "03-28-94", "Entry", "", 40));
  const std::vector<std::string> expected = Join({block, EndBox("* Total Files 1 * Total Bytes 2,048 *", 19)});
  EXPECT_EQ(B().Read(kList), Lines(expected));
}

// One size fits in 32 bits, but the sum does not: 30 x 999,999,999 = 29,999,999,970, while 32 bits
// end at 4,294,967,295. Both the category's total and the grand total are checked.
TEST_F(SummalogRun, NineDigitSizesAndSixtyFourBitTotals) {
  B().Write("C:\\ZORV\\CATS.LST", "BIG,001,Big files\r\n");
  std::vector<std::string> fms;
  for (int i = 0; i < 30; ++i)
    fms.push_back(Fms("BIG" + std::to_string(i) + ".ISO", "999999999", "03-28-94", "Disk image", "00001", "001"));
  B().WriteLines("C:\\ZORV\\MASTER.DIR", fms);
  Config({});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  const std::string list = B().Read(kList);
  // 999,999,999 bytes counted in full (not 99,999,999), 30 of them past 4 GiB.
  EXPECT_NE(list.find("* Total files 30 *  Total bytes  29,999,999,970 *"), std::string::npos);
  EXPECT_NE(list.find("* Total Files 30 * Total Bytes 29,999,999,970 *"), std::string::npos);
  // 999,999,999 / 1,024 = 976,562.5 less a fraction, shown as 976562k. Six digits make the size
  // column 8 characters instead of the usual 7, so the date moves one column to the right.
  EXPECT_NE(list.find(Out("BIG0.ISO", "976562k ", "03-28-94", "Disk image", "   1")), std::string::npos);
}

TEST_F(SummalogRun, SettingsScreenAndCounters) {
  // The category file serves as the header simply because it exists; a header file that cannot be
  // found would stop the run.
  Config({"HEADERFILE C:\\ZORV\\CATS.LST"});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  // Dots fill the label to 45 columns and one blank follows, so values start at column 46, the
  // column the colour checks below read.
  auto setting = [](std::string label, std::string value) {
    label.resize(45, '.');
    return label + " " + value;
  };
  const std::string bar(76, '\xCD');
  const std::string banner = BannerText76();
  std::string banner_line = banner;
  // ScreenLines removes trailing blanks, so the banner standing alone as the last line must lose
  // its own. Inside the box the frame follows the padding, which therefore stays.
  banner_line.erase(banner_line.find_last_not_of(' ') + 1);
  EXPECT_EQ(ScreenLines(B()),
            (std::vector<std::string>{
                cp437<"╔">().str() + bar + cp437<"╗">().str(),
                cp437<"║">().str() + banner + cp437<"║">().str(),
                cp437<"╚">().str() + bar + cp437<"╝">().str(),
                setting(" Work Directory ", "C:\\ZORV\\WORK\\"),
                setting(" Directory Of Categories ", "C:\\ZORV\\CATS.LST"),
                setting(" Master List of Files ", "C:\\ZORV\\MASTER.DIR"),
                setting(" Description Length ", "46"),
                setting(" Add Times File list ", "YES"),
                setting(" Sort order of file list ", "Alpha"),
                setting(" Header File ", "C:\\ZORV\\CATS.LST"),
                setting(" OutPut File ", kList),
                setting(" Zip OutPut File ", "NO"),
                setting(" Add in files listed as OffLine ", "NO"),
                setting(" Number of Categories to process ", "3"),
                setting(" Total Number of Files ", "3"),
                setting(" Total Number of Bytes ", "42,169"),
                setting(" Sorting Output file ", "Done"),
                banner_line,
            }));
  // Colours: the box 15 on 1 with its text in 12 on 1; a settings line's label 11 on 0, its
  // dots 8, its value 15; a counter's value 14.
  platform::console::Console& c = B().machine().console();
  // Each attribute holds the background in the high four bits and the foreground in the low four,
  // so 0x1F is 15 on 1. The arguments are row and column, from 0: row 3 is the first settings line
  // and row 14 the "Total Number of Files" counter. The rows hold because the 18 lines shown do
  // not scroll.
  EXPECT_EQ(c.cell(0, 0).attr, 0x1F);
  EXPECT_EQ(c.cell(1, 5).attr, 0x1C);
  EXPECT_EQ(c.cell(3, 1).attr, 0x0B);
  EXPECT_EQ(c.cell(3, 30).attr, 0x08);
  EXPECT_EQ(c.cell(3, 46).attr, 0x0F);
  EXPECT_EQ(c.cell(14, 46).attr, 0x0E);
}

// A line read as something else is said below the settings and on stderr; the run goes on.
TEST_F(SummalogRun, AnUnknownKeyIsSaidAndTheRunGoesOn) {
  Config({"COLOUR 7"});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  // The extra line comes right after the seven base lines, so the number is 8. Deriving it keeps
  // the test right when BaseConfig grows.
  const std::string line = std::to_string(BaseConfig().size() + 1);
  EXPECT_TRUE(ScreenHas(" Warning: SUMMALOG.CFG line " + line +
                        ": COLOUR is not a key; the line is ignored"));
  EXPECT_EQ(B().screen().stderr_text(), "SUMMALOG: warning: SUMMALOG.CFG line " + line +
                                            ": COLOUR is not a key; the line is ignored\n");
}

TEST_F(SummalogRun, ZipSettingsAreShownWhenArchiving) {
  // The file exists but no INCLUDEINZIP line names it, so the screen has to say "None".
  B().Write("C:\\ZORV\\EXTRA.TXT", "extra\r\n");
  Config({"ZIPITUP YES", "ZIPNAME C:\\ZORV\\ALLFILES.ZIP", "KILLOUTPUTFILE YES"});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  EXPECT_TRUE(ScreenHas(" Zipped OutPut File Name .................... C:\\ZORV\\ALLFILES.ZIP"));
  EXPECT_TRUE(ScreenHas(" Kill OutPut File after Zipping ............. YES"));
  EXPECT_TRUE(ScreenHas(" File to include in final ZIP ............... None"));
  EXPECT_TRUE(ScreenHas(" Zipping up ................................. C:\\ZORV\\ALLFILES.ZIP"));
}

TEST_F(SummalogRun, ArchiveWithIncludedFileAndTheListKilled) {
  // Names a shell would take apart are plain arguments here.
  B().Write("C:\\ZORV\\EXTRA.TXT", "extra\r\n");
  // OUTPUTFILE is given a second time here, and this later line decides the list's name.
  Config({"OUTPUTFILE C:\\ZORV\\A&B.TXT", "ZIPITUP YES", "ZIPNAME C:\\ZORV\\$(X).ZIP", "INCLUDEINZIP C:\\ZORV\\EXTRA.TXT",
          "KILLOUTPUTFILE YES"});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  EXPECT_FALSE(B().Exists("C:\\ZORV\\A&B.TXT"));
  ASSERT_TRUE(B().Exists("C:\\ZORV\\$(X).ZIP"));
  // Members are stored under their bare names, without drive or directory, the list first and the
  // included file after it.
  EXPECT_EQ(ZipNames(B().Read("C:\\ZORV\\$(X).ZIP")), (std::vector<std::string>{"A&B.TXT", "EXTRA.TXT"}));
  EXPECT_FALSE(B().Exists("C:\\ZORV\\SUMMALOG.$$Z"));
  EXPECT_FALSE(B().Exists("C:\\ZORV\\WORK\\SUMMALOG.TMP"));
}

// Both runs use the same board, so the second finds the archive of the first. Adding to it would
// leave EXTRA.TXT inside; the expected single member shows that it is replaced.
TEST_F(SummalogRun, ArchiveMadeAfreshWithoutTheIncludedFileAndTheListKept) {
  B().Write("C:\\ZORV\\EXTRA.TXT", "extra\r\n");
  Config({"ZIPITUP YES", "ZIPNAME C:\\ZORV\\ALLFILES.ZIP", "INCLUDEINZIP C:\\ZORV\\EXTRA.TXT"});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  EXPECT_EQ(ZipNames(B().Read("C:\\ZORV\\ALLFILES.ZIP")), (std::vector<std::string>{"ALLFILES.TXT", "EXTRA.TXT"}));
  // Again without the extra file: the old archive's members are not carried over.
  Config({"ZIPITUP YES", "ZIPNAME C:\\ZORV\\ALLFILES.ZIP"});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  EXPECT_EQ(ZipNames(B().Read("C:\\ZORV\\ALLFILES.ZIP")), (std::vector<std::string>{"ALLFILES.TXT"}));
  EXPECT_TRUE(B().Exists(kList));
}

TEST_F(SummalogRun, FailedPkzipLeavesTheOldArchiveAndTheList) {
  for (const std::string script : {"exit 3", "exit 0"}) {  // a failure, and a success that wrote nothing
    SCOPED_TRACE(script);
    Fresh();
    // Recognizable contents in place of a real archive: if they are still there after the run,
    // nothing was written over the old file.
    B().Write("C:\\ZORV\\ALLFILES.ZIP", "the old archive");
    FakeStandin("PKZIP.EXE", script);
    // KILLOUTPUTFILE is on although the list must survive: it may be deleted only once the archive
    // has been made, or a failing PKZIP would lose both.
    Config({"ZIPITUP YES", "ZIPNAME C:\\ZORV\\ALLFILES.ZIP", "KILLOUTPUTFILE YES"});
    EXPECT_EQ(Run(), kFailureExitCode);
    EXPECT_EQ(B().Read("C:\\ZORV\\ALLFILES.ZIP"), "the old archive");
    EXPECT_TRUE(B().Exists(kList));
    EXPECT_FALSE(B().Exists("C:\\ZORV\\SUMMALOG.$$Z"));
    EXPECT_FALSE(B().Exists("C:\\ZORV\\WORK\\SUMMALOG.TMP"));
    EXPECT_NE(B().screen().stderr_text().find("SUMMALOG: PKZIP failed, C:\\ZORV\\ALLFILES.ZIP was left as it was"),
              std::string::npos)
        << B().screen().stderr_text();
  }
}

TEST_F(SummalogRun, FailedOrUntrustworthySortLeavesTheOldList) {
  struct Case {
    std::string script;
    std::string message;
  };
  // A sort that ends badly, and one that leaves the work file as it was, whose categories
  // (SORTER's 2 before MAZE's 1) then come back out of order.
  for (const Case& c : std::vector<Case>{{"exit 1", "ended with exit code 1"}, {"exit 0", "out of category order"}}) {
    SCOPED_TRACE(c.script);
    Fresh();
    // An earlier list has to stay in place until the sorted work file has been read and accepted,
    // so a bad sort must not touch it.
    B().Write(kList, "the old list");
    // With "exit 0" the program reports success without sorting, so the exit code alone cannot
    // reveal the problem; the category order of the lines read back does.
    FakeStandin("QSORT.EXE", c.script);
    Config({});
    EXPECT_EQ(Run(), kFailureExitCode);
    EXPECT_EQ(B().Read(kList), "the old list");
    EXPECT_FALSE(B().Exists("C:\\ZORV\\WORK\\SUMMALOG.TMP"));
    EXPECT_NE(B().screen().stderr_text().find(c.message), std::string::npos) << B().screen().stderr_text();
  }
}

// The sort is told the file is SUMMALOG's work file (so it may sort it in place, unflushed);
// the environment of the programs started after it no longer names it.
TEST_F(SummalogRun, TheSortIsToldOfTheWorkFile) {
  const fs::path said = B().root() / "said.txt";
  // The script appends, so a second call of the sort would add a second line and fail the
  // comparison. It then becomes the real QSORT with the same arguments, so the sort and its exit
  // code are genuine.
  FakeStandin("QSORT.EXE", "printf '%s\\n' \"$ZORV_WORK_FILE\" >> '" + said.string() + "'; exec '" +
                               (fs::path(ZORV_DOS_BIN_DIR) / "QSORT.EXE").string() + "' \"$@\"");
  Config({});
  ASSERT_EQ(Run(), 0) << B().last_failure();
  std::ifstream in(said);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "C:\\ZORV\\WORK\\SUMMALOG.TMP\n");
  EXPECT_FALSE(B().machine().env().Get(platform::dos::kWorkFileVariable));
  EXPECT_FALSE(B().Exists("C:\\ZORV\\WORK\\SUMMALOG.TMP"));
  EXPECT_NE(B().Read(kList).find("CHESS.ZIP"), std::string::npos);
}

TEST_F(SummalogRun, SortThatLosesLinesIsCaught) {
  // A sort that ends well but empties the file it was given (its DOS name mapped to the board).
  B().WriteLines("C:\\ZORV\\MASTER.DIR", {Fms("CHESS.ZIP", "31822", "03-28-94", "Chess openings", "00041", "001")});
  // The script turns its first argument into a path on the host: C:\ZORV\WORK\SUMMALOG.TMP loses
  // "C:" and has its backslashes turned, giving /ZORV/WORK/SUMMALOG.TMP below the board's C
  // folder. An empty file has no categories out of order, so counting the lines is what detects
  // the loss.
  FakeStandin("QSORT.EXE", "f=$(printf '%s' \"$1\" | sed 's|^C:||; s|\\\\|/|g'); : > \"" + (B().root() / "C").string() +
                               "$f\"; exit 0");
  B().Write(kList, "the old list");
  Config({});
  EXPECT_EQ(Run(), kFailureExitCode);
  EXPECT_EQ(B().Read(kList), "the old list");
  EXPECT_NE(B().screen().stderr_text().find("with 0 of its 1 lines"), std::string::npos)
      << B().screen().stderr_text();
}

TEST_F(SummalogRun, EarlyStopsWriteNothing) {
  struct Case {
    std::string name;
    std::vector<std::string> config;  // extra lines; "-" drops the base configuration
    std::vector<std::string> args;
    std::string zorv_path;  // "" leaves the DOS path as it is
    std::string line;       // the message line on the screen
  };
  // Names are compared as the files they stand for, not as text: "master.dir" resolves against the
  // working directory, "WORK\..\CATS.LST" is reduced to its real path, and letter case is ignored.
  // The first case also shows that an argument is trimmed and put in capitals before it is
  // reported.
  const std::vector<Case> cases = {
      {"configuration not found", {}, {"  nosuch.cfg "}, "",
       " Configuration File NOSUCH.CFG Wasn't found, Please retry"},
      {"a missing input", {"HEADERFILE C:\\ZORV\\NOHEAD.TXT"}, {}, "", " Can't find C:\\ZORV\\NOHEAD.TXT"},
      {"a missing INCLUDEINZIP while not archiving", {"INCLUDEINZIP C:\\ZORV\\NOZIP.TXT"}, {}, "",
       " Can't find C:\\ZORV\\NOZIP.TXT"},
      {"QSORT not on the path", {}, {}, "C:\\ZORV\\WORK", "QSORT Not found in your path, please correct and re-run"},
      {"PKZIP not on the path", {"ZIPITUP YES", "ZIPNAME C:\\ZORV\\ALLFILES.ZIP"}, {}, "C:\\ZORV\\TOOLS",
       "PKZIP Not found in your path, please correct and re-run"},
      {"OUTPUTFILE names the FMS list", {"OUTPUTFILE master.dir"}, {}, "",
       " OUTPUTFILE names the FMSDIR file, please correct and re-run"},
      {"OUTPUTFILE names the category file", {"OUTPUTFILE C:\\ZORV\\WORK\\..\\CATS.LST"}, {}, "",
       " OUTPUTFILE names the CATDIR file, please correct and re-run"},
      {"OUTPUTFILE names the configuration", {"OUTPUTFILE C:\\ZORV\\SUMMALOG.CFG"}, {}, "",
       " OUTPUTFILE names the configuration file, please correct and re-run"},
      {"OUTPUTFILE names the work file", {"OUTPUTFILE C:\\ZORV\\WORK\\SUMMALOG.TMP"}, {}, "",
       " OUTPUTFILE names the work file, please correct and re-run"},
      {"ZIPNAME names the FMS list", {"ZIPITUP YES", "ZIPNAME C:\\ZORV\\MASTER.DIR"}, {}, "",
       " ZIPNAME names the FMSDIR file, please correct and re-run"},
      {"ZIPNAME names the list", {"ZIPITUP YES", "ZIPNAME " + kList}, {}, "",
       " OUTPUTFILE and ZIPNAME name the same file, please correct and re-run"},
      {"ZIPNAME names the category file", {"ZIPITUP YES", "ZIPNAME C:\\ZORV\\CATS.LST", "INCLUDEINZIP C:\\ZORV\\CATS.LST"},
       {}, "", " ZIPNAME names the CATDIR file, please correct and re-run"},
      {"ZIPNAME names INCLUDEINZIP", {"ZIPITUP YES", "ZIPNAME C:\\ZORV\\X.ZIP", "INCLUDEINZIP c:\\zorv\\x.zip"},
       {}, "", " ZIPNAME names the INCLUDEINZIP file, please correct and re-run"},
      {"no ZIPNAME", {"ZIPITUP YES"}, {}, "", " No ZIPNAME is set, please correct and re-run"},
      {"no OUTPUTFILE", {"OUTPUTFILE"}, {}, "", " No OUTPUTFILE is set, please correct and re-run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // For the PKZIP case the path holds a QSORT but no PKZIP, so the check for QSORT passes and
    // the one for PKZIP stops the run. The contents are never executed, as the stop comes before
    // the sort.
    B().Write("C:\\ZORV\\TOOLS\\QSORT.EXE", "not run");
    // The case that names X.ZIP as both archive and included file needs it to exist, or the run
    // would stop with "Can't find" instead of the clash of names.
    B().Write("C:\\ZORV\\X.ZIP", "an archive");
    Config(c.config);
    if (c.zorv_path.empty()) B().env().Unset("ZORV_PATH");
    else B().env().Set("ZORV_PATH", c.zorv_path);
    // Taken after the configuration and the extra files are written, so any later difference comes
    // from the run itself.
    const auto before = Snapshot();
    // A stop found before the work begins returns kStopExitCode; a sort or archive program that
    // fails midway returns kFailureExitCode, as the tests of those programs expect.
    EXPECT_EQ(Run(c.args), kStopExitCode) << B().last_failure();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(ScreenHas(c.line)) << ::testing::PrintToString(ScreenLines(B()));
    // Most of the messages begin with a blank on the screen but those about QSORT and PKZIP do
    // not, so leading blanks are removed before the line is compared with stderr.
    EXPECT_EQ(B().screen().stderr_text(), "SUMMALOG: " + c.line.substr(c.line.find_first_not_of(' ')) + "\n");
  }
}

TEST_F(SummalogRun, AWorkFileThatIsAnInputIsAStop) {
  // The work file is written over and deleted at the end: the host's list must not be it.
  B().WriteLines("C:\\ZORV\\WORK\\SUMMALOG.TMP", DateSortedList());
  Config({"FMSDIR C:\\ZORV\\WORK\\SUMMALOG.TMP"});
  const auto before = Snapshot();
  EXPECT_EQ(Run(), kStopExitCode);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(ScreenHas(" WORKDIR's SUMMALOG.TMP is the FMSDIR file, please correct and re-run"))
      << ::testing::PrintToString(ScreenLines(B()));
}

TEST_F(SummalogRun, EmptyCategoryAndListNamesAreMissingInputs) {
  B().WriteLines("C:\\ZORV\\SUMMALOG.CFG", {"OUTPUTFILE " + kList});
  EXPECT_EQ(Run(), kStopExitCode);
  const std::vector<std::string> lines = ScreenLines(B());
  // Both empty names are reported before the run stops, not just the first. The messages end right
  // after "find" because the name is empty and trailing blanks are trimmed.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " Can't find"), 2);
  EXPECT_FALSE(B().Exists(kList));
}

TEST_F(SummalogRun, ConfigurationNamedOnTheCommandLine) {
  // The default SUMMALOG.CFG is not on the board, so the run can succeed only by reading the named
  // file, found in spite of the blanks and small letters in the argument.
  Config({}, "C:\\ZORV\\MYFILE.CFG");
  EXPECT_EQ(Run({" myfile.cfg "}), 0) << B().last_failure();
  EXPECT_TRUE(B().Exists(kList));
}

TEST(SummalogCommands, SortAndArchiveArguments) {
  Settings s;
  // The first 16 columns of a work line hold the category code and then the name, so one ascending
  // key orders by both.
  EXPECT_EQ(SortArguments(s, "C:\\WORK\\SUMMALOG.TMP"), (std::vector<std::string>{"C:\\WORK\\SUMMALOG.TMP", "/1:16"}));
  s.date_sort = true;
  // Three keys in turn: the category ascending in columns 1 to 3, the year descending in columns
  // 23 and 24, then month and day descending in columns 17 to 21. For 03-30-94 starting at column
  // 17 these are "94" and "03-30". The year has to come before the month, as the date is written
  // month first.
  EXPECT_EQ(SortArguments(s, "C:\\WORK\\SUMMALOG.TMP"),
            (std::vector<std::string>{"C:\\WORK\\SUMMALOG.TMP", "/+1:3", "/-23:2Y", "/-17:5"}));
  s.output_file = "C:\\ZORV\\ALLFILES.TXT";
  EXPECT_EQ(ArchiveArguments(s, "C:\\ZORV\\SUMMALOG.$$Z"),
            (std::vector<std::string>{"C:\\ZORV\\SUMMALOG.$$Z", "C:\\ZORV\\ALLFILES.TXT"}));
  s.include_in_zip = "C:\\ZORV\\EXTRA.TXT";
  EXPECT_EQ(ArchiveArguments(s, "X.$$Z").back(), "C:\\ZORV\\EXTRA.TXT");
  // The temporary archive lies in the same directory as the final one, with its drive or directory
  // prefix kept.
  EXPECT_EQ(TemporaryArchiveName("C:\\ZORV\\ALLFILES.ZIP"), "C:\\ZORV\\SUMMALOG.$$Z");
  EXPECT_EQ(TemporaryArchiveName("ALLFILES.ZIP"), "SUMMALOG.$$Z");
  // When the archive already has the temporary name, the last letter changes to Y, so the two
  // never coincide and the old archive is not written over while the new one is made.
  EXPECT_EQ(TemporaryArchiveName("D:SUMMALOG.$$Z"), "D:SUMMALOG.$$Y");
}

}  // namespace
}  // namespace summalog
