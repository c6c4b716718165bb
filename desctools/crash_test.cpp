// BATCHDSC on the example board, failed at every file operation and stopped dead at
// every change.
#include <gtest/gtest.h>

#include "desctools/batchdsc.h"
#include "platform/testing/fault_harness.h"

namespace {

using platform::testing::CrashScenario;
using platform::testing::ExpectCrashSafe;
using platform::testing::TestBoard;

TEST(DesctoolsCrash, BatchdscWritesTheNodesDescriptions) {
  CrashScenario scenario;
  scenario.board = {};
  scenario.prepare = [](TestBoard& board) {
    platform::testing::CopyExampleBoard(board);
    board.MakeDir("C:\\FILES\\UP");
  };
  scenario.run = [](TestBoard& board) {
    return board.Run(&batchdsc::run, {"C:\\ZORV\\DOOR\\UDSC1.LST", "C:\\ZORV\\DOOR\\BTUP1.LST", "C:\\FILES\\UP\\NODE1.DOZ"},
                     batchdsc::kFailureExitCode);
  };
  scenario.failures = {batchdsc::kFailureExitCode};
  ExpectCrashSafe("BATCHDSC", scenario);
}

}  // namespace
