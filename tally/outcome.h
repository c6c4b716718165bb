// How a pass of TALLYUP or TALLYDN ends early: a failure the program found itself (one line
// for stderr), or the sysop's ESC.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/console/console.h"

namespace tally {

// A failure found by the program: the run ends through its end cleanup, reports `what()` on
// stderr and exits non-zero; nothing not yet committed is written.
class Stop : public std::runtime_error {
 public:
  explicit Stop(const std::string& what) : std::runtime_error(what) {}
};

// ESC, Ctrl-C or a signal to end: the run stops as after a failure.
class Aborted : public Stop {
 public:
  Aborted() : Stop("aborted") {}
};

// Looks for ESC during a pass. The keyboard is asked once every kEvery checks (so a long list
// costs few key waits); a request to end from a signal is seen at every check.
class AbortPoll {
 public:
  static constexpr std::uint32_t kEvery = 64;

  explicit AbortPoll(platform::console::Console& console) : console_(console) {}
  // Throws Aborted for ESC or Ctrl-C; other keys are read and dropped.
  void Check();
  // A new pass: its first check looks at the keyboard.
  void Restart() { calls_ = 0; }

 private:
  platform::console::Console& console_;
  std::uint32_t calls_ = 0;
};

}  // namespace tally
