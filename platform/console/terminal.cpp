// The backend for a real terminal: raw input through the key decoder, the 80 x 25 screen drawn
// as Unicode glyphs with SGR colours, only what changed, and the terminal put back on every way out.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/console/backend.h"
#include "platform/end_signals.h"
#include "platform/console/key_decoder.h"
#include "platform/cp437.h"
#include "platform/signal_wakeup.h"

namespace platform::console {
namespace {

// SIGWINCH came: the terminal's size changed since the screen was last drawn.
volatile std::sig_atomic_t g_resized = 0;

extern "C" void OnResize(int /*signal_number*/) {
  g_resized = 1;
  WakeUp();
}

// DOS colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI's.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Number(int n) { return std::to_string(n); }

class TerminalBackend final : public Backend {
 public:
  TerminalBackend(Clock& clock, int in_fd, int out_fd, int err_fd)
      : clock_(clock), in_fd_(in_fd), out_fd_(out_fd), err_fd_(err_fd) {
    have_termios_ = ::isatty(in_fd_) && ::tcgetattr(in_fd_, &saved_) == 0;
    // NO_COLOR set to anything but the empty text asks for no colours.
    const char* no_color = std::getenv("NO_COLOR");
    no_color_ = no_color != nullptr && *no_color != '\0';
    EnterRaw();
    // A change of the terminal's size wakes a key wait, which draws the screen anew at once.
    WakeupFd();
    struct sigaction sa {};
    sa.sa_handler = OnResize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    resize_caught_ = ::sigaction(SIGWINCH, &sa, &old_resize_) == 0;
  }

  ~TerminalBackend() override { Restore(true); }

  bool draws() const override { return true; }

  int signals_seen() const override { return signals_.seen(); }

  void Present(const ScreenView& v) override {
    if (suspended_) return;
    Draw(v);
    WriteOut();
  }

  // The screen as the wait that follows leaves it, for a redraw while the program waits.
  void KeyWaitStarts(const ScreenView& screen, bool /*poll*/) override {
    waiting_view_ = screen;
    have_waiting_view_ = true;
  }

  void ScrollingAway(const ScreenView& before, int lines) override {
    if (suspended_ || full_screen_ || !region_ready_ || small_) return;
    // On the normal screen the lines really scroll, into the terminal's own history: the rows
    // leaving are drawn first, then the region moves up under them.
    Draw(before);
    MoveTo(region_rows_ - 1, 0);
    out_ += "\x1b[0m";
    sgr_known_ = false;
    for (int i = 0; i < lines; ++i) out_ += '\n';
    const int n = std::min(lines, Console::kRows);
    for (int r = 0; r < Console::kRows; ++r) {
      for (int c = 0; c < Console::kColumns; ++c) {
        if (r + n < Console::kRows) {
          shown_[r][c] = shown_[r + n][c];
          known_[r][c] = known_[r + n][c];
        } else {
          known_[r][c] = false;
        }
      }
    }
    WriteOut();
  }

  std::optional<Key> WaitKey(std::optional<std::chrono::milliseconds> timeout) override {
    const std::int64_t start = clock_.MonotonicMicros();
    const int signals_at_start = EndSignals::count();
    bool looked = false;  // even a wait of 0 looks at the input once
    for (;;) {
      const std::int64_t now = clock_.MonotonicMicros();
      if (decoder_.pending() && now - pending_since_ >= KeyDecoder::kEscTimeout.count() * 1000)
        decoder_.Expire();
      if (auto k = decoder_.Next()) return k;
      if (EndSignals::count() != signals_at_start) return std::nullopt;
      const std::int64_t elapsed_ms = (now - start) / 1000;
      // A poll that finds only the start of a sequence leaves it for a later wait to finish.
      if (timeout && looked && elapsed_ms >= timeout->count()) return std::nullopt;
      looked = true;
      std::int64_t wait_ms = timeout ? std::max<std::int64_t>(timeout->count() - elapsed_ms, 0) : -1;
      if (decoder_.pending()) {
        const std::int64_t esc_left = std::max<std::int64_t>(
            KeyDecoder::kEscTimeout.count() - (now - pending_since_) / 1000, 1);
        if (wait_ms < 0 || esc_left < wait_ms) wait_ms = esc_left;
      }
      if (eof_ && wait_ms < 0) throw NoMoreInput();
      // The keyboard (until its end) and the signals' wake-up pipe.
      pollfd p[2] = {{eof_ ? -1 : in_fd_, POLLIN, 0}, {WakeupFd(), POLLIN, 0}};
      const int r = ::poll(p, 2, static_cast<int>(std::min<std::int64_t>(wait_ms, 1 << 30)));
      if (r < 0) {
        if (errno == EINTR) continue;
        eof_ = true;
        continue;
      }
      if (p[1].revents & POLLIN) {
        DrainWakeups();
        RedrawIfResized();
      }
      if (p[0].revents == 0) continue;  // the loop's top sees the rest
      char buffer[512];
      const ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
      if (n > 0) {
        const bool was_pending = decoder_.pending();
        decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        if (decoder_.pending() && (!was_pending || decoder_.has_key()))
          pending_since_ = clock_.MonotonicMicros();
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        eof_ = true;
      }
    }
  }

