// Runs that overlap on one board, as cron, the sysop and the host make them: the built programs
// started side by side, each either doing its whole job or refusing at once (exit 75, one line)
// while another holds its files, and nothing the host appends meanwhile is lost.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hostfiles/fms_test_support.h"
#include "platform/exit_codes.h"
#include "platform/text.h"
#include "platform/text.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace {

namespace fs = std::filesystem;
using fms::testing::Entry;
using fms::testing::Marked;
using platform::testing::BoardEnvironment;
using platform::testing::BuiltProgram;
using platform::testing::BoardOptions;
using platform::testing::CrLf;
using platform::testing::Finished;
using platform::testing::HostFiles;
using platform::testing::OutputLines;
using platform::testing::Running;
using platform::testing::TestBoard;

// Starts the programs at once in C:\ZORV and waits for them all.
std::vector<Finished> RunTogether(TestBoard& board, const std::vector<std::string>& programs) {
  std::vector<std::unique_ptr<Running>> running;
  for (const std::string& name : programs)
    running.push_back(std::make_unique<Running>(BuiltProgram(name), std::vector<std::string>{},
                                                BoardEnvironment(board.root()), board.Host("C:\\ZORV")));
  std::vector<Finished> ends;
  for (auto& run : running) ends.push_back(run->Wait());
  return ends;
}

// A run that found another run on its files: 75 and the one line that names the holder.
bool RefusedAsBusy(const Finished& end, std::string_view program) {
  const std::vector<std::string> lines = OutputLines(end.err);
  return end.exit_code == platform::kExitBusy && lines.size() == 1 &&
         lines[0].starts_with(std::string(program) + ": ") &&
         lines[0].find(" is in use by ") != std::string::npos && lines[0].ends_with(", try again later");
}

// The board's files but LISTWARD's log, which every run adds its lines to.
std::map<std::string, std::string> WithoutLog(std::map<std::string, std::string> files) {
  files.erase("ZORV/LISTWARD.LOG");
  return files;
}

int Begins(const std::string& log) {
  int n = 0;
  for (std::size_t at = log.find("Begin LISTWARD"); at != std::string::npos; at = log.find("Begin LISTWARD", at + 1)) ++n;
  return n;
}

// Two LISTWARDs started together on the example board: either one ran and the other refused
// before it wrote anything, its log included, or both ran, one after the other. The board is
// then byte for byte what one run, or two in turn, leave.
TEST(Overlap, TwoListwardsOnOneBoardRunOneAtATime) {
  const auto after_runs = [](int runs) {
    TestBoard board(BoardOptions{.cwd = "C:\\ZORV"});
    platform::testing::CopyExampleBoard(board);
    for (int i = 0; i < runs; ++i) EXPECT_EQ(RunTogether(board, {"listward"})[0].exit_code, 0);
    return WithoutLog(HostFiles(board.root() / "C"));
  };
  const auto once = after_runs(1);
  const auto twice = after_runs(2);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TestBoard board(BoardOptions{.cwd = "C:\\ZORV"});
    platform::testing::CopyExampleBoard(board);
    const std::vector<Finished> ends = RunTogether(board, {"listward", "listward"});
    int ran = 0;
    for (const Finished& end : ends) {
      if (end.exit_code == 0) {
        ++ran;
      } else {
        EXPECT_TRUE(RefusedAsBusy(end, "LISTWARD")) << end.exit_code << ": " << end.err;
      }
    }
    ASSERT_GE(ran, 1);
    EXPECT_EQ(Begins(board.Read("C:\\ZORV\\LISTWARD.LOG")), ran);
    EXPECT_EQ(WithoutLog(HostFiles(board.root() / "C")), ran == 1 ? once : twice);
  }
}

// Appends one FMS line at a time to APPEND.FMS as the host does after each upload: open,
// write, close.
class HostWriter {
 public:
  explicit HostWriter(fs::path append) : append_(std::move(append)), thread_([this] { Write(); }) {}
  ~HostWriter() { Stop(); }
  void Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // The names of the files whose lines were written.
  const std::vector<std::string>& names() const { return names_; }

