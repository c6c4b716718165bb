// The terminal backend on a pseudo-terminal: what reaches the terminal, and what it leaves behind.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <thread>

#include "platform/console/backend.h"
#include "platform/console/console.h"

namespace platform::console {
namespace {

using std::chrono::milliseconds;

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    winsize ws{};
    ws.ws_row = 30;
    ws.ws_col = 100;
    ::ioctl(slave_, TIOCSWINSZ, &ws);
    ASSERT_EQ(::pipe(err_), 0);
    ::fcntl(err_[0], F_SETFL, O_NONBLOCK);
    clock_ = MakeSystemClock(true);
    con_ = std::make_unique<Console>(MakeTerminalBackend(*clock_, slave_, slave_, err_[1]), *clock_);
  }
  void TearDown() override {
    con_.reset();
    for (int fd : {master_, slave_, err_[0], err_[1]})
      if (fd >= 0) ::close(fd);
  }

  // What the program sent to the terminal so far.
  std::string Output() {
    std::string out;
    char buffer[8192];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) break;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  std::string Stderr() {
    char buffer[1024];
    const ssize_t n = ::read(err_[0], buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  int master_ = -1, slave_ = -1;
  int err_[2] = {-1, -1};
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Console> con_;
};

// The output with its escape sequences taken out.
std::string WithoutSequences(const std::string& out) {
  return std::regex_replace(out, std::regex("\x1b\\[[0-9;?]*[ ]?[@-~]"), "");
}

TEST_F(TerminalTest, ScreenContentsNeverReachTheTerminalAsControls) {
  // Every byte a file may hold, written where the program shows text.
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != 7 && b != 8 && b != 9 && b != 10 && b != 13) all += static_cast<char>(b);
  con_->WriteAt(0, 0, all, 0x07);
  con_->Flush();
  const std::string text = WithoutSequences(Output());
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b >= 0x20 || b == '\r' || b == '\n') << "control byte " << int(b) << " reached the terminal";
  }
  EXPECT_NE(text.find("☺☻♥♦♣♠"), std::string::npos);
  EXPECT_NE(text.find("←"), std::string::npos);  // ESC, drawn
  EXPECT_NE(text.find("⌂"), std::string::npos);
  EXPECT_NE(text.find("╔"), std::string::npos);
}

