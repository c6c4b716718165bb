// The built program end to end: with stdout piped, and in a real terminal under tmux, where it
// shows its screen on the alternate screen, ends on ESC, and leaves a stop's message on the
// normal screen once the terminal is restored.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/board.h"
#include "platform/testing/process.h"
#include "platform/testing/tmux.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;
using platform::testing::Terminal;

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

class QuilletInATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::testing::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  }
  // Starts the program in a tmux pane of 80 x 25 on the board in the test's directory.
  const Terminal& Start() {
    const fs::path& d = dir_.path();
    terminal_.emplace(kProgram, std::vector<std::string>{},
                      std::vector<std::string>{"ZORV_DRIVES=C=" + d.string(), "ZORV_DELAYS=off"}, d);
    return *terminal_;
  }

  TempDir dir_;
  std::optional<Terminal> terminal_;
};

TEST_F(QuilletInATerminal, ShowsPrompt1OnTheAlternateScreenAndEndsOnEsc) {
  WriteFile(dir_.path() / "ZORV-PC.TXT", "Hello {FN, \x1b[31mred?\r\n");
  const Terminal& t = Start();
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitFor("Hello <First Name>")) << t.Pane();
  const std::string pane = t.Pane();
  EXPECT_NE(pane.find("Quillet Editor v1.23"), std::string::npos);
  // The escape byte of the prompt is a glyph (←), never a colour change of the terminal.
  EXPECT_NE(pane.find("Hello <First Name>, \u2190[31mred?"), std::string::npos) << pane;
  EXPECT_EQ(t.CursorAndScreen(), "0 1");
  t.Send("Escape");
  ASSERT_TRUE(t.WaitForEnd()) << "the program did not end";
  EXPECT_EQ(t.ExitCode(), 0);
  EXPECT_TRUE(t.LeftAsFound());
  EXPECT_EQ(t.Pane().find("Quillet Editor"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_.path() / "ZORV-PC.LNG"), Record("Hello {FN, \x1b[31mred?"));
}

TEST_F(QuilletInATerminal, BrowsesEditsAPromptSavesItAndLeaves) {
  WriteFile(dir_.path() / "ZORV-PC.TXT", "Hello {FN\r\n~note\r\nSecond\r\n");
  const Terminal& t = Start();
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitFor("Hello <First Name>")) << t.Pane();
  t.Send("Up");
  ASSERT_TRUE(t.WaitFor("Unformatted Text Line: 2")) << t.Pane();
  EXPECT_NE(t.Pane().find("\u2551  note"), std::string::npos) << t.Pane();  // the comment box
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("[OVR]")) << t.Pane();  // the editor's indicators on the bottom frame
  t.Send("End");
  ASSERT_TRUE(t.WaitFor("[  8]")) << t.Pane();
  // An unknown escape sequence, and one cut short, type nothing into the field.
  t.SendBytes("\x1b[99~");
  t.SendBytes("\x1b[1;");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t.Type("line");
  ASSERT_TRUE(t.WaitFor("[ 12]")) << t.Pane();
  t.Send("Enter");
  ASSERT_TRUE(Terminal::WaitUntil([&] { return t.Pane().find("[OVR]") == std::string::npos; })) << t.Pane();
  ASSERT_TRUE(t.WaitFor("Second line")) << t.Pane();
  EXPECT_EQ(ReadFile(dir_.path() / "ZORV-PC.LNG"), Record("Hello {FN") + Record("Second line"));
  // The text file takes the save at once too: a run killed now leaves the two files agreeing.
  EXPECT_EQ(ReadFile(dir_.path() / "ZORV-PC.TXT"), "Hello {FN\r\n~note\r\nSecond line\r\n");
  t.Send("Escape");
  ASSERT_TRUE(t.WaitForEnd()) << "the program did not end";
  EXPECT_EQ(t.ExitCode(), 0);
  EXPECT_EQ(ReadFile(dir_.path() / "ZORV-PC.LNG"), Record("Hello {FN") + Record("Second line"));
  EXPECT_EQ(ReadFile(dir_.path() / "ZORV-PC.TXT"), "Hello {FN\r\n~note\r\nSecond line\r\n");
  // The terminal as it was: its settings, the normal screen, the cursor shown.
  EXPECT_TRUE(t.LeftAsFound());
  EXPECT_EQ(t.Pane().find("Quillet Editor"), std::string::npos);
}

TEST_F(QuilletInATerminal, AStopLeavesItsLineOnTheNormalScreen) {
  WriteFile(dir_.path() / "ZORV-PC.TXT", "one\r\n" + std::string(129, 'x') + "\r\n");
  const Terminal& t = Start();
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitForEnd()) << "the program did not end";
  EXPECT_EQ(t.ExitCode(), 1);
  EXPECT_TRUE(t.LeftAsFound());
  EXPECT_NE(t.Pane().find("ERROR!  Line 2 Exceeds 128 characters!"), std::string::npos) << t.Pane();
  EXPECT_FALSE(fs::exists(dir_.path() / "ZORV-PC.LNG"));
}

}  // namespace
