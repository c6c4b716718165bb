// The backend for a run without a terminal (cron, a pipe): the screen's lines as text as they
// scroll away and at the end, keys from stdin a byte each.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>

#include "platform/console/backend.h"
#include "platform/end_signals.h"
#include "platform/cp437.h"
#include "platform/signal_wakeup.h"

namespace platform::console {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string ExitMessageText(std::string_view cp437) {
  std::string out;
  while (!cp437.empty()) {
    const auto end = cp437.find('\n');
    std::string_view line = cp437.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out += Cp437ToUtf8(line);
    out += '\n';
    if (end == std::string_view::npos) break;
    cp437.remove_prefix(end + 1);
  }
  return out;
}

namespace {

class PlainBackend final : public Backend {
 public:
  // A run from cron or a pipe is ended by signals as a terminal run is: the first reaches the
  // program as Esc, so it ends its own way and leaves its files whole.
  PlainBackend(int in_fd, int out_fd, bool catch_signals) : in_fd_(in_fd), out_fd_(out_fd) {
    if (catch_signals) signals_ = std::make_unique<EndSignals>(false);
  }

  int signals_seen() const override { return signals_ ? signals_->seen() : 0; }

  void ScrollingAway(const ScreenView& before, int lines) override {
    std::string text;
    for (int r = 0; r < lines && r < Console::kRows; ++r) text += Line(before, r);
    WriteAll(out_fd_, text);
  }

  std::optional<Key> WaitKey(std::optional<std::chrono::milliseconds> timeout) override {
    const int signals_at_start = EndSignals::count();
    for (;;) {
      if (auto k = NextKey()) return k;
      if (eof_) {
        if (!timeout) {
          if (signals_seen() > 0) return std::nullopt;  // the console delivers it as Esc
          throw NoMoreInput();
        }
        // No key can come: the wait takes its time, so that a program's key loop does not spin.
        if (timeout->count() > 0) ::poll(nullptr, 0, static_cast<int>(timeout->count()));
        return std::nullopt;
      }
      // Stdin and the signals' wake-up pipe, so that a request that comes just before the wait
      // still ends it.
      pollfd p[2] = {{in_fd_, POLLIN, 0}, {WakeupFd(), POLLIN, 0}};
      const int wait = timeout ? static_cast<int>(std::min<std::int64_t>(timeout->count(), 1 << 30)) : -1;
      const int r = ::poll(p, 2, wait);
      const bool woken = r < 0 ? errno == EINTR : (p[1].revents & POLLIN) != 0;
      if (woken) {
        DrainWakeups();
        if (timeout || EndSignals::count() != signals_at_start) return std::nullopt;
        if (r < 0 || p[0].revents == 0) continue;
      } else if (r < 0) {
        eof_ = true;
        continue;
      }
      if (r == 0) return std::nullopt;
      char buffer[256];
      const ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
      if (n > 0) {
        pending_.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        eof_ = true;
      }
    }
  }

  void Shutdown(const ScreenView& screen, const std::string& exit_message) override {
    // Every line the program wrote, its empty last lines too: the rows above the cursor, and
    // the cursor's row when something stands on it or left of the cursor.
    int last = Console::kRows - 1;
    while (last >= 0 && screen.trimmed_row(last).empty()) --last;
    last = std::max(last, screen.cursor_column == 0 ? screen.cursor_row - 1 : screen.cursor_row);
    std::string text;
    for (int r = 0; r <= last; ++r) text += Line(screen, r);
    WriteAll(out_fd_, text);
    if (!exit_message.empty()) WriteAll(2, ExitMessageText(exit_message));
    if (signals_) signals_->Release();
  }

 private:
  static std::string Line(const ScreenView& screen, int row) {
    return Cp437ToUtf8(screen.trimmed_row(row)) + "\n";
  }

  // One byte a key; LF and CR LF are each one Enter.
  std::optional<Key> NextKey() {
    while (!pending_.empty()) {
      const auto b = static_cast<unsigned char>(pending_.front());
      pending_.erase(0, 1);
      const bool after_cr = after_cr_;
      after_cr_ = b == '\r';
      if (b == '\n' && after_cr) continue;
      if (b == '\r' || b == '\n') return keys::kEnter;
      return keys::Char(static_cast<char>(b));
    }
    return std::nullopt;
  }

  int in_fd_;
  int out_fd_;
  std::string pending_;
  bool after_cr_ = false;
  bool eof_ = false;
  std::unique_ptr<EndSignals> signals_;
};

}  // namespace

std::unique_ptr<Backend> MakePlainBackend(Clock& /*clock*/, int in_fd, int out_fd, bool catch_signals) {
  return std::make_unique<PlainBackend>(in_fd, out_fd, catch_signals);
}

}  // namespace platform::console