TEST_F(TerminalTest, DosColoursAsSgr) {
  con_->WriteAt(0, 0, "a", 0x1E);  // yellow on blue
  con_->WriteAt(0, 1, "b", 0x4A);  // light green on red
  con_->WriteAt(0, 2, "c", 0xE6);  // brown on brown with bit 7: blinking
  con_->Flush();
  std::string out = Output();
  EXPECT_NE(out.find("\x1b[0;93;44ma"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[0;92;41mb"), std::string::npos);
  EXPECT_NE(out.find("\x1b[0;33;43;5mc"), std::string::npos);
  con_->SetBlink(false);  // bit 7 now brightens the background
  con_->Flush();
  out = Output();
  EXPECT_NE(out.find("\x1b[0;33;103mc"), std::string::npos) << out;
}

// With NO_COLOR no colour reaches the terminal, and what colour marked stays marked: a bar or an
// error line on a light or red background is reverse, a bright foreground bold, blinking blinks.
TEST_F(TerminalTest, NoColorMarksWithReverseAndBold) {
  con_.reset();
  ::setenv("NO_COLOR", "1", 1);
  con_ = std::make_unique<Console>(MakeTerminalBackend(*clock_, slave_, slave_, err_[1]), *clock_);
  ::unsetenv("NO_COLOR");
  Output();
  const struct {
    std::uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x1F, "\x1b[0;1m"},    // bright white on blue: the screen's text, bold
      {0x17, "\x1b[0m"},      // grey on blue: plain
      {0x70, "\x1b[0;7m"},    // black on grey: a selection bar
      {0x30, "\x1b[0;7m"},    // black on cyan: a highlighted field
      {0x4F, "\x1b[0;7;1m"},  // bright white on red: an error line
      {0x0E, "\x1b[0;1m"},    // yellow on black
      {0x02, "\x1b[0m"},      // green on black
      {0xCF, "\x1b[0;7;1;5m"},  // blinking bright white on red
  };
  int column = 0;
  for (const auto& c : cases) con_->WriteAt(0, column++, "x", c.attr);
  con_->Flush();
  const std::string out = Output();
  for (const auto& c : cases)
    EXPECT_NE(out.find(std::string(c.sgr) + "x"), std::string::npos) << int(c.attr) << "\n" << out;
  // No SGR sequence sets a colour (30-49, 90-107).
  const std::regex sgr("\x1b\\[([0-9;]*)m");
  for (auto m = std::sregex_iterator(out.begin(), out.end(), sgr); m != std::sregex_iterator(); ++m) {
    std::string params = (*m)[1].str() + ";";
    for (std::size_t at = 0, end; (end = params.find(';', at)) != std::string::npos; at = end + 1) {
      const int n = end > at ? std::stoi(params.substr(at, end - at)) : 0;
      EXPECT_FALSE((n >= 30 && n <= 49) || (n >= 90 && n <= 107)) << (*m).str();
    }
  }
}

TEST_F(TerminalTest, BatchOutputStaysOnTheNormalScreen) {
  con_->PrintLine("one");
  con_->PrintLine("two");
  con_->Shutdown();
  const std::string out = Output();
  EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(out.find("one"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
  termios now{};
  ASSERT_EQ(::tcgetattr(slave_, &now), 0);
  EXPECT_TRUE(now.c_lflag & ICANON);  // the terminal's own modes are back
  EXPECT_TRUE(now.c_lflag & ECHO);
}

TEST_F(TerminalTest, FullScreenUsesTheAlternateScreenAndLeavesItsMessage) {
  termios raw{};
  ASSERT_EQ(::tcgetattr(slave_, &raw), 0);
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));  // raw while the program runs
  // Ctrl-C stays the interrupt, a request to end as SIGINT is; Ctrl-\ and Ctrl-Z are keys.
  EXPECT_TRUE(raw.c_lflag & ISIG);
  EXPECT_EQ(raw.c_cc[VINTR], 3);
  EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
  con_->SetFullScreen(true);
  con_->Print("editor");
  con_->SetExitMessage("Whoops!, we have an error please retry \nsecond line \x1b[2J\x01");
  con_->Shutdown();
  const std::string out = Output();
  const auto enter = out.find("\x1b[?1049h");
  const auto leave = out.rfind("\x1b[?1049l");
  ASSERT_NE(enter, std::string::npos);
  ASSERT_NE(leave, std::string::npos);
  EXPECT_LT(enter, out.find("editor"));
  EXPECT_LT(out.find("editor"), leave);
  // Each line on its own; a control code in it is drawn, not obeyed.
  EXPECT_EQ(Stderr(), "Whoops!, we have an error please retry \nsecond line ←[2J☺\n");
}

TEST_F(TerminalTest, KeysFromTheTerminal) {
  Type("\x1b[A\x1ax");
  EXPECT_EQ(con_->ReadKey(), keys::kUp);
  EXPECT_EQ(con_->ReadKey(), keys::Char('\x1a'));  // Ctrl-Z: not the terminal's suspend
  EXPECT_EQ(con_->ReadKey(), keys::Char('x'));
  Type("\x1b");
  EXPECT_EQ(con_->ReadKey(), keys::kEsc);  // a lone ESC, once the rest did not come
  // A paste arrives key by key: a program that flushes before each read loses none of it.
  Type("abc");
  std::string got;
  for (int i = 0; i < 3; ++i) {
    con_->FlushKeys();
    got += static_cast<char>(con_->ReadKey().ch);
  }
  EXPECT_EQ(got, "abc");
}

TEST_F(TerminalTest, ASmallTerminalShowsTheTopLeftAndANote) {
  winsize ws{};
  ws.ws_row = 10;
  ws.ws_col = 40;
  ::ioctl(slave_, TIOCSWINSZ, &ws);
  con_->SetFullScreen(true);
  con_->WriteAt(0, 0, std::string(80, 'L'), 0x07);
  con_->WriteAt(20, 0, "hidden", 0x07);
  con_->Flush();
  const std::string text = WithoutSequences(Output());
  EXPECT_NE(text.find(std::string(40, 'L')), std::string::npos);
  EXPECT_EQ(text.find(std::string(41, 'L')), std::string::npos);
  EXPECT_EQ(text.find("hidden"), std::string::npos);
  EXPECT_NE(text.find("Terminal 40x10"), std::string::npos);
}

// A batch program's closing lines below the part a small terminal shows, or wider than it, are
// written again at the end as plain lines, so its totals stay readable.
TEST_F(TerminalTest, ABatchProgramOnASmallTerminalLeavesItsClosingLinesReadable) {
  winsize ws{};
  ws.ws_row = 10;
  ws.ws_col = 40;
  ::ioctl(slave_, TIOCSWINSZ, &ws);
  con_->WriteAt(0, 0, "first line", 0x07);
  con_->WriteAt(5, 0, "a line the terminal shows whole", 0x07);
  con_->WriteAt(7, 0, "Totals: " + std::string(40, '=') + " 12 files", 0x0E);
  con_->WriteAt(20, 0, "Elapsed time 00:00:07", 0x07);
  con_->Flush();
  Output();
  con_->Shutdown();
  const std::string tail = WithoutSequences(Output());
  EXPECT_EQ(tail.find("first line"), std::string::npos) << tail;
  EXPECT_EQ(tail.find("a line the terminal shows whole"), std::string::npos) << tail;
  const std::size_t totals = tail.find("Totals: " + std::string(40, '=') + " 12 files");
  EXPECT_NE(totals, std::string::npos) << tail;
  EXPECT_NE(tail.find("Elapsed time 00:00:07", totals), std::string::npos) << tail;
}

// A terminal resized while the program waits for a key (SIGWINCH) is drawn for its new size at
// once, not at the next key.
TEST_F(TerminalTest, AResizeDuringAKeyWaitIsDrawnAtOnce) {
  con_->SetFullScreen(true);
  con_->WriteAt(0, 0, "menu", 0x07);
  con_->Flush();
  Output();
  bool drawn_before_the_key = false;
  std::thread user([&] {
    std::this_thread::sleep_for(milliseconds(100));
    winsize ws{};
    ws.ws_row = 10;
    ws.ws_col = 40;
    ::ioctl(slave_, TIOCSWINSZ, &ws);
    ::kill(::getpid(), SIGWINCH);
    std::string out;
    for (int i = 0; i < 50 && out.find("Terminal 40x10") == std::string::npos; ++i) out += WithoutSequences(Output());
    drawn_before_the_key = out.find("Terminal 40x10") != std::string::npos && out.find("menu") != std::string::npos;
    Type("x");
  });
  const Key key = con_->ReadKey();
  user.join();
  EXPECT_EQ(key.ch, 'x');
  EXPECT_TRUE(drawn_before_the_key);
}

TEST_F(TerminalTest, WritesAreShownAtMostEveryTenthOfASecond) {
  FixedClock fixed(DateTime{});
  con_.reset();
  Output();
  con_ = std::make_unique<Console>(MakeTerminalBackend(fixed, slave_, slave_, err_[1]), fixed);
  con_->WriteAt(0, 0, "first", 0x07);  // the first write after the start shows at once
  EXPECT_NE(WithoutSequences(Output()).find("first"), std::string::npos);
  fixed.Advance(milliseconds(50));
  con_->PokeWord(0xB800, 160, 0x0733);  // '3' in row 1
  con_->Print("x");
  EXPECT_EQ(WithoutSequences(Output()).find('3'), std::string::npos);
  fixed.Advance(milliseconds(50));
  con_->Print("y");  // 100 ms since the last showing: the write path shows all that changed
  const std::string text = WithoutSequences(Output());
  EXPECT_NE(text.find('3'), std::string::npos);
  EXPECT_NE(text.find("xy"), std::string::npos);
  con_->WriteAt(5, 0, "later", 0x07);
  EXPECT_EQ(WithoutSequences(Output()).find("later"), std::string::npos);
  con_->Sleep(milliseconds(20));  // a timed wait shows it
  EXPECT_NE(WithoutSequences(Output()).find("later"), std::string::npos);
  con_.reset();  // before the clock it was given
}

}  // namespace
}  // namespace platform::console
