// LISTWARD, SUMMALOG, TALLYUP, TALLYDN and DIRAPPND as the built programs on a generated board of
// a few thousand files and two lists, each killed with SIGKILL at spread-out moments of its run:
// every file old, new or an allowed leftover once the program and all it started have ended, and
// the next run gives the undisturbed bytes. scripts/test kills each a few times on a smaller
// board; scripts/crashtest (ZORV_CRASH_FULL=1) the full count.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hostfiles/fms_test_support.h"
#include "platform/testing/fault_harness.h"
#include "platform/testing/process.h"

namespace {

using fms::testing::Entry;
using platform::testing::KillScenario;
using platform::testing::TestBoard;

bool Full() {
  const char* full = std::getenv("ZORV_CRASH_FULL");
  return full != nullptr && std::string_view(full) == "1";
}

constexpr std::string_view kDate = "03-15-94";

int Files() { return Full() ? 1500 : 300; }
int Kills() { return Full() ? 20 : 4; }

std::string Name(char area, int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%06d.TXT", area, n);
  return name;
}

// The example board with `files` more files in each of its two listed areas, each file entered
// in its area's list, in the master list and in the download count lists, and waiting lines.
void Generate(TestBoard& board, int files) {
  platform::testing::CopyExampleBoard(board);
  std::string util = board.Read("C:\\ZORV\\DIRS\\UTIL.DIR");
  std::string games = board.Read("C:\\ZORV\\DIRS\\GAMES.DIR");
  std::string master = board.Read("C:\\ZORV\\DIR\\FMS.DIR");
  std::string counted = board.Read("C:\\ZORV\\TALLY\\FMS.DIR");
  std::string uncounted, counts;
  std::string waiting = board.Read("C:\\ZORV\\DIR\\APPEND.FMS");
  for (int n = 0; n < files; ++n) {
    for (const char area : {'U', 'G'}) {
      const std::string name = Name(area, n);
      const std::string bytes = "generated file " + name + "\r\n";
      const std::string size = std::to_string(bytes.size());
      platform::testing::WriteHost(board.Host(area == 'U' ? "C:\\FILES\\UTIL" : "C:\\FILES\\GAMES") / name, bytes);
      (area == 'U' ? util : games) += Entry(name, size, kDate, "Generated file " + std::to_string(n), "002") + "\r\n";
      master += Entry(name, size, kDate, "Generated file", "00001010") + "\r\n";
      counted += Entry(name, size, kDate, "Generated file", "00002010") + "\r\n";
      uncounted += Entry(name, size, kDate, "Generated file", "010") + "\r\n";
      counts += name + "," + std::to_string(n % 50) + "\r\n";
    }
    waiting += Entry(Name('W', n), "100", kDate, "Waiting upload", "020") + "\r\n";
  }
  board.Write("C:\\ZORV\\DIRS\\UTIL.DIR", util);
  board.Write("C:\\ZORV\\DIRS\\GAMES.DIR", games);
  board.Write("C:\\ZORV\\DIR\\FMS.DIR", master);
  board.Write("C:\\ZORV\\TALLY\\FMS.DIR", counted);
  board.Write("C:\\ZORV\\TALLY\\FMSNOCNT.DIR", uncounted);
  board.Write("C:\\ZORV\\TALLY\\FMS.CNT", counts);
  board.Write("C:\\ZORV\\DIR\\APPEND.FMS", waiting);
}

KillScenario On(std::string program, std::vector<std::string> args) {
  KillScenario scenario;
  scenario.program = std::move(program);
  scenario.args = std::move(args);
  scenario.kills = Kills();
  scenario.checks.prepare = [](TestBoard& board) { Generate(board, Files()); };
  return scenario;
}

TEST(KillAtRandom, Listward) {
  KillScenario scenario = On("listward", {});
  scenario.checks.failures = {255};
  scenario.checks.logs = {"C/ZORV/LISTWARD.LOG", "C/ZORV/*.BAK", "C/ZORV/DIRS/*.BAK"};
  // Work files, the private directory of an archive's member and what an extractor killed with
  // the run left in it, the extractor's own private directory (its next start removes it), and
  // the listing: it is rewritten whole for each list in turn, so a kill may find the first
  // list's (the in-process harness shows each version complete); after the next run it is the
  // undisturbed one.
  scenario.checks.leftovers = {"C/ZORV/FIDX.WRK", "C/ZORV/DIRS/*.WRK", "C/ZORV/DIRS/*.SRT", "C/ZORV/DIRS/*.EXT",
                               "tmp/LW*/", "tmp/LW*/**", "tmp/PK*-*/", "tmp/PK*-*/**",
                               "C/ZORV/DIRS/ALPHA.LST", "C/ZORV/DIRS/*.IDX"};
  platform::testing::ExpectKillSafe("LISTWARD", scenario);
}

TEST(KillAtRandom, Summalog) {
  KillScenario scenario = On("summalog", {});
  scenario.checks.failures = {1, 2};
  // The archiver's private directory, which its next start removes once its process has ended.
  scenario.checks.leftovers = {"C/ZORV/ALLFILES/SUMMALOG.TMP", "C/ZORV/ALLFILES/SUMMALOG.$$Z", "tmp/PKZIP-*/",
                               "tmp/PKZIP-*/*"};
  scenario.checks.archives = {"C/ZORV/ALLFILES/ALLFILES.ZIP"};
  platform::testing::ExpectKillSafe("SUMMALOG", scenario);
}

TEST(KillAtRandom, TallyDn) {
  KillScenario scenario = On("tallydn", {"C:\\ZORV\\TALLY\\TALLYDN.CFG"});
  platform::testing::ExpectKillSafe("TALLYDN", scenario);
}

TEST(KillAtRandom, TallyUp) {
  KillScenario scenario = On("tallyup", {"C:\\ZORV\\TALLY\\TALLYUP.CFG"});
  platform::testing::ExpectKillSafe("TALLYUP", scenario);
}

TEST(KillAtRandom, Dirappnd) {
  KillScenario scenario = On("dirappnd", {});
  scenario.checks.failures.clear();
  for (int code = 1; code <= 90; ++code) scenario.checks.failures.push_back(code);
  // The journal of an append under way, which the next run finishes and removes; READTEMP.TXT
  // keeps the last line a run took, so after a recovering run it is that run's.
  scenario.checks.leftovers = {"C/ZORV/DIR/DIRAPPND.$$$"};
  scenario.checks.logs = {"C/ZORV/DIR/READTEMP.TXT"};
  platform::testing::ExpectKillSafe("DIRAPPND", scenario);
}

}  // namespace