  void Bell() override {
    if (suspended_) return;
    out_ += '\a';
    WriteOut();
  }

  void SetFullScreen(bool on) override {
    if (full_screen_ == on) return;
    full_screen_ = on;
    if (suspended_) return;
    if (on) {
      // The terminal keeps the normal screen's cursor while the alternate one is shown.
      normal_at_ = {at_row_, at_column_, cursor_known_};
      out_ += "\x1b[?1049h\x1b[H\x1b[2J";
      ForgetScreen();
    } else {
      out_ += "\x1b[0m\x1b[?1049l";
      ForgetScreen();
      at_row_ = normal_at_.row;
      at_column_ = normal_at_.column;
      cursor_known_ = normal_at_.known;
    }
    WriteOut();
  }

  void Suspend() override {
    if (suspended_) return;
    Restore(false);
    suspended_ = true;
  }

  void Resume() override {
    if (!suspended_) return;
    suspended_ = false;
    EnterRaw();
    if (full_screen_) out_ += "\x1b[?1049h\x1b[H\x1b[2J";
    region_ready_ = false;
    ForgetScreen();
  }

  void Shutdown(const ScreenView& screen, const std::string& exit_message) override {
    const bool was_suspended = suspended_;
    if (!suspended_) {
      Draw(screen);
      WriteOut();
    }
    Restore(true);
    if (!was_suspended && !full_screen_ && small_) WriteAll(out_fd_, LinesNotShown(screen));
    if (!exit_message.empty()) WriteAll(err_fd_, ExitMessageText(exit_message));
  }

 private:
  void EnterRaw() {
    if (have_termios_) {
      termios raw = saved_;
      raw.c_iflag &= static_cast<tcflag_t>(~(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR | IGNCR));
      // Ctrl-C stays the terminal's interrupt, so that it asks every program to end as SIGINT
      // does; Ctrl-\ and Ctrl-Z are keys like any other.
      raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | IEXTEN));
      raw.c_lflag |= ISIG;
      raw.c_cc[VQUIT] = _POSIX_VDISABLE;
      raw.c_cc[VSUSP] = _POSIX_VDISABLE;
      raw.c_cflag |= CS8;
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      ::tcsetattr(in_fd_, TCSADRAIN, &raw);
    }
    out_ += "\x1b[?7l";  // no autowrap: the last column never scrolls the terminal
    sgr_known_ = false;
    cursor_known_ = false;
    shape_known_ = false;
    cursor_state_known_ = false;
    WriteOut();
  }

  // After SIGWINCH: the screen the program waits on, drawn for the terminal's new size.
  void RedrawIfResized() {
    if (!g_resized) return;
    g_resized = 0;
    if (suspended_ || !have_waiting_view_) return;
    Draw(waiting_view_);
    WriteOut();
  }

  // Puts the terminal as it was; `final` also gives back the signals.
  void Restore(bool final) {
    if (restored_) return;
    if (!suspended_) {
      if (full_screen_) {
        out_ += "\x1b[0m\x1b[?1049l";
      } else if (region_ready_ && !note_shown_.empty()) {
        // The note about the small terminal goes; the shell's prompt takes its line.
        MoveTo(region_rows_ - 1, 0);
        out_ += "\x1b[0m\x1b[2K\r";
      } else if (region_ready_) {
        // Below the last line in use, so the shell's prompt follows what the program left.
        const int below = std::max(last_used_row_ + 1, cursor_row_);
        if (below < region_rows_) {
          MoveTo(below, 0);
          out_ += "\x1b[0m\r";
        } else {
          MoveTo(region_rows_ - 1, 0);
          out_ += "\x1b[0m\r\n";
        }
      }
      out_ += "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h";
      WriteOut();
      if (have_termios_) ::tcsetattr(in_fd_, TCSADRAIN, &saved_);
    }
    if (final) {
      signals_.Release();
      if (resize_caught_) ::sigaction(SIGWINCH, &old_resize_, nullptr);
      resize_caught_ = false;
      restored_ = true;
    }
  }

