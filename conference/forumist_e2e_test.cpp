// The built program end to end on a copy of the example board: in a real terminal (tmux) it
// passes the checking screens, reaches the main menu, goes to the shell and back and quits,
// leaving the terminal as it was;
// with its input piped it reads one key a byte and ends, never waits, when the input runs out.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/testing/board.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;

const fs::path kProgram = fs::path(ZORV_BIN_DIR) / "forumist";
const fs::path kExampleBoard = fs::path(ZORV_SOURCE_DIR) / "examples" / "board";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The example board's drive C: in a temporary directory.
fs::path CopyBoard(const TempDir& dir) {
  const fs::path c = dir.path() / "C";
  fs::copy(kExampleBoard / "C", c, fs::copy_options::recursive);
  return c;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Quote(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

// Runs the program in C:\ZORV with stdin from `input` and stdout and stderr piped.
Outcome RunPiped(const fs::path& c, const std::string& input) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const std::string drives = "C=" + c.string();
  const std::string cwd = (c / "ZORV").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::setenv("ZORV_DRIVES", drives.c_str(), 1);
    ::setenv("ZORV_DELAYS", "off", 1);
    ::execl(kProgram.c_str(), "forumist", static_cast<char*>(nullptr));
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

TEST(ForumistEndToEnd, PipedKeysReachTheMenuAndQuit) {
  TempDir dir;
  const fs::path c = CopyBoard(dir);
  const std::string before = ReadFile(c / "ZORV" / "CONFMAIL.DEF");
  // Three lines to pass, ESC at the menu, y at the quit dialog.
  const Outcome outcome = RunPiped(c, "\r\r\r\x1by");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos);
  EXPECT_NE(outcome.out.find("  Hasta..."), std::string::npos) << outcome.out;
  EXPECT_EQ(ReadFile(c / "ZORV" / "CONFMAIL.DEF"), before);
}

TEST(ForumistEndToEnd, PipedInputThatRunsOutEndsTheRun) {
  TempDir dir;
  const fs::path c = CopyBoard(dir);
  const Outcome outcome = RunPiped(c, "\r");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "FORUMIST: no more input: a key was awaited at the end of input\n");
}

TEST(ForumistEndToEnd, InATerminal) {
  if (Shell("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const fs::path c = CopyBoard(dir);
  const fs::path d = dir.path();
  const std::string before_file = ReadFile(c / "ZORV" / "CONFMAIL.DEF");
  const std::string tmux = "tmux -S " + Quote((d / "tmux.sock").string()) + " ";
  WriteFile(d / "run.sh",
            "cd " + Quote((c / "ZORV").string()) + "\n"
            "stty -g > " + Quote((d / "before.txt").string()) + "\n"
            "ZORV_DRIVES=" + Quote("C=" + c.string()) + " ZORV_DELAYS=off SHELL=/bin/sh " + Quote(kProgram.string()) + "\n"
            "echo $? > " + Quote((d / "rc.txt").string()) + "\n"
            "stty -g > " + Quote((d / "after.txt").string()) + "\n"
            "exec sleep 60\n");
  ASSERT_EQ(Shell(tmux + "-f /dev/null new-session -d -x 80 -y 25 -s fm 'sh " + (d / "run.sh").string() + "'"), 0);

  auto pane = [&](bool colours = false) {
    Shell(tmux + "capture-pane " + (colours ? "-e " : "") + "-p -t fm > " + Quote((d / "pane.txt").string()));
    return ReadFile(d / "pane.txt");
  };
  // Waits until the pane shows the text; false after ten seconds.
  auto wait_for = [&](const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  auto send = [&](const std::string& key) { Shell(tmux + "send-keys -t fm " + key); };

  bool menu = false, asked = false;
  std::string lines, colours;
  for (const char* line : {" Line 1  Has 10", " Line 2  Has 10", " Line 3  Has 10"}) {
    if (!wait_for(line)) break;
    lines += pane();
    send("Enter");
  }
  menu = wait_for("Create new cross post MENU");
  bool shell = false, back = false;
  std::string shell_pane;
  if (menu) {
    colours = pane(true);
    // The DOS shell shows its hint above the shell's prompt; exit brings the menu back.
    send("End");
    send("Enter");
    shell = wait_for(" Enter EXIT to return");
    shell_pane = pane();
    if (shell) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      send("exit Enter");
      back = wait_for("Create new cross post MENU");
    }
    send("Escape");
    asked = wait_for("Quit program (y/n)");
    if (asked) send("y");
  }
  for (int i = 0; i < 100 && !fs::exists(d / "after.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Shell(tmux + "display -p -t fm '#{cursor_flag} #{alternate_on}' > " + Quote((d / "flags.txt").string()));
  Shell(tmux + "kill-server >/dev/null 2>&1");

  EXPECT_NE(lines.find("Users Control Filename....... C:\\ZORV\\MAIL\\GENERALU.DAT << Found it"), std::string::npos)
      << lines;
  EXPECT_NE(lines.find("Press Enter to continue checking, ESC Quits"), std::string::npos);
  ASSERT_TRUE(menu) << pane();
  EXPECT_TRUE(shell) << shell_pane;
  EXPECT_TRUE(back);
  EXPECT_TRUE(asked);
  // The menu's bar is white on magenta, the mode line white on black.
  EXPECT_NE(colours.find("Using... CONFMAIL.DEF"), std::string::npos);
  EXPECT_NE(colours.find("45m Edit Extended Conference file"), std::string::npos) << colours;
  ASSERT_TRUE(fs::exists(d / "after.txt")) << "the program did not end";
  EXPECT_EQ(ReadFile(d / "rc.txt"), "0\n");
  EXPECT_EQ(ReadFile(d / "before.txt"), ReadFile(d / "after.txt"));
  // The cursor is shown and the normal screen is back, as before the run.
  EXPECT_EQ(ReadFile(d / "flags.txt"), "1 0\n");
  EXPECT_EQ(ReadFile(c / "ZORV" / "CONFMAIL.DEF"), before_file);
}

}  // namespace
