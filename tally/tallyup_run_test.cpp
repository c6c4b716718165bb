// TALLYUP run in process on a temporary board: the lists it writes, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/board.h"
#include "tally/tallyup.h"
#include "tally/test_support.h"

namespace tallyup {
namespace {

using platform::testing::CrLf;
using platform::testing::InZorv;
using platform::testing::TestBoard;
using tally::testing::Entry;
using tally::testing::Marked;

// gtest builds a new fixture object for each test, so each starts on a fresh board. Config writes
// the lines TALLYUP reads, Run starts it in process, and Err and Screen give what it left for the
// user. Tests that walk a table of cases build a local board inside the loop instead, so that the
// files of one case cannot reach the next.
class TallyUpRun : public ::testing::Test {
 protected:
  TallyUpRun() : board_(InZorv()) {}

  // The order of the four lines is the program's format and must not change: list, description
  // width, count list, output file. Bare names such as FMS.DIR are found in C:\ZORV.
  void Config(const std::string& list, const std::string& width, const std::string& data,
              const std::string& output, const std::string& name = "C:\\ZORV\\TALLYUP.CFG") {
    board_.WriteLines(name, {list, width, data, output});
  }
  // Without arguments the run falls back on TALLYUP.CFG, the name Config writes by default.
  int Run(std::vector<std::string> args = {}) {
    return tally::testing::RunToEnd(board_, &tallyup::run, std::move(args));
  }
  std::string Err() { return board_.screen().stderr_text(); }
  std::string Screen() {
    std::string text;
    for (int r = 0; r < platform::console::Console::kRows; ++r) {
      // Trailing blanks are cut so that a search for a text plus a line end also tests that
      // nothing follows it on its row.
      std::string row = board_.machine().console().row_text(r);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      text += row + "\n";
    }
    return text;
  }

