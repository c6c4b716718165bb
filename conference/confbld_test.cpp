/*
 * Tests the dialogue in two ways. The first group calls run inside the test process with every key
 * scripted beforehand, then checks the written file, the screens, the beeps and the failure text.
 * The end-to-end group starts the built program with its answers piped in and checks the exit
 * code, its output and the file. Many tests also compare the full list of files on the board, so a
 * temporary file left behind by a run would show up.
 */
#include "conference/confbld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace confbld {
namespace {

using platform::testing::TestBoard;

// Used twice in most tests: as the place where the file is written and as the first answer typed.
constexpr const char* kNumberFile = "C:\\ZORV\\CONFMAIL.NUM";
// The run writes to its current directory, the root of C: here, and not beside the number file in
// C:\ZORV.
constexpr const char* kOutput = "C:\\CONFMAIL.NEW";

// Six answers and the key on the review screen, as typed.
std::string Answers(std::string_view name, std::string_view tag, std::string_view out, std::string_view in,
                    std::string_view type, std::string_view echo) {
  // Only the six answers are typed here, each with its Enter. The caller adds the key for the
  // review: \r to accept, \x1B to be asked again.
  std::string keys;
  for (std::string_view a : {name, tag, out, in, type, echo}) keys += std::string(a) + "\r";
  return keys;
}

// Counts calls and not tones: several 800 Hz tones that carry the same call number are one beep,
// so tones from calls 1, 1 and 2 give 2.
int Beeps(TestBoard& board) {
  const auto& log = board.screen().speaker_log();
  std::vector<int> calls;
  for (const platform::console::Tone& t : log)
    if (t.hz == 800 && std::find(calls.begin(), calls.end(), t.call) == calls.end()) calls.push_back(t.call);
  return static_cast<int>(calls.size());
}

// Whether any screen the run waited on shows `text` as a row (trailing blanks aside).
bool Showed(TestBoard& board, std::string_view text) {
  // The whole row must be equal, and only screens at a key wait are searched; text printed after
  // the last wait has to be looked for with OnScreen.
  for (const auto& snapshot : board.screen().snapshots())
    for (const std::string& row : snapshot)
      if (row == text) return true;
  return false;
}

// Whether the screen as the run left it shows `text` at the start of a row.
bool OnScreen(TestBoard& board, std::string_view text) {
  // Searching backwards from position 0 can match only at the start of the row, so blanks behind
  // the text do not matter.
  for (int row = 0; row < 25; ++row)
    if (board.machine().console().row_text(row).rfind(text, 0) == 0) return true;
  return false;
}

// The exit message is read after the console has been shut down, so this call belongs behind the
// checks that still read the screen.
std::string StderrOf(TestBoard& board) {
  board.machine().console().Shutdown();
  return board.screen().stderr_text();
}

TEST(Confbld, OneConferenceThroughTheQuestionsAndTheReview) {
  TestBoard board;
  board.Write(kNumberFile, "1,C:\\ZORV\\GENU.DAT,C:\\ZORV\\GENM.DAT,General chat\r\n");
  // The answers are typed in lower case and expected in upper case in the file; the last \r
  // accepts the review.
  board.screen().ScriptText(std::string(kNumberFile) + "\r" + Answers("general", "fido_gen", "10", "20", "u", "n") + "\r");
  EXPECT_EQ(board.Run(&run), 0) << board.last_failure();
  EXPECT_EQ(board.Read(kOutput), "1,GENERAL,FIDO_GEN,10,20,U,N,C:\\ZORV\\GENU.DAT,C:\\ZORV\\GENM.DAT,General chat\r\n");
  // Nothing but the input and the output is left on the board.
  EXPECT_EQ(board.Files(), (std::vector<std::string>{"C/CONFMAIL.NEW", "C/ZORV/CONFMAIL.NUM"}));

  // The review screen, at its key wait, shows the ten fields under their labels.
  const std::vector<std::string>& review = board.screen().snapshots().back();
  // The review is the last key wait of the run, so the last snapshot shows it. The rows come
  // without the trailing blanks that the program prints.
  const std::vector<std::string> expected = {
      "",
      " Please Check settings",
      "",
      " Conference Number... 1",
      " Conference Name..... GENERAL",
      " AreaTag Name........ FIDO_GEN",
      " Xpost OUT Level..... 10",
      " Xpost IN Level...... 20",
      " Public/Private post. U",
      " Echomail Conf/Sub... N",
      " Users File.......... C:\\ZORV\\GENU.DAT",
      " Message File........ C:\\ZORV\\GENM.DAT",
      " Description......... General chat",
      "",
      " Press Enter to go onto next conference",
      " Press ESCape to re-enter settings",
  };
  // Makes sure that the 16 rows taken below exist before an iterator is moved that far.
  ASSERT_GE(review.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(review.begin(), review.begin() + 16), expected);
  EXPECT_TRUE(OnScreen(board, "All Done, CONFMAIL.NEW created!"));
  EXPECT_EQ(Beeps(board), 0);
  // The first question's screen: the record's items and the question in yellow, the help in white.
  EXPECT_TRUE(Showed(board, " Input CONF NAME for Conference Number 1"));
  EXPECT_TRUE(Showed(board, " For Conference number 1, General chat"));
}

TEST(Confbld, SettingsOutsideTheirLettersAndAnswersThatWouldSplitTheLineAreAskedAgain) {
  TestBoard board;
  board.Write(kNumberFile, "7,U7.DAT,M7.DAT,Seven\r\n");
  // "x" for the type and "q" for the echo flag beep and are asked again; so are a comma in the
  // name, the area tag and a level, and a double quote in front of an answer.
  board.screen().ScriptText(std::string(kNumberFile) + "\r" + "A,B\r" + "chat\r" + "\"TAG\r" + "tag\r" + "1,0\r" +
                            "10\r" + "5\r" + "x\r" + "r\r" + "q\r" + "y\r" + "\r");
  EXPECT_EQ(board.Run(&run), 0) << board.last_failure();
  EXPECT_EQ(board.Read(kOutput), "7,CHAT,TAG,10,5,R,Y,U7.DAT,M7.DAT,Seven\r\n");
  // One beep for each refused answer: A,B and "TAG and 1,0 and x and q. A second beep for the same
  // answer would make the count wrong.
  EXPECT_EQ(Beeps(board), 5);
}

TEST(Confbld, EscOnTheReviewAsksAllSixAgainAndWritesOnlyTheFinalAnswers) {
  TestBoard board;
  // Two records, so that the answers given again for the first must not run over into the second.
  board.Write(kNumberFile, "1,U1.DAT,M1.DAT,One\r\n2,U2.DAT,M2.DAT,Two\r\n");
  board.screen().ScriptText(std::string(kNumberFile) + "\r" + Answers("first", "", "1", "1", "u", "n") + "\x1B" +
                            Answers("ONE", "AREA1", "5", "6", "R", "Y") + "x\r" +  // other keys are ignored
                            Answers("TWO", "", "10", "10", "U", "N") + "\r");
  EXPECT_EQ(board.Run(&run), 0) << board.last_failure();
  // Nothing of the first round is written, neither its name nor its levels. The second conference
  // has no area tag, which leaves an empty field between two commas.
  EXPECT_EQ(board.Read(kOutput),
            "1,ONE,AREA1,5,6,R,Y,U1.DAT,M1.DAT,One\r\n"
            "2,TWO,,10,10,U,N,U2.DAT,M2.DAT,Two\r\n");
}

TEST(Confbld, TheNumberFileEndsAtCtrlZOrWhereOnlyBlankLinesAreLeft) {
  struct Case {
    const char* why;
    std::string bytes;
    std::string written;
  };
  // The two blanks at the end belong to the description and must reach the output, though blank
  // lines behind the record are dropped.
  const std::string one = "3,U3.DAT,M3.DAT,Three  ";
  // An empty written text stands for a file without records. The literal with the Ctrl-Z is split
  // because the 4 behind it is a hexadecimal digit and would be taken into the escape.
  const Case cases[] = {
      {"an empty file", "", ""},
      {"only blank lines", "\r\n  \r\n\t\r\n", ""},
      {"only a Ctrl-Z", "\x1A", ""},
      {"blank lines behind the last record", one + "\r\n\r\n \r\n", "3,X,,1,1,U,N,U3.DAT,M3.DAT,Three  \r\n"},
      {"a Ctrl-Z and more behind it", one + "\r\n\x1A" "4,U4,M4\r\n", "3,X,,1,1,U,N,U3.DAT,M3.DAT,Three  \r\n"},
      {"no line end after the last record", one, "3,X,,1,1,U,N,U3.DAT,M3.DAT,Three  \r\n"},
      {"lone LFs", one + "\n\n", "3,X,,1,1,U,N,U3.DAT,M3.DAT,Three  \r\n"},
  };
  for (const Case& c : cases) {
    TestBoard board;
    board.Write(kNumberFile, c.bytes);
    // The old file is there in every case, so the cases without records also show that it is
    // replaced by an empty one.
    board.Write(kOutput, "old\r\n");
    // Without a record no question is asked, so only the file name is typed.
    const bool has_record = !c.written.empty();
    board.screen().ScriptText(std::string(kNumberFile) + "\r" + (has_record ? Answers("x", "", "1", "1", "u", "n") + "\r" : ""));
    EXPECT_EQ(board.Run(&run), 0) << c.why << ": " << board.last_failure();
    EXPECT_EQ(board.Read(kOutput), c.written) << c.why;
    EXPECT_EQ(board.Files(), (std::vector<std::string>{"C/CONFMAIL.NEW", "C/ZORV/CONFMAIL.NUM"})) << c.why;
  }
}

TEST(Confbld, ANumberFileThatIsNotFoundOrRefusedLeavesConfmailNewAlone) {
  struct Case {
    const char* why;
    std::string typed;
    std::string shown;
    std::string reason;
  };
  // CONFMAIL.NUM exists and would match both patterns, so those two cases fail on the wildcard
  // itself and not on a missing file. The last case names an existing file and is refused because
  // it is the output.
  const Case cases[] = {
      {"missing", "C:\\ZORV\\NOSUCH.NUM", " C:\\ZORV\\NOSUCH.NUM Not Found", "CONFBLD: C:\\ZORV\\NOSUCH.NUM not found\n"},
      {"a wildcard that would match", "C:\\ZORV\\*.NUM", " C:\\ZORV\\*.NUM Not Found", "CONFBLD: C:\\ZORV\\*.NUM not found\n"},
      {"a question mark", "C:\\ZORV\\CONFMAIL.NU?", " C:\\ZORV\\CONFMAIL.NU? Not Found",
       "CONFBLD: C:\\ZORV\\CONFMAIL.NU? not found\n"},
      {"empty", "", "  Not Found", "CONFBLD:  not found\n"},
      {"the output itself, in another spelling", "c:\\confmail.new",
       " c:\\confmail.new is the CONFMAIL.NEW this run writes: name the number file",
       "CONFBLD: c:\\confmail.new is CONFMAIL.NEW, the file this run writes\n"},
  };
  for (const Case& c : cases) {
    TestBoard board;
    board.Write(kNumberFile, "1,U1.DAT,M1.DAT,One\r\n");
    board.Write(kOutput, "1,OLD,,1,1,U,N,U,M,Old\r\n");
    // Only the name is typed; a run that went on to a question would find no more keys.
    board.screen().ScriptText(c.typed + "\r");
    EXPECT_EQ(board.Run(&run), kFailureExitCode) << c.why;
    EXPECT_EQ(board.Read(kOutput), "1,OLD,,1,1,U,N,U,M,Old\r\n") << c.why;
    EXPECT_EQ(board.Files(), (std::vector<std::string>{"C/CONFMAIL.NEW", "C/ZORV/CONFMAIL.NUM"})) << c.why;
    // Rows count from 0: the heading and the prompt take rows 0 to 5, with the typed name on row
    // 5, so the refusal stands on row 6.
    EXPECT_EQ(board.machine().console().row_text(6).substr(0, c.shown.size()), c.shown) << c.why;
    EXPECT_EQ(Beeps(board), 2) << c.why;
    EXPECT_EQ(StderrOf(board), c.reason) << c.why;
  }
}

TEST(Confbld, ABadNumberFileStopsTheRunBeforeTheFirstQuestion) {
  struct Case {
    const char* why;
    std::string bytes;
    std::string failure;
  };
  // In the second case the blank line is read as an empty item and shifts what follows: record 2
  // becomes the empty item, 2, U2.DAT and M2.DAT, and Two is left alone as record 3. That is why
  // the message names record 3 although the file has only two conferences.
  const Case cases[] = {
      {"a record cut short", "1,U1.DAT,M1.DAT,One\r\n2,U2.DAT\r\n",
       "C:\\ZORV\\CONFMAIL.NUM: record 2 is cut short: each needs four items (number, users file, message file, "
       "description)"},
      {"a blank line inside the file is an empty item", "1,U1.DAT,M1.DAT,One\r\n\r\n2,U2.DAT,M2.DAT,Two\r\n",
       "C:\\ZORV\\CONFMAIL.NUM: record 3 is cut short: each needs four items (number, users file, message file, "
       "description)"},
      {"a quoted item with a comma", "1,U1.DAT,M1.DAT,\"One, two\"\r\n",
       "C:\\ZORV\\CONFMAIL.NUM: record 1's description holds a comma, which would split its conference line: One, "
       "two"},
      {"a users file with a comma", "1,\"C:\\A,B\\U1.DAT\",M1.DAT,One\r\n",
       "C:\\ZORV\\CONFMAIL.NUM: record 1's users file holds a comma, which would split its conference line: "
       "C:\\A,B\\U1.DAT"},
  };
  for (const Case& c : cases) {
    TestBoard board;
    board.Write(kNumberFile, c.bytes);
    // The name is the only input, so the failure has to come before the first question.
    board.screen().ScriptText(std::string(kNumberFile) + "\r");
    EXPECT_EQ(board.Run(&run), kFailureExitCode) << c.why;
    EXPECT_EQ(board.last_failure(), c.failure) << c.why;
    // Neither an output nor a started one exists, since the records are checked before the output
    // is opened.
    EXPECT_EQ(board.Files(), std::vector<std::string>{"C/ZORV/CONFMAIL.NUM"}) << c.why;
  }
}

TEST(Confbld, ARunThatEndsEarlyLeavesTheOldConfmailNew) {
  TestBoard board;
  board.Write(kNumberFile, "1,U1.DAT,M1.DAT,One\r\n2,U2.DAT,M2.DAT,Two\r\n");
  board.Write(kOutput, "old\r\n");
  // The first record is taken, then the keys run out in the second.
  board.screen().ScriptText(std::string(kNumberFile) + "\r" + Answers("ONE", "", "1", "1", "U", "N") + "\r" + "TWO\r");
  EXPECT_EQ(board.Run(&run), kFailureExitCode);
  // Running out of keys ends the run by a failure, not by a refusal; its wording is left open
  // here.
  EXPECT_NE(board.last_failure(), "");
  EXPECT_EQ(board.Read(kOutput), "old\r\n");
  // The line of the first conference had already been accepted, yet no half-written file remains
  // beside the old one.
  EXPECT_EQ(board.Files(), (std::vector<std::string>{"C/CONFMAIL.NEW", "C/ZORV/CONFMAIL.NUM"}));
}

TEST(Confbld, FitsTheLine) {
  EXPECT_TRUE(FitsTheLine(""));
  EXPECT_TRUE(FitsTheLine("GENERAL"));
  // A quote counts only in front; inside the answer it is an ordinary character.
  EXPECT_TRUE(FitsTheLine("A\"B"));
  EXPECT_FALSE(FitsTheLine("A,B"));
  EXPECT_FALSE(FitsTheLine(","));
  EXPECT_FALSE(FitsTheLine("\"A"));
  // Blanks before the quote do not make it acceptable.
  EXPECT_FALSE(FitsTheLine("  \"A"));
}

// The built program with its answers piped in, as a sysop's script would run it.
TEST(ConfbldEndToEnd, PipedAnswersWriteConfmailNew) {
  TestBoard board;
  board.Write(kNumberFile, "1,C:\\ZORV\\GENU.DAT,C:\\ZORV\\GENM.DAT,General\r\n12,U12.DAT,M12.DAT,Private talk\r\n");
  // Piped answers end in a lone LF. The empty line behind general is the blank area tag, and the
  // one behind the last letter is the Enter that accepts the review.
  const std::string input = std::string(kNumberFile) + "\n" + "general\n\n5\n5\nr\nn\n\n" + "private\nPRIV\n20\n30\nu\ny\n\n";
  const platform::testing::Finished done = platform::testing::Start("confbld", {}, board.root(), board.Host("C:\\"), input);
  EXPECT_EQ(done.exit_code, 0) << done.err;
  EXPECT_EQ(done.err, "");
  EXPECT_EQ(board.Read(kOutput),
            "1,GENERAL,,5,5,R,N,C:\\ZORV\\GENU.DAT,C:\\ZORV\\GENM.DAT,General\r\n"
            "12,PRIVATE,PRIV,20,30,U,Y,U12.DAT,M12.DAT,Private talk\r\n");
  EXPECT_TRUE(platform::testing::HasLine(done.out, "All Done, CONFMAIL.NEW created!")) << done.out;
}

// The example board's number file with the answers scripts/demo pipes in gives back the
// board's own CONFMAIL.DEF.
TEST(ConfbldEndToEnd, TheExampleBoardsNumberFile) {
  // An end-to-end check against real example files: if the number file, the answers below or the
  // expected control file changes, the others must be changed to match.
  TestBoard board;
  const std::filesystem::path zorv = std::filesystem::path(ZORV_SOURCE_DIR) / "examples" / "board" / "C" / "ZORV";
  board.Write("C:\\ZORV\\CONFMAIL.NUM", platform::testing::ReadHost(zorv / "CONFMAIL.NUM"));
  // The bare file name works because the program is started in C:\ZORV. Each literal behind it
  // holds the answers for one conference, ending in the empty line for the review.
  const std::string input =
      "CONFMAIL.NUM\n" "general\n\n10\n10\nu\nn\n\n" "sysop\n\n100\n100\nr\nn\n\n" "netchat\nnetchat\n20\n20\nu\ny\n\n";
  const platform::testing::Finished done =
      platform::testing::Start("confbld", {}, board.root(), board.Host("C:\\ZORV"), input);
  EXPECT_EQ(done.exit_code, 0) << done.err;
  // Compares the whole content, line ends included.
  EXPECT_EQ(board.Read("C:\\ZORV\\CONFMAIL.NEW"), platform::testing::ReadHost(zorv / "CONFMAIL.DEF"));
}

TEST(ConfbldEndToEnd, AMissingNumberFileEndsNonZeroWithOneLine) {
  TestBoard board;
  const platform::testing::Finished done =
      platform::testing::Start("confbld", {}, board.root(), board.Host("C:\\"), "NOSUCH.NUM\n");
  EXPECT_EQ(done.exit_code, kFailureExitCode);
  // The whole of stderr is compared, so a second line would fail the test as well.
  EXPECT_EQ(done.err, "CONFBLD: NOSUCH.NUM not found\n");
  EXPECT_FALSE(board.Exists(kOutput));
}

TEST(ConfbldEndToEnd, AnswersThatRunOutEndNonZeroWithOneLine) {
  TestBoard board;
  board.Write(kNumberFile, "1,U1.DAT,M1.DAT,One\r\n");
  // The input ends after the conference name, so the program meets the end of its answers at the
  // area tag.
  const platform::testing::Finished done =
      platform::testing::Start("confbld", {}, board.root(), board.Host("C:\\"), std::string(kNumberFile) + "\nONE\n");
  EXPECT_EQ(done.exit_code, kFailureExitCode);
  // Exactly one line end, and below it the program's name in front; the text of the failure itself
  // is not fixed.
  EXPECT_EQ(std::count(done.err.begin(), done.err.end(), '\n'), 1) << done.err;
  EXPECT_EQ(done.err.rfind("CONFBLD: ", 0), 0u) << done.err;
  EXPECT_FALSE(board.Exists(kOutput));
}

}  // namespace
}  // namespace confbld