  // On a terminal smaller than the screen, the last lines of a batch program (its totals and
  // elapsed time) would stay cut off: at the end, the lines from the first one not wholly shown
  // to the last one in use are written again as plain lines below, which the terminal wraps.
  std::string LinesNotShown(const ScreenView& screen) const {
    int last = Console::kRows - 1;
    while (last >= 0 && screen.trimmed_row(last).empty()) --last;
    int first = 0;
    while (first <= last && first < shown_rows_ &&
           static_cast<int>(screen.trimmed_row(first).size()) <= term_columns_)
      ++first;
    std::string out;
    for (int r = first; r <= last; ++r) out += Cp437ToUtf8(screen.trimmed_row(r)) + "\n";
    return out;
  }

  void ForgetScreen() {
    for (auto& row : known_) row.fill(false);
    sgr_known_ = false;
    cursor_known_ = false;
    shape_known_ = false;
    cursor_state_known_ = false;
    note_shown_.clear();
  }

  void WriteOut() {
    if (out_.empty()) return;
    WriteAll(out_fd_, out_);
    out_.clear();
  }

  // Terminal rows and columns (80 x 25 when the terminal does not say).
  void QuerySize(int& rows, int& columns) const {
    winsize ws{};
    if (::ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows = ws.ws_row;
      columns = ws.ws_col;
    } else {
      rows = Console::kRows;
      columns = Console::kColumns;
    }
  }

  void MoveTo(int row, int column) {
    if (cursor_known_ && row == at_row_ && column == at_column_) return;
    if (full_screen_) {
      out_ += "\x1b[" + Number(row + 1) + ";" + Number(column + 1) + "H";
    } else {
      // The normal screen's region is found relative to where the cursor is.
      if (row < at_row_) out_ += "\x1b[" + Number(at_row_ - row) + "A";
      else if (row > at_row_) out_ += "\x1b[" + Number(row - at_row_) + "B";
      out_ += "\x1b[" + Number(column + 1) + "G";
    }
    at_row_ = row;
    at_column_ = column;
    cursor_known_ = true;
  }