  TestBoard board_;
};

// A list without the download count field (as TALLYDN leaves it), and the same with the field.
std::vector<std::string> ListWithout() {
  // Six lines of 82 characters, the description width 46 plus 36, which makes 6 * 84 = 504 bytes
  // with the line ends. A change here moves numbers in other tests: the half line case expects a
  // length of 504 + 9 = 513.
  return {
      Marked("\\FMS Files of the week", false),
      Entry("GAME.ZIP", "123456", "A game", ""),
      Marked("  more about the game", false),
      Entry("TOOL.ZIP", "4096", "A tool", "", "002"),
      Entry("game.zip", "77", "The same name in lower case", ""),
      Marked("\\FMS again", false),
  };
}

TEST_F(TallyUpRun, AddModePutsTheFieldInEveryLine) {
  board_.Write("C:\\ZORV\\FMS.DIR", CrLf(ListWithout()));
  // The first record of a name wins; names are compared with their case.
  board_.Write("C:\\ZORV\\DL.LST",
               "GAME.ZIP,12\r\nGAME.ZIP,7\r\ngame.zip,4\r\n\\FMS again,3\r\nOTHER.ZIP,9\r\n");
  // The first line's 82 characters select add mode, so here the fourth configuration line does
  // name the file that is written.
  Config("FMS.DIR", "46", "DL.LST", "FMSOUT.DIR");
  const auto before = board_.Snapshot();
  ASSERT_EQ(Run(), 0) << Err();
  EXPECT_EQ(Err(), "");
  // The five digits go in at offset 79, ahead of the category, and the lines grow from 82 to 87
  // characters. TOOL.ZIP has no record and gets 00000.
  EXPECT_EQ(board_.Read("C:\\ZORV\\FMSOUT.DIR"),
            CrLf({
                Marked("\\FMS Files of the week", true),
                Entry("GAME.ZIP", "123456", "A game", "00012"),
                Marked("  more about the game", true),
                Entry("TOOL.ZIP", "4096", "A tool", "00000", "002"),
                Entry("game.zip", "77", "The same name in lower case", "00004"),
                // a line beginning "\" is looked up like an entry
                Marked("\\FMS again", false).insert(79, "00003"),
            }));
  // The list and the count list are as they were; no work file or copy is left behind.
  auto after = board_.Snapshot();
  // The output is the one expected difference. With it erased, the two snapshots must agree in
  // file names and contents.
  after.erase("C/ZORV/FMSOUT.DIR");
  EXPECT_EQ(after, before);

  const std::string screen = Screen();
  EXPECT_NE(screen.find("TALLYUP v1.1 * ZORV/Mosg FMS Manager"), std::string::npos);
  for (const char* line :
       {"Config File...... TALLYUP.CFG\n", "Input File....... FMS.DIR\n", "OutPut File...... FMSOUT.DIR\n",
        "Data File........ DL.LST\n", "(Press <ESC> to abort)\n", "SearchName    MatchName\n",
        "--------------------------\n", "WorkDLList$=DL.$$$\n", "DLList$=DL.LST\n"})
    EXPECT_NE(screen.find(line), std::string::npos) << line << screen;
}

TEST_F(TallyUpRun, AddModeWithNone) {
  board_.Write("C:\\ZORV\\FMS.DIR", CrLf(ListWithout()));
  // The word is accepted in lower case too; the update test further down writes it in upper case.
  Config("FMS.DIR", "46", "none", "FMSOUT.DIR");
  ASSERT_EQ(Run(), 0) << Err();
  // With no counts to look up, the second "\FMS" line comes out as a plain marked line, where the
  // test before finds 00003 in it.
  EXPECT_EQ(board_.Read("C:\\ZORV\\FMSOUT.DIR"),
            CrLf({
                Marked("\\FMS Files of the week", true),
                Entry("GAME.ZIP", "123456", "A game", "00000"),
                Marked("  more about the game", true),
                Entry("TOOL.ZIP", "4096", "A tool", "00000", "002"),
                Entry("game.zip", "77", "The same name in lower case", "00000"),
                Marked("\\FMS again", true),
            }));
  // No count list means no work file is built, so its line must be missing from the screen.
  EXPECT_EQ(Screen().find("WorkDLList$="), std::string::npos);
}

// Lines of 87 characters, 46 + 41, select update mode. The counts are picked for their sums: 99987
// is twelve below the largest count five digits can hold, and DEMO.ZIP stands in none of the count
// lists, so its 42 must survive.
std::vector<std::string> ListWith(const std::string& header = "\\FMS Files of the week") {
  return {
      Marked(header, true),
      Entry("GAME.ZIP", "123456", "A game", "00005"),
      Marked("  more about the game", true),
      Entry("TOOL.ZIP", "4096", "A tool", "99987", "002"),
      Entry("DEMO.ZIP", "10", "Nobody's", "00042", "003"),
  };
}

TEST_F(TallyUpRun, UpdateModeAddsToTheCounts) {
  board_.Write("C:\\ZORV\\FMS.DIR", CrLf(ListWith()));
  // The second GAME.ZIP record must not count: 5 + 12 gives 17, not 117. TOOL.ZIP reaches 99987 +
  // 12 = 99999, the highest sum that still fits.
  board_.Write("C:\\ZORV\\DL.LST", "GAME.ZIP,12\r\nTOOL.ZIP,12\r\nGAME.ZIP,100\r\n");
  // Update mode rewrites the list itself, so the output name must have no effect; the file listing
  // below would show a file made under it.
  Config("FMS.DIR", "46", "DL.LST", "unused");
  ASSERT_EQ(Run(), 0) << Err();
  EXPECT_EQ(board_.Read("C:\\ZORV\\FMS.DIR"), CrLf({
                                                  Marked("\\FMS Files of the week", true),
                                                  Entry("GAME.ZIP", "123456", "A game", "00017"),
                                                  Marked("  more about the game", true),
                                                  Entry("TOOL.ZIP", "4096", "A tool", "99999", "002"),
                                                  Entry("DEMO.ZIP", "10", "Nobody's", "00042", "003"),
                                              }));
  EXPECT_EQ(board_.Files(),
            (std::vector<std::string>{"C/ZORV/DL.LST", "C/ZORV/FMS.DIR", "C/ZORV/TALLYUP.CFG"}));
  // The screen names the file really written, not the fourth configuration line.
  EXPECT_NE(Screen().find("OutPut File...... FMS.DIR\n"), std::string::npos);
}

TEST_F(TallyUpRun, UpdateModeWithNoneRewritesTheListUnchanged) {
  const std::string list = CrLf(ListWith()) + "\x1A";  // the end-of-file mark stays too
  board_.Write("C:\\ZORV\\FMS.DIR", list);
  // No count changes, yet the list still has to come through the run byte for byte, its
  // end-of-file mark included.
  Config("FMS.DIR", "46", "NONE", "");
  ASSERT_EQ(Run(), 0) << Err();
  EXPECT_EQ(board_.Read("C:\\ZORV\\FMS.DIR"), list);
}

TEST_F(TallyUpRun, ASumOver99999FailsAndKeepsTheList) {
  const std::string list = CrLf(ListWith());
  board_.Write("C:\\ZORV\\FMS.DIR", list);
  // TOOL.ZIP goes one past the limit, 99987 + 13. GAME.ZIP stands before it and could take 5 + 1 =
  // 6, so the unchanged snapshot also shows that earlier sums do not reach the list when a later
  // one fails.
  board_.Write("C:\\ZORV\\DL.LST", "GAME.ZIP,1\r\nTOOL.ZIP,13\r\n");
  Config("FMS.DIR", "46", "DL.LST", "");
  const auto before = board_.Snapshot();
  EXPECT_EQ(Run(), kFailureExitCode);
  EXPECT_EQ(Err(),
            "TALLYUP: the count of TOOL.ZIP in FMS.DIR adds up to 100000, more than 99999; the list is kept "
            "as it was\n");
  EXPECT_EQ(board_.Snapshot(), before);
}

// The first line decides the mode: N + 36 characters is a list without the field, N + 41 and
// more one with it; the lengths between fit neither.
TEST_F(TallyUpRun, ModeThresholds) {
  struct Case {
    int extra;  // characters behind the 82 of a line without the field
    int exit_code;
    bool update;
  } cases[] = {
      {0, 0, false},
      {1, kFailureExitCode, false},
      {2, kFailureExitCode, false},
      {3, kFailureExitCode, false},
      {4, kFailureExitCode, false},
      {5, 0, true},
      {7, 0, true},
  };
  for (const Case& c : cases) {
    TestBoard board(InZorv());
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    for (const char* name : {"A.ZIP", "B.ZIP"}) {
      // Starts from a line of 82 characters without the field; what is added to it decides the
      // mode.
      std::string line = Entry(name, "1", "x", "");
      // Up to five extra characters are zeros inserted at offset 79. Five of them make a whole
      // field, 00000; one to four make a line that fits neither mode.
      std::string tail = std::string(static_cast<std::size_t>(c.extra), '0');
      // Beyond five, the field is 00001 and the rest goes behind the category: 7 extra give
      // "00001" at offset 79 and "TT" at the end, 89 characters in all.
      if (c.extra > 5) tail = "00001" + std::string(static_cast<std::size_t>(c.extra - 5), 'T');
      lines.push_back(line.insert(79, tail.substr(0, std::min(c.extra, 5))) +
                      tail.substr(std::min(c.extra, 5)));
    }
    board.Write("C:\\ZORV\\FMS.DIR", CrLf(lines));
    // B.ZIP has no record, so it shows that an entry without one keeps its count in update mode
    // and gets 00000 in add mode.
    board.Write("C:\\ZORV\\DL.LST", "A.ZIP,2\r\n");
    board.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"FMS.DIR", "46", "DL.LST", "OUT.DIR"});
    const std::string list = board.Read("C:\\ZORV\\FMS.DIR");
    EXPECT_EQ(tally::testing::RunToEnd(board, &tallyup::run), c.exit_code) << c.extra;
    if (c.exit_code != 0) {
      // The message must give the real length of the first line, 83 to 86 in these cases.
      EXPECT_NE(
          board.screen().stderr_text().find("does not fit the description width 46: its first line has " +
                                            std::to_string(82 + c.extra) + " characters"),
          std::string::npos)
          << board.screen().stderr_text();
      EXPECT_EQ(board.Read("C:\\ZORV\\FMS.DIR"), list);
      EXPECT_FALSE(board.Exists("C:\\ZORV\\OUT.DIR"));
    } else if (c.update) {
      std::string updated = list;
      // Offset 83 is the last digit of the first line's field. With 5 extra characters 00000 + 2
      // ends in 2, with 7 extra 00001 + 2 ends in 3.
      updated.replace(79 + 4, 1, c.extra > 5 ? "3" : "2");  // A.ZIP's count, the tail behind it kept
      EXPECT_EQ(board.Read("C:\\ZORV\\FMS.DIR"), updated) << c.extra;
      EXPECT_FALSE(board.Exists("C:\\ZORV\\OUT.DIR"));
    } else {
      EXPECT_EQ(board.Read("C:\\ZORV\\OUT.DIR"),
                CrLf({Entry("A.ZIP", "1", "x", "00002"), Entry("B.ZIP", "1", "x", "00000")}));
    }
  }
}

