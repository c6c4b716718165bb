/*
 * Checks what DriveReady, SetExitCode and RetraceDelay give back: a drive result, a program exit
 * code, and time passed on the board's clock. DosServices works on the same TestBoard machine that
 * the test prepares and then inspects, so faults and missing folders must be set up before the
 * call that should meet them.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "dosserv/dosserv.h"
#include "platform/testing/board.h"

namespace dosserv {
namespace {

using platform::testing::BoardOptions;
using platform::testing::TestBoard;

BoardOptions Drives(std::string letters) {
  BoardOptions options;
  options.drives = std::move(letters);
  return options;
}

TEST(DosservDriveReady, ResultsThroughTheFaultSeam) {
  TestBoard board(Drives("CD"));
  DosServices dos(board.machine());
  // D stays one of the board's drives and only answers not ready, which sets its result 2 apart
  // from the 3 for Q.
  board.dos().faults().not_ready.push_back('D');
  struct Case {
    std::string drive;
    int result;
  };
  // The letter's low 5 bits pick the drive: 'C' (0x43) and 'c' (0x63) both give 3, and the path
  // after it is not looked at.
  for (const Case& c : std::vector<Case>{{"C", 0},
                                         {"c:\\whatever", 0},
                                         {"", 0},   // the default drive
                                         {"D", 2},  // not ready
                                         {"d", 2},
                                         {"Q", 3}}) {  // no drive behind the letter: DOS refuses
    // DriveReady stores 0 to 3, so a result left unset would show as -1.
    int result = -1;
    dos.DriveReady(c.drive, result);
    EXPECT_EQ(result, c.result) << c.drive;
  }
}

TEST(DosservDriveReady, MissingRootIsNotReady) {
  TestBoard board(Drives("CE"));
  std::filesystem::remove_all(board.Host("E:\\"));
  DosServices dos(board.machine());
  int result = -1;
  dos.DriveReady("E", result);
  EXPECT_EQ(result, 2);
}

int FixesItsExitCode(std::span<const std::string> args, platform::Machine& machine) {
  DosServices dos(machine);
  for (const std::string& code : args) dos.SetExitCode(std::stoi(code));
  // This is the exit code only while no code was set, as the case with an empty list shows.
  return 1;
}

TEST(DosservSetExitCode, TheLastCodeGivenIsTheProgramsExitCode) {
  struct Case {
    std::vector<std::string> codes;
    int exit_code;
  };
  for (const Case& c : std::vector<Case>{{{}, 1},
                                         {{"255"}, 255},
                                         {{"255", "0"}, 0},
                                         {{"263"}, 7},  // low 8 bits
                                         {{"-1"}, 255}}) {
    TestBoard board;
    EXPECT_EQ(board.Run(&FixesItsExitCode, c.codes), c.exit_code);
  }
}

TEST(DosservRetraceDelay, WaitsTheRetraceCyclesOnTheClock) {
  TestBoard board;
  DosServices dos(board.machine());
  const std::int64_t start = board.clock().MonotonicMicros();
  dos.RetraceDelay(0);
  EXPECT_EQ(board.clock().MonotonicMicros(), start);
  // One count lasts about 31.78 microseconds (1,000,000 / 31469); the check allows 1,000
  // microseconds either way.
  dos.RetraceDelay(31469);  // one second of scan lines
  EXPECT_NEAR(static_cast<double>(board.clock().MonotonicMicros() - start), 1e6, 1e3);
}

}  // namespace
}  // namespace dosserv
