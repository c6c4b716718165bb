// The built program end to end: with stdout piped it writes plain lines and a piped ESC aborts
// it; in a real terminal (tmux) it shows its title and badges in colour and leaves the terminal
// as it found it.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/board.h"
#include "platform/testing/process.h"
#include "platform/testing/tmux.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::Finished;
using platform::testing::ReadHost;
using platform::testing::TempDir;
using platform::testing::Terminal;
using platform::testing::WriteHost;

const fs::path kProgram = fs::path(ZORV_BIN_DIR) / "listward";

// The program's environment with `dir` as drive C:; timed waits as `delays` says.
std::vector<std::string> Environment(const fs::path& dir, const std::string& delays) {
  return {"ZORV_DRIVES=C=" + dir.string(), "ZORV_DELAYS=" + delays, "PATH=/usr/bin:/bin"};
}

// Runs the program in `dir` (drive C:) with stdin from `input` and stdout and stderr piped.
Finished RunPiped(const fs::path& dir, const std::string& input) {
  return platform::testing::RunProcess(kProgram, {}, Environment(dir, "off"), dir, input);
}

const std::string kIndex = "A.ZIP          1\r\n";

void WriteBoard(const fs::path& dir, const std::vector<std::string>& config) {
  std::string text;
  for (const std::string& line : config) text += line + "\r\n";
  WriteHost(dir / "LISTWARD.CFG", text);
  WriteHost(dir / "FIDX.DEF", kIndex);
  fs::create_directories(dir / "FILES");
}

TEST(ListwardEndToEnd, PipedOutputIsPlainLines) {
  TempDir dir;
  WriteBoard(dir.path(), {"LOGFILE C:\\RUN.LOG", "FILESPEC C:\\FILES\\*.ZIP", "FMSFILE C:\\FILES\\FMS.DIR"});
  const Finished outcome = RunPiped(dir.path(), "");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(outcome.out.rfind("LISTWARD v3.2", 0), 0u) << outcome.out;
  EXPECT_NE(outcome.out.find(" ≡ZORV≡"), std::string::npos);
  EXPECT_NE(outcome.out.find("Configuration File Used ......................... LISTWARD.CFG\n"), std::string::npos);
  EXPECT_NE(outcome.out.find("\nNo Files to Process!\n"), std::string::npos);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadHost(dir.path() / "FIDX.DEF"), kIndex);
  EXPECT_NE(ReadHost(dir.path() / "RUN.LOG").find("No Files to Process!\r\n"), std::string::npos);
}

TEST(ListwardEndToEnd, PipedEscAborts) {
  TempDir dir;
  WriteBoard(dir.path(), {"LOGFILE C:\\RUN.LOG", "FILESPEC C:\\FILES\\*.*"});
  const Finished outcome = RunPiped(dir.path(), "\x1b");
  EXPECT_EQ(outcome.exit_code, 255) << outcome.err;
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos);
  EXPECT_NE(outcome.out.find(" ≡LISTWARD Aborted!≡"), std::string::npos) << outcome.out;
  // ESC came before the first line of the configuration: nothing was read, backed up or logged.
  EXPECT_EQ(ReadHost(dir.path() / "FIDX.DEF"), kIndex);
  EXPECT_FALSE(fs::exists(dir.path() / "FIDX.BAK"));
  EXPECT_FALSE(fs::exists(dir.path() / "RUN.LOG"));
}

TEST(ListwardEndToEnd, AMissingConfigurationIsOneLineAnd255) {
  TempDir dir;
  const Finished outcome = RunPiped(dir.path(), "");
  EXPECT_EQ(outcome.exit_code, 255);
  EXPECT_NE(outcome.out.find("\n Bad or Missing configuration file LISTWARD.CFG!\n"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.err, "LISTWARD: Bad or Missing configuration file LISTWARD.CFG!\n");
}

// --- In a terminal.

TEST(ListwardEndToEnd, InATerminal) {
  if (!platform::testing::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  WriteBoard(dir.path(), {"FILESPEC C:\\FILES\\*.ZIP", "FMSFILE C:\\FILES\\FMS.DIR"});
  const Terminal t(kProgram, {}, Environment(dir.path(), "off"), dir.path());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitForEnd()) << "the program did not end";
  EXPECT_EQ(t.ExitCode(), 0);
  // The terminal's settings are those from before the run, the cursor is shown and the normal
  // screen is in use.
  EXPECT_TRUE(t.LeftAsFound());

  const std::string pane = t.PaneInColour();
  const std::size_t title = pane.find("LISTWARD v3.2");
  ASSERT_NE(title, std::string::npos) << pane;
  // The title's colours (bright cyan on blue) stand in front of it, the badges' (white on green,
  // white on red) in front of theirs.
  const std::string before_title = pane.substr(pane.rfind('\n', title) + 1, title - pane.rfind('\n', title) - 1);
  EXPECT_NE(before_title.find("44"), std::string::npos) << before_title;
  const std::size_t zorv = pane.find("≡ZORV≡");
  const std::size_t mosg = pane.find("≡MOSG≡");
  ASSERT_NE(zorv, std::string::npos);
  ASSERT_NE(mosg, std::string::npos);
  const std::string row = pane.substr(pane.rfind('\n', zorv) + 1, pane.find('\n', mosg) - pane.rfind('\n', zorv) - 1);
  EXPECT_NE(row.find("42"), std::string::npos) << row;
  EXPECT_NE(row.find("41"), std::string::npos) << row;
  EXPECT_NE(pane.find("No Files to Process!"), std::string::npos);
}

TEST(ListwardEndToEnd, SigtermInATerminalActsAsEsc) {
  if (!platform::testing::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  WriteBoard(dir.path(), {"FILESPEC C:\\FILES\\*.*"});
  // Sent while the title's badges slide (timed waits on): the first look at the keyboard finds it.
  const Terminal t(kProgram, {}, Environment(dir.path(), "on"), dir.path());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(Terminal::WaitUntil([&] { return t.Pid() > 0; }, std::chrono::seconds(1),
                                  std::chrono::milliseconds(10)));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  ::kill(t.Pid(), SIGTERM);
  ASSERT_TRUE(t.WaitForEnd()) << "the program did not end";
  EXPECT_EQ(t.ExitCode(), 255);
  EXPECT_TRUE(t.LeftAsFound());
  EXPECT_NE(t.Pane().find("LISTWARD Aborted!"), std::string::npos);
  EXPECT_EQ(ReadHost(dir.path() / "FIDX.DEF"), kIndex);
}

}  // namespace
