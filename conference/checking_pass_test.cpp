/*
 * Drives CheckingPass on a test board: a test writes a control file, scripts the keys, runs the
 * pass and then looks at its result, the screen, the colours and the file. The keys must be
 * scripted before the pass starts, because it waits for them while it runs. A snapshot is kept for
 * each key wait, so the number of snapshots tells how often the pass stopped for the sysop. Field
 * counts are tested from a table, and the line splitter by direct calls without a board.
 */
#include "conference/checking_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conference/forumist_fixture.h"
#include "platform/dos/file.h"

namespace forumist {
namespace {

using namespace forumist::testing;

// The session is pointed at this path, so a test that writes nothing here gives the pass a missing
// control file.
constexpr char kControl[] = "C:\\ZORV\\CONFMAIL.DEF";

// A board and a session on its machine, with the data files that the control lines name. What is
// created here reads as found; NONEM.DAT and NONE.DAT are not created and read as not found.
struct PassBoard {
  PassBoard() : session(board.machine()) {
    session.control_file = kControl;
    for (const char* name : {"GENERAL.DAT", "C8M.DAT", "C9U.DAT", "C9M.DAT"})
      board.Write(std::string("C:\\ZORV\\MAIL\\") + name, "");
    // One control line names this file as plain U.DAT; without a path it is looked up in the
    // current directory, which is the root of C: here.
    board.Write("C:\\U.DAT", "");
  }
  // The board must be declared before the session: members are initialised in the order of
  // declaration, and the session is built from the board's machine.
  TestBoard board;
  Session session;
};

TEST(ForumistCheckingPass, ShowsEachLinesFieldsWithTheirWarnings) {
  PassBoard b;
  // One character over the limit of 30, the shortest description that draws the length warning.
  const std::string description(31, 'd');
  // The first line passes the count but draws a warning on the name (nine characters against
  // seven), the tag, the users file and the description. NONEM.DAT has its M before the dot, so it
  // is only reported as missing.
  b.board.WriteLines(kControl, {
      Line({"7", "LONGNAME1", "ECHO TAG", "10", "20", "r", "y", "C:\\ZORV\\MAIL\\GENERAL.DAT",
            "C:\\ZORV\\MAIL\\NONEM.DAT", description}),
      Line({"8", "SHORT", "", "1", "1", "X", "Q", "U.DAT", "c:\\zorv\\mail\\c8m.dat", "ok"}),
      Line({"9", "N", "", "1", "1", "U", "N", "C:\\ZORV\\MAIL\\C9U.DAT", "C:\\ZORV\\MAIL\\C9M.DAT", "x"}),
  });
  // One Enter for each of the three lines, hence three snapshots.
  b.board.screen().Script({keys::kEnter, keys::kEnter, keys::kEnter});
  const CheckResult result = CheckingPass(b.session);
  EXPECT_TRUE(result.passed);
  const auto& shots = b.board.screen().snapshots();
  ASSERT_EQ(shots.size(), 3u);

  // All 25 rows of the first screen. The fields start at index 7, and a warning on a row of its
  // own pushes the later fields down by one. The echo flag reads the other way round: y, an echo
  // conference, shows as "No" for the user search.
  const std::vector<std::string> first = {
      "\xC9" + std::string(77, '\xCD') + "\xBB",
      "\xBA        FORUMIST 1.0  -  conference mail control file editor for ZORV        \xBA",
      "\xC8" + std::string(77, '\xCD') + "\xBC",
      " Checking file for proper number of parameters",
      "",
      " Line 1  Has 10 Parameters, which is correct",
      "",
      " Conference Number............ 7",
      " Conference Name.............. LONGNAME1 << Should be 7 Characters or less",
      " AreaTag name for TOSSx.LOG... ECHO TAG << Should not contain Spaces",
      " Security Level to XPost OUT.. 10",
      " Security Level to Xpost IN... 20",
      " Public or Private XPosts .... r= Public and Private Allowed",
      " Search for User when Posting. No",
      " Users Control Filename....... C:\\ZORV\\MAIL\\GENERAL.DAT << Found it",
      " << Should be a 'U' before the dot",
      " Message Base File ........... C:\\ZORV\\MAIL\\NONEM.DAT << Not Found !",
      " Conference Description....... " + description,
      " Description Length over 30, Will Truncate",
      "", "", "", "",
      std::string(19, ' ') + " Press Enter to continue checking, ESC Quits",
      "",
  };
  EXPECT_EQ(shots[0], first);

  // Eleven rows, index 7 to 17, from the conference number to the warning under the message file;
  // the description at index 18 is left out.
  const std::vector<std::string> second(shots[1].begin() + 7, shots[1].begin() + 18);
  EXPECT_EQ(second, (std::vector<std::string>{
                        " Conference Number............ 8",
                        " Conference Name.............. SHORT",
                        " AreaTag name for TOSSx.LOG...",
                        " Security Level to XPost OUT.. 1",
                        " Security Level to Xpost IN... 1",
                        " Public or Private XPosts .... X Needs to be either an R or U",
                        " Search for User when Posting. Q, Should be either a Y or N",
                        // U.DAT: its "U." stands at the first position.
                        " Users Control Filename....... U.DAT << Found it",
                        " << Should be a 'U' before the dot",
                        // Found whatever its case, but "m." is not "M.".
                        " Message Base File ........... c:\\zorv\\mail\\c8m.dat << Found it",
                        " << Should be a 'M' before the dot",
                    }));
  EXPECT_EQ(shots[1][5], " Line 2  Has 10 Parameters, which is correct");

  // No warning takes a row of its own here, so the description moves up to index 16. The blank row
  // behind it shows that nothing of the longer second screen is left standing.
  const std::vector<std::string> third(shots[2].begin() + 12, shots[2].begin() + 18);
  EXPECT_EQ(third, (std::vector<std::string>{
                       " Public or Private XPosts .... U = Public Only",
                       " Search for User when Posting. Yes",
                       " Users Control Filename....... C:\\ZORV\\MAIL\\C9U.DAT << Found it",
                       " Message Base File ........... C:\\ZORV\\MAIL\\C9M.DAT << Found it",
                       " Conference Description....... x",
                       "",
                   }));

  // Colours of the last screen: labels yellow, values white, " << Found it " light cyan, the
  // banner white on blue, the prompt magenta.
  EXPECT_EQ(Attr(b.board, 1, 1), 0x1F);
  // Rows and columns count from 1 here, so row 8 is index 7 of a snapshot. The labels are 31
  // characters wide, which puts the values at column 32.
  EXPECT_EQ(Attr(b.board, 8, 2), 0x0E);
  EXPECT_EQ(Attr(b.board, 8, 32), 0x0F);
  EXPECT_EQ(Attr(b.board, 15, 32), 0x0F);
  // The path of 20 characters fills columns 32 to 51, so column 55 lies in the note behind it.
  EXPECT_EQ(Attr(b.board, 15, 55), 0x0B);
  EXPECT_EQ(Attr(b.board, 24, 21), 0x0D);
  EXPECT_EQ(Attr(b.board, 6, 2), 0x0F);   // " Line"
  EXPECT_EQ(Attr(b.board, 6, 10), 0x0E);  // " Has" in yellow
}

// NONE.DAT is missing and still gets the warning about its letter, so the two checks do not depend
// on each other.
TEST(ForumistCheckingPass, WarningColours) {
  PassBoard b;
  b.board.WriteLines(kControl, {Line({"7", "LONGNAME1", "A B", "1", "1", "U", "N", "C:\\NONE.DAT",
                                      "C:\\ZORV\\MAIL\\GENERAL.DAT", std::string(31, 'd')})});
  b.board.screen().Script({keys::kEnter});
  EXPECT_TRUE(CheckingPass(b.session).passed);
  // LONGNAME1 takes columns 32 to 40, so its warning begins at 41; in the same way the 11
  // characters of C:\NONE.DAT put the next one at 43.
  EXPECT_EQ(Attr(b.board, 9, 41), 0x0E);   // " << Should be 7 ..."
  EXPECT_EQ(Attr(b.board, 15, 43), 0x0E);  // " << Not Found !"
  EXPECT_EQ(Row(b.board, 16), " << Should be a 'U' before the dot");
  EXPECT_EQ(Attr(b.board, 16, 2), 0x0E);
  EXPECT_EQ(Row(b.board, 18), " << Should be a 'M' before the dot");
  EXPECT_EQ(Attr(b.board, 20, 2), 0x0D);   // the description's length in magenta
}

TEST(ForumistCheckingPass, EscEndsTheDisplayButNotTheCount) {
  std::vector<std::string> lines;
  // Far more lines than scripted keys: a pass that still waited after ESC would run out of them.
  for (int n = 1; n <= 200; ++n) lines.push_back(Conference(n, "C" + std::to_string(n), "Conference"));
  {
    PassBoard b;
    b.board.WriteLines(kControl, lines);
    // All three keys are read while the first line is shown, since neither x nor F1 moves the pass
    // on.
    b.board.screen().Script({keys::Char('x'), keys::F(1), keys::kEsc});
    EXPECT_TRUE(CheckingPass(b.session).passed);
    // Keys other than Enter and ESC are passed over; after ESC no key is awaited.
    EXPECT_EQ(b.board.screen().snapshots().size(), 3u);
    // The line counter runs on to the end of the file, while the fields are no longer drawn.
    EXPECT_EQ(Row(b.board, 6), " Line 200  Has 10 Parameters, which is correct");
    EXPECT_EQ(Row(b.board, 8), "");
  }
  lines[149] += ",extra";
  PassBoard b;
  b.board.WriteLines(kControl, lines);
  const std::string before = b.board.Read(kControl);
  b.board.screen().Script({keys::kEsc});
  const CheckResult result = CheckingPass(b.session);
  EXPECT_FALSE(result.passed);
  EXPECT_EQ(result.line, 150);
  EXPECT_EQ(result.fields, 11);
  EXPECT_EQ(Row(b.board, 6), " WHOOPS !, Line 150  Does not have the proper number of comma's");
  EXPECT_EQ(Row(b.board, 7), " Should have 10 and has 11");
  EXPECT_EQ(Row(b.board, 8), " Please Manually repair and rerun");
  EXPECT_EQ(Attr(b.board, 6, 2), 0x0E);
  // The pass leaves the console in grey on black, not in the yellow of its message.
  EXPECT_EQ(b.board.machine().console().attribute(), 0x07);
  // One plain beep, and the file as it was.
  ASSERT_EQ(b.board.screen().speaker_log().size(), 1u);
  EXPECT_EQ(b.board.screen().speaker_log()[0].hz, 800);
  EXPECT_EQ(b.board.Read(kControl), before);
}

TEST(ForumistCheckingPass, FieldCounts) {
  const std::string good = Conference(1, "GENERAL", "General");
  // On a pass, line and fields stay at 0, the defaults of CheckResult.
  struct Case {
    const char* why;
    std::string bytes;
    bool passed;
    int line, fields;
  };
  // The count is the commas plus one, except that a line without a comma counts 0 and not 1: "1,A"
  // has 2 fields, "hello" has 0.
  const Case cases[] = {
      {"ten fields pass", good + "\r\n", true, 0, 0},
      {"an empty area tag is a field", "1,A,,1,1,U,N,U,M,D\r\n", true, 0, 0},
      {"a number that is no number passes", "abc,A,,1,1,U,N,U,M,D\r\n", true, 0, 0},
      {"a comma in the description makes 11", "1,A,,1,1,U,N,U,M,Chat, games\r\n", false, 1, 11},
      {"a line without a comma counts 0", "hello\r\n", false, 1, 0},
      {"an empty last line stops the run", good + "\r\n\r\n", false, 2, 0},
      {"an empty line in the middle too", good + "\r\n\r\n" + good + "\r\n", false, 2, 0},
      {"a line of blanks counts 0", good + "\r\n   \r\n", false, 2, 0},
      {"a lone LF ends a line", good + "\n1,A,,1,1,U,N,U,M\n", false, 2, 9},
      {"a lone CR ends a line", good + "\r1,A\r\n", false, 2, 2},
      {"Ctrl-Z ends the file", good + "\r\n\x1A" "junk\r\n", true, 0, 0},
      {"a last line without its line end counts", good + "\r\n" + good, true, 0, 0},
      {"an empty file passes", "", true, 0, 0},
  };
  for (const Case& c : cases) {
    PassBoard b;
    b.board.Write(kControl, c.bytes);
    // The key is needed only where the first line passes; a line that fails is reported without a
    // wait.
    b.board.screen().Script({keys::kEsc});
    const CheckResult result = CheckingPass(b.session);
    EXPECT_EQ(result.passed, c.passed) << c.why;
    EXPECT_EQ(result.line, c.line) << c.why;
    EXPECT_EQ(result.fields, c.fields) << c.why;
    if (!c.passed) {
      EXPECT_EQ(Row(b.board, 7), " Should have 10 and has " + std::to_string(c.fields)) << c.why;
    }
    EXPECT_EQ(b.board.Read(kControl), c.bytes) << c.why;
  }
}

// No control file is written. FAIL returns from the test and is reached only if the pass does not
// throw.
TEST(ForumistCheckingPass, AFileThatCannotBeReadFails) {
  PassBoard b;
  try {
    CheckingPass(b.session);
    FAIL() << "no failure";
  } catch (const platform::dos::DosFailure& e) {
    EXPECT_EQ(e.code(), platform::dos::kFileNotFound);
  }
}

TEST(ForumistCheckingPass, ControlFileLines) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(ControlFileLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
  // Two line ends make two lines, the second one empty; only the nothing behind the last line end
  // is dropped.
  EXPECT_EQ(ControlFileLines("a\r\n\r\n"), (Lines{"a", ""}));
  EXPECT_EQ(ControlFileLines("a\r\n"), (Lines{"a"}));
  // The literal is split because b is a hexadecimal digit and would otherwise become part of the
  // escape.
  EXPECT_EQ(ControlFileLines("a\r\n\x1A" "b"), (Lines{"a"}));
  EXPECT_EQ(ControlFileLines("\n\n"), (Lines{"", ""}));
  EXPECT_EQ(ControlFileLines(""), Lines{});
}

}  // namespace
}  // namespace forumist
