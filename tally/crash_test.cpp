// TALLYDN and TALLYUP in both modes on the example board's count files, failed at every file
// operation and stopped dead at every change.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/testing/fault_harness.h"
#include "tally/tallydn.h"
#include "tally/tallyup.h"

namespace tally {
namespace {

using platform::testing::CrashScenario;
using platform::testing::ExpectCrashSafe;
using platform::testing::RunToEnd;
using platform::testing::TestBoard;

CrashScenario OnTheExample(platform::ProgramRun run, const char* config) {
  CrashScenario scenario;
  scenario.board = {};
  scenario.prepare = [](TestBoard& board) {
    platform::testing::CopyExampleFolder(board, "C:\\ZORV\\TALLY");
  };
  scenario.run = [run, config](TestBoard& board) { return RunToEnd(board, run, {config}); };
  scenario.failures = {tallyup::kFailureExitCode};
  return scenario;
}

TEST(TallyCrash, TallyDnTakesTheCountsOut) {
  ExpectCrashSafe("TALLYDN", OnTheExample(&tallydn::run, "C:\\ZORV\\TALLY\\TALLYDN.CFG"));
}

TEST(TallyCrash, TallyUpAddsTheCountsBackAsANewList) {
  CrashScenario scenario = OnTheExample(&tallyup::run, "C:\\ZORV\\TALLY\\TALLYUP.CFG");
  const auto copy = scenario.prepare;
  scenario.prepare = [copy](TestBoard& board) {
    copy(board);
    // The list without its counts and the counts, as TALLYDN leaves them.
    if (RunToEnd(board, &tallydn::run, {"C:\\ZORV\\TALLY\\TALLYDN.CFG"}) != 0)
      throw std::runtime_error("TALLYDN failed: " + board.last_failure());
  };
  ExpectCrashSafe("TALLYUP add", scenario);
}

TEST(TallyCrash, TallyUpUpdatesTheChainOfLists) {
  CrashScenario scenario = OnTheExample(&tallyup::run, "C:\\ZORV\\TALLY\\UPDATE.CFG");
  const auto copy = scenario.prepare;
  scenario.prepare = [copy](TestBoard& board) {
    copy(board);
    board.Write("C:\\ZORV\\TALLY\\FETCHED.LST", "CHESS.ZIP,1\r\nMAZE.ZIP,1\r\nOLDGAME.ZIP,1\r\nMAZE.ZIP,1\r\n");
  };
  // The counts are added to the lists' own, each list renamed in after its pass: a second run adds
  // them again.
  scenario.repeatable = false;
  ExpectCrashSafe("TALLYUP update", scenario);
}

}  // namespace
}  // namespace tally
