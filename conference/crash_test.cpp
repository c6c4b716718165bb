// CONFBLD, failed at every file operation and stopped dead at every change.
#include <gtest/gtest.h>

#include <string>

#include "conference/confbld.h"
#include "platform/testing/fault_harness.h"

namespace confbld {
namespace {

using platform::testing::CrashScenario;
using platform::testing::TestBoard;

TEST(ConfbldCrash, ANewControlFileFromTheNumberFile) {
  CrashScenario scenario;
  scenario.board = {};
  scenario.prepare = [](TestBoard& board) {
    board.Write("C:\\ZORV\\CONFMAIL.NUM", "1,C:\\ZORV\\GENU.DAT,C:\\ZORV\\GENM.DAT,General chat\r\n");
    board.Write("C:\\CONFMAIL.NEW", "1,OLD,,1,1,U,N,U,M,Old\r\n");
  };
  scenario.run = [](TestBoard& board) {
    // The number file's name, the six answers and the key on the review screen.
    board.screen().ScriptText("C:\\ZORV\\CONFMAIL.NUM\rgeneral\rfido_gen\r10\r20\ru\rn\r\r");
    return board.Run(&confbld::run, {}, kFailureExitCode);
  };
  scenario.failures = {kFailureExitCode};
  platform::testing::ExpectCrashSafe("CONFBLD", scenario);
}

}  // namespace
}  // namespace confbld
