// The built program end to end: with stdout piped it writes plain lines and a piped ESC aborts
// it; in a real terminal (tmux) it shows its title and badges in colour and leaves the terminal
// as it found it.
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/board.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;

const fs::path kProgram = fs::path(ZORV_BIN_DIR) / "listward";

struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the program in `dir` (drive C:) with stdin from `input` and stdout and stderr piped.
Outcome RunPiped(const fs::path& dir, const std::string& input) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const std::string drives = "ZORV_DRIVES=C=" + dir.string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("ZORV_DRIVES", (drives.substr(12)).c_str(), 1);
    ::setenv("ZORV_DELAYS", "off", 1);
    ::execl(kProgram.c_str(), "listward", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) ADD_FAILURE() << "write to stdin";
  ::close(in[1]);
  Outcome outcome;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  int open = 2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (open > 0 && std::chrono::steady_clock::now() < deadline) {
    if (::poll(fds, 2, 1000) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  if (open > 0) ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

const std::string kIndex = "A.ZIP          1\r\n";

void WriteBoard(const fs::path& dir, const std::vector<std::string>& config) {
  std::string text;
  for (const std::string& line : config) text += line + "\r\n";
  WriteFile(dir / "LISTWARD.CFG", text);
  WriteFile(dir / "FIDX.DEF", kIndex);
  fs::create_directories(dir / "FILES");
}

TEST(ListwardEndToEnd, PipedOutputIsPlainLines) {
  TempDir dir;
  WriteBoard(dir.path(), {"LOGFILE C:\\RUN.LOG", "FMSFILE C:\\FILES\\FMS.DIR"});
  const Outcome outcome = RunPiped(dir.path(), "");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(outcome.out.rfind("LISTWARD v3.2", 0), 0u) << outcome.out;
  EXPECT_NE(outcome.out.find(" ≡ZORV≡"), std::string::npos);
  EXPECT_NE(outcome.out.find("Configuration File Used ......................... LISTWARD.CFG\n"), std::string::npos);
  EXPECT_NE(outcome.out.find("\nNo Files to Process!\n"), std::string::npos);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFile(dir.path() / "FIDX.DEF"), kIndex);
  EXPECT_NE(ReadFile(dir.path() / "RUN.LOG").find("No Files to Process!\r\n"), std::string::npos);
}

TEST(ListwardEndToEnd, PipedEscAborts) {
  TempDir dir;
  WriteBoard(dir.path(), {"LOGFILE C:\\RUN.LOG", "FILESPEC C:\\FILES\\*.*"});
  const Outcome outcome = RunPiped(dir.path(), "\x1b");
  EXPECT_EQ(outcome.exit_code, 255) << outcome.err;
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos);
  EXPECT_NE(outcome.out.find(" ≡LISTWARD Aborted!≡"), std::string::npos) << outcome.out;
  // ESC came before the first line of the configuration: nothing was read, backed up or logged.
  EXPECT_EQ(ReadFile(dir.path() / "FIDX.DEF"), kIndex);
  EXPECT_FALSE(fs::exists(dir.path() / "FIDX.BAK"));
  EXPECT_FALSE(fs::exists(dir.path() / "RUN.LOG"));
}

TEST(ListwardEndToEnd, AMissingConfigurationIsOneLineAnd255) {
  TempDir dir;
  const Outcome outcome = RunPiped(dir.path(), "");
  EXPECT_EQ(outcome.exit_code, 255);
  EXPECT_NE(outcome.out.find("\n Bad or Missing configuration file LISTWARD.CFG!\n"), std::string::npos) << outcome.out;
}

// --- In a terminal.

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Quote(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A pane of a private tmux server runs `script` (a shell script, in `dir`) and is captured
// once `done_file` appears; the pane's text with its colours goes to pane.txt, the cursor and
// alternate-screen flags to flags.txt.
bool RunInTmux(const fs::path& d, const std::string& script, const std::string& done_file,
               const std::function<void()>& while_running = {}) {
  const std::string tmux = "tmux -S " + Quote((d / "tmux.sock").string()) + " ";
  WriteFile(d / "run.sh", "cd " + Quote(d.string()) + "\n" + script + "exec sleep 60\n");
  if (Shell(tmux + "-f /dev/null new-session -d -x 80 -y 25 -s lw 'sh " + (d / "run.sh").string() + "'") != 0)
    return false;
  if (while_running) while_running();
  for (int i = 0; i < 200 && !fs::exists(d / done_file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Shell(tmux + "capture-pane -e -p -t lw > " + Quote((d / "pane.txt").string()));
  Shell(tmux + "display -p -t lw '#{cursor_flag} #{alternate_on}' > " + Quote((d / "flags.txt").string()));
  Shell(tmux + "kill-server >/dev/null 2>&1");
  return fs::exists(d / done_file);
}

// The pane's shell notes the terminal settings, runs the program, notes them again.
std::string ProgramScript(const fs::path& d, const std::string& delays) {
  return "stty -g > before.txt\n"
         "ZORV_DRIVES=" + Quote("C=" + d.string()) + " ZORV_DELAYS=" + delays + " sh -c 'echo $$ > pid.txt; exec " +
         kProgram.string() + "'\n"
         "echo $? > rc.txt\n"
         "stty -g > after.txt\n";
}

TEST(ListwardEndToEnd, InATerminal) {
  if (Shell("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  WriteBoard(dir.path(), {"FMSFILE C:\\FILES\\FMS.DIR"});
  const fs::path d = dir.path();
  ASSERT_TRUE(RunInTmux(d, ProgramScript(d, "off"), "after.txt")) << "the program did not end";
  EXPECT_EQ(ReadFile(d / "rc.txt"), "0\n");
  EXPECT_EQ(ReadFile(d / "before.txt"), ReadFile(d / "after.txt"));
  // The cursor is shown and the normal screen is in use, as before the run.
  EXPECT_EQ(ReadFile(d / "flags.txt"), "1 0\n");

  const std::string pane = ReadFile(d / "pane.txt");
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
  if (Shell("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  WriteBoard(dir.path(), {"FILESPEC C:\\FILES\\*.*"});
  const fs::path d = dir.path();
  // Sent while the title's badges slide (timed waits on): the first look at the keyboard finds it.
  const bool ended = RunInTmux(d, ProgramScript(d, "on"), "after.txt", [&] {
    for (int i = 0; i < 100 && !fs::exists(d / "pid.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const int pid = std::atoi(ReadFile(d / "pid.txt").c_str());
    if (pid > 0) ::kill(pid, SIGTERM);
  });
  ASSERT_TRUE(ended) << "the program did not end";
  EXPECT_EQ(ReadFile(d / "rc.txt"), "255\n");
  EXPECT_EQ(ReadFile(d / "before.txt"), ReadFile(d / "after.txt"));
  EXPECT_EQ(ReadFile(d / "flags.txt"), "1 0\n");
  EXPECT_NE(ReadFile(d / "pane.txt").find("LISTWARD Aborted!"), std::string::npos);
  EXPECT_EQ(ReadFile(d / "FIDX.DEF"), kIndex);
}

}  // namespace
