// VENDDESC on the example board's upload, failed at every file operation and stopped dead at
// every change: the FILE_ID.DIZ it writes, and the work files it unpacks and removes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/testing/fault_harness.h"
#include "platform/testing/process.h"
#include "venddesc/venddesc.h"

namespace venddesc {
namespace {

using platform::testing::CrashScenario;
using platform::testing::TestBoard;

TEST(VendDescCrash, TheExampleBoardsPackage) {
  CrashScenario scenario;
  scenario.board = {};
  scenario.prepare = [](TestBoard& board) {
    board.Write("C:\\UPLOADS\\SYSKIT.ZIP",
                platform::testing::ReadHost(std::string(ZORV_SOURCE_DIR) + "/examples/board/C/UPLOADS/SYSKIT.ZIP"));
    if (board.machine().exec().Run("PKUNZIP -o C:\\UPLOADS\\SYSKIT.ZIP VENDINFO.DIZ > nul").exit_code != 0)
      throw std::runtime_error("VENDINFO.DIZ could not be unpacked");
  };
  scenario.run = [](TestBoard& board) { return board.Run(&venddesc::run, {"VENDINFO.DIZ", "FILE_ID.DIZ"}); };
  // The package's record, unpacked from behind the DIZ's text, which the next run unpacks again.
  scenario.leftovers = {"C/VI_TEMP.ZIP", "C/VENDDATA"};
  platform::testing::ExpectCrashSafe("VENDDESC", scenario);
}

}  // namespace
}  // namespace venddesc
