// FETCHLST on the example board's request log, failed at every file operation and stopped dead
// at every change.
#include <gtest/gtest.h>


#include "fetchlst/fetchlst.h"
#include "platform/testing/fault_harness.h"

namespace fetchlst {
namespace {

using platform::testing::CrashScenario;
using platform::testing::RunToEnd;
using platform::testing::TestBoard;

TEST(FetchLstCrash, RequestsIntoTheCountList) {
  CrashScenario scenario;
  scenario.board = {};
  scenario.prepare = [](TestBoard& board) {
    platform::testing::CopyExampleFolder(board, "C:\\ZORV\\TALLY");
  };
  scenario.run = [](TestBoard& board) {
    return RunToEnd(board, &fetchlst::run,
                    {"/C:\\ZORV\\TALLY\\REQUESTS.LOG", "/C:\\ZORV\\TALLY\\FETCHED.LST", "/C:\\ZORV\\TALLY\\MAGIC.DAT"});
  };
  scenario.failures = {kFailureExitCode};
  // The requests are added to the count list: a second run adds them again.
  scenario.repeatable = false;
  platform::testing::ExpectCrashSafe("FETCHLST", scenario);
}

}  // namespace
}  // namespace fetchlst
