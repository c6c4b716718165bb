// TALLYDN run in process on a temporary board, and the round trip back through TALLYUP.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/board.h"
#include "tally/tallydn.h"
#include "tally/tallyup.h"
#include "tally/test_support.h"

namespace tallydn {
namespace {

using platform::testing::CrLf;
using platform::testing::InZorv;
using platform::testing::TestBoard;
using tally::testing::Entry;
using tally::testing::Marked;
using tally::testing::RunToEnd;

// A list with the download count field, as the host keeps it.
std::vector<std::string> ListWith() {
  // With description width 46 and category width 3 these lines are 87 characters long. The counts
  // cover zero, the smallest and largest that give a record, and one with leading zeros; the two
  // kinds of marked lines, beginning with a backslash and with blanks, hold the mark in place of a
  // count.
  return {
      Marked("\\FMS Files of the week", true),
      Marked("  read this first", true),
      Entry("GAME.ZIP", "123456", "A game", "00012"),
      Marked("  more about the game", true),
      Entry("TOOL.ZIP", "4096", "A tool", "00000", "002"),
      Entry("BIG.ZIP", "99999999", "Fetched a lot", "99999", "003"),
      Entry("NEW.ZIP", "1", "Fresh", "00001"),
  };
}

// The same lines in the same order, five characters shorter: 82 instead of 87. The category, 002
// or 003 included, moves up to the end of the description.
std::vector<std::string> ListWithout() {
  return {
      Marked("\\FMS Files of the week", false),
      Marked("  read this first", false),
      Entry("GAME.ZIP", "123456", "A game", ""),
      Marked("  more about the game", false),
      Entry("TOOL.ZIP", "4096", "A tool", "", "002"),
      Entry("BIG.ZIP", "99999999", "Fetched a lot", "", "003"),
      Entry("NEW.ZIP", "1", "Fresh", ""),
  };
}

TEST(TallyDnRun, TakesTheFieldOutAndWritesTheCounts) {
  TestBoard board(InZorv());
  board.Write("C:\\ZORV\\FMS.DIR", CrLf(ListWith()));
  // List, description width, category width, output, count list. The bare names must land in
  // C:\ZORV, where the reads below look for them.
  board.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "46", "3", "FMSNO.DIR", "FMS.CNT"});
  ASSERT_EQ(RunToEnd(board, &tallydn::run), 0) << board.screen().stderr_text();
  EXPECT_EQ(board.screen().stderr_text(), "");
  EXPECT_EQ(board.Read("C:\\ZORV\\FMSNO.DIR"), CrLf(ListWithout()));
  // No record for a count of 00000 or for a line that holds the mark.
  EXPECT_EQ(board.Read("C:\\ZORV\\FMS.CNT"), "GAME.ZIP,12\r\nBIG.ZIP,99999\r\nNEW.ZIP,1\r\n");
  // The input must come through byte for byte, since the output is a separate file.
  EXPECT_EQ(board.Read("C:\\ZORV\\FMS.DIR"), CrLf(ListWith()));
  // List, configuration, output and count list; a fifth file would be a temporary one left behind
  // after the renames.
  EXPECT_EQ(board.Files().size(), 4u);

  std::string screen;
  for (int r = 0; r < 25; ++r) {
    std::string row = board.machine().console().row_text(r);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // Trailing blanks are cut and a line feed added, so a searched text that ends in a line feed
    // also proves that nothing stands behind it in its row.
    screen += row + "\n";
  }
  EXPECT_NE(screen.find("TALLYDN v1.1 * ZORV/Mosg FMS Manager"), std::string::npos);
  for (const char* line :
       {"Config File...... TALLYDN.CFG\n", "Input File....... FMS.DIR\n", "OutPut File...... FMSNO.DIR\n",
        "Data File........ FMS.CNT\n", "(Press <ESC> to abort)\n", "FileName\n------------\nNEW.ZIP\n"})
    EXPECT_NE(screen.find(line), std::string::npos) << line << screen;
}

// Each name is shown over the one before at the start of its row: a shorter one last leaves the
// end of the longer one standing beside it, whether the console draws or not.
TEST(TallyDnRun, TheNamesRowShowsWhatTheNamesLeft) {
  TestBoard board(InZorv());
  std::vector<std::string> list = ListWith();
  // Counted from the end, the last three characters 001 are the category and the five before them,
  // 00000, the count field. Taking the field out leaves \AB001, which is what the names row shows.
  list.push_back("\\AB00000001");  // a short line of the sysop's own, its count field the mark's place
  board.Write("C:\\ZORV\\FMS.DIR", CrLf(list));
  board.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "46", "3", "FMSNO.DIR", "NONE"});
  ASSERT_EQ(RunToEnd(board, &tallydn::run), 0) << board.screen().stderr_text();
  std::string screen;
  for (int r = 0; r < 25; ++r) {
    std::string row = board.machine().console().row_text(r);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    screen += row + "\n";
  }
  // \AB001 has six characters and NEW.ZIP, shown before it, has seven, so the P stays in column 7.
  EXPECT_NE(screen.find("FileName\n------------\n\\AB001P\n"), std::string::npos) << screen;
}

