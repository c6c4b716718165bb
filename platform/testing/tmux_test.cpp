/*
 * Exercises Terminal against a real tmux with small shell scripts as the program in the pane, and
 * skips where tmux is not installed. Each case waits for a sign from the program, such as a text,
 * a process id or its end, before it acts or checks, because the pane runs on its own time.
 */
#include "platform/testing/tmux.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/board.h"

namespace platform::testing {
namespace {

namespace fs = std::filesystem;

// A small program for the pane: the shell with a script.
Terminal Shell(const std::string& script, const std::vector<std::string>& env = {}, const fs::path& cwd = "/") {
  // Terminal cannot be copied; the object returned here is built directly in the caller's
  // variable.
  return Terminal("/bin/sh", {"-c", script}, env, cwd);
}

TEST(Terminal, RunsTheProgramWithItsEnvironmentAndDirectoryAndTakesKeys) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  fs::create_directories(dir.path() / "work dir");
  // `read line` holds the program until Enter arrives, so the checks for "still running" and exit
  // code -1 below do not race with its end.
  const Terminal t("/bin/sh", {"-c", "pwd -P; echo \"[$GREETING]\"; read line; echo \"got <$line>\"; exit 3"},
                   {"GREETING=it's a word"}, dir.path() / "work dir");
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitFor("[it's a word]")) << t.Pane();
  EXPECT_NE(t.Pane().find(fs::canonical(dir.path() / "work dir").string()), std::string::npos) << t.Pane();
  EXPECT_FALSE(t.ended());
  EXPECT_EQ(t.ExitCode(), -1);
  // Words that name keys are keys, others are typed; Type takes even a key's name as text.
  t.Send("a b Space");
  t.Type("Enter");
  // Here Enter is the key and ends the line, which by now holds "ab " from Send and "Enter" from
  // Type.
  t.Send("Enter");
  ASSERT_TRUE(t.WaitForEnd()) << t.Pane();
  EXPECT_NE(t.Pane().find("got <ab Enter>"), std::string::npos) << t.Pane();
  EXPECT_EQ(t.ExitCode(), 3);
  EXPECT_TRUE(t.LeftAsFound());
}

TEST(Terminal, RawBytesReachTheProgramAsTheyAre) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  const Terminal t = Shell(
      "s=$(stty -g); stty raw -echo; echo ready; b=$(dd bs=1 count=4 2>/dev/null | od -An -tx1); stty \"$s\"; "
      "echo \"bytes$b\"");
  // "ready" is printed after the switch to raw mode without echo. Bytes sent sooner could be
  // echoed or held back until a line end.
  ASSERT_TRUE(t.WaitFor("ready")) << t.Pane();
  // Four bytes, exactly as many as dd reads: ESC, "[", "1" and ";", which od shows as 1b 5b 31 3b.
  t.SendBytes("\x1b[1;");
  ASSERT_TRUE(t.WaitForEnd()) << t.Pane();
  EXPECT_NE(t.Pane().find("bytes 1b 5b 31 3b"), std::string::npos) << t.Pane();
  EXPECT_TRUE(t.LeftAsFound());
}

TEST(Terminal, ThePidIsTheProgramsOwn) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  const Terminal t("/bin/sleep", {"30"}, {}, "/");
  // Pid() is 0 until the process id is noted, and kill with 0 would signal the test's own process
  // group.
  ASSERT_TRUE(Terminal::WaitUntil([&] { return t.Pid() > 0; })) << t.Pane();
  ASSERT_EQ(::kill(t.Pid(), SIGTERM), 0);
  ASSERT_TRUE(t.WaitForEnd());
  // The pane's shell reports a death by signal as 128 plus its number: 143 for SIGTERM.
  EXPECT_EQ(t.ExitCode(), 128 + SIGTERM);
}

TEST(Terminal, ATerminalLeftChangedIsNamed) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  const Terminal settings = Shell("stty -echo");
  ASSERT_TRUE(settings.WaitForEnd());
  EXPECT_EQ(settings.ExitCode(), 0);
  // The program itself succeeded; the echo it switched off makes the settings after the run differ
  // from those before.
  EXPECT_FALSE(settings.LeftAsFound());

  // The alternate screen on and the cursor hidden, as a full-screen program shows them while it runs.
  const Terminal modes = Shell("printf '\\033[?1049h\\033[?25l'");
  ASSERT_TRUE(modes.WaitForEnd());
  // Cursor hidden and alternate screen on; the stty settings are untouched here, so it is the
  // flags that make LeftAsFound fail.
  EXPECT_EQ(modes.CursorAndScreen(), "0 1");
  EXPECT_FALSE(modes.LeftAsFound());

  const Terminal running = Shell("sleep 30");
  // No wait is needed: a program that has not ended fails at once, and the destructor ends the
  // sleep with the server.
  EXPECT_FALSE(running.LeftAsFound());
}

}  // namespace
}  // namespace platform::testing
