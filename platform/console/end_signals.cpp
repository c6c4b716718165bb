#include "platform/console/end_signals.h"

#include <unistd.h>

#include <iterator>

namespace platform::console {
namespace {

// The only state a signal handler may touch.
volatile std::sig_atomic_t g_end_requests = 0;
volatile std::sig_atomic_t g_reset_terminal = 0;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnEndRequest(int signal_number) {
  g_end_requests = g_end_requests + 1;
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
}

}  // namespace

EndSignals::EndSignals(bool reset_terminal) {
  static_assert(std::size(kEndSignals) == kSignals);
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

void EndSignals::Release() {
  if (!installed_) return;
  for (std::size_t i = 0; i < kSignals; ++i) ::sigaction(kEndSignals[i], &old_actions_[i], nullptr);
  installed_ = false;
}

}  // namespace platform::console
