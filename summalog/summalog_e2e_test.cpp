// The built program end to end: with stdout piped it writes plain lines and the list; in a real
// terminal (tmux) it shows the settings screen and the progress window in colour and leaves the
// terminal as it found it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
#include <vector>

#include "platform/cp437.h"
#include "platform/testing/board.h"
#include "summalog/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;
using summalog::testing::Fms;
using summalog::testing::Marked;

const fs::path kProgram = fs::path(ZORV_BIN_DIR) / "summalog";

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A board in `dir` as drive C:, SUMMALOG.CFG in its root.
void WriteBoard(const fs::path& dir, const std::vector<std::string>& extra = {}) {
  WriteFile(dir / "CATS.LST", "GAMES,001,Games and Utils\r\nDOS,002,MS-DOS Utilities\r\nEMPTY,003,Nothing\r\n");
  WriteFile(dir / "MASTER.DIR",
            summalog::testing::Lines({Marked("\\FMS master list"), Marked("  Its second line."),
                                      Marked("  Its first line."),
                                      Fms("CHESS.ZIP", "31822", "03-28-94", "Chess openings", "00041", "001"),
                                      Fms("SORTER.ZIP", "8811", "03-02-94", "Sorts text files", "00002", "002")}));
  std::vector<std::string> config = {"CATDIR C:\\CATS.LST", "FMSDIR C:\\MASTER.DIR", "FMSLEN 46", "ADTIMENUM 5",
                                     "OUTPUTFILE C:\\ALLFILES.TXT"};
  config.insert(config.end(), extra.begin(), extra.end());
  WriteFile(dir / "SUMMALOG.CFG", summalog::testing::Lines(config));
}

struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

// Runs the program in `dir` (drive C:) with stdin empty and stdout and stderr piped.
Outcome RunPiped(const fs::path& dir) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1], null}) ::close(fd);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("ZORV_DRIVES", ("C=" + dir.string()).c_str(), 1);
    ::setenv("ZORV_DELAYS", "off", 1);
    ::unsetenv("ZORV_PATH");
    ::execl(kProgram.c_str(), "summalog", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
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

TEST(SummalogEndToEnd, PipedOutputIsPlainLinesAndTheListIsWritten) {
  TempDir dir;
  WriteBoard(dir.path());
  const Outcome outcome = RunPiped(dir.path());
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos);
  EXPECT_NE(outcome.out.find(" Master List of Files ....................... C:\\MASTER.DIR\n"), std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find(" Total Number of Files ...................... 2\n"), std::string::npos);
  EXPECT_NE(outcome.out.find(" Sorting Output file ........................ Done\n"), std::string::npos);
  EXPECT_NE(outcome.out.find("╔════"), std::string::npos);  // UTF-8 glyphs, not CP437 bytes
  const std::string list = ReadFile(dir.path() / "ALLFILES.TXT");
  EXPECT_NE(list.find("CHESS.ZIP       31k 03-28-94 Chess openings"), std::string::npos);
  EXPECT_NE(list.find("\r\n  Its first line."), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "SUMMALOG.TMP"));
}

TEST(SummalogEndToEnd, PipedStopSaysWhyOnStderr) {
  TempDir dir;
  const Outcome outcome = RunPiped(dir.path());
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.out.find(" Configuration File SUMMALOG.CFG Wasn't found, Please retry\n"), std::string::npos)
      << outcome.out;
  EXPECT_EQ(outcome.err, "SUMMALOG: Configuration File SUMMALOG.CFG Wasn't found, Please retry\n");
}

TEST(SummalogEndToEnd, PipedArchive) {
  TempDir dir;
  WriteBoard(dir.path(), {"ZIPITUP YES", "ZIPNAME C:\\ALLFILES.ZIP", "KILLOUTPUTFILE YES"});
  const Outcome outcome = RunPiped(dir.path());
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err << outcome.out;
  EXPECT_FALSE(fs::exists(dir.path() / "ALLFILES.TXT"));
  EXPECT_EQ(summalog::testing::ZipNames(ReadFile(dir.path() / "ALLFILES.ZIP")),
            (std::vector<std::string>{"ALLFILES.TXT"}));
  EXPECT_NE(outcome.out.find(" Zipping up ................................. C:\\ALLFILES.ZIP\n"), std::string::npos);
}

