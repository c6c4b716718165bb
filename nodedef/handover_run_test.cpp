// HANDOVER run in process on a temporary board: the whole PCBOARD.DAT, the names it reads and
// writes, the deny check and every way it refuses to write.
#include "nodedef/handover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodedef/definition_fixture.h"
#include "platform/exit_codes.h"
#include "platform/testing/board.h"

namespace handover {
namespace {

using nodedef::testing::DefinitionFixture;
using nodedef::testing::ScreenLines;
using platform::testing::BoardOptions;
using platform::testing::CrLf;
using platform::testing::TestBoard;

// PCBOARD.DAT for DefinitionFixture on node 2.
const std::vector<std::string> kGolden = {
    "*** PCBored Version 14.0 bogus data file ***",
    "Ann DE LA MOOR", "", "-1", "-1",
    "21", "20", "20", "1", "22", "24", "20", "23", "20", "20", "24", "20", "25", "25", "20", "20",
    "22", "20",
    "C:\\ZORV\\MAIN\\", "C:\\ZORV\\MAIN\\", "C:\\ZORV\\NEWASK", "C:\\ZORV\\MAIN", "C:\\ZORV\\DOORS\\",
    "C:\\ZORV\\MSGS\\MAIN", "c:\\zorv\\zorv.bat", "C:\\ZORV\\DOORS\\", "C:\\ZORV\\GEN\\",
    "C:\\ZORV\\HELP\\",
    "UPSEC", "TCAN", "c:\\zorv\\main\\users", "C:\\ZORV\\MAIN\\USERS.INF", "CLOSED",
    "C:\\ZORV\\BLT.LST", "C:\\ZORV\\MAIN\\RGXPIRD.DAT", "USERNET.DAT", "C:\\ZORV\\USERS", "",
    "NEWREG", "C:\\ZORV\\NEWUSER.TXT", "DOWNLOAD.TXT", "C:\\ZORV\\SCRIPT", "ANSWER0", "PCBML.DAT",
    "GTOPIC",
    "1", "C:", "C:\\ZORV\\PWRD", "-1", "C:\\ZORV\\CNAMES", "PCBH1",           // lines 51-56
    "0", "0", "0", "-1", "0", "0", "-1", "0",                                 // lines 57-64
    "0", "00:01", "23:59", "0", "0", "-1", "-1", "-1",                        // lines 65-72
    "-1", "-1", "0", "0", "0", "0", "-1", "-1", "-1", "-1", "0",              // lines 73-83
    "-1", "-1", "-1", "-1", "-1",                                             // lines 84-88
    " 2", "0", "2", "20", "99", "QUIET HARBOR, BBS", "C:\\ZORV\\DOORS\\VDOOR.BAT", "DOOR",
    "", "", "", "", "", "", "", "", "", "",                                   // lines 97-106
    "X", "1", "9600", "37", "1", "0", "00:00", "1", "-1", "-1", "4", "0", "1", "0",
    "7", "7", "7", "7", "7", "7", "7", "7", "7", "7",                         // lines 121-150
    "7", "7", "7", "7", "7", "7", "7", "7", "7", "7",
    "7", "7", "7", "7", "7", "7", "7", "7", "7", "7",
};

// Differs from anything HANDOVER writes, so finding it unchanged shows that the output was not
// replaced.
constexpr const char* kOldPcboard = "old door data\r\n";

TEST(Handover, GoldenFileOnePerLineAndOnOneLine) {
  // Guards the hand-written table: a line dropped or added there is reported as such before any
  // file is compared.
  ASSERT_EQ(kGolden.size(), 150u);
  const DefinitionFixture fixture;
  // The same items in both layouts of the definition file must give identical output.
  for (const std::string& bytes : {fixture.OnePerLine(), fixture.OneLine()}) {
    TestBoard board;
    board.Write("C:\\ZORV\\ZORV1PC.DEF", bytes);
    // An existing file is put in place so that the run has to replace it, not just create one.
    board.Write("C:\\DOORS\\PCBOARD.DAT", kOldPcboard);
    EXPECT_EQ(board.Run(&run, {"/c:\\zorv\\zorv1pc.def", "/c:\\doors", "/2"}), 0) << board.last_failure();
    EXPECT_EQ(board.Read("C:\\DOORS\\PCBOARD.DAT"), CrLf(kGolden));
    // The exact list also shows that neither the replacement file nor anything from the board
    // locks stays behind.
    EXPECT_EQ(board.Files(), (std::vector<std::string>{"C/DOORS/PCBOARD.DAT", "C/ZORV/ZORV1PC.DEF"}));
    // The banner constant ends in a blank that is absent here, so the comparison counts on
    // ScreenLines leaving it out.
    EXPECT_EQ(ScreenLines(board), (std::vector<std::string>{
                                      "HandOver (v1.11) - PCBORED 14.x ZORV-PC.DEF -> PCBOARD.DAT",
                                      "Node       : 2",
                                      "Input File : C:\\ZORV\\ZORV1PC.DEF",
                                      "OutPut File: C:\\DOORS\\PCBOARD.DAT",
                                      "Reading C:\\ZORV\\ZORV1PC.DEF...",
                                      "Writing C:\\DOORS\\PCBOARD.DAT...",
                                      "Done!",
                                  }));
  }
}

// "?" asks for the syntax; a tail without settings is a usage failure.
TEST(Handover, SyntaxWithoutSettings) {
  // The first element spells out its type because the list's element type is deduced from it; the
  // braced ones have none of their own. The last case joins to a tail of blanks, which run strips
  // to an empty one.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"?"}, {"  "}}) {
    TestBoard board;
    // Only "?" is a request for help and ends with 0; the two empty tails print the same syntax
    // but end as usage errors.
    EXPECT_EQ(board.Run(&run, args), args == std::vector<std::string>{"?"} ? 0 : platform::kExitUsage);
    EXPECT_EQ(ScreenLines(board),
              (std::vector<std::string>{
                  "HandOver (v1.11) - PCBORED 14.x ZORV-PC.DEF -> PCBOARD.DAT",
                  "Syntax :  HANDOVER [/zorv-pc.def file] [/path to pcboard.dat] [/node #]",
                  "Example:  HANDOVER /zorv1pc.def /c:\\zorv /1"}));
    EXPECT_TRUE(board.Files().empty());
  }
}

TEST(Handover, OutputNames) {
  struct Case {
    const char* why;
    std::vector<std::string> args;
    // May differ in case from the name HANDOVER prints, which is upper-cased.
    const char* written;  // the DOS name of the file written, as spelled on disk
    const char* node;
  };
  const Case cases[] = {
      {"a directory with its \\", {"/c:\\zorv\\zorv1pc.def", "/c:\\doors\\", "/3"}, "C:\\doors\\PCBOARD.DAT", "3"},
      {"a directory without it", {"/C:\\ZORV\\ZORV1PC.DEF /C:\\DOORS /1"}, "C:\\doors\\PCBOARD.DAT", "1"},
      {"no directory: the current drive's root", {"/zorv1pc.def"}, "C:\\PCBOARD.DAT", ""},
      {"a relative directory", {"/zorv1pc.def", "/node1", "/4"}, "C:\\zorv\\node1\\PCBOARD.DAT", "4"},
  };
  for (const Case& c : cases) {
    BoardOptions options;
    // A current directory other than the root tells the third case, which writes to the root, from
    // the fourth, whose directory is relative.
    options.cwd = "C:\\zorv";
    TestBoard board(options);
    // Lower-case names on disk, found through the drive map.
    board.Write("C:\\zorv\\zorv1pc.def", DefinitionFixture().OnePerLine());
    // Both directories exist in every case, though a case writes to one of them at most.
    board.MakeDir("C:\\doors");
    board.MakeDir("C:\\zorv\\node1");
    EXPECT_EQ(board.Run(&run, c.args), 0) << c.why << ": " << board.last_failure();
    ASSERT_TRUE(board.Exists(c.written)) << c.why;
    std::vector<std::string> golden = kGolden;
    golden[90] = c.node;
    EXPECT_EQ(board.Read(c.written), CrLf(golden)) << c.why;
    // The definition file and one output: nothing was written to a second place.
    EXPECT_EQ(board.Files().size(), 2u) << c.why;
  }
}

// Covers both items that DenyCheck looks at, and checks that a refusal comes before anything is
// written.
TEST(Handover, DeniedNamesLeaveTheOldFile) {
  struct Case {
    int item;
    const char* text;
  };
  // The mixed and lower-case texts match because DenyCheck upper-cases the items first. The second
  // case has a denied word inside a longer one, which counts since the search is for a substring.
  // The quotes in the third keep its comma from ending the item.
  const Case cases[] = {
      {6, "bRaCkWoOd"},
      {6, "\"Jo Templesonne\""},
      {137, "\"The Grey Hollow, BBS\""},
      {137, "ploven"},
  };
  for (const Case& c : cases) {
    DefinitionFixture fixture;
    fixture.Set(c.item, c.text);
    TestBoard board;
    board.Write("C:\\ZORV1PC.DEF", fixture.OnePerLine());
    board.Write("C:\\DOORS\\PCBOARD.DAT", kOldPcboard);
    // A refusal is a return value of run, not an exception, and has its own code so that a batch
    // file can tell it from a failure.
    EXPECT_EQ(board.Run(&run, {"/zorv1pc.def /doors /1"}), kRefusedExitCode) << c.text;
    EXPECT_EQ(board.Read("C:\\DOORS\\PCBOARD.DAT"), kOldPcboard) << c.text;
    EXPECT_EQ(board.Files().size(), 2u) << c.text;
    const std::vector<std::string> screen = ScreenLines(board);
    ASSERT_FALSE(screen.empty());
    // The text given to SetExitMessage afterwards must not appear as a later screen line.
    EXPECT_EQ(screen.back(), "Program Terminated!") << c.text;
  }

  // A near miss is written.
  DefinitionFixture fixture;
  // The denied word has a blank in the middle; the search compares character by character, so the
  // text without it passes.
  fixture.Set(137, "GREYHOLLOW");
  TestBoard board;
  board.Write("C:\\ZORV1PC.DEF", fixture.OnePerLine());
  board.MakeDir("C:\\DOORS");
  EXPECT_EQ(board.Run(&run, {"/zorv1pc.def /doors /1"}), 0) << board.last_failure();
  // 46 is the 44 characters of the heading and its CR LF.
  EXPECT_EQ(board.Read("C:\\DOORS\\PCBOARD.DAT").substr(0, 46), "*** PCBored Version 14.0 bogus data file ***\r\n");
}

// Each case stops run at a different check, from splitting the tail to opening the output, and the
// old file must survive all of them.
TEST(Handover, FailuresWriteNothing) {
  struct Case {
    const char* why;
    std::string tail;
    std::string definition;  // bytes of C:\ZORV1PC.DEF, none when empty
    // Empty where only the presence of a message is checked, not its wording.
    const char* failure;
    // Cases that fail on the arguments override this with kExitUsage.
    int code = kFailureExitCode;
  };
  const DefinitionFixture fixture;
  DefinitionFixture bad_number;
  // No line of PCBOARD.DAT uses item 42, so this shows that numbers are checked while the
  // definition is read, not when a line is built from them.
  bad_number.Set(42, "4x");
  // In the second case the first setting is a single blank, which trimming makes empty. The last
  // two name the output as the definition file; the final one spells it with ".." and without a
  // drive on the other side, so comparing the names as text would not find it.
  const Case cases[] = {
      {"a tail without /", "zorv1pc.def", fixture.OnePerLine(),
       "the command tail \"ZORV1PC.DEF\" holds no \"/\" setting", platform::kExitUsage},
      {"no definition file name", "/ /doors /1", fixture.OnePerLine(), "no definition file is named",
       platform::kExitUsage},
      {"a node that is no number", "/zorv1pc.def /doors /x", fixture.OnePerLine(),
       "the node \"X\" is not a number", platform::kExitUsage},
      {"a missing definition file", "/nothere.def /doors /1", "",
       "cannot read the definition file: NOTHERE.DEF: DOS error 2 (File not found)"},
      {"fewer than 316 items", "/zorv1pc.def /doors /1", fixture.OnePerLine(300),
       "ZORV1PC.DEF: holds 300 items, 316 are needed"},
      {"a numeric item that is no number", "/zorv1pc.def /doors /1", bad_number.OnePerLine(),
       "ZORV1PC.DEF: item 42 \"4x\" is not a whole number from -32768 to 32767"},
      {"a missing output directory", "/zorv1pc.def /nodoors /1", fixture.OnePerLine(), ""},
      {"the definition file is the output", "/doors\\pcboard.dat /doors", "",
       "the definition file DOORS\\PCBOARD.DAT is the PCBOARD.DAT to be written"},
      {"the same file by another name", "/c:\\doors\\..\\doors\\pcboard.dat /\\doors\\", "",
       "the definition file C:\\DOORS\\..\\DOORS\\PCBOARD.DAT is the PCBOARD.DAT to be written"},
  };
  for (const Case& c : cases) {
    TestBoard board;
    if (!c.definition.empty()) board.Write("C:\\ZORV1PC.DEF", c.definition);
    board.Write("C:\\DOORS\\PCBOARD.DAT", kOldPcboard);
    // Taken per case, because the definition file is not there in all of them.
    const std::vector<std::string> before = board.Files();
    // The usage cases still end in kExitUsage although kFailureExitCode is passed here.
    EXPECT_EQ(board.Run(&run, {c.tail}, kFailureExitCode), c.code) << c.why;
    EXPECT_FALSE(board.last_failure().empty()) << c.why;
    if (*c.failure) {
      EXPECT_EQ(board.last_failure(), c.failure) << c.why;
    }
    EXPECT_EQ(board.Read("C:\\DOORS\\PCBOARD.DAT"), kOldPcboard) << c.why;
    // A failure may leave no partly written or temporary file either.
    EXPECT_EQ(board.Files(), before) << c.why;
  }
}

// Both runs end in the same exit code, so the last screen line is what tells a file that did not
// open from one that opened and held too few items.
TEST(Handover, ReadingIsShownOnceTheDefinitionFileOpens) {
  for (const bool exists : {false, true}) {
    TestBoard board;
    // 300 items are fewer than the 316 needed, so reading fails after the file has been opened.
    if (exists) board.Write("C:\\ZORV1PC.DEF", DefinitionFixture().OnePerLine(300));
    EXPECT_EQ(board.Run(&run, {"/zorv1pc.def /doors /1"}, kFailureExitCode), kFailureExitCode);
    const std::vector<std::string> screen = ScreenLines(board);
    ASSERT_FALSE(screen.empty());
    // Comparing with exists checks both directions: the line must be last when the file is there
    // and must not be when it is missing.
    EXPECT_EQ(screen.back() == "Reading ZORV1PC.DEF...", exists) << screen.back();
    EXPECT_EQ(screen.back() == "OutPut File: DOORS\\PCBOARD.DAT", !exists) << screen.back();
  }
}

TEST(Handover, FullDiskLeavesTheOldFileWhole) {
  TestBoard board;
  board.Write("C:\\ZORV1PC.DEF", DefinitionFixture().OnePerLine());
  board.Write("C:\\DOORS\\PCBOARD.DAT", kOldPcboard);
  // Set after the two files above are written, so they do not use it up. The 150 lines need 300
  // bytes for their line ends alone, so the output cannot fit.
  board.dos().faults().bytes_left = 100;
  EXPECT_EQ(board.Run(&run, {"/zorv1pc.def /doors /1"}), kFailureExitCode);
  EXPECT_FALSE(board.last_failure().empty());
  // Lifted so that the checks below run without the fault.
  board.dos().faults().bytes_left.reset();
  EXPECT_EQ(board.Read("C:\\DOORS\\PCBOARD.DAT"), kOldPcboard);
  // The replacement file begun beside the old one must be gone as well.
  EXPECT_EQ(board.Files(), (std::vector<std::string>{"C/DOORS/PCBOARD.DAT", "C/ZORV1PC.DEF"}));
}

}  // namespace
}  // namespace handover