// The header of A.DIR goes on with TOP behind the mark; the file name ends at the closing
// parenthesis.
TEST_F(TallyUpRun, ChainMarksLeadFromListToList) {
  // A names B by its full name, B names A relative to the current directory: each list gains
  // its counts once and the loop ends there.
  board_.Write("C:\\ZORV\\A.DIR", CrLf({Marked("\\FMS first CH(C:\\ZORV\\DIR2\\B.DIR) TOP", true),
                                         Entry("X.ZIP", "1", "x", "00001")}));
  board_.Write("C:\\ZORV\\DIR2\\B.DIR",
               CrLf({Marked("\\FMS second CH(A.DIR)", true), Entry("X.ZIP", "1", "x", "00010"),
                      Entry("Y.ZIP", "1", "y", "00000")}));
  // One pass over each list takes X.ZIP to 1 + 2 = 3 in A.DIR and 10 + 2 = 12 in B.DIR. A second
  // round through the loop would show as 5 and 14.
  board_.Write("C:\\ZORV\\DL.LST", "X.ZIP,2\r\nY.ZIP,3\r\n");
  Config("A.DIR", "46", "DL.LST", "");
  ASSERT_EQ(Run(), 0) << Err();
  EXPECT_EQ(board_.Read("C:\\ZORV\\A.DIR"), CrLf({Marked("\\FMS first CH(C:\\ZORV\\DIR2\\B.DIR) TOP", true),
                                                   Entry("X.ZIP", "1", "x", "00003")}));
  EXPECT_EQ(board_.Read("C:\\ZORV\\DIR2\\B.DIR"),
            CrLf({Marked("\\FMS second CH(A.DIR)", true), Entry("X.ZIP", "1", "x", "00012"),
                   Entry("Y.ZIP", "1", "y", "00003")}));
  // The work file is built again for each list.
  const std::string screen = Screen();
  EXPECT_NE(screen.find("WorkDLList$=DL.$$$\nDLList$=DL.LST\nWorkDLList$=DL.$$$\nDLList$=DL.LST\n"),
            std::string::npos)
      << screen;
}