// --- In a terminal.

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Quote(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

TEST(SummalogEndToEnd, InATerminal) {
  if (Shell("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const fs::path d = dir.path();
  WriteBoard(d);
  const std::string tmux = "tmux -S " + Quote((d / "tmux.sock").string()) + " ";
  // The pane's shell notes the terminal settings, runs the program with its timed waits on (the
  // full bar stays half a second with fewer than 4 categories), notes them again.
  WriteFile(d / "run.sh", "cd " + Quote(d.string()) + "\n" + "stty -g > before.txt\n" + "ZORV_DRIVES=" +
                              Quote("C=" + d.string()) + " ZORV_DELAYS=on " + Quote(kProgram.string()) + "\n" +
                              "echo $? > rc.txt\n" + "stty -g > after.txt\n" + "exec sleep 60\n");
  ASSERT_EQ(Shell(tmux + "-f /dev/null new-session -d -x 80 -y 25 -s sl 'sh " + (d / "run.sh").string() + "'"), 0);
  // Catch the progress window while it is up.
  std::string window;
  for (int i = 0; i < 600 && !fs::exists(d / "after.txt"); ++i) {
    Shell(tmux + "capture-pane -e -p -t sl > " + Quote((d / "pane.txt").string()) + " 2>/dev/null");
    const std::string pane = ReadFile(d / "pane.txt");
    if (window.empty() && pane.find("Adding Categories to") != std::string::npos &&
        pane.find("100%") != std::string::npos)
      window = pane;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Shell(tmux + "capture-pane -e -p -t sl > " + Quote((d / "pane.txt").string()));
  Shell(tmux + "display -p -t sl '#{cursor_flag} #{alternate_on}' > " + Quote((d / "flags.txt").string()));
  Shell(tmux + "kill-server >/dev/null 2>&1");
  ASSERT_TRUE(fs::exists(d / "after.txt")) << "the program did not end";
  EXPECT_EQ(ReadFile(d / "rc.txt"), "0\n");
  EXPECT_EQ(ReadFile(d / "before.txt"), ReadFile(d / "after.txt"));
  EXPECT_EQ(ReadFile(d / "flags.txt"), "1 0\n");

  // The progress window: the double frame, its text on blue, the scale, the bar in red.
  ASSERT_FALSE(window.empty()) << "the progress window was not seen";
  const std::size_t adding = window.find("Adding Categories to C:\\ALLFILES.TXT");
  ASSERT_NE(adding, std::string::npos) << window;
  const std::size_t line_start = window.rfind('\n', adding) + 1;
  EXPECT_NE(window.substr(line_start, adding - line_start).find("44"), std::string::npos);
  EXPECT_NE(window.find("╔═════"), std::string::npos);
  EXPECT_NE(window.find("0%       20%       40%       60%       80%    100%"), std::string::npos);
  const std::size_t bar = window.find("█");
  ASSERT_NE(bar, std::string::npos);
  const std::size_t bar_line = window.rfind('\n', bar) + 1;
  EXPECT_NE(window.substr(bar_line, bar - bar_line).find("31"), std::string::npos);

  // Afterwards the settings screen is back, in colour, with the counters and the banner.
  const std::string pane = ReadFile(d / "pane.txt");
  EXPECT_EQ(pane.find("Adding Categories"), std::string::npos);
  EXPECT_NE(pane.find("Master List of Files"), std::string::npos) << pane;
  EXPECT_NE(pane.find("C:\\MASTER.DIR"), std::string::npos);
  EXPECT_NE(pane.find("Done"), std::string::npos);
  const std::size_t box = pane.find("╔════");
  ASSERT_NE(box, std::string::npos);
  EXPECT_NE(pane.substr(pane.rfind('\n', box) + 1, box - pane.rfind('\n', box) - 1).find("44"), std::string::npos);
  EXPECT_TRUE(fs::exists(d / "ALLFILES.TXT"));
}

}  // namespace
