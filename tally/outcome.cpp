/*
 * Checks for a signal on every call and for keys on calls 1, 65, 129 and so on, throwing Aborted.
 */
#include "tally/outcome.h"

#include <chrono>

namespace tally {

void AbortPoll::Check() {
  if (console_.interrupted()) throw Aborted();
  if (calls_++ % kEvery != 0) return;
  if (!console_.KeyWait(std::chrono::milliseconds(0))) return;
  while (console_.KeyAvailable()) {
    const platform::console::Key key = console_.ReadKey();
    if (key.ch == 27 || key.ch == 3) throw Aborted();
  }
}

}  // namespace tally