TEST_F(TallyUpRun, ChainMarksThatAreNone) {
  // `why` says what keeps the first line from being a chain mark; it is printed when a check
  // fails.
  struct Case {
    std::string first_line;
    std::string why;
  } cases[] = {
      {Marked("\\FMS ch(B.DIR)", true), "the mark is upper case only"},
      {Marked("\\FMS CH(B.DIR", true), "no closing parenthesis"},
      {Entry("CH(B.DIR)", "1", "CH(B.DIR)", "00000"), "a mark outside the header line"},
      {Marked(" CH(B.DIR)", true), "an extended description line"},
  };
  for (const Case& c : cases) {
    TestBoard board(InZorv());
    board.Write("C:\\ZORV\\A.DIR", CrLf({c.first_line, Entry("X.ZIP", "1", "x", "00001")}));
    // B.DIR is a sound list whose X.ZIP would rise to 00003, so a mark followed by mistake shows
    // as a change to it.
    const std::string b = CrLf({Marked("\\FMS", true), Entry("X.ZIP", "1", "x", "00001")});
    board.Write("C:\\ZORV\\B.DIR", b);
    board.Write("C:\\ZORV\\DL.LST", "X.ZIP,2\r\n");
    board.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"A.DIR", "46", "DL.LST", ""});
    EXPECT_EQ(tally::testing::RunToEnd(board, &tallyup::run), 0) << c.why << board.screen().stderr_text();
    // The list itself is still updated, 1 + 2 = 3: a text that is no mark ends the chain, not the
    // run.
    EXPECT_EQ(board.Read("C:\\ZORV\\A.DIR"), CrLf({c.first_line, Entry("X.ZIP", "1", "x", "00003")}))
        << c.why;
    EXPECT_EQ(board.Read("C:\\ZORV\\B.DIR"), b) << c.why;
  }
}

TEST_F(TallyUpRun, AChainToSomethingThatIsNoListEndsAsAFailure) {
  struct Case {
    std::string name;
    std::function<void(TestBoard&)> make;
    std::string message;
  } cases[] = {
      {"MISSING.DIR", [](TestBoard&) {}, "names MISSING.DIR, which cannot be read"},
      {"SUBDIR", [](TestBoard& b) { b.MakeDir("C:\\ZORV\\SUBDIR"); }, "names SUBDIR, which cannot be read"},
      {"OTHER.DIR",
       [](TestBoard& b) { b.Write("C:\\ZORV\\OTHER.DIR", CrLf({Entry("X.ZIP", "1", "x", "00001", "01")})); },
       "names OTHER.DIR, which is not a list whose first line has 87 characters like A.DIR's"},
      {"EMPTY.DIR", [](TestBoard& b) { b.Write("C:\\ZORV\\EMPTY.DIR", ""); },
       "names EMPTY.DIR, which is not a list"},
      {"DL.LST", [](TestBoard&) {}, "names DL.LST, which is not a list"},
  };
  for (const Case& c : cases) {
    TestBoard board(InZorv());
    board.Write("C:\\ZORV\\A.DIR",
                CrLf({Marked("\\FMS CH(" + c.name + ")", true), Entry("X.ZIP", "1", "x", "00001")}));
    board.Write("C:\\ZORV\\DL.LST", "X.ZIP,2\r\n");
    board.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"A.DIR", "46", "DL.LST", ""});
    c.make(board);
    // A failure code does not mean that nothing changed: A.DIR was finished before its mark was
    // followed, and it keeps its new count of 1 + 2 = 3.
    EXPECT_EQ(tally::testing::RunToEnd(board, &tallyup::run), kFailureExitCode) << c.name;
    EXPECT_NE(board.screen().stderr_text().find("TALLYUP: the chain mark of A.DIR " + c.message),
              std::string::npos)
        << board.screen().stderr_text();
    // The list whose pass ended is committed.
    EXPECT_EQ(board.Read("C:\\ZORV\\A.DIR"),
              CrLf({Marked("\\FMS CH(" + c.name + ")", true), Entry("X.ZIP", "1", "x", "00003")}));
    // Matters for the first case: trying to open a list that is not there must not create it.
    EXPECT_FALSE(board.Exists("C:\\ZORV\\MISSING.DIR"));
  }
}

