// Failures that end a run, seen as a shell or cron sees them: the exit code and one line on
// stderr that names the file and the cause, with the board left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::Finished;
using platform::testing::OutputLines;
using platform::testing::ReadHost;
using platform::testing::Start;
using platform::testing::TempDir;
using platform::testing::WriteHost;

// LISTWARD cannot make the location file's backup (a directory holds its name): it stops with
// 255 before anything is removed, and stderr names both files and the DOS error behind it.
TEST(Failures, ListwardSaysWhichBackupFailedAndWhy) {
  TempDir dir;
  const fs::path c = dir.path() / "C";
  const std::string names = "A.ZIP          1\r\n";
  WriteHost(c / "LISTWARD.CFG", "LOGFILE C:\\RUN.LOG\r\nFILESPEC C:\\FILES\\*.*\r\n");
  WriteHost(c / "FIDX.DEF", names);
  WriteHost(c / "LIDX.DEF", "C:\\FILES\\" + std::string(54, ' ') + ".\r\n");
  WriteHost(c / "FILES/A.ZIP", "1");
  fs::create_directories(c / "LIDX.BAK");
  const Finished end = Start("listward", {}, dir.path(), c);
  EXPECT_EQ(end.exit_code, 255) << end.err;
  const std::vector<std::string> err = OutputLines(end.err);
  ASSERT_EQ(err.size(), 1u) << end.err;
  EXPECT_TRUE(err[0].starts_with("LISTWARD: Backup of LIDX.DEF to LIDX.BAK failed (error ")) << err[0];
  EXPECT_NE(err[0].find("; DOS error "), std::string::npos) << err[0];
  EXPECT_EQ(ReadHost(c / "FIDX.DEF"), names);
}

}  // namespace