 private:
  void Write() {
    for (int n = 1; !done_; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "H%05d.ZIP", n);
      const std::string line = Entry(name, "1000", "04-03-94", "Uploaded by a caller", "010") + "\r\n";
      const int fd = ::open(append_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0664);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
      ::close(fd);
      names_.push_back(name);
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  }

  fs::path append_;
  std::atomic<bool> done_{false};
  std::vector<std::string> names_;
  std::thread thread_;
};

// The file names of a list's entries, with how often each stands there.
std::map<std::string, int> EntryNames(const std::string& list) {
  std::map<std::string, int> names;
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find("\r\n", at);
    if (end == std::string::npos) end = list.size();
    const std::string line = list.substr(at, end - at);
    at = end + 2;
    if (line.empty() || line[0] == ' ' || line[0] == '\\' || line[0] == '\x1A') continue;
    ++names[line.substr(0, line.find(' '))];
  }
  return names;
}

// Rounds of the test below: more under scripts/crashtest.
int Rounds() {
  const char* full = std::getenv("ZORV_CRASH_FULL");
  return full != nullptr && std::string_view(full) == "1" ? 400 : 50;
}

// LISTWARD rebuilds the main list, DIRAPPND appends the host's waiting lines to it and TALLYUP
// rewrites it with the counts, all three started together round after round while the host
// appends lines: after a last DIRAPPND every line the host wrote stands in the list exactly
// once, and so does every entry that was there before.
TEST(Overlap, ListwardDirappndAndTallyupTogetherLoseNoLineTheHostAppends) {
  TestBoard board(BoardOptions{.cwd = "C:\\ZORV"});
  board.WriteLines("C:\\ZORV\\LISTWARD.CFG", {"FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\DIR\\FMS.DIR",
                                              "FMSEXTRA 5", "FMSMISSING *MISSING*"});
  board.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"C:\\ZORV\\DIR\\FMS.DIR", "46", "C:\\ZORV\\DIR\\FMS.CNT", ""});
  board.WriteLines("C:\\ZORV\\DIR\\FMS.CNT", {"README.TXT,1"});
  board.Write("C:\\FILES\\README.TXT", std::string(412, 'r'));
  board.Write("C:\\FILES\\TOOLS.ZIP", std::string(2048, 't'));
  board.WriteLines("C:\\ZORV\\DIR\\FMS.DIR",
                   {Marked("\\FMS Main file list of the board", true),
                    Entry("README.TXT", "412", "03-15-94", "How the areas are laid out", "00001001"),
                    Entry("GONE.ZIP", "999", "03-01-94", "A file no longer on the disk", "00000002")});
  board.Write("C:\\ZORV\\DIR\\APPEND.FMS", "");

  HostWriter host(board.Host("C:\\ZORV\\DIR\\APPEND.FMS"));
  for (int round = 0, rounds = Rounds(); round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<std::string> programs = {"listward", "dirappnd", "tallyup"};
    const std::vector<Finished> ends = RunTogether(board, programs);
    for (std::size_t i = 0; i < ends.size(); ++i) {
      const std::string name = platform::AsciiUpper(programs[i]);
      if (ends[i].exit_code != 0) {
        EXPECT_TRUE(RefusedAsBusy(ends[i], name)) << ends[i].exit_code << ": " << ends[i].err;
      }
    }
  }
  host.Stop();
  ASSERT_FALSE(host.names().empty());
  const std::vector<Finished> last = RunTogether(board, {"dirappnd"});
  ASSERT_EQ(last[0].exit_code, 0) << last[0].err;

  std::map<std::string, int> expected = {{"README.TXT", 1}, {"GONE.ZIP", 1}, {"TOOLS.ZIP", 1}};
  for (const std::string& name : host.names()) expected[name] = 1;
  EXPECT_EQ(EntryNames(board.Read("C:\\ZORV\\DIR\\FMS.DIR")), expected);
  EXPECT_EQ(board.Read("C:\\ZORV\\DIR\\APPEND.FMS"), "");
}

}  // namespace