TEST_F(TallyUpRun, EscLeavesTheListAsItWas) {
  // In update mode the list itself is at stake, in add mode the output file, so the stop is tried
  // in both.
  for (const bool update : {true, false}) {
    TestBoard board(InZorv());
    const std::string list = CrLf(update ? ListWith() : ListWithout());
    board.Write("C:\\ZORV\\FMS.DIR", list);
    board.Write("C:\\ZORV\\DL.LST", "GAME.ZIP,12\r\n");
    board.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"FMS.DIR", "46", "DL.LST", "OUT.DIR"});
    // The key is queued before the run starts, so the first look at the keyboard finds it.
    board.screen().Script({platform::console::keys::kEsc});
    EXPECT_EQ(tally::testing::RunToEnd(board, &tallyup::run), kFailureExitCode);
    EXPECT_EQ(board.screen().stderr_text(), "TALLYUP: aborted\n");
    EXPECT_EQ(board.Read("C:\\ZORV\\FMS.DIR"), list);
    // The listing catches what comparing the list would miss: an OUT.DIR begun in add mode, or a
    // work file left behind.
    EXPECT_EQ(board.Files(),
              (std::vector<std::string>{"C/ZORV/DL.LST", "C/ZORV/FMS.DIR", "C/ZORV/TALLYUP.CFG"}));
  }
}

TEST_F(TallyUpRun, EscInALaterListOfAChainKeepsTheEarlierOnes) {
  board_.Write("C:\\ZORV\\A.DIR",
               CrLf({Marked("\\FMS CH(B.DIR)", true), Entry("X.ZIP", "1", "x", "00001")}));
  const std::string b = CrLf({Marked("\\FMS", true), Entry("X.ZIP", "1", "x", "00001")});
  board_.Write("C:\\ZORV\\B.DIR", b);
  board_.Write("C:\\ZORV\\DL.LST", "X.ZIP,2\r\n");
  Config("A.DIR", "46", "DL.LST", "");
  // One key wait in A's pass finds nothing, the first one in B's finds ESC.
  board_.screen().Script({platform::console::kNoKey, platform::console::keys::kEsc});
  EXPECT_EQ(Run(), kFailureExitCode);
  EXPECT_EQ(Err(), "TALLYUP: aborted\n");
  // Lists are committed one by one. A.DIR has its 1 + 2 = 3 while B.DIR stays at 1, though the run
  // as a whole reports that it was aborted.
  EXPECT_EQ(board_.Read("C:\\ZORV\\A.DIR"),
            CrLf({Marked("\\FMS CH(B.DIR)", true), Entry("X.ZIP", "1", "x", "00003")}));
  EXPECT_EQ(board_.Read("C:\\ZORV\\B.DIR"), b);
}