TEST(TallyDnRun, NoneWritesTheListOnly) {
  TestBoard board(InZorv());
  board.Write("C:\\ZORV\\FMS.DIR", CrLf(ListWith()));
  // The mixed case shows that NONE is recognised however it is written.
  board.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "46", "3", "FMSNO.DIR", "None"});
  ASSERT_EQ(RunToEnd(board, &tallydn::run), 0) << board.screen().stderr_text();
  EXPECT_EQ(board.Read("C:\\ZORV\\FMSNO.DIR"), CrLf(ListWithout()));
  // List, configuration and output: no count list, and no file called None either.
  EXPECT_EQ(board.Files().size(), 3u);
}

// The field is found by counting back from the line's end, so a wider category moves nothing in
// front of it: the field still begins at offset 79, with five category characters behind it
// instead of three.
TEST(TallyDnRun, OtherCategoryWidthsKeepTheLastBCharacters) {
  TestBoard board(InZorv());
  board.Write("C:\\ZORV\\FMS.DIR", CrLf({Marked("\\FMS", true).substr(0, 84) + "    .",
                                          Entry("A.ZIP", "1", "x", "00007", "12345"),
                                          Entry("B.ZIP", "1", "y", "00000", "ABCDE")}));
  board.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "46", "5", "OUT.DIR", "OUT.CNT"});
  ASSERT_EQ(RunToEnd(board, &tallydn::run), 0) << board.screen().stderr_text();
  EXPECT_EQ(board.Read("C:\\ZORV\\OUT.DIR"),
            CrLf({Marked("\\FMS", false).substr(0, 79) + "    .", Entry("A.ZIP", "1", "x", "", "12345"),
                   Entry("B.ZIP", "1", "y", "", "ABCDE")}));
  // 00007 is written without its leading zeros, and the 00000 of B.ZIP gives no record.
  EXPECT_EQ(board.Read("C:\\ZORV\\OUT.CNT"), "A.ZIP,7\r\n");
}

TEST(TallyDnRun, RoundTripThroughTallyUpGivesTheListBack) {
  TestBoard board(InZorv());
  const std::string list = CrLf(ListWith());
  board.Write("C:\\ZORV\\FMS.DIR", list);
  board.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "46", "3", "FMSNO.DIR", "FMS.CNT"});
  // TALLYUP's lines come in another order: list, width, count list, output. It reads the two files
  // the first run writes, so TALLYDN has to run first.
  board.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"FMSNO.DIR", "46", "FMS.CNT", "FMSBACK.DIR"});
  ASSERT_EQ(RunToEnd(board, &tallydn::run), 0) << board.screen().stderr_text();
  ASSERT_EQ(RunToEnd(board, &tallyup::run), 0) << board.screen().stderr_text();
  // TOOL.ZIP has no record in the count list, yet its 00000 returns because add mode fills
  // unmatched entries with zeros; the marked lines get their mark back the same way.
  EXPECT_EQ(board.Read("C:\\ZORV\\FMSBACK.DIR"), list);
}

TEST(TallyDnRun, EscWritesNothing) {
  TestBoard board(InZorv());
  board.Write("C:\\ZORV\\FMS.DIR", CrLf(ListWith()));
  // An output file from an earlier run shows that a stop leaves the old copy in place, not just
  // that no new one appears.
  board.Write("C:\\ZORV\\FMSNO.DIR", "the old copy\r\n");
  board.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "46", "3", "FMSNO.DIR", "FMS.CNT"});
  const auto before = board.Snapshot();
  // The key is waiting before the run starts. Ctrl-C is scripted here and must end in the same
  // abort as Esc.
  board.screen().Script({platform::console::keys::Ctrl('C')});
  EXPECT_EQ(RunToEnd(board, &tallydn::run), kFailureExitCode);
  EXPECT_EQ(board.screen().stderr_text(), "TALLYDN: aborted\n");
  EXPECT_EQ(board.Snapshot(), before);
}

