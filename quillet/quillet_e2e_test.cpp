// The built program end to end: with stdout piped, and in a real terminal under tmux, where it
// shows its screen on the alternate screen, ends on ESC, and leaves a stop's message on the
// normal screen once the terminal is restored.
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

#include "platform/testing/board.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;

const fs::path kProgram = fs::path(ZORV_BIN_DIR) / "quillet";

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

std::string Record(const std::string& prompt) {
  std::string r = prompt;
  r.resize(128, ' ');
  return r + "\r\n";
}

// Runs the program in `dir` (drive C:) with stdin from `input`, stdout and stderr piped.
Outcome RunPiped(const fs::path& dir, const std::string& input) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const std::string drives = "C=" + dir.string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("ZORV_DRIVES", drives.c_str(), 1);
    ::setenv("ZORV_DELAYS", "off", 1);
    ::execl(kProgram.c_str(), "quillet", static_cast<char*>(nullptr));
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

TEST(QuilletEndToEnd, PipedItBuildsTheRecordFileAndEndsOnEsc) {
  TempDir dir;
  WriteFile(dir.path() / "ZORV-PC.TXT", "Hello {FN\r\n~note\r\nBye\r\n");
  const Outcome outcome = RunPiped(dir.path(), "\x1b");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(ReadFile(dir.path() / "ZORV-PC.LNG"), Record("Hello {FN") + Record("Bye"));
}

TEST(QuilletEndToEnd, PipedAStopIsOneLineOnStderrAndNonZero) {
  TempDir dir;
  const Outcome outcome = RunPiped(dir.path(), "");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "ERROR - Could not find Text File ZORV-PC.TXT\n");
  EXPECT_NE(outcome.out.find("ERROR - Could not find Text File ZORV-PC.TXT"), std::string::npos) << outcome.out;
  EXPECT_FALSE(fs::exists(dir.path() / "ZORV-PC.LNG"));
}

TEST(QuilletEndToEnd, PipedInputThatEndsBeforeEscEndsTheRunWithAReport) {
  TempDir dir;
  WriteFile(dir.path() / "ZORV-PC.TXT", "Hello\r\n");
  const Outcome outcome = RunPiped(dir.path(), "x");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.err.find("QUILLET"), std::string::npos) << outcome.err;
}

// --- In a terminal.

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Quote(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class QuilletInATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  }
  // Starts the program in a tmux pane of 80 x 25; the pane's shell notes the terminal settings
  // before and after and the exit code.
  void Start() {
    const fs::path& d = dir_.path();
    WriteFile(d / "run.sh",
              "cd " + Quote(d.string()) + "\n"
              "stty -g > before.txt\n"
              "ZORV_DRIVES=" + Quote("C=" + d.string()) + " ZORV_DELAYS=off " + Quote(kProgram.string()) + "\n"
              "echo $? > rc.txt\n"
              "stty -g > after.txt\n"
              "exec sleep 60\n");
    ASSERT_EQ(Shell(Tmux() + "-f /dev/null new-session -d -x 80 -y 25 -s q 'sh " + (d / "run.sh").string() + "'"), 0);
  }
  std::string Tmux() { return "tmux -S " + Quote((dir_.path() / "tmux.sock").string()) + " "; }
  std::string Pane() {
    Shell(Tmux() + "capture-pane -p -t q > " + Quote((dir_.path() / "pane.txt").string()));
    return ReadFile(dir_.path() / "pane.txt");
  }
  bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 100; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  std::string Flags() {
    Shell(Tmux() + "display -p -t q '#{cursor_flag} #{alternate_on}' > " + Quote((dir_.path() / "flags.txt").string()));
    return ReadFile(dir_.path() / "flags.txt");
  }
  void TearDown() override { Shell(Tmux() + "kill-server >/dev/null 2>&1"); }

  TempDir dir_;
};

TEST_F(QuilletInATerminal, ShowsPrompt1OnTheAlternateScreenAndEndsOnEsc) {
  WriteFile(dir_.path() / "ZORV-PC.TXT", "Hello {FN, \x1b[31mred?\r\n");
  Start();
  ASSERT_TRUE(WaitFor([&] { return Pane().find("Hello <First Name>") != std::string::npos; })) << Pane();
  const std::string pane = Pane();
  EXPECT_NE(pane.find("Quillet Editor v1.23"), std::string::npos);
  // The escape byte of the prompt is a glyph (←), never a colour change of the terminal.
  EXPECT_NE(pane.find("Hello <First Name>, \u2190[31mred?"), std::string::npos) << pane;
  EXPECT_EQ(Flags(), "0 1\n");
  Shell(Tmux() + "send-keys -t q Escape");
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_.path() / "after.txt"); })) << "the program did not end";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ReadFile(dir_.path() / "rc.txt"), "0\n");
  EXPECT_EQ(ReadFile(dir_.path() / "before.txt"), ReadFile(dir_.path() / "after.txt"));
  EXPECT_EQ(Flags(), "1 0\n");
  EXPECT_EQ(Pane().find("Quillet Editor"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_.path() / "ZORV-PC.LNG"), Record("Hello {FN, \x1b[31mred?"));
}

TEST_F(QuilletInATerminal, AStopLeavesItsLineOnTheNormalScreen) {
  WriteFile(dir_.path() / "ZORV-PC.TXT", "one\r\n" + std::string(129, 'x') + "\r\n");
  Start();
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_.path() / "after.txt"); })) << "the program did not end";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ReadFile(dir_.path() / "rc.txt"), "1\n");
  EXPECT_EQ(ReadFile(dir_.path() / "before.txt"), ReadFile(dir_.path() / "after.txt"));
  EXPECT_EQ(Flags(), "1 0\n");
  EXPECT_NE(Pane().find("ERROR!  Line 2 Exceeds 128 characters!"), std::string::npos) << Pane();
  EXPECT_FALSE(fs::exists(dir_.path() / "ZORV-PC.LNG"));
}

}  // namespace