// Each way the DOS program ended with exit code 0 after a failure, or corrupted a list: now a
// message and a non-zero exit, with every file as it was and nothing left behind.
TEST_F(TallyUpRun, FailuresChangeNothing) {
  const std::string without = CrLf(ListWithout());
  const std::string with = CrLf(ListWith());
  struct Case {
    // More than a label: the loop below compares it to decide whether a configuration is written
    // and whether a change by the host is expected. A case renamed here must be renamed there too.
    std::string name;
    std::vector<std::string> args;
    // Runs after the default list, count list and configuration are written, so a case replaces
    // only what it is about.
    std::function<void(TestBoard&)> setup;
    // A part of the one line on stderr, which may stand anywhere in it.
    std::string message;
    std::string screen;  // a text the screen keeps, if any
  } cases[] = {
      {"no configuration", {}, [](TestBoard&) {}, "no configuration file: TALLYUP.CFG not found", "USEAGE:"},
      {"named configuration missing",
       {"other.cfg"},
       [](TestBoard&) {},
       "the configuration file OTHER.CFG was not found",
       " ERROR! Configuration File OTHER.CFG Not Found!"},
      {"short configuration",
       {},
       [](TestBoard& b) {
         // One line short. Even an update needs a fourth line, though that may be empty.
         b.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"FMS.DIR", "46", "DL.LST"});
       },
       "the configuration file TALLYUP.CFG has fewer than four lines",
       ""},
      {"width out of range",
       {},
       [](TestBoard& b) {
         b.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"FMS.DIR", "99999", "DL.LST", "OUT.DIR"});
       },
       "the description width \"99999\" in TALLYUP.CFG is out of range",
       ""},
      {"missing count list",
       {},
       [](TestBoard& b) {
         b.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"FMS.DIR", "46", "NO.LST", "OUT.DIR"});
       },
       "the download count list NO.LST was not found",
       " ERROR! DATA File NO.LST Not Found!"},
      {"missing list",
       {},
       [](TestBoard& b) {
         // Only the file name is looked for in this message; the wording around it is left open.
         b.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"NO.DIR", "46", "DL.LST", "OUT.DIR"});
       },
       "NO.DIR",
       ""},
      {"empty list",
       {},
       [](TestBoard& b) { b.Write("C:\\ZORV\\FMS.DIR", ""); },
       "the list FMS.DIR is empty",
       ""},
      {"half a line at the end",
       {},
       [&](TestBoard& b) { b.Write("C:\\ZORV\\FMS.DIR", without + "GAME2.ZIP"); },
       "the list FMS.DIR is malformed: its length 513 is no multiple of its line length 84",
       ""},
      {"a last line without its line end",
       {},
       [&](TestBoard& b) { b.Write("C:\\ZORV\\FMS.DIR", without.substr(0, without.size() - 2)); },
       "is no multiple of its line length 84",
       ""},
      {"a line of another length",
       {},
       [&](TestBoard& b) {
         // The lines have 82, 81 and 83 characters, so the file is 252 = 3 * 84 bytes long and its
         // length alone looks right. Only a check of the single lines finds the second one.
         b.Write("C:\\ZORV\\FMS.DIR", CrLf({Entry("A.ZIP", "1", "x", ""), Entry("B.ZIP", "1", "x", "", "01"),
                                             Entry("C.ZIP", "1", "x", "", "0001")}));
       },
       "the list FMS.DIR is malformed: line 2 is not 82 characters long like the first",
       ""},
      {"six digits",
       {},
       [](TestBoard& b) { b.Write("C:\\ZORV\\DL.LST", "GAME.ZIP,123456\r\n"); },
       "the download count list DL.LST is malformed: record 1 (GAME.ZIP) has the count \"123456\", not one "
       "to five digits",
       ""},
      {"not a number",
       {},
       [](TestBoard& b) { b.Write("C:\\ZORV\\DL.LST", "X.ZIP,1\r\nGAME.ZIP,12a\r\n"); },
       "record 2 (GAME.ZIP) has the count \"12a\"",
       ""},
      {"a sign",
       {},
       [](TestBoard& b) { b.Write("C:\\ZORV\\DL.LST", "GAME.ZIP,-1\r\n"); },
       "has the count \"-1\"",
       ""},
      {"unpaired",
       {},
       [](TestBoard& b) { b.Write("C:\\ZORV\\DL.LST", "GAME.ZIP,1\r\nTOOL.ZIP\r\n"); },
       "the download count list DL.LST is malformed: its last record \"TOOL.ZIP\" has no count",
       ""},
      {"empty count in add mode",
       {},
       [](TestBoard& b) { b.Write("C:\\ZORV\\DL.LST", "GAME.ZIP,\r\n"); },
       "the download count list DL.LST gives GAME.ZIP an empty count",
       ""},
      {"output is the list",
       {},
       [](TestBoard& b) {
         // The same file under another spelling, with its full path and in lower case: comparing
         // the two configuration lines as text would not find it.
         b.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"FMS.DIR", "46", "DL.LST", "c:\\zorv\\fms.dir"});
       },
       "the output file c:\\zorv\\fms.dir is the list FMS.DIR",
       ""},
      {"output is the count list",
       {},
       [](TestBoard& b) {
         // This path goes up from C:\ZORV and back down to DL.LST, so a name must be resolved
         // before it is compared.
         b.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"FMS.DIR", "46", "DL.LST", "..\\ZORV\\dl.lst"});
       },
       "the output file ..\\ZORV\\dl.lst is the download count list DL.LST",
       ""},
      {"output is the configuration",
       {},
       [](TestBoard& b) {
         b.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"FMS.DIR", "46", "DL.LST", "tallyup.cfg"});
       },
       "the output file tallyup.cfg is the configuration file TALLYUP.CFG",
       ""},
      {"update: the count list is the list",
       {},
       [&](TestBoard& b) {
         // The default list has no count field; this one has it, which puts the run in update
         // mode.
         b.Write("C:\\ZORV\\FMS.DIR", with);
         b.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"FMS.DIR", "46", "C:\\ZORV\\FMS.DIR", ""});
       },
       "the list FMS.DIR is the download count list C:\\ZORV\\FMS.DIR",
       ""},
      {"update: a description width that does not match",
       {},
       [&](TestBoard& b) {
         b.Write("C:\\ZORV\\FMS.DIR", with);
         // With 45 the first line's 87 characters still reach 45 + 41 = 86, so the run takes
         // update mode. It then looks for the field one column early, at offset 78, and in the
         // GAME.ZIP line finds the blank before 00005 and its first four digits: " 0000".
         b.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"FMS.DIR", "45", "DL.LST", ""});
       },
       "the list FMS.DIR is malformed: line 2 has \" 0000\" in its download count field, not five digits: "
       "the "
       "description width 45 does not match the list",
       ""},
      {"update: the host changed the list meanwhile",
       {},
       [&](TestBoard& b) {
         b.Write("C:\\ZORV\\FMS.DIR", with);
         // The host appends an entry while TALLYUP works (at its first look at the keyboard).
         b.screen().OnIdle([&b, with]() -> std::optional<platform::console::Key> {
           // A whole line of 87 characters and its line end is appended, so the list stays well
           // formed and it is the change itself that must be noticed.
           b.Write("C:\\ZORV\\FMS.DIR", with + Entry("NEW.ZIP", "1", "new", "00000") + "\r\n");
           // No key is handed over, so the run goes on and meets the changed list instead of
           // stopping as if a key had been pressed.
           return std::nullopt;
         });
       },
       "the list FMS.DIR changed while it was being updated; it is kept as the host left it",
       ""},
  };
  for (const Case& c : cases) {
    TestBoard board(InZorv());
    board.Write("C:\\ZORV\\FMS.DIR", without);
    board.Write("C:\\ZORV\\DL.LST", "GAME.ZIP,12\r\n");
    // The two cases about a missing configuration file must start without one.
    if (c.name != "no configuration" && c.name != "named configuration missing")
      board.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"FMS.DIR", "46", "DL.LST", "OUT.DIR"});
    c.setup(board);
    // Taken after the setup, so it holds the files as the run finds them, those a case spoils on
    // purpose included.
    std::map<std::string, std::string> before = board.Snapshot();

    EXPECT_EQ(tally::testing::RunToEnd(board, &tallyup::run, c.args), kFailureExitCode) << c.name;
    const std::string err = board.screen().stderr_text();
    EXPECT_TRUE(err.starts_with("TALLYUP: ")) << c.name << ": " << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    // A single line end means a single message: a failure must not be reported twice or spread
    // over lines.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;

    std::map<std::string, std::string> after = board.Snapshot();
    if (c.name == "update: the host changed the list meanwhile") {
      // The host's entry arrives during the run and is therefore not in `before`. It is checked
      // here by itself; then the old content is put back into the map so that the comparison below
      // still covers the other files.
      EXPECT_EQ(after["C/ZORV/FMS.DIR"], with + Entry("NEW.ZIP", "1", "new", "00000") + "\r\n");
      after["C/ZORV/FMS.DIR"] = before["C/ZORV/FMS.DIR"];
    }
    EXPECT_EQ(after, before) << c.name;
    if (!c.screen.empty()) {
      std::string screen;
      // The rows keep their trailing blanks here, which does no harm because the texts searched
      // for contain no line end.
      for (int r = 0; r < 25; ++r) screen += board.machine().console().row_text(r) + "\n";
      EXPECT_NE(screen.find(c.screen), std::string::npos) << c.name << screen;
    }
  }
}

