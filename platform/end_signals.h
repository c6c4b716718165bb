// SIGINT, SIGTERM and SIGHUP, which ask a program to end (Ctrl-C at its terminal among them).
// The handler only counts them and passes each on to an outside program that runs meanwhile;
// the program acts on them at its own calls, as its Program says (machine.h):
// - as Esc: the console turns the first into an Esc key at the next poll, so the program aborts
//   as Esc makes it do; a second ends the run at its next key call;
// - at the next call: the first file call after a request fails as a read or write fault would,
//   and every key call from then on throws console::Interrupted, so the program ends through
//   its normal failure path (temporary files removed, its files old or new) with 128 + n.
// A third request, for a program that reaches neither, ends the process on the spot.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <string>

namespace platform {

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
  // The number of the first signal that asked to end; 0 before one came.
  static int first_signal();
  // Gives the signals back to their former handlers (idempotent).
  void Release();

 private:
  static constexpr std::size_t kSignals = 3;
  struct sigaction old_actions_[kSignals] {};
  int before_ = 0;
  bool installed_ = false;
};

// Whether requests end the run at its next file or key call (set by main() for such a program;
// off everywhere else, tests in process among them).
void SetEndAtNextCall(bool on);
bool EndsAtNextCall();
// At a file call: true once for each request not yet taken, when ending at the next call; the
// call then fails. The calls after it go on, so that the way out can remove its temporary
// files and put back what it must.
bool TakeEndRequestAtFileCall();
// At a key call: true once a request has come, when ending at the next call; the call throws.
// The requests it takes fail no file call after it.
bool TakeEndRequestAtKeyCall();
// Whether a request ended (or is ending) the run through a failed call: main() reports
// EndLine() and exits with 128 + EndSignals::first_signal().
bool EndRequestTaken();
// "SIGTERM (signal 15)"; "a request to end" for 0 (none came through a signal).
std::string SignalName(int signal_number);
// "ended by SIGTERM (signal 15)"
std::string EndLine(int signal_number);

// While an outside program runs, each request to end is passed on to it (as `as_signal`, or as
// the signal that came when 0), and the caller goes on waiting for it to end before acting on
// the request. A request that came between `requests_before_start` being taken and the guard
// is passed on at once.
class ForwardEndRequests {
 public:
  ForwardEndRequests(pid_t child, int requests_before_start, int as_signal = 0);
  ~ForwardEndRequests();
  ForwardEndRequests(const ForwardEndRequests&) = delete;
  ForwardEndRequests& operator=(const ForwardEndRequests&) = delete;
};

}  // namespace platform
