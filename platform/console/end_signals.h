// SIGINT, SIGTERM and SIGHUP, which ask a program to end. The console turns the first into an
// Esc key (so each program ends its own way, restoring what it must) and ends the run at its next
// call after the second. A third, for a program that no longer reaches the console, ends the
// process on the spot.
#pragma once

#include <csignal>
#include <cstddef>

namespace platform::console {

class EndSignals {
 public:
  // reset_terminal: the third signal also writes the terminal's mode resets to stdout.
  explicit EndSignals(bool reset_terminal);
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // Requests since this catcher was installed.
  int seen() const;
  // The raw count, for telling whether one arrived during a wait.
  static int count();
  // Gives the signals back to their former handlers (idempotent).
  void Release();

 private:
  static constexpr std::size_t kSignals = 3;
  struct sigaction old_actions_[kSignals] {};
  int before_ = 0;
  bool installed_ = false;
};

}  // namespace platform::console
