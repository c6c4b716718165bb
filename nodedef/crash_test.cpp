// HANDOVER and DESCCONV, failed at every file operation and stopped dead at every change.
#include <gtest/gtest.h>

#include "nodedef/definition_fixture.h"
#include "nodedef/descconv.h"
#include "nodedef/handover.h"
#include "platform/testing/fault_harness.h"

namespace {

using platform::testing::CrashScenario;
using platform::testing::ExpectCrashSafe;
using platform::testing::TestBoard;

TEST(NodedefCrash, HandoverWritesTheDoorsDataFile) {
  CrashScenario scenario;
  scenario.board = {};
  scenario.prepare = [](TestBoard& board) {
    board.Write("C:\\ZORV\\ZORV1PC.DEF", nodedef::testing::DefinitionFixture().OnePerLine());
    board.Write("C:\\DOORS\\PCBOARD.DAT", "old door data\r\n");
  };
  scenario.run = [](TestBoard& board) {
    return board.Run(&handover::run, {"/c:\\zorv\\zorv1pc.def", "/c:\\doors", "/2"}, handover::kFailureExitCode);
  };
  scenario.failures = {handover::kFailureExitCode};
  ExpectCrashSafe("HANDOVER", scenario);
}

// The answers are typed inside run, not in prepare, so each run queues its own. They come in the
// order DESCCONV asks: the definition file, then the output file, each ended by a carriage return.
TEST(NodedefCrash, DescconvListsTheExampleDefinition) {
  CrashScenario scenario;
  scenario.prepare = [](TestBoard& board) { platform::testing::CopyExampleBoard(board); };
  scenario.run = [](TestBoard& board) {
    board.screen().ScriptText("zorv-pc.def\rlisting.txt\r");
    return board.Run(&descconv::run, {}, descconv::kStoppedExitCode);
  };
  scenario.failures = {descconv::kStoppedExitCode};
  ExpectCrashSafe("DESCCONV", scenario);
}

}  // namespace
