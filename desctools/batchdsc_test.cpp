// BATCHDSC on a temporary board: the .DOZ from a batch list and from the upload description
// file, short lists, the usage text for every way the arguments do not fit, the defused macro
// codes, and the refusals that leave an old .DOZ as it was.
#include "desctools/batchdsc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exit_codes.h"
#include "platform/testing/board.h"

namespace batchdsc {
namespace {

namespace dos = platform::dos;
using platform::testing::CrLf;
using platform::testing::TestBoard;

constexpr const char* kUploadDesc = "C:\\ZORV\\DOOR\\UDSC1.LST";
constexpr const char* kBatchList = "C:\\ZORV\\DOOR\\BTUP1.LST";
constexpr const char* kDoz = "C:\\FILES\\UP\\NODE1.DOZ";

// Rows 0-10 of the screen, trailing blanks removed, and the row the cursor ended on.
std::vector<std::string> ScreenRows(TestBoard& board, int rows) {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    std::string text = board.machine().console().row_text(r);
    text.erase(text.find_last_not_of(' ') + 1);
    out.push_back(text);
  }
  return out;
}

TEST(BatchdscEntry, EntryLinesInTheirPlaces) {
  EXPECT_EQ(DozEntry({"A", "B", "C"}), "{FI A C X\r\nB\r\n");
  EXPECT_EQ(DozEntry({"A", "B", "C"}).find("\r\n"), 9u);
  EXPECT_EQ(DozEntry({"", "", ""}), "{FI   X\r\n\r\n");
}

TEST(BatchdscEntry, ValueAndControlCodesDefusedColourCodesAndLoneBracesKept) {
  struct Case {
    std::string text;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"{PW", "(PW"},                          // a caller's password
      {"{FN {LN {SL {BN", "(FN (LN (SL (BN"},  // values
      {"{CS{PB{NS{CR", "(CS(PB(NS(CR"},        // screen and flow controls
      {"{FI", "(FI"},                          // the file name code in an uploader's text
      {"{2J", "(2J"},
      {"{C0{C9{CA{CF{G0{G7{CO{RC", "{C0{C9{CA{CF{G0{G7{CO{RC"},  // colours pass
      {"{", "{"},
      {"a { b", "a { b"},
      {"{{PW}", "{(PW}"},      // only the brace that starts the code
      {"{pw {Pw", "{pw {Pw"},  // the host's codes are upper case
      {"{ZZ {XY {P", "(ZZ {XY {P"},
      {"{CG {G8", "{CG {G8"},  // not in the table
  };
  for (const Case& c : cases) EXPECT_EQ(DefuseMacroCodes(c.text), c.written) << c.text;
  EXPECT_EQ(DozEntry({"GAME{PW.ZIP", "{C4Red {CS text", "{FN"}), "{FI GAME(PW.ZIP (FN X\r\n{C4Red (CS text\r\n");
}

class BatchdscRun : public ::testing::Test {
 protected:
  TestBoard board_;
};

TEST_F(BatchdscRun, BatchListOfTwoEntries) {
  board_.Write(kUploadDesc, CrLf({"1", "NOT.ZIP", "never read", "x"}));
  board_.Write(kBatchList, CrLf({"1", "ZORVUTIL.ZIP", "Sysop tools, version 2.1", "123456",
                                 "1", "GAME.ZIP", "A {C4red{C7 game", "2048"}));
  board_.MakeDir("C:\\FILES\\UP");
  ASSERT_EQ(board_.Run(&run, {kUploadDesc, kBatchList, kDoz}), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read(kDoz), CrLf({"{FI ZORVUTIL.ZIP 123456 X", "Sysop tools, version 2.1",
                                     "{FI GAME.ZIP 2048 X", "A {C4red{C7 game"}));
  EXPECT_EQ(board_.Files(), (std::vector<std::string>{"C/FILES/UP/NODE1.DOZ", "C/ZORV/DOOR/BTUP1.LST",
                                                      "C/ZORV/DOOR/UDSC1.LST"}));
}

TEST_F(BatchdscRun, ShortBatchListEndsInAnEntryOfEmptyParts) {
  board_.Write(kUploadDesc, "");
  board_.Write(kBatchList, CrLf({"1", "ONE.ZIP", "First", "10", "1"}));
  board_.MakeDir("C:\\FILES\\UP");
  ASSERT_EQ(board_.Run(&run, {kUploadDesc, kBatchList, kDoz}), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read(kDoz), CrLf({"{FI ONE.ZIP 10 X", "First", "{FI   X", ""}));
}

TEST_F(BatchdscRun, UploadDescriptionFileGivesOneEntry) {
  // Without a batch list, one entry of the upload description file, whatever else it holds;
  // LF line ends, a line longer than 255 characters cut.
  const std::string long_line(300, 'd');
  board_.Write(kUploadDesc, "1\nSOLO.ZIP\n" + long_line + "\n77\n1\nSECOND.ZIP\nno\n1\n");
  board_.Write("C:\\FILES\\UP\\NODE1.DOZ", "an old entry\r\n");
  for (const std::string& batch : {std::string(""), std::string("C:\\ZORV\\DOOR\\NONE.LST")}) {
    ASSERT_EQ(board_.Run(&run, {kUploadDesc, batch, kDoz}), 0) << board_.last_failure();
    EXPECT_EQ(board_.Read(kDoz), CrLf({"{FI SOLO.ZIP 77 X", long_line.substr(0, 255)}));
  }
}

