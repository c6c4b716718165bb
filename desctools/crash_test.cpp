// DIRAPPND and BATCHDSC on the example board, failed at every file operation and stopped dead at
// every change.
#include <gtest/gtest.h>

#include "desctools/batchdsc.h"
#include "desctools/dirappnd.h"
#include "platform/exit_codes.h"
#include "platform/testing/fault_harness.h"

namespace {

using platform::testing::CrashScenario;
using platform::testing::ExpectCrashSafe;
using platform::testing::TestBoard;

TEST(DesctoolsCrash, DirappndAppendsTheWaitingLines) {
  CrashScenario scenario;
  scenario.board = {};
  scenario.prepare = [](TestBoard& board) { platform::testing::CopyExampleBoard(board); };
  scenario.run = [](TestBoard& board) { return board.Run(&dirappnd::run); };
  // The journal of an append under way, which the next run finishes and removes; READTEMP.TXT
  // keeps the last line a run took, so after a recovering run it is that run's.
  scenario.leftovers = {"C/ZORV/DIR/DIRAPPND.$$$"};
  scenario.logs = {"C/ZORV/DIR/READTEMP.TXT"};
  // A failure ends with its DOS error number.
  scenario.failures.clear();
  for (int code = 1; code <= 90; ++code) scenario.failures.push_back(code);
  ExpectCrashSafe("DIRAPPND", scenario);
}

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
  // An input it cannot open is one that is not there: the usage exit.
  scenario.failures = {batchdsc::kFailureExitCode, platform::kExitUsage};
  ExpectCrashSafe("BATCHDSC", scenario);
}

}  // namespace
