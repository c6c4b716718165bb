// The example board's download count files: the demo's round trip works on them.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/board.h"
#include "tally/tallydn.h"
#include "tally/tallyup.h"
#include "tally/test_support.h"

namespace tally {
namespace {


void CopyExample(platform::testing::TestBoard& board) { platform::testing::CopyExampleFolder(board, "C:\\ZORV\\TALLY"); }

TEST(TallyExampleBoard, TallyDnThenTallyUpGivesTheListBack) {
  platform::testing::TestBoard board;
  CopyExample(board);
  // Read before either run, as the reference the rebuilt list must match.
  const std::string list = board.Read("C:\\ZORV\\TALLY\\FMS.DIR");
  ASSERT_EQ(testing::RunToEnd(board, &tallydn::run, {"C:\\ZORV\\TALLY\\TALLYDN.CFG"}), 0)
      << board.screen().stderr_text();
  // TALLYDN writes no line for a count of 0, so these three are the entries with downloads.
  EXPECT_EQ(board.Read("C:\\ZORV\\TALLY\\FMS.CNT"), "CHESS.ZIP,41\r\nMAZE.ZIP,7\r\nUNPACK.ZIP,123\r\n");
  ASSERT_EQ(testing::RunToEnd(board, &tallyup::run, {"C:\\ZORV\\TALLY\\TALLYUP.CFG"}), 0)
      << board.screen().stderr_text();
  EXPECT_EQ(board.Read("C:\\ZORV\\TALLY\\FMSBACK.DIR"), list);
  // Each 89-byte line, line end included, loses its five-character count field and becomes 84: ten
  // lines would go from 890 bytes to 840.
  EXPECT_EQ(board.Read("C:\\ZORV\\TALLY\\FMSNOCNT.DIR").size(), list.size() / 89 * 84);
}

}  // namespace
}  // namespace tally