  void SetSgr(std::uint8_t attr, bool blink) {
    const int key = attr | (blink ? 0x100 : 0);
    if (sgr_known_ && key == sgr_) return;
    sgr_known_ = true;
    sgr_ = key;
    if (!full_screen_ && attr == 0x07) {
      out_ += "\x1b[0m";  // the normal screen's own colours for plain grey on black
      return;
    }
    const int fg = attr & 15, bg = (attr >> 4) & 7;
    const bool bit7 = (attr & 0x80) != 0;
    if (no_color_) {
      // No colours, but what they marked stays marked: a cell on a background lighter than the
      // usual black or blue screens (a selection bar, a highlighted field, a white-on-red error
      // line) is reverse video, a bright foreground is bold, blinking still blinks.
      out_ += "\x1b[0";
      if (bg != 0 && bg != 1) out_ += ";7";
      if (fg >= 8) out_ += ";1";
      if (bit7 && blink) out_ += ";5";
      out_ += 'm';
      return;
    }
    out_ += "\x1b[0;";
    out_ += Number(fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8]);
    out_ += ';';
    out_ += Number(bit7 && !blink ? 100 + kAnsi[bg] : 40 + kAnsi[bg]);
    if (bit7 && blink) out_ += ";5";
    out_ += 'm';
  }

  void Draw(const ScreenView& v) {
    int rows, columns;
    QuerySize(rows, columns);
    if (rows != term_rows_ || columns != term_columns_ || v.blink != blink_) {
      term_rows_ = rows;
      term_columns_ = columns;
      blink_ = v.blink;
      ForgetScreen();
      if (full_screen_) out_ += "\x1b[0m\x1b[2J";
    }
    small_ = columns < Console::kColumns || rows < Console::kRows;
    int show_rows = small_ ? std::min(Console::kRows, rows - 1) : Console::kRows;
    const int show_columns = std::min(Console::kColumns, columns);
    if (!full_screen_) {
      if (!region_ready_) {
        region_rows_ = show_rows + (small_ ? 1 : 0);
        if (region_rows_ < 1) region_rows_ = 1;
        out_ += "\x1b[0m\r";
        for (int i = 1; i < region_rows_; ++i) out_ += '\n';
        at_row_ = region_rows_ - 1;
        at_column_ = 0;
        cursor_known_ = true;
        region_ready_ = true;
      }
      show_rows = std::min(show_rows, region_rows_ - (small_ ? 1 : 0));
    }
    const std::size_t before = out_.size();
    for (int r = 0; r < show_rows; ++r) {
      for (int c = 0; c < show_columns; ++c) {
        const Cell cell = v.cell(r, c);
        if (known_[r][c] && shown_[r][c] == cell) continue;
        if (cursor_on_) {
          out_ += "\x1b[?25l";  // no cursor flickering over the cells being drawn
          cursor_on_ = false;
        }
        MoveTo(r, c);
        SetSgr(cell.attr, v.blink);
        AppendUtf8(out_, Cp437Glyph(cell.ch));
        shown_[r][c] = cell;
        known_[r][c] = true;
        if (c + 1 < columns) ++at_column_;
        else cursor_known_ = false;
      }
    }
    if (small_) {
      const int note_row = full_screen_ ? std::max(rows - 1, 0) : region_rows_ - 1;
      std::string note = "Terminal " + Number(columns) + "x" + Number(rows) +
                         ": showing the top left of the 80x25 screen";
      if (static_cast<int>(note.size()) > columns) note.resize(static_cast<std::size_t>(columns));
      if (note != note_shown_) {
        MoveTo(note_row, 0);
        out_ += "\x1b[0;7m" + note + "\x1b[0m\x1b[K";
        sgr_known_ = false;
        cursor_known_ = false;
        note_shown_ = note;
      }
    } else {
      note_shown_.clear();
    }
    cursor_row_ = v.cursor_row;
    shown_rows_ = show_rows;
    last_used_row_ = -1;
    for (int r = show_rows - 1; r >= 0 && last_used_row_ < 0; --r)
      for (int c = 0; c < Console::kColumns; ++c)
        if (const std::uint8_t ch = v.cell(r, c).ch; ch != ' ' && ch != 0) {
          last_used_row_ = r;
          break;
        }
    const bool show = v.cursor_visible && v.cursor_row < show_rows && v.cursor_column < show_columns;
    if (!show) {
      if (cursor_on_ || !cursor_state_known_) out_ += "\x1b[?25l";
      cursor_on_ = false;
    } else if (out_.size() != before || !cursor_on_ || !cursor_state_known_ ||
               !cursor_known_ || at_row_ != v.cursor_row || at_column_ != v.cursor_column) {
      MoveTo(v.cursor_row, v.cursor_column);
      const char* shape = ShapeOf(v.shape_start, v.shape_end);
      if (!shape_known_ || shape != shape_) {
        out_ += shape;
        shape_ = shape;
        shape_known_ = true;
      }
      if (!cursor_on_ || !cursor_state_known_) out_ += "\x1b[?25h";
      cursor_on_ = true;
    } else {
      const char* shape = ShapeOf(v.shape_start, v.shape_end);
      if (!shape_known_ || shape != shape_) {
        out_ += shape;
        shape_ = shape;
        shape_known_ = true;
      }
    }
    cursor_state_known_ = true;
  }

  // DECSCUSR for the BIOS cursor's scan lines: a full block, a half block (a blinking block
  // here, as terminals have no half) or the underline.
  static const char* ShapeOf(int start, int end) {
    const int height = end <= 7 ? 8 : 16;
    if (start > end) return "\x1b[2 q";
    const int lines = end - start + 1;
    if (lines * 4 >= height * 3) return "\x1b[2 q";
    if (lines * 3 >= height) return "\x1b[1 q";
    return "\x1b[4 q";
  }

  Clock& clock_;
  const int in_fd_;
  const int out_fd_;
  const int err_fd_;
  bool have_termios_ = false;
  termios saved_{};
  EndSignals signals_{true};
  struct sigaction old_resize_ {};
  bool resize_caught_ = false;
  ScreenView waiting_view_;
  bool have_waiting_view_ = false;

  KeyDecoder decoder_;
  std::int64_t pending_since_ = 0;
  bool eof_ = false;

  std::string out_;
  std::array<std::array<Cell, Console::kColumns>, Console::kRows> shown_{};
  std::array<std::array<bool, Console::kColumns>, Console::kRows> known_{};
  int term_rows_ = 0, term_columns_ = 0;
  bool blink_ = true;
  bool small_ = false;
  int shown_rows_ = Console::kRows;  // the rows of the screen the terminal shows
  std::string note_shown_;
  bool full_screen_ = false;
  bool no_color_ = false;  // NO_COLOR: marks as reverse and bold in place of colours
  bool region_ready_ = false;
  int region_rows_ = Console::kRows;
  int last_used_row_ = -1;
  int cursor_row_ = 0;
  int at_row_ = 0, at_column_ = 0;
  bool cursor_known_ = false;
  int sgr_ = 0;
  bool sgr_known_ = false;
  const char* shape_ = nullptr;
  bool shape_known_ = false;
  bool cursor_on_ = false;          // the terminal's cursor is shown
  bool cursor_state_known_ = false;
  bool suspended_ = false;
  bool restored_ = false;
  struct {
    int row = 0, column = 0;
    bool known = false;
  } normal_at_;
};

}  // namespace

std::unique_ptr<Backend> MakeTerminalBackend(Clock& clock, int in_fd, int out_fd, int err_fd) {
  return std::make_unique<TerminalBackend>(clock, in_fd, out_fd, err_fd);
}

}  // namespace platform::console
