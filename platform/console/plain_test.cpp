// The plain backend through real pipes, as a run under cron or with stdout piped sees it.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>

#include "platform/console/backend.h"
#include "platform/console/console.h"

namespace platform::console {
namespace {

using std::chrono::milliseconds;

class Pipe {
 public:
  Pipe() { EXPECT_EQ(::pipe(fds_), 0); }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void CloseWrite() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }
  void CloseRead() {
    if (fds_[0] >= 0) ::close(fds_[0]);
    fds_[0] = -1;
  }
  void Write(std::string_view s) { ASSERT_EQ(::write(fds_[1], s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  std::string ReadAll() {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds_[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST(PlainConsole, ScrolledLinesAndTheFinalScreenAsUtf8Text) {
  FixedClock clock(DateTime{});
  Pipe in, out;
  in.CloseWrite();
  {
    auto con = MakePlainConsole(clock, in.read_end(), out.write_end());
    for (int i = 1; i <= 26; ++i) con->PrintLine("line " + std::to_string(i) + "   ");
    con->Color(15, 1);
    con->Print("\xC9\xCD\xBB \x01 done");
    con->Shutdown();
  }
  out.CloseWrite();
  std::string expected;
  for (int i = 1; i <= 26; ++i) expected += "line " + std::to_string(i) + "\n";
  expected += "╔═╗ ☺ done\n";  // the empty rows below the last line are dropped
  EXPECT_EQ(out.ReadAll(), expected);
}

// Empty lines at the end are lines the program wrote: each keeps its line end.
TEST(PlainConsole, EmptyLastLinesAreWritten) {
  const struct {
    std::vector<std::string> lines;
    std::string tail;  // printed without a line end
    std::string expected;
  } cases[] = {
      {{"", "usage", ""}, "", "\nusage\n\n"},
      {{"text", "", ""}, "", "text\n\n\n"},
      {{"text"}, "", "text\n"},
      {{}, "", ""},
      {{"text", ""}, "  ", "text\n\n\n"},
  };
  for (const auto& c : cases) {
    FixedClock clock(DateTime{});
    Pipe in, out;
    in.CloseWrite();
    {
      auto con = MakePlainConsole(clock, in.read_end(), out.write_end());
      for (const std::string& line : c.lines) con->PrintLine(line);
      if (!c.tail.empty()) con->Print(c.tail);
      con->Shutdown();
    }
    out.CloseWrite();
    EXPECT_EQ(out.ReadAll(), c.expected);
  }
}

TEST(PlainConsole, KeysFromStdinLfAndCrLfAreOneEnter) {
  FixedClock clock(DateTime{});
  Pipe in, out;
  in.Write("y\r\nname\nx\ry\x1b\x82");
  in.CloseWrite();
  auto con = MakePlainConsole(clock, in.read_end(), out.write_end());
  EXPECT_EQ(con->ReadKey(), keys::Char('y'));
  EXPECT_EQ(con->ReadKey(), keys::kEnter);
  EXPECT_EQ(con->LineInput(), "name");
  EXPECT_EQ(con->ReadKey(), keys::Char('x'));
  EXPECT_EQ(con->ReadKey(), keys::kEnter);
  EXPECT_EQ(con->ReadKey(), keys::Char('y'));
  EXPECT_EQ(con->ReadKey(), keys::kEsc);
  EXPECT_EQ(con->ReadKey(), (Key{0x82, 0}));  // one byte a key
  // End of input: a poll finds no key, a wait without end ends the run.
  EXPECT_FALSE(con->KeyWait(milliseconds(0)));
  EXPECT_FALSE(con->Inkey().has_value());
  EXPECT_THROW(con->ReadKey(), NoMoreInput);
  con->Shutdown();
  out.CloseWrite();
  EXPECT_EQ(out.ReadAll(), "name\n");
}

TEST(PlainConsole, AKeyComesOnlyWhenItArrives) {
  FixedClock clock(DateTime{});
  Pipe in, out;
  auto con = MakePlainConsole(clock, in.read_end(), out.write_end());
  EXPECT_FALSE(con->KeyWait(milliseconds(0)));  // the writer is still there: nothing yet
  in.Write("q");
  EXPECT_TRUE(con->KeyWait(milliseconds(1000)));
  EXPECT_EQ(con->ReadKey(), keys::Char('q'));
  in.CloseWrite();
  EXPECT_THROW(con->ReadKey(), NoMoreInput);
}

TEST(PlainConsole, ASignalToEndReachesTheProgramAsEscThenEndsIt) {
  FixedClock clock(DateTime{});
  Pipe in, out;
  auto con = std::make_unique<Console>(MakePlainBackend(clock, in.read_end(), out.write_end(), true), clock);
  EXPECT_FALSE(con->KeyWait(milliseconds(0)));
  std::raise(SIGTERM);
  EXPECT_TRUE(con->KeyWait(milliseconds(0)));
  EXPECT_EQ(con->ReadKey(), keys::kEsc);
  EXPECT_TRUE(con->interrupted());
  std::raise(SIGINT);  // a second request ends the run at the next console call
  EXPECT_THROW(con->KeyWait(milliseconds(0)), Interrupted);
  con->Shutdown();
}

}  // namespace
}  // namespace platform::console
