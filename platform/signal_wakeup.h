// A pipe that signal handlers write a byte to, so that a key wait that polls its read end beside
// the keyboard wakes at once: a request to end or a change of the terminal's size is never left
// for the next key, even when the signal comes just before the wait begins.
#pragma once

namespace platform {

// The pipe's read end (non-blocking, closed on exec); opened on the first call, before any
// handler that writes to it is installed. -1 when no pipe could be had: waits then go by their
// timeouts and the signals' interruptions alone.
int WakeupFd();
// For signal handlers (async-signal-safe): one byte into the pipe, when it is open and not full.
void WakeUp();
// Reads what the handlers wrote, so the next poll waits again.
void DrainWakeups();

}  // namespace platform
