// The built program end to end on a copy of the example board: in a real terminal (tmux) it
// passes the checking screens, reaches the main menu, goes to the shell and back, shows the
// cursor at a question of the list, and quits, leaving the terminal as it was and its farewell
// on the normal screen;
// with its input piped it reads one key a byte and ends, never waits, when the input runs out.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/testing/board.h"
#include "platform/testing/process.h"
#include "platform/testing/tmux.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::Finished;
using platform::testing::ReadHost;
using platform::testing::TempDir;
using platform::testing::Terminal;

const fs::path kProgram = fs::path(ZORV_BIN_DIR) / "forumist";
const fs::path kExampleBoard = fs::path(ZORV_SOURCE_DIR) / "examples" / "board";

// The example board's drive C: in a temporary directory.
fs::path CopyBoard(const TempDir& dir) {
  const fs::path c = dir.path() / "C";
  fs::copy(kExampleBoard / "C", c, fs::copy_options::recursive);
  return c;
}

// Runs the program in C:\ZORV with stdin from `input` and stdout and stderr piped.
Finished RunPiped(const TempDir& dir, const std::string& input) {
  return platform::testing::Start("forumist", {}, dir.path(), dir.path() / "C" / "ZORV", input);
}

TEST(ForumistEndToEnd, PipedKeysReachTheMenuAndQuit) {
  TempDir dir;
  const fs::path c = CopyBoard(dir);
  const std::string before = ReadHost(c / "ZORV" / "CONFMAIL.DEF");
  // Three lines to pass, ESC at the menu, y at the quit dialog.
  const Finished outcome = RunPiped(dir, "\r\r\r\x1by");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos);
  EXPECT_NE(outcome.out.find("  Hasta..."), std::string::npos) << outcome.out;
  EXPECT_EQ(ReadHost(c / "ZORV" / "CONFMAIL.DEF"), before);
}

TEST(ForumistEndToEnd, PipedInputThatRunsOutEndsTheRun) {
  TempDir dir;
  CopyBoard(dir);
  const Finished outcome = RunPiped(dir, "\r");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "FORUMIST: no more input: a key was awaited at the end of input\n");
}

TEST(ForumistEndToEnd, InATerminal) {
  if (!platform::testing::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const fs::path c = CopyBoard(dir);
  const std::string before_file = ReadHost(c / "ZORV" / "CONFMAIL.DEF");
  const Terminal t(kProgram, {}, {"ZORV_DRIVES=C=" + c.string(), "ZORV_DELAYS=off", "SHELL=/bin/sh"}, c / "ZORV");
  ASSERT_TRUE(t.started());

  bool menu = false, asked = false;
  std::string lines, colours;
  for (const char* line : {" Line 1  Has 10", " Line 2  Has 10", " Line 3  Has 10"}) {
    if (!t.WaitFor(line)) break;
    lines += t.Pane();
    t.Send("Enter");
  }
  menu = t.WaitFor("Create new cross post MENU");
  bool shell = false, back = false;
  std::string shell_pane, menu_cursor, list_cursor, question_cursor;
  if (menu) {
    colours = t.PaneInColour();
    // The DOS shell shows its hint above the shell's prompt; exit brings the menu back.
    t.Send("End");
    t.Send("Enter");
    shell = t.WaitFor(" Enter EXIT to return");
    shell_pane = t.Pane();
    if (shell) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      t.Send("exit Enter");
      back = t.WaitFor("Create new cross post MENU");
    }
    // The cursor shows at a question typed into, and nowhere else.
    menu_cursor = t.CursorAndScreen();
    t.Send("Home Enter");
    if (t.WaitFor("F-1 (help), INS (Insert), DEL (Delete), ENTER (Edit)")) {
      list_cursor = t.CursorAndScreen();
      t.Send("DC");
      if (t.WaitFor("Delete Conference Number 1 ? (y/n)")) {
        question_cursor = t.CursorAndScreen();
        t.Send("n Enter");
      }
      t.Send("Escape");
    }
    back = back && t.WaitFor("Create new cross post MENU");
    t.Send("Escape");
    asked = t.WaitFor("Quit program (y/n)");
    if (asked) t.Send("y");
  }
  const bool ended = t.WaitForEnd();

  EXPECT_NE(lines.find("Users Control Filename....... C:\\ZORV\\MAIL\\GENERALU.DAT << Found it"), std::string::npos)
      << lines;
  EXPECT_NE(lines.find("Press Enter to continue checking, ESC Quits"), std::string::npos);
  ASSERT_TRUE(menu) << t.Pane();
  EXPECT_TRUE(shell) << shell_pane;
  EXPECT_TRUE(back);
  EXPECT_TRUE(asked);
  // The menu's bar is white on magenta, the mode line white on black.
  EXPECT_NE(colours.find("Using... CONFMAIL.DEF"), std::string::npos);
  EXPECT_NE(colours.find("45m Edit Extended Conference file"), std::string::npos) << colours;
  ASSERT_TRUE(ended) << "the program did not end";
  EXPECT_EQ(t.ExitCode(), 0);
  // The terminal's settings as before the run, the cursor shown and the normal screen back.
  EXPECT_TRUE(t.LeftAsFound());
  EXPECT_EQ(ReadHost(c / "ZORV" / "CONFMAIL.DEF"), before_file);
  // The cursor flag, then the alternate screen's.
  EXPECT_EQ(menu_cursor, "0 1");
  EXPECT_EQ(list_cursor, "0 1");
  EXPECT_EQ(question_cursor, "1 1");
  // The farewell stays on the normal screen.
  EXPECT_NE(t.Pane().find("  Hasta..."), std::string::npos) << t.Pane();
}

}  // namespace
