// What a program checks before it starts, and what it says when an outside program is missing,
// each shown in a real process on a copy of the example board as cron would start it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/board.h"
#include "platform/testing/process.h"
#include "platform/testing/tmux.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::Finished;
using platform::testing::OutputLines;
using platform::testing::ReadHost;

std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadHost(entry.path());
  return files;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy(fs::path(ZORV_SOURCE_DIR) / "examples/board", board(), fs::copy_options::recursive); }

  fs::path board() const { return dir_.path() / "board"; }

  // The board's environment with ZORV_DRIVES (and any other variable given) replaced.
  std::vector<std::string> Environment(const std::vector<std::string>& replaced) const {
    std::vector<std::string> env = platform::testing::BoardEnvironment(dir_.path() / "io-root");
    for (const std::string& variable : replaced) {
      const std::string name = variable.substr(0, variable.find('=') + 1);
      std::erase_if(env, [&name](const std::string& v) { return v.rfind(name, 0) == 0; });
      env.push_back(variable);
    }
    return env;
  }

  Finished Run(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
               const fs::path& cwd) {
    return platform::testing::RunProcess(fs::path(platform::testing::detail::kBuildPrograms) / program, args, env,
                                         cwd);
  }

  std::string drive_c() const { return "C=" + (board() / "C").string(); }

  platform::testing::TempDir dir_;
};

// A ZORV_DRIVES that is wrong stops the program with 64 before it touches the board, its one line
// on stderr naming the variable, the part that is wrong and the form expected.
TEST_F(StartupTest, AWrongDriveMappingStopsEveryKindOfProgramBeforeItBegins) {
  const std::map<std::string, std::string> before = Files(board());
  const struct {
    std::string drives;
    std::string names;
  } cases[] = {
      {drive_c() + ";D/mnt/cd", "\"D/mnt/cd\" is not a drive mapping"},
      {drive_c() + ";c=/srv", "drive C: is given twice"},
      {drive_c() + ";D=mnt/cd", "drive D: maps to the relative path \"mnt/cd\""},
  };
  for (const auto& c : cases) {
    for (const std::string program : {"dirappnd", "listward", "quillet"}) {
      const Finished run = Run(program, {}, Environment({"ZORV_DRIVES=" + c.drives}), board() / "C/ZORV/DIR");
      EXPECT_EQ(run.exit_code, 64) << program << " " << c.drives << "\n" << run.out << run.err;
      const std::vector<std::string> lines = OutputLines(run.err);
      ASSERT_EQ(lines.size(), 1u) << program << "\n" << run.err;
      EXPECT_NE(lines[0].find("ZORV_DRIVES: " + c.names), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find("as in C=/srv/bbs;D=/mnt/cdrom"), std::string::npos) << lines[0];
    }
  }
  EXPECT_EQ(Files(board()), before);
}

TEST_F(StartupTest, AWorkingDirectoryNoDriveMapsStopsTheProgram) {
  const std::map<std::string, std::string> before = Files(board());
  fs::create_directories(dir_.path() / "elsewhere");
  const Finished run =
      Run("dirappnd", {}, Environment({"ZORV_DRIVES=" + drive_c() + ";Z="}), dir_.path() / "elsewhere");
  EXPECT_EQ(run.exit_code, 64) << run.out << run.err;
  const std::vector<std::string> lines = OutputLines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_EQ(lines[0].rfind("DIRAPPND: the working directory " + (dir_.path() / "elsewhere").string() +
                               " is on no drive (ZORV_DRIVES maps " + drive_c() + ")",
                           0),
            0u)
      << lines[0];
  EXPECT_EQ(Files(board()), before);
}

// A drive whose directory is missing (a CD-ROM not mounted) is warned of once, and the program
// does its job on the drives that are there.
TEST_F(StartupTest, AMissingDriveDirectoryIsAWarningAndTheRunGoesOn) {
  const std::string cdrom = (dir_.path() / "cdrom").string();
  const Finished run =
      Run("dirappnd", {}, Environment({"ZORV_DRIVES=" + drive_c() + ";D=" + cdrom}), board() / "C/ZORV/DIR");
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(OutputLines(run.err), std::vector<std::string>{"DIRAPPND: warning: ZORV_DRIVES: drive D: maps to " +
                                                           cdrom +
                                                           ", which is not a directory; the drive is not ready "
                                                           "until it is there"});
  EXPECT_EQ(ReadHost(board() / "C/ZORV/DIR/APPEND.FMS"), "");
}

// On a terminal TERM calls dumb the full-screen editors refuse in one line, touching nothing, and
// a batch program writes its plain lines.
TEST_F(StartupTest, ADumbTerminalGetsPlainLinesAndNoFullScreenEditor) {
  if (!platform::testing::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  const std::map<std::string, std::string> before = Files(board());
  const std::vector<std::string> env = {"TERM=dumb", "ZORV_DRIVES=" + drive_c(), "ZORV_DELAYS=off"};
  const fs::path programs = platform::testing::detail::kBuildPrograms;
  for (const std::string editor : {"quillet", "forumist"}) {
    const platform::testing::Terminal terminal(programs / editor, {}, env, board() / "C/ZORV");
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.WaitForEnd()) << terminal.Pane();
    EXPECT_EQ(terminal.ExitCode(), 1) << terminal.Pane();
    EXPECT_TRUE(terminal.WaitFor("needs a full-screen terminal, and TERM=dumb cannot place the cursor"))
        << terminal.Pane();
    EXPECT_TRUE(terminal.LeftAsFound());
  }
  EXPECT_EQ(Files(board()), before);

  const platform::testing::Terminal batch(programs / "dirappnd", {}, env, board() / "C/ZORV/DIR");
  ASSERT_TRUE(batch.started());
  ASSERT_TRUE(batch.WaitForEnd()) << batch.Pane();
  EXPECT_EQ(batch.ExitCode(), 0) << batch.Pane();
  EXPECT_EQ(batch.PaneInColour().find("\x1b["), std::string::npos) << batch.PaneInColour();
  EXPECT_TRUE(batch.LeftAsFound());
  EXPECT_EQ(ReadHost(board() / "C/ZORV/DIR/APPEND.FMS"), "");
}

}  // namespace
