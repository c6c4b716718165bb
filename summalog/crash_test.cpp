// SUMMALOG on the example board, its list written and packed into its archive, failed at every
// file operation and stopped dead at every change.
#include <gtest/gtest.h>

#include "platform/testing/fault_harness.h"
#include "summalog/run_state.h"
#include "summalog/summalog.h"

namespace summalog {
namespace {

using platform::testing::CrashScenario;
using platform::testing::TestBoard;

class SummalogCrash : public ::testing::TestWithParam<int> {};

TEST_P(SummalogCrash, TheListAndItsArchive) {
  CrashScenario scenario;
  scenario.board = {"C", platform::DateTime{1994, 4, 3, 9, 0, 0}, "C:\\ZORV"};
  scenario.prepare = [](TestBoard& board) { platform::testing::CopyExampleBoard(board); };
  scenario.run = [](TestBoard& board) {
    const int code = board.Run(&summalog::run, {}, kFailureExitCode);
    board.machine().console().Shutdown();
    return code;
  };
  scenario.failures = {kStopExitCode, kFailureExitCode};
  // The sorted work file and the archive being packed, which the next run makes afresh.
  scenario.leftovers = {"C/ZORV/ALLFILES/SUMMALOG.TMP", "C/ZORV/ALLFILES/SUMMALOG.$$Z"};
  scenario.archives = {"C/ZORV/ALLFILES/ALLFILES.ZIP"};
  platform::testing::ExpectCrashSafe("SUMMALOG", scenario, {.budget = 40, .shard = GetParam(), .shards = 2});
}

INSTANTIATE_TEST_SUITE_P(Shards, SummalogCrash, ::testing::Range(0, 2));

}  // namespace
}  // namespace summalog
