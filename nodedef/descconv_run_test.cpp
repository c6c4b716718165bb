// DESCCONV run in process with its answers typed on a headless console: the listing byte for
// byte, the closing message, and each check that stops the run, in their order.
#include "nodedef/descconv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "nodedef/definition_fixture.h"
#include "platform/testing/board.h"

namespace descconv {
namespace {

using nodedef::testing::ScreenLines;
using platform::testing::BoardOptions;
using platform::testing::CrLf;
using platform::testing::InZorv;
using platform::testing::TestBoard;

// Ten items that cover the reader's and the listing's cases. The quoted -1 still shows as Yes, the
// comma inside quotes does not split its item, and the blanks after x and y are gone from the
// listing.
const std::vector<std::string> kDefinition = {
    "Ann", "-1", "0", "", "\"-1\"", "\"Quiet Harbor, bbs\"", "x   ", "\"y  \"", "extra1", "extra2",
};
// Seven lines but eight labels: the unquoted comma in "Name, Board..:" splits that line in two.
// Items nine and ten therefore find no label of their own and repeat "Last..:".
const std::vector<std::string> kLabels = {
    "Sysop's Public First Name..:", "Use ANSI..:   ", "Closed Board..:", "Board Phone..:",
    "Quoted Flag..:", "Name, Board..:", "Last..:",
};

// Matches a whole line, not a part of one. ScreenLines strips trailing blanks, so `line` must be
// given without them.
bool Shows(TestBoard& board, const std::string& line) {
  const std::vector<std::string> lines = ScreenLines(board);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Tones with the same call number fall together in the set, so its size counts sound calls,
// however many tones each one made.
std::set<int> SoundCalls(TestBoard& board) {
  std::set<int> calls;
  for (const platform::console::Tone& tone : board.screen().speaker_log()) calls.insert(tone.call);
  return calls;
}

TEST(Descconv, ListingByteForByte) {
  TestBoard board(InZorv());
  board.WriteLines("C:\\ZORV\\ZORV-PC.DEF", kDefinition);
  board.WriteLines("C:\\ZORV\\LINEDESC.DAT", kLabels);
  board.screen().ScriptText("zorv-pc.def\rlisting.txt\r");
  EXPECT_EQ(board.Run(&run), 0) << board.last_failure();
  // The answer was typed in lower case, but the program turns both names to upper case before it
  // uses them.
  EXPECT_EQ(board.Read("C:\\ZORV\\LISTING.TXT"), CrLf({
                                                     "Sysop's Public First Name..: Ann",
                                                     "Use ANSI..: Yes",
                                                     "Closed Board..: No",
                                                     "Board Phone..: <None>",
                                                     "Quoted Flag..: Yes",
                                                     "Name Quiet Harbor, bbs",
                                                     "Board..: x",
                                                     "Last..: y",
                                                     "Last..: extra1",
                                                     "Last..: extra2",
                                                 }));
  // The definition, the labels and the listing: the temporary file the listing was written under
  // is gone.
  EXPECT_EQ(board.Files().size(), 3u);
  EXPECT_TRUE(Shows(board, "ALL DONE! Ann"));
  // The beep, then the closing tone.
  EXPECT_EQ(SoundCalls(board).size(), 2u);

  platform::console::Console& screen = board.machine().console();
  // Locate counts rows and columns from 1, while row_text and cell count from 0, so the title
  // placed at (2, 10) is found in row 1 from column 9.
  EXPECT_EQ(screen.row_text(1).substr(9, 65),
            "               Config to Description Converter V3.1              ");
  // The attribute holds the background in its high half and the foreground in its low half:
  // Color(15, 1) gives 0x1F.
  EXPECT_EQ(screen.cell(1, 9).attr, 0x1F);
  EXPECT_EQ(screen.row_text(3).substr(9, 65),
            "   ************************************************************* ");
  // The prompt takes 47 columns and the typed name 11, which makes 58. The screen keeps the name
  // as typed.
  EXPECT_EQ(screen.row_text(9).substr(0, 58), "What ZORV/Mosgd Config Def file to convert.....zorv-pc.def");
  EXPECT_EQ(screen.cell(9, 0).attr, 0x0F);
  EXPECT_EQ(screen.row_text(10).substr(0, 58), "Name of Output File........................... listing.txt");
  // Color(14) names no background, so the 0 set for the first question stays and the attribute is
  // 0x0E.
  EXPECT_EQ(screen.cell(10, 0).attr, 0x0E);
  // Row 12 shows the last item read, as read.
  EXPECT_EQ(nodedef::testing::TrimRight(screen.row_text(11)), "extra2");
}

// Two items on one line meet three labels. The listing ends with the items, so the first-name
// label is never reached and the closing message has no name behind it.
TEST(Descconv, ExtraLabelsUnusedAndNoFirstName) {
  TestBoard board(InZorv());
  board.WriteLines("C:\\ZORV\\SHORT.DEF", {"0,-1"});
  board.WriteLines("C:\\ZORV\\LINEDESC.DAT", {"One..:", "Two..:", "Sysop's Public First Name..:"});
  board.screen().ScriptText("short.def\rshort.txt\r");
  EXPECT_EQ(board.Run(&run), 0) << board.last_failure();
  EXPECT_EQ(board.Read("C:\\ZORV\\SHORT.TXT"), CrLf({"One..: No", "Two..: Yes"}));
  EXPECT_TRUE(Shows(board, "ALL DONE!"));
}

// The labels are found in the current directory, C:\WORK, although the definition and the listing
// are both named elsewhere.
TEST(Descconv, NamesWithDriveAndDirectory) {
  BoardOptions options;
  options.cwd = "C:\\WORK";
  TestBoard board(options);
  board.WriteLines("C:\\zorv\\zorv-pc.def", {"Bo", "-1"});
  board.WriteLines("C:\\WORK\\LINEDESC.DAT", {"Sysop's Public First Name..:", "Flag..:"});
  // The output directory has to exist beforehand; the last case of ChecksInTheirOrder shows a run
  // without it ending in the error screen.
  board.MakeDir("C:\\lists");
  board.screen().ScriptText("c:\\zorv\\zorv-pc.def\rc:\\lists\\node1.txt\r");
  EXPECT_EQ(board.Run(&run), 0) << board.last_failure();
  EXPECT_EQ(board.Read("C:\\lists\\NODE1.TXT"),
            CrLf({"Sysop's Public First Name..: Bo", "Flag..: Yes"}));
  EXPECT_TRUE(Shows(board, "ALL DONE! Bo"));
}

// A comma splits items inside the files but not the answers, so a,b.def is one name. The item 1 is
// neither -1 nor 0 and is listed as it is.
TEST(Descconv, AnswersAreWholeLines) {
  TestBoard board(InZorv());
  board.WriteLines("C:\\ZORV\\A,B.DEF", {"1"});
  board.WriteLines("C:\\ZORV\\LINEDESC.DAT", {"L"});
  board.screen().ScriptText("a,b.def\rc,d.txt\r");
  EXPECT_EQ(board.Run(&run), 0) << board.last_failure();
  EXPECT_EQ(board.Read("C:\\ZORV\\C,D.TXT"), CrLf({"L 1"}));
}

// Several cases meet the conditions of two checks at once, and the result tells which check comes
// first. With a missing definition file and no output name, for example, the run ends with
// "Nothing to do..." and exit code 0, so the names are looked at before any file is.
TEST(Descconv, ChecksInTheirOrder) {
  struct Case {
    const char* why;
    const char* answers;
    bool definition;  // C:\ZORV\ZORV-PC.DEF exists
    bool labels;      // C:\ZORV\LINEDESC.DAT exists
    const char* existing;  // a file already there, or ""
    int exit_code;
    const char* shown;  // the line the run ends with; "" for the error screen
  };
  const Case cases[] = {
      {"nothing answered", "\r\r", true, true, "", 0, "Nothing to do..."},
      {"a one-letter definition name", "x\rout.txt\r", true, true, "", 0, "Nothing to do..."},
      {"no output name", "zorv-pc.def\r\r", true, true, "", 0, "Nothing to do..."},
      {"no output name before a missing file", "nothere.def\r\r", true, true, "", 0, "Nothing to do..."},
      {"equal names", "zorv-pc.def\rZORV-PC.DEF\r", true, true, "", kStoppedExitCode, ""},
      {"equal names before a missing file", "nothere.def\rNothere.def\r", false, false, "",
       kStoppedExitCode, ""},
      {"a missing definition file", "nothere.def\rout.txt\r", true, true, "", kStoppedExitCode,
       "Cannot find NOTHERE.DEF"},
      {"a missing definition file before the labels", "zorv-pc.def\rout.txt\r", false, false,
       "C:\\ZORV\\OUT.TXT", kStoppedExitCode, "Cannot find ZORV-PC.DEF"},
      {"a missing directory", "c:\\none\\zorv-pc.def\rout.txt\r", true, true, "", kStoppedExitCode,
       "Cannot find C:\\NONE\\ZORV-PC.DEF"},
      {"missing labels", "zorv-pc.def\rout.txt\r", true, false, "", kStoppedExitCode,
       "Cannot find LINEDESC.DAT"},
      {"missing labels before an existing output", "zorv-pc.def\rout.txt\r", true, false,
       "C:\\ZORV\\OUT.TXT", kStoppedExitCode, "Cannot find LINEDESC.DAT"},
      {"an existing output", "zorv-pc.def\rout.txt\r", true, true, "C:\\ZORV\\out.txt",
       kStoppedExitCode, "Already have OUT.TXT Please Delete/Rename before running"},
      {"an existing output named with a directory", "zorv-pc.def\rc:\\lists\\out.txt\r", true, true,
       "C:\\LISTS\\OUT.TXT", kStoppedExitCode,
       "Already have C:\\LISTS\\OUT.TXT Please Delete/Rename before running"},
      {"an output directory that is missing", "zorv-pc.def\rc:\\none\\out.txt\r", true, true, "",
       kStoppedExitCode, ""},
  };
  // Each case gets a board of its own, so no file, answer or sound carries over from the case
  // before.
  for (const Case& c : cases) {
    TestBoard board(InZorv());
    if (c.definition) board.WriteLines("C:\\ZORV\\ZORV-PC.DEF", kDefinition);
    if (c.labels) board.WriteLines("C:\\ZORV\\LINEDESC.DAT", kLabels);
    if (*c.existing) board.Write(c.existing, "mine\r\n");
    // Whatever check ends the run, the set of files must stay as it was. The list holds names
    // only, so the content of an existing output is compared separately below.
    const std::vector<std::string> before = board.Files();
    board.screen().ScriptText(c.answers);
    EXPECT_EQ(board.Run(&run), c.exit_code) << c.why << ": " << board.last_failure();
    EXPECT_EQ(board.Files(), before) << c.why;
    if (*c.existing) {
      EXPECT_EQ(board.Read(c.existing), "mine\r\n") << c.why;
    }
    if (*c.shown) {
      EXPECT_TRUE(Shows(board, c.shown)) << c.why;
      // The exit message reaches stderr only when the console shuts down, so this comes before
      // stderr_text is read.
      board.machine().console().Shutdown();
      if (c.exit_code != 0) {
        EXPECT_EQ(SoundCalls(board).size(), 2u) << c.why;  // a beep each side
        // A stop is said once on stderr too.
        EXPECT_EQ(board.screen().stderr_text(), "DESCCONV: " + std::string(c.shown) + "\n") << c.why;
      } else {
        // Ending with nothing to do is no failure: the program sets no exit message and stderr
        // stays empty.
        EXPECT_EQ(board.screen().stderr_text(), "") << c.why;
      }
    } else {
      // Locate(12, 6) leaves five blanks before the message, and TrimRight takes off the blank
      // that ends it.
      EXPECT_EQ(nodedef::testing::TrimRight(board.machine().console().row_text(11)),
                "     Whoops!, we have an error please retry")
          << c.why;
      // The message stands on row 12 and nothing is below it, so a cleared screen gives eleven
      // empty lines and this one. Text left from the questions would not change the count unless
      // it had scrolled or stood lower.
      EXPECT_EQ(ScreenLines(board).size(), 12u) << c.why;  // the screen was cleared
      // What failed is said on stderr when the console shuts down.
      board.machine().console().Shutdown();
      const std::string said = board.screen().stderr_text();
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // The rest of the text depends on what failed and is left open.
      EXPECT_EQ(said.rfind("DESCCONV: ", 0), 0u) << c.why << ": " << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.why << ": " << said;
    }
  }
}

TEST(Descconv, FullDiskLeavesNoPartialListing) {
  TestBoard board(InZorv());
  // Each value is 48 characters, so a line behind "Last..:" takes 58 bytes with its blank and line
  // end. Two thousand of them come to over 110,000 bytes, far more than the 4096 allowed below.
  std::vector<std::string> many(2000, "a value long enough to fill the little room left");
  board.WriteLines("C:\\ZORV\\ZORV-PC.DEF", many);
  board.WriteLines("C:\\ZORV\\LINEDESC.DAT", kLabels);
  // Set only after both input files are written, so that they do not use up the room.
  board.dos().faults().bytes_left = 4096;
  board.screen().ScriptText("zorv-pc.def\rout.txt\r");
  EXPECT_EQ(board.Run(&run), kStoppedExitCode);
  board.dos().faults().bytes_left.reset();
  // Neither OUT.TXT nor a temporary file is left, because the listing takes its final name only at
  // Commit, which this run does not complete.
  EXPECT_EQ(board.Files(), (std::vector<std::string>{"C/ZORV/LINEDESC.DAT", "C/ZORV/ZORV-PC.DEF"}));
  EXPECT_EQ(nodedef::testing::TrimRight(board.machine().console().row_text(11)),
            "     Whoops!, we have an error please retry");
}

// The item is compared as text, not as a number, so "00" and "-1 " pass through unchanged.
TEST(Descconv, ShownValues) {
  EXPECT_EQ(ShownValue("-1"), "Yes");
  EXPECT_EQ(ShownValue("0"), "No");
  EXPECT_EQ(ShownValue(""), "<None>");
  EXPECT_EQ(ShownValue("00"), "00");
  EXPECT_EQ(ShownValue("-1 "), "-1 ");
}

}  // namespace
}  // namespace descconv