TEST_F(BatchdscRun, ReadOnlyListsExist) {
  board_.Write(kUploadDesc, CrLf({"1", "RO.ZIP", "Read-only list", "5"}));
  ASSERT_EQ(board_.dos().SetAttributes(kUploadDesc, dos::kReadOnly), dos::kOk);
  board_.MakeDir("C:\\FILES\\UP");
  ASSERT_EQ(board_.Run(&run, {kUploadDesc, "", kDoz}), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read(kDoz), CrLf({"{FI RO.ZIP 5 X", "Read-only list"}));
  EXPECT_TRUE(FileExists(board_.dos(), kUploadDesc));
  EXPECT_FALSE(FileExists(board_.dos(), ""));
  EXPECT_FALSE(FileExists(board_.dos(), "C:\\ZORV\\DOOR"));
}

TEST_F(BatchdscRun, UsageTextWhenTheArgumentsDoNotFit) {
  const std::vector<std::string> usage(kUsage.begin(), kUsage.end());
  const std::vector<std::vector<std::string>> ways = {
      {},
      {kUploadDesc},
      {kUploadDesc, kBatchList},
      {kUploadDesc, kBatchList, ""},
      {"C:\\ZORV\\DOOR\\MISSING.LST", kBatchList, kDoz},  // even with a batch list there
      {"", kBatchList, kDoz},
      {"C:\\ZORV\\DOOR", kBatchList, kDoz},  // a directory is no list
  };
  for (const std::vector<std::string>& args : ways) {
    TestBoard board;
    board.Write(kUploadDesc, CrLf({"1", "A", "B", "C"}));
    board.Write(kBatchList, CrLf({"1", "A", "B", "C"}));
    board.MakeDir("C:\\FILES\\UP");
    EXPECT_EQ(board.Run(&run, args), platform::kExitUsage) << board.last_failure();
    EXPECT_EQ(ScreenRows(board, 11), usage);
    EXPECT_EQ(board.machine().console().CursorRow(), 11);
    EXPECT_FALSE(board.Exists(kDoz));
  }
  EXPECT_EQ(kUsage[1], "BATCHDSC Version 1.0  Mossgate to .DOZ Converter");
  EXPECT_EQ(kUsage[9], "BATCHDSC C:\\ZORV\\NODE1\\UDSC1.LST C:\\ZORV\\NODE1\\BTUP1.LST C:\\FILES\\UP\\NODE1.DOZ");
}

TEST_F(BatchdscRun, OutputNamedAsAnInputIsRefused) {
  const std::string upload = CrLf({"1", "A.ZIP", "first", "1"});
  const std::string batch = CrLf({"1", "B.ZIP", "second", "2"});
  struct Way {
    std::vector<std::string> args;
  };
  const std::vector<Way> ways = {
      {{kUploadDesc, kBatchList, "c:\\zorv\\door\\btup1.lst"}},
      {{kUploadDesc, kBatchList, "C:\\ZORV\\DOOR\\..\\DOOR\\UDSC1.LST"}},
      {{kUploadDesc, "", "C:/ZORV/DOOR/udsc1.lst"}},
  };
  for (const Way& way : ways) {
    TestBoard board;
    board.Write(kUploadDesc, upload);
    board.Write(kBatchList, batch);
    EXPECT_EQ(board.Run(&run, way.args, kFailureExitCode), kFailureExitCode) << way.args[2];
    EXPECT_NE(board.last_failure().find("nothing written"), std::string::npos) << board.last_failure();
    EXPECT_EQ(board.Read(kUploadDesc), upload);
    EXPECT_EQ(board.Read(kBatchList), batch);
    EXPECT_EQ(board.Files(), (std::vector<std::string>{"C/ZORV/DOOR/BTUP1.LST", "C/ZORV/DOOR/UDSC1.LST"}));
  }
}

TEST_F(BatchdscRun, FailedWriteLeavesTheOldDoz) {
  board_.Write(kUploadDesc, CrLf({"1", "A.ZIP", std::string(200, 'x'), "1"}));
  board_.Write(kDoz, "an old entry\r\n");
  board_.dos().faults().bytes_left = 16;
  EXPECT_EQ(board_.Run(&run, {kUploadDesc, "", kDoz}, kFailureExitCode), kFailureExitCode);
  EXPECT_NE(board_.last_failure().find("NODE1.DOZ"), std::string::npos) << board_.last_failure();
  EXPECT_EQ(board_.Read(kDoz), "an old entry\r\n");
  EXPECT_EQ(board_.Files(), (std::vector<std::string>{"C/FILES/UP/NODE1.DOZ", "C/ZORV/DOOR/UDSC1.LST"}));

  // A .DOZ whose directory is missing is a failure too, not a quiet end.
  TestBoard board;
  board.Write(kUploadDesc, CrLf({"1", "A.ZIP", "x", "1"}));
  EXPECT_EQ(board.Run(&run, {kUploadDesc, "", "C:\\NOWHERE\\NODE1.DOZ"}, kFailureExitCode), kFailureExitCode);
  EXPECT_EQ(board.Files(), std::vector<std::string>{"C/ZORV/DOOR/UDSC1.LST"});
}

}  // namespace
}  // namespace batchdsc
