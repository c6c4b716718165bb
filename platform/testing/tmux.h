// A real terminal for the end-to-end tests of the full-screen programs: a tmux server of the
// test's own with one detached pane of 80 x 25 that runs one built program, keys sent to it and
// the pane read back as text. The pane's shell notes the terminal's settings before and after
// the run and the program's exit code, and stays open once the program has ended so that its
// last screen and the terminal's modes can still be read. tmux itself is started with an argument
// list, never through a shell. For the few tests that need a terminal; the rest run in process.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/board.h"

namespace platform::testing {

// Whether tmux is on the PATH; a test that needs a terminal skips without it:
//   if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
bool TmuxInstalled();

class Terminal {
 public:
  // Starts `program` with `args` in the host directory `cwd`, with the variables of `env`
  // ("NAME=value") on top of the test's own environment. The server's socket, the pane's script
  // and what it notes live in a temporary directory of the terminal's own, never on the board.
  Terminal(const std::filesystem::path& program, const std::vector<std::string>& args,
           const std::vector<std::string>& env, const std::filesystem::path& cwd);
  // Ends the server, and with it the pane and whatever still runs in it.
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool started() const { return started_; }

  // The pane's text, line by line; in colour: with the SGR sequences that set its attributes.
  std::string Pane() const;
  std::string PaneInColour() const;

  // Waits until `done` holds, asking every `every`; false once `timeout` has passed.
  static bool WaitUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30),
                        std::chrono::milliseconds every = std::chrono::milliseconds(100));
  // Waits until the pane shows `text`; false after `timeout`.
  bool WaitFor(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

  // Keys as tmux names them, separated by blanks ("Enter", "End BSpace", "y"); a word that names
  // no key is typed as its characters.
  void Send(std::string_view keys) const;
  // `text` typed as it is, with no word taken for a key name.
  void Type(std::string_view text) const;
  // Raw bytes on the terminal's input, as a terminal sends an escape sequence.
  void SendBytes(std::string_view bytes) const;
  // Gives the window a new size, as a user does who resizes the terminal: the program gets
  // SIGWINCH.
  void Resize(int columns, int rows) const;

  // Whether the program has ended (the pane's shell has noted the settings after it).
  bool ended() const;
  // Waits until the program has ended and gives the pane a moment to draw its last output;
  // false when it still runs after `timeout`.
  bool WaitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
  // The program's exit code (128 + the signal when one ended it); -1 while it runs.
  int ExitCode() const;
  // The program's process id; 0 until it has started.
  int Pid() const;

  // The pane's cursor flag and alternate-screen flag as tmux shows them: "1 0" when the cursor
  // is shown and the normal screen is in use.
  std::string CursorAndScreen() const;
  // Whether the program left the terminal as it found it: it has ended, the terminal's settings
  // (stty -g) are those from before the run, the cursor is shown and the normal screen is back.
  ::testing::AssertionResult LeftAsFound() const;

 private:
  std::string Tmux(const std::vector<std::string>& words) const;
  std::filesystem::path Noted(std::string_view name) const { return dir_.path() / name; }

  TempDir dir_;
  std::filesystem::path tmux_;
  std::vector<std::string> env_;
  bool started_ = false;
};

}  // namespace platform::testing
