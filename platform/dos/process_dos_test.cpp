#include "platform/dos/process_dos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/board.h"

namespace platform::dos {
namespace {

namespace fs = std::filesystem;

TEST(ProcessDos, DrivesFromTheEnvironmentLocksInItsFolder) {
  const platform::testing::TempDir dir;
  fs::create_directories(dir.path() / "board");
  fs::create_directories(dir.path() / "locks");
  Environment env;
  env.Set("ZORV_DRIVES", "C=" + (dir.path() / "board").string());
  env.Set("ZORV_LOCKDIR", (dir.path() / "locks").string());
  const std::unique_ptr<Dos> dos = ProcessDos(env);
  EXPECT_EQ(dos->drives().roots.at('C'), dir.path() / "board");
  EXPECT_EQ(dos->drives().roots.at('Z'), fs::path("/"));
  EXPECT_EQ(dos->host_cwd(), fs::current_path());

  bool acquired = false;
  ASSERT_EQ(dos->AcquireNamedLock("TALLY", acquired), kOk);
  EXPECT_TRUE(acquired);
  EXPECT_FALSE(fs::is_empty(dir.path() / "locks"));
  EXPECT_EQ(dos->ReleaseNamedLock("TALLY"), kOk);
}

TEST(ProcessDos, WithoutTheVariablesTheDefaultDrives) {
  const std::unique_ptr<Dos> dos = ProcessDos(Environment());
  EXPECT_EQ(dos->drives().roots.at('C'), fs::path("/"));
  EXPECT_EQ(dos->drives().roots.at('Z'), fs::path("/"));
  EXPECT_EQ(dos->drives().roots.count('D'), 0u);
}

}  // namespace
}  // namespace platform::dos