// The download work file is private now: names that the DOS program's work file or temporary
// copy would have collided with are left alone.
TEST_F(TallyUpRun, NoCollisionWithTheFilesBesideTheList) {
  struct Case {
    std::string list;
    std::string data;
  } cases[] = {
      {"C:\\ZORV\\FMS.DIR", "C:\\ZORV\\FMS.CNT"},   // the copy and the work file share FMS.$$$
      {"C:\\ZORV\\FMS.DIR", "C:\\ZORV\\X.$$$"},     // the work file's name is the count list's
      {"C:\\ZORV\\FMS.DIR", "C:\\ZORV\\FMS.$$$"},   // the count list is the list's copy
      {"C:\\ZORV.V2\\FMS.DIR", "C:\\ZORV.V2\\DL"},  // a dotted directory
  };
  for (const Case& c : cases) {
    TestBoard board(InZorv());
    board.Write(c.list, CrLf(ListWith()));
    board.Write(c.data, "GAME.ZIP,12\r\n");
    // The backslash is kept, as in "C:\ZORV\", so a file name can be appended directly.
    const std::string dir = c.list.substr(0, c.list.rfind('\\') + 1);
    // True only for the case whose count list is FMS.$$$ itself. In the others a file of that name
    // is put beside the list, and the run must neither use nor remove it.
    const bool has_dollar = board.Exists(dir + "FMS.$$$");
    if (!has_dollar) board.Write(dir + "FMS.$$$", "the sysop's own file\r\n");
    const std::string dollar = board.Read(dir + "FMS.$$$");
    // Both files are given with their full paths, because the configuration stays in C:\ZORV even
    // when the list lies in C:\ZORV.V2.
    board.WriteLines("C:\\ZORV\\TALLYUP.CFG", {c.list, "46", c.data, ""});
    ASSERT_EQ(tally::testing::RunToEnd(board, &tallyup::run), 0) << c.data << board.screen().stderr_text();
    EXPECT_EQ(
        board.Read(c.list),
        CrLf({Marked("\\FMS Files of the week", true), Entry("GAME.ZIP", "123456", "A game", "00017"),
               Marked("  more about the game", true), Entry("TOOL.ZIP", "4096", "A tool", "99987", "002"),
               Entry("DEMO.ZIP", "10", "Nobody's", "00042", "003")}))
        << c.data;
    EXPECT_EQ(board.Read(dir + "FMS.$$$"), dollar) << c.data;
    EXPECT_EQ(board.Read(c.data), "GAME.ZIP,12\r\n");
    // The list, the count list and the configuration make three files, and the planted FMS.$$$ a
    // fourth. One more would be something the run left behind.
    EXPECT_EQ(board.Files().size(), has_dollar ? 3u : 4u) << c.data;
  }
}

