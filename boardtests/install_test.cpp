// The suite installed with cmake --install into a prefix that is then moved: the programs find
// their stand-ins from where they are, and ZORV_STANDINS still names another folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::Finished;
using platform::testing::ReadHost;
using platform::testing::RunProcess;

constexpr const char* kPrograms[] = {"listward", "summalog", "tallydn", "tallyup", "fetchlst", "quillet", "forumist",
                                     "confbld",  "handover", "descconv", "venddesc", "dirappnd", "batchdsc"};
constexpr const char* kStandins[] = {"QSORT.EXE", "PKUNZIP.EXE", "PKXARC.EXE", "PKUNPAK.EXE", "PKZIP.EXE"};

TEST(Install, AMovedPrefixStillFindsItsStandinsAndZorvStandinsOverridesThem) {
  const platform::testing::TempDir dir;
  const fs::path build = fs::path(platform::testing::detail::kBuildPrograms).parent_path();
  const Finished installed = RunProcess(ZORV_CMAKE_COMMAND, {"--install", build.string(), "--prefix",
                                                             (dir.path() / "first").string()},
                                        {"PATH=/usr/bin:/bin"}, dir.path());
  ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
  fs::rename(dir.path() / "first", dir.path() / "moved");
  const fs::path prefix = dir.path() / "moved";
  for (const char* program : kPrograms) EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / program)) << program;
  for (const char* standin : kStandins)
    EXPECT_TRUE(fs::is_regular_file(prefix / "libexec/zorv" / standin)) << standin;
  EXPECT_FALSE(fs::exists(prefix / "bin/dos"));

  // LISTWARD sorts its index through QSORT and reads the upload's FILE_ID.DIZ through PKUNZIP.
  const fs::path board = dir.path() / "board";
  fs::copy(fs::path(ZORV_SOURCE_DIR) / "examples/board", board, fs::copy_options::recursive);
  const std::vector<std::string> env = platform::testing::BoardEnvironment(board);
  Finished run = RunProcess(prefix / "bin/listward", {}, env, board / "C/ZORV");
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(ReadHost(board / "C/ZORV/FIDX.DEF"), "");
  const std::string log = ReadHost(board / "C/ZORV/LISTWARD.LOG");
  EXPECT_EQ(log.find("not run"), std::string::npos) << log;

  // Another stand-in folder, here an empty one: the sort program is not found, and every place
  // LISTWARD reports to names it with the DOS PATH searched, that folder first.
  fs::create_directories(dir.path() / "none");
  std::vector<std::string> elsewhere = env;
  elsewhere.push_back("ZORV_STANDINS=" + (dir.path() / "none").string());
  fs::remove_all(board);
  fs::copy(fs::path(ZORV_SOURCE_DIR) / "examples/board", board, fs::copy_options::recursive);
  run = RunProcess(prefix / "bin/listward", {}, elsewhere, board / "C/ZORV");
  std::string none_dos = "Z:" + (dir.path() / "none").string();
  std::replace(none_dos.begin(), none_dos.end(), '/', '\\');
  const std::string line = "Sort not run: bad command or file name: QSORT, not found on the DOS PATH " + none_dos +
                           ";Z:\\usr\\bin;Z:\\bin";
  EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
  EXPECT_NE(run.out.find(line.substr(0, 79)), std::string::npos) << run.out;
  EXPECT_NE(ReadHost(board / "C/ZORV/LISTWARD.LOG").find(line), std::string::npos);
}

}  // namespace
