/*
 * Drives RunMain in process with tiny program functions, comparing its exit code and the captured
 * stderr text, then checks FailureLine's wording against a temporary board. The functions stand
 * for a normal return, a DOS failure and a failure after a fixed exit code.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/dos/file.h"
#include "platform/testing/board.h"

namespace platform {
namespace {

// RunMain drops argv[0], so argv {prog, a, b} arrives as args {a, b}; the 4 shows that both came
// through in order.
int Returns(std::span<const std::string> args, Machine&) { return args.size() == 2 && args[1] == "b" ? 4 : 0; }
int ThrowsDos(std::span<const std::string>, Machine&) {
  throw dos::DosFailure("opening", "C:\\ZORV\\FMS.DIR", dos::kFileNotFound);
}
// SetExitCode keeps the low byte, so 0x105 becomes 5, which must win over the default failure_code
// of 1 although the run throws.
int FixesAndThrows(std::span<const std::string>, Machine& machine) {
  machine.SetExitCode(0x105);
  throw std::runtime_error("went wrong");
}

// RunMain on this process's machine: stdout is not a terminal under the test runner.
TEST(RunMain, ExitCodesAndTheOneLineReport) {
  char name[] = "prog";
  char a[] = "a";
  char b[] = "b";
  char* argv[] = {name, a, b, nullptr};

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunMain(3, argv, {.help = {"PROG", "prog", "", true}, .run = &Returns}), 4);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunMain(1, argv, {.help = {"PROG", "prog", "", true}, .run = &ThrowsDos, .failure_code = 3}), 3);
  const std::string line = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(line.starts_with("PROG: ")) << line;
  EXPECT_NE(line.find("C:\\ZORV\\FMS.DIR"), std::string::npos) << line;
  EXPECT_NE(line.find("DOS error 2"), std::string::npos) << line;
  // The first newline being the last character proves that the report is a single line.
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunMain(1, argv, {.help = {"PROG", "prog", "", true}, .run = &FixesAndThrows}), 5);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "PROG: went wrong\n");
}

// The stderr line of a DOS failure names the file's host path beside its DOS name, once, whether
// the line gives the name as the program did or in full; other failures keep their text.
TEST(FailureLine, ADosFailureGivesTheHostPathBehindTheName) {
  platform::testing::TestBoard board;
  board.Write("C:\\ZORV\\LISTWARD.CFG", "");
  // Lets the bare names in the cases below resolve to C:\ZORV.
  ASSERT_EQ(board.dos().ChangeDirectory("C:\\ZORV"), dos::kOk);
  const std::string host = board.Host("C:\\ZORV").string();
  const struct {
    dos::DosFailure failure;
    std::string line;
  } cases[] = {
      {dos::DosFailure("cannot open", "C:\\ZORV\\LISTWARD.LOG", dos::kPathNotFound),
       "cannot open: C:\\ZORV\\LISTWARD.LOG (" + host + "/LISTWARD.LOG): DOS error 3 (Path not found)"},
      {dos::DosFailure("cannot open", "listward.cfg", dos::kAccessDenied),
       "cannot open: C:\\ZORV\\LISTWARD.CFG (" + host + "/LISTWARD.CFG): DOS error 5 (Access denied)"},
      {dos::DosFailure(dos::DosFailure::Line{"cannot replace C:\\ZORV\\LISTWARD.CFG, which is the host's"},
                       "LISTWARD.CFG", dos::kAccessDenied),
       "cannot replace C:\\ZORV\\LISTWARD.CFG (" + host + "/LISTWARD.CFG), which is the host's"},
      {dos::DosFailure("cannot open", "", dos::kFileNotFound), "cannot open: DOS error 2 (File not found)"},
  };
  // In turn: a full name in the line; a bare lower-case name, replaced by the full one; a full
  // name in the line while file() is bare; no file, which leaves the line alone.
  for (const auto& c : cases) EXPECT_EQ(FailureLine(c.failure, board.dos()), c.line);
  EXPECT_EQ(FailureLine(std::runtime_error("went wrong"), board.dos()), "went wrong");
}

}  // namespace
}  // namespace platform
