#include "platform/testing/fault_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/file.h"

namespace platform::testing {
namespace {

TEST(FaultHarness, PatternsTakeOneComponentPerStarAndAnyForTwo) {
  struct Case {
    std::string pattern, path;
    bool match;
  };
  const std::vector<Case> cases = {
      {"C/ZORV/*.BAK", "C/ZORV/FMS.BAK", true},   {"C/ZORV/*.BAK", "C/ZORV/DIR/FMS.BAK", false},
      {"C/**/*.BAK", "C/ZORV/DIR/FMS.BAK", true}, {"C/**/*.BAK", "C/FMS.BAK", true},
      {"tmp/LW?\?\?\?\?\?/", "tmp/LW0A1B2C/", true}, {"tmp/LW?\?\?\?\?\?/", "tmp/LW0A1B2/", false},
      {"tmp/**", "tmp/LW0A1B2C/FILE_ID.DIZ", true}, {"C/ZORV/FMS.DIR", "C/ZORV/FMS.DIRX", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.pattern, c.path), c.match) << c.pattern << " " << c.path;
}

// Two tiny "programs" over one file pair: one rewrites its files in place, the other through
// replacements renamed as a set. The harness must find the first one's torn files and pass the
// second.
int RewritesInPlace(TestBoard& board) {
  for (const char* name : {"C:\\ZORV\\ONE.DAT", "C:\\ZORV\\TWO.DAT"}) {
    dos::File file = dos::File::Create(board.dos(), name);
    file.Write("new ");
    file.Write("bytes");
    file.Close();
  }
  return 0;
}

int Replaces(TestBoard& board) {
  try {
    dos::ReplaceFile one(board.dos(), "C:\\ZORV\\ONE.DAT");
    dos::ReplaceFile two(board.dos(), "C:\\ZORV\\TWO.DAT");
    one.Write("new bytes");
    two.Write("new bytes");
    dos::CommitAll({&one, &two});
    return 0;
  } catch (const dos::DosFailure&) {
    return 1;
  }
}

CrashScenario Pair(int (*run)(TestBoard&)) {
  CrashScenario scenario;
  scenario.prepare = [](TestBoard& board) {
    board.Write("C:\\ZORV\\ONE.DAT", "old");
    board.Write("C:\\ZORV\\TWO.DAT", "old");
  };
  scenario.run = run;
  return scenario;
}

TEST(FaultHarness, FindsAFileRewrittenInPlace) {
  const CrashReport report = RunCrashScenario(Pair(&RewritesInPlace));
  ASSERT_FALSE(report.problems.empty());
  EXPECT_EQ(report.changes, 6u);
  EXPECT_GT(report.stops, 0);
  bool torn = false;
  for (const std::string& problem : report.problems)
    torn = torn || problem.find("ONE.DAT is neither old nor new") != std::string::npos;
  EXPECT_TRUE(torn) << report.Summary();
}

TEST(FaultHarness, PassesASetOfReplacementsThatTheNextRunMakesWhole) {
  // Each file on its own is old or new at every stop and every fault, and the next run makes
  // the set whole: all held.
  const CrashReport report = RunCrashScenario(Pair(&Replaces));
  EXPECT_TRUE(report.problems.empty()) << report.Summary();
  EXPECT_EQ(report.count(dos::OpKind::kRename), 2u);
  EXPECT_GT(report.faults_injected, 8);
  EXPECT_EQ(report.stops, static_cast<int>(report.changes));
}

TEST(FaultHarness, FindsAFailurePassedAsSuccess) {
  CrashScenario scenario = Pair(&Replaces);
  scenario.run = [](TestBoard& board) {
    Replaces(board);
    return 0;  // whatever happened
  };
  const CrashReport report = RunCrashScenario(scenario, {.stops = false});
  ASSERT_FALSE(report.problems.empty());
  EXPECT_NE(report.problems.front().find("passed as success"), std::string::npos) << report.Summary();
}

}  // namespace
}  // namespace platform::testing
