#include "platform/end_signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/signal_wakeup.h"

namespace platform {
namespace {

// The only state a signal handler may touch.
volatile std::sig_atomic_t g_end_requests = 0;
volatile std::sig_atomic_t g_first_signal = 0;
volatile std::sig_atomic_t g_reset_terminal = 0;
volatile std::sig_atomic_t g_child = 0;         // the outside program running now, 0 for none
volatile std::sig_atomic_t g_child_signal = 0;  // what it is sent; 0: the signal that came
static_assert(sizeof(std::sig_atomic_t) >= sizeof(pid_t));

std::atomic<bool> g_end_at_next_call{false};
std::atomic<bool> g_taken{false};
std::atomic<int> g_failed_file_calls{0};

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnEndRequest(int signal_number) {
  const int saved_errno = errno;
  g_end_requests = g_end_requests + 1;
  if (g_first_signal == 0) g_first_signal = signal_number;
  if (g_child > 0) ::kill(static_cast<pid_t>(g_child), g_child_signal != 0 ? g_child_signal : signal_number);
  WakeUp();
  if (g_end_requests >= 3) {
    // The screen modes are put back with a fixed string; the shell restores the tty modes of a
    // job that a signal ended.
    if (g_reset_terminal) {
      static constexpr char kReset[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h\x1b[?1049l\r\n";
      [[maybe_unused]] const ssize_t n = ::write(1, kReset, sizeof kReset - 1);
    }
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
  }
  errno = saved_errno;
}

int SignalToPass() { return g_first_signal != 0 ? static_cast<int>(g_first_signal) : SIGTERM; }

}  // namespace

EndSignals::EndSignals(bool reset_terminal) {
  static_assert(std::size(kEndSignals) == kSignals);
  WakeupFd();  // open before the handler may write to it
  g_reset_terminal = reset_terminal ? 1 : 0;
  for (std::size_t i = 0; i < kSignals; ++i) {
    struct sigaction sa {};
    sa.sa_handler = OnEndRequest;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;  // file reads and writes go on; poll and sleeps return early
    ::sigaction(kEndSignals[i], &sa, &old_actions_[i]);
  }
  before_ = g_end_requests;
  installed_ = true;
}

EndSignals::~EndSignals() { Release(); }

int EndSignals::seen() const { return static_cast<int>(g_end_requests) - before_; }

int EndSignals::count() { return static_cast<int>(g_end_requests); }

int EndSignals::first_signal() { return static_cast<int>(g_first_signal); }

void EndSignals::Release() {
  if (!installed_) return;
  for (std::size_t i = 0; i < kSignals; ++i) ::sigaction(kEndSignals[i], &old_actions_[i], nullptr);
  installed_ = false;
}

void SetEndAtNextCall(bool on) { g_end_at_next_call = on; }

bool EndsAtNextCall() { return g_end_at_next_call; }

bool TakeEndRequestAtFileCall() {
  if (!g_end_at_next_call) return false;
  const int requests = static_cast<int>(g_end_requests);
  int failed = g_failed_file_calls.load();
  while (failed < requests) {
    if (g_failed_file_calls.compare_exchange_weak(failed, requests)) {
      g_taken = true;
      return true;
    }
  }
  return false;
}

bool TakeEndRequestAtKeyCall() {
  if (!g_end_at_next_call || g_end_requests == 0) return false;
  // The requests so far have ended the run here: the file calls of its way out (QUILLET's
  // rewrite of its text file after a save among them) go on.
  g_failed_file_calls = static_cast<int>(g_end_requests);
  g_taken = true;
  return true;
}

bool EndRequestTaken() { return g_taken; }

std::string SignalName(int signal_number) {
  const char* abbreviation = signal_number > 0 ? ::sigabbrev_np(signal_number) : nullptr;
  if (abbreviation == nullptr) return "a request to end";
  return std::string("SIG") + abbreviation + " (signal " + std::to_string(signal_number) + ")";
}

std::string EndLine(int signal_number) { return "ended by " + SignalName(signal_number); }

ForwardEndRequests::ForwardEndRequests(pid_t child, int requests_before_start, int as_signal) {
  g_child_signal = as_signal;
  g_child = child;
  if (child > 0 && EndSignals::count() != requests_before_start)
    ::kill(child, as_signal != 0 ? as_signal : SignalToPass());
}

ForwardEndRequests::~ForwardEndRequests() {
  g_child = 0;
  g_child_signal = 0;
}

}  // namespace platform
