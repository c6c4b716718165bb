// What a console backend does: show the screen, deliver keys, ring the bell, restore at the end.
// The Console keeps video memory, the BIOS data and the keyboard buffer; a backend only presents
// them and reads the host's input.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace platform::console {

// The shown page as the display would scan it out.
struct ScreenView {
  const std::uint8_t* cells = nullptr;  // 25 x 80 (character, attribute) pairs
  int cursor_row = 0;
  int cursor_column = 0;
  bool cursor_visible = true;
  int shape_start = 6;  // cursor scan lines as the BIOS keeps them, bit 5 of start cleared
  int shape_end = 7;
  bool blink = true;  // attribute bit 7 blinks; else it brightens the background

  Cell cell(int row, int column) const {
    const std::uint8_t* p = cells + (row * Console::kColumns + column) * 2;
    return Cell{p[0], p[1]};
  }
  // The row's characters, trailing blanks (and NULs, which show blank) removed.
  std::string trimmed_row(int row) const;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // True when the backend draws a screen, so that the write path flushes it now and then.
  virtual bool draws() const { return false; }
  // Shows what changed since the last call.
  virtual void Present(const ScreenView& /*screen*/) {}
  // The whole screen is about to scroll up by `lines`; `before` still holds those rows.
  virtual void ScrollingAway(const ScreenView& before, int lines) = 0;
  // The program waits for a key (polls, with `poll`): the screen as it is now (for tests).
  virtual void KeyWaitStarts(const ScreenView& /*screen*/, bool /*poll*/) {}
  // One key within `timeout` (none: without end), or none. Throws NoMoreInput when a wait
  // without end can never be answered.
  virtual std::optional<Key> WaitKey(std::optional<std::chrono::milliseconds> timeout) = 0;
  // A sound call made its first sound.
  virtual void Bell() {}
  virtual void ToneLogged(const Tone& /*tone*/) {}
  virtual void SetFullScreen(bool /*on*/) {}
  // Hands the terminal to another program and takes it back.
  virtual void Suspend() {}
  virtual void Resume() {}
  // Requests to end (SIGINT, SIGTERM, SIGHUP) seen, where the backend catches them.
  virtual int signals_seen() const { return 0; }
  // The end: restore the host's terminal, show what must stay, then the exit message.
  virtual void Shutdown(const ScreenView& screen, const std::string& exit_message) = 0;
};

// The terminal on in_fd/out_fd (stdin and stdout for the process); the exit message goes to err_fd.
std::unique_ptr<Backend> MakeTerminalBackend(Clock& clock, int in_fd, int out_fd, int err_fd);
// catch_signals: SIGINT, SIGTERM and SIGHUP reach the program as Esc (the process console).
std::unique_ptr<Backend> MakePlainBackend(Clock& clock, int in_fd, int out_fd, bool catch_signals = false);
std::unique_ptr<Backend> MakeHeadlessBackend(Clock& clock, Headless*& control);

// The exit message as UTF-8 lines for stderr: each of its lines ('\n' between them) drawn as
// the screen would, so that no control code reaches the terminal, each ended by '\n'.
std::string ExitMessageText(std::string_view cp437);

// Writes all of `bytes` to `fd`, retrying after signals and short writes; false on failure.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace platform::console