TEST_F(TallyUpRun, ALoneCtrlZEndsTheList) {
  // The mark makes the file 505 bytes long, no multiple of 84. It is accepted all the same, while
  // half a line at the end is a failure.
  board_.Write("C:\\ZORV\\FMS.DIR", CrLf(ListWithout()) + "\x1A");
  board_.Write("C:\\ZORV\\DL.LST", "GAME.ZIP,12\r\n");
  Config("FMS.DIR", "46", "DL.LST", "OUT.DIR");
  ASSERT_EQ(Run(), 0) << Err();
  const std::string out = board_.Read("C:\\ZORV\\OUT.DIR");
  // Six lines of 87 characters with their line ends, 534 bytes: the mark is not carried into a
  // newly written list, whereas an update keeps it.
  EXPECT_EQ(out.size(), 6u * 89);
  EXPECT_EQ(out.substr(89, 89), Entry("GAME.ZIP", "123456", "A game", "00012") + "\r\n");
}

TEST_F(TallyUpRun, NamesOnDiskInLowerCaseKeepTheirSpelling) {
  namespace fs = std::filesystem;
  board_.Write("C:\\ZORV\\lists\\fms.dir", CrLf(ListWith()));
  // The host's own mode stays with the list it rewrites.
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  // A mode set by hand lets the last check tell whether the rewritten file took over the list's
  // mode.
  fs::permissions(board_.Host("C:\\ZORV\\lists\\fms.dir"), mode);
  board_.Write("C:\\ZORV\\dl.lst", "GAME.ZIP,12\r\n");
  board_.WriteLines("C:\\ZORV\\tallyup.cfg", {"C:\\ZORV\\LISTS\\FMS.DIR", "46", "DL.LST", ""});
  ASSERT_EQ(Run({"tallyup.cfg"}), 0) << Err();
  // Writing the list back under the spelling of the configuration would show here as an upper-case
  // name.
  EXPECT_EQ(board_.Files(),
            (std::vector<std::string>{"C/ZORV/dl.lst", "C/ZORV/lists/fms.dir", "C/ZORV/tallyup.cfg"}));
  // The second line begins at offset 89 and its field 79 further on, at 168; 5 + 12 gives 00017.
  EXPECT_EQ(board_.Read("C:\\ZORV\\lists\\fms.dir").substr(89 + 79, 5), "00017");
  EXPECT_EQ(fs::status(board_.Host("C:\\ZORV\\lists\\fms.dir")).permissions(), mode);
}

}  // namespace
}  // namespace tallyup
