// The built program end to end: with stdout piped, and in a real terminal under tmux, where it
// shows its screen on the alternate screen, ends on ESC, and leaves a stop's message on the
// normal screen once the terminal is restored.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;

const fs::path kProgram = fs::path(ZORV_BIN_DIR) / "quillet";

void WriteFile(const fs::path& path, const std::string& bytes) { platform::testing::WriteHost(path, bytes); }
std::string ReadFile(const fs::path& path) { return platform::testing::ReadHost(path); }

std::string Record(const std::string& prompt) {
  std::string r = prompt;
  r.resize(128, ' ');
  return r + "\r\n";
}

// The built program on a board under `root` (C: is <root>/C), run in C:\ with stdin piped.
platform::testing::Finished RunPiped(const fs::path& root, std::string_view input) {
  return platform::testing::Start("quillet", {}, root, root / "C", input);
}

TEST(QuilletEndToEnd, PipedItBuildsTheRecordFileAndEndsOnEsc) {
  TempDir dir;
  WriteFile(dir.path() / "C" / "ZORV-PC.TXT", "Hello {FN\r\n~note\r\nBye\r\n");
  const auto outcome = RunPiped(dir.path(), "\x1b");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(ReadFile(dir.path() / "C" / "ZORV-PC.LNG"), Record("Hello {FN") + Record("Bye"));
}

TEST(QuilletEndToEnd, PipedItEditsAndSavesAPromptAndRewritesTheTextFile) {
  TempDir dir;
  WriteFile(dir.path() / "C" / "ZORV-PC.TXT", "Hello {FN\r\n~note\r\nBye\r\n");
  // H moves on as Up does, ENTER edits, "Ciao" overwrites "Bye", ENTER saves, ESC ends.
  const auto outcome = RunPiped(dir.path(), "H\rCiao\r\x1b");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFile(dir.path() / "C" / "ZORV-PC.LNG"), Record("Hello {FN") + Record("Ciao"));
  EXPECT_EQ(ReadFile(dir.path() / "C" / "ZORV-PC.TXT"), "Hello {FN\r\n~note\r\nCiao\r\n");
}

TEST(QuilletEndToEnd, PipedAStopIsOneLineOnStderrAndNonZero) {
  TempDir dir;
  fs::create_directories(dir.path() / "C");
  const auto outcome = RunPiped(dir.path(), "");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "ERROR - Could not find Text File ZORV-PC.TXT\n");
  EXPECT_TRUE(platform::testing::HasLine(outcome.out, "ERROR - Could not find Text File ZORV-PC.TXT")) << outcome.out;
  EXPECT_FALSE(fs::exists(dir.path() / "C" / "ZORV-PC.LNG"));
}

TEST(QuilletEndToEnd, PipedInputThatEndsBeforeEscEndsTheRunWithAReport) {
  TempDir dir;
  WriteFile(dir.path() / "C" / "ZORV-PC.TXT", "Hello\r\n");
  const auto outcome = RunPiped(dir.path(), "x");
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

TEST_F(QuilletInATerminal, BrowsesEditsAPromptSavesItAndLeaves) {
  WriteFile(dir_.path() / "ZORV-PC.TXT", "Hello {FN\r\n~note\r\nSecond\r\n");
  Start();
  auto shows = [&](const std::string& text) {
    return WaitFor([&] { return Pane().find(text) != std::string::npos; });
  };
  ASSERT_TRUE(shows("Hello <First Name>")) << Pane();
  Shell(Tmux() + "send-keys -t q Up");
  ASSERT_TRUE(shows("Unformatted Text Line: 2")) << Pane();
  EXPECT_NE(Pane().find("\u2551  note"), std::string::npos) << Pane();  // the comment box
  Shell(Tmux() + "send-keys -t q Enter");
  ASSERT_TRUE(shows("[OVR]")) << Pane();  // the editor's indicators on the bottom frame
  Shell(Tmux() + "send-keys -t q End");
  ASSERT_TRUE(shows("[  8]")) << Pane();
  // An unknown escape sequence, and one cut short, type nothing into the field.
  Shell(Tmux() + "send-keys -t q -H 1b 5b 39 39 7e");
  Shell(Tmux() + "send-keys -t q -H 1b 5b 31 3b");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Shell(Tmux() + "send-keys -t q -l line");
  ASSERT_TRUE(shows("[ 12]")) << Pane();
  Shell(Tmux() + "send-keys -t q Enter");
  ASSERT_TRUE(WaitFor([&] { return Pane().find("[OVR]") == std::string::npos; })) << Pane();
  ASSERT_TRUE(shows("Second line")) << Pane();
  EXPECT_EQ(ReadFile(dir_.path() / "ZORV-PC.LNG"), Record("Hello {FN") + Record("Second line"));
  // The text file follows at the end of the run.
  EXPECT_EQ(ReadFile(dir_.path() / "ZORV-PC.TXT"), "Hello {FN\r\n~note\r\nSecond\r\n");
  Shell(Tmux() + "send-keys -t q Escape");
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_.path() / "after.txt"); })) << "the program did not end";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ReadFile(dir_.path() / "rc.txt"), "0\n");
  EXPECT_EQ(ReadFile(dir_.path() / "ZORV-PC.LNG"), Record("Hello {FN") + Record("Second line"));
  EXPECT_EQ(ReadFile(dir_.path() / "ZORV-PC.TXT"), "Hello {FN\r\n~note\r\nSecond line\r\n");
  // The terminal as it was: its settings, the normal screen, the cursor shown.
  EXPECT_EQ(ReadFile(dir_.path() / "before.txt"), ReadFile(dir_.path() / "after.txt"));
  EXPECT_EQ(Flags(), "1 0\n");
  EXPECT_EQ(Pane().find("Quillet Editor"), std::string::npos);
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
