// LISTWARD's main paths on the example board, failed at every file operation and stopped dead at
// every change: the FFS index, both lists and their indexes, the listing, the archives described
// from their FILE_ID.DIZ, the archive area's old file moved offline and the bulletin written.
#include <gtest/gtest.h>

#include "listward/listward.h"
#include "platform/testing/fault_harness.h"

namespace listward {
namespace {

using platform::testing::CrashScenario;
using platform::testing::TestBoard;

CrashScenario ExampleRun() {
  CrashScenario scenario;
  // The day the archive area's old file goes offline.
  scenario.board = {"C", platform::DateTime{1994, 4, 11, 9, 0, 0}, "C:\\ZORV"};
  scenario.prepare = [](TestBoard& board) {
    platform::testing::CopyExampleBoard(board);
    for (const char* file : {"C:\\FILES\\UTIL\\README.TXT", "C:\\FILES\\UTIL\\SORTER.DOC",
                             "C:\\FILES\\UTIL\\DIRTOOLS.ZIP", "C:\\FILES\\GAMES\\CHESS.TXT", "C:\\FILES\\GAMES\\MAZE.TXT",
                             "C:\\FILES\\GAMES\\MAZEMAP.GIF", "C:\\FILES\\GAMES\\OPENINGS.ARC",
                             "C:\\FILES\\ARCHIVE\\OLDNEWS.TXT"})
      board.SetTime(file, platform::DateTime{1994, 1, 10, 12, 0, 0});
  };
  scenario.run = [](TestBoard& board) { return board.Run(&listward::run, {}, 255); };
  scenario.success = {0};
  scenario.failures = {255};
  scenario.logs = {"C/ZORV/LISTWARD.LOG", "C/ZORV/*.BAK", "C/ZORV/DIRS/*.BAK"};
  // The work files of the index and of each list, and the private directory an archive's
  // member is unpacked in: the next run makes them afresh and removes them.
  scenario.leftovers = {"C/ZORV/FIDX.WRK", "C/ZORV/DIRS/*.WRK", "C/ZORV/DIRS/*.SRT", "C/ZORV/DIRS/*.EXT",
                        "tmp/LW*/", "tmp/LW*/*"};
  // A list whose backup or rewrite fails is skipped and put back, an old file that cannot be
  // moved stays where it is, an archive that cannot be read is not described: the run goes on.
  scenario.passes_over_failures = true;
  return scenario;
}

// Each run starts the sort program and the archivers: the runs are spread over shards that run
// side by side, and scripts/test tries an even spread of them (scripts/crashtest all).
class ListwardCrash : public ::testing::TestWithParam<int> {};

TEST_P(ListwardCrash, EveryFaultAndEveryStopLeavesOldOrNew) {
  platform::testing::ExpectCrashSafe("LISTWARD", ExampleRun(), {.budget = 60, .shard = GetParam(), .shards = 4});
}

INSTANTIATE_TEST_SUITE_P(Shards, ListwardCrash, ::testing::Range(0, 4));

}  // namespace
}  // namespace listward