// Each way the DOS program lost or misplaced counts, or ended with exit code 0 after a failure:
// now a message, a non-zero exit and every file as it was.
TEST(TallyDnRun, FailuresChangeNothing) {
  // The setup runs after the default files are in place and changes just what its case needs. The
  // message is a part of the expected error line, not the whole of it.
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::function<void(TestBoard&)> setup;
    std::string message;
  } cases[] = {
      {"no configuration",
       {},
       [](TestBoard& b) { b.Write("C:\\ZORV\\TALLYDN.CFG", ""); },
       "the configuration file TALLYDN.CFG has fewer than five lines"},
      {"named configuration missing",
       {"none.cfg"},
       [](TestBoard&) {},
       "the configuration file NONE.CFG was not found"},
      {"description width of another list",
       {},
       [](TestBoard& b) {
         b.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "45", "3", "OUT.DIR", "OUT.CNT"});
       },
       "line 3 of FMS.DIR has 87 characters; a file entry of description width 45 and category width 3 has "
       "86"},
      {"category width of another list",
       {},
       [](TestBoard& b) {
         // 44 and 5 add up to the same 87 characters as 46 and 3, so the length alone tells
         // nothing. The field is sought two characters too far left, where the header has five
         // blanks instead of its mark.
         b.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "44", "5", "OUT.DIR", "OUT.CNT"});
       },
       "line 1 of FMS.DIR has \"     \" in its download count field, neither five digits nor the mark \"    "
       ".\""},
      {"count field not digits",
       {},
       [](TestBoard& b) {
         b.Write("C:\\ZORV\\FMS.DIR",
                 CrLf({Entry("A.ZIP", "1", "x", "00001"), Entry("B.ZIP", "1", "x", "  12 ")}));
       },
       "line 2 of FMS.DIR has \"  12 \" in its download count field, not five digits"},
      {"an empty line",
       {},
       [](TestBoard& b) {
         b.Write("C:\\ZORV\\FMS.DIR", CrLf({Entry("A.ZIP", "1", "x", "00001"), ""}));
       },
       "line 2 of FMS.DIR has 0 characters"},
      {"a short extended line",
       {},
       [](TestBoard& b) {
         // A line that begins with a blank may be short, but it needs at least 5 + 3 = 8
         // characters to hold both fields.
         b.Write("C:\\ZORV\\FMS.DIR", CrLf({Entry("A.ZIP", "1", "x", "00001"), "  ."}));
       },
       "line 2 of FMS.DIR has 3 characters, too few for the download count and category fields"},
      {"missing list",
       {},
       [](TestBoard& b) {
         // DOS error 2 is file not found.
         b.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"NO.DIR", "46", "3", "OUT.DIR", "OUT.CNT"});
       },
       "NO.DIR: DOS error 2"},
      {"output is the list",
       {},
       [](TestBoard& b) {
         // The names differ as text: c:fms.dir is relative to the current directory of drive C.
         // The comparison has to be of files, not of spellings; the next cases try a rooted path
         // and other letter case.
         b.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "46", "3", "c:fms.dir", "OUT.CNT"});
       },
       "the output file c:fms.dir is the list FMS.DIR"},
      {"count list is the list",
       {},
       [](TestBoard& b) {
         b.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "46", "3", "OUT.DIR", "\\zorv\\fms.dir"});
       },
       "the download count list \\zorv\\fms.dir is the list FMS.DIR"},
      {"count list is the output",
       {},
       [](TestBoard& b) {
         b.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "46", "3", "OUT.DIR", "out.dir"});
       },
       "the download count list out.dir is the output file OUT.DIR"},
      {"output is the configuration",
       {},
       [](TestBoard& b) {
         b.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "46", "3", "c:\\zorv\\tallydn.cfg", "OUT.CNT"});
       },
       "the output file c:\\zorv\\tallydn.cfg is the configuration file TALLYDN.CFG"},
      {"count list is the configuration",
       {},
       [](TestBoard& b) {
         b.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "46", "3", "OUT.DIR", "tallydn.cfg"});
       },
       "the download count list tallydn.cfg is the configuration file TALLYDN.CFG"},
  };
  for (const Case& c : cases) {
    TestBoard board(InZorv());
    board.Write("C:\\ZORV\\FMS.DIR", CrLf(ListWith()));
    board.Write("C:\\ZORV\\OUT.DIR", "an older copy\r\n");
    // The missing-file case gets no TALLYDN.CFG, so no default configuration lies beside the name
    // that was asked for.
    if (c.name != "named configuration missing")
      board.WriteLines("C:\\ZORV\\TALLYDN.CFG", {"FMS.DIR", "46", "3", "OUT.DIR", "OUT.CNT"});
    c.setup(board);
    // Taken after the setup, so the comparison below measures what the run did and not what the
    // case prepared. It covers the older OUT.DIR too.
    const auto before = board.Snapshot();
    EXPECT_EQ(RunToEnd(board, &tallydn::run, c.args), kFailureExitCode) << c.name;
    const std::string err = board.screen().stderr_text();
    EXPECT_TRUE(err.starts_with("TALLYDN: ")) << c.name << ": " << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    // A single line feed means the failure is reported once, on one line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
    EXPECT_EQ(board.Snapshot(), before) << c.name;
  }
}

// With neither an argument nor a default file the run shows its usage on the screen, puts the
// error on stderr and fails.
TEST(TallyDnRun, UsageWithoutAConfiguration) {
  TestBoard board(InZorv());
  EXPECT_EQ(RunToEnd(board, &tallydn::run), kFailureExitCode);
  EXPECT_EQ(board.screen().stderr_text(), "TALLYDN: no configuration file: TALLYDN.CFG not found\n");
  std::string screen;
  for (int r = 0; r < 25; ++r) screen += board.machine().console().row_text(r);
  EXPECT_NE(screen.find("USEAGE:"), std::string::npos);
  EXPECT_NE(screen.find("TALLYDN filename.ext      (filename.ext = TALLYDN config file)"), std::string::npos);
  // The board began without files, so even a failed start must not create one.
  EXPECT_TRUE(board.Files().empty());
}

}  // namespace
}  // namespace tallydn
