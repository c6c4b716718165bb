// The fault-injection harness: a program's scenario on a small board is run once undisturbed to
// count its file operations, then again with each counted operation failing in turn (a full disk
// on a write, an I/O error on a read, a write, a flush, a rename or a close), and again stopped
// dead at each operation that changes something (a forked child that ends there, no clean-up).
// After each run every file and directory under the board (its drives, its temporary and lock
// directories) must hold its old bytes, its complete new bytes, or be a leftover the scenario
// allows; a failure must end with one of the scenario's failure codes; and after a stop a
// second, undisturbed run must succeed and leave the bytes of an undisturbed run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/testing/board.h"

namespace platform::testing {

struct CrashScenario {
  BoardOptions board = InZorv();
  // Writes the old state: the fixture the program starts from.
  std::function<void(TestBoard&)> prepare;
  // One run of the program; its exit code.
  std::function<int(TestBoard&)> run;
  std::vector<int> success = {0};   // exit codes of a run that did its work
  std::vector<int> failures = {1};  // exit codes that report a failure
  // Paths under the board's folder ("C/ZORV/*.BAK", '*' and '?' within one component, "**" any
  // number of components) that a disturbed run may leave with any bytes: a named backup, a work
  // file the next run removes.
  std::vector<std::string> leftovers;
  // The log and other files that every run adds to, and the named backups of what a run found
  // (after a stop, the next run backs up what the stopped one left): any bytes, never compared.
  std::vector<std::string> logs;
  // An operation that failed may be passed over by a run that still succeeds only where it
  // leaves the undisturbed bytes; these files may differ then as well (an optional input).
  std::vector<std::string> tolerated;
  // A run over its own result gives that result again (an index rebuilt), so a run after a stop
  // must give the undisturbed bytes. A run that adds to what it finds (counts to a chain of
  // lists, each renamed in after its pass) is not: after a stop that left part of its work
  // done, each file old or new, no second run is made, and the report counts the stop.
  bool repeatable = true;
  // A run that passes over a part it cannot write (a list whose backup fails is skipped, and
  // the run ends 0) goes on to other complete bytes: under a fault, only its paths are held to
  // those of the old and new states, and its exit code to the table. Its stops are held to all.
  bool passes_over_failures = false;
  // Versions of a file that another writer (the host, the sysop's editor) puts in place while
  // the run goes on, by path: a disturbed run may leave one as it may leave the old bytes.
  std::map<std::string, std::vector<std::string>> other_writers;
  // ZIP archives that the run packs: compared with their members' times aside, as those are the
  // times the members were written, which no fixed clock sets.
  std::vector<std::string> archives;
};

// What the harness did and found.
struct CrashReport {
  std::array<std::uint64_t, dos::kOpKinds> counts{};  // operations of an undisturbed run by kind
  std::uint64_t changes = 0;                          // of them, the changing ones
  int faults_injected = 0;                            // runs with one operation failing
  int stops = 0;                                      // runs stopped dead
  int partial = 0;  // stops that left part of a run's work done (a run that is not repeatable)
  std::vector<std::string> problems;                  // each one line; empty when all held
  std::string Summary() const;                        // counts and problems, for a failing test
  std::uint64_t count(dos::OpKind kind) const { return counts[static_cast<std::size_t>(kind)]; }
};

struct CrashOptions {
  bool faults = true;
  bool stops = true;
  // At most this many disturbed runs, spread evenly over the operations and changes (0: every
  // one of them). ZORV_CRASH_FULL=1 in the environment lifts the bound: scripts/crashtest.
  std::uint64_t budget = 0;
  // Of the disturbed runs, only those whose number modulo `shards` is `shard`: one scenario
  // split over several tests that run side by side.
  int shard = 0;
  int shards = 1;
};

CrashReport RunCrashScenario(const CrashScenario& scenario, CrashOptions options = {});

// Runs the scenario (or one shard of it) and fails the current test with the problems found;
// prints the counts as "crash <name>: ..." for the record.
void ExpectCrashSafe(std::string_view name, const CrashScenario& scenario, CrashOptions options = {});

// A built program killed with SIGKILL at spread-out moments of its run, each followed by the
// harness's checks once every process it started has ended (the test is their subreaper), and
// by a recovering run. The scenario's prepare, logs, leftovers and repeatable apply; its run does
// not: the program is started as the sysop's cron starts it.
struct KillScenario {
  CrashScenario checks;
  std::string program;             // a built program (build/bin/<program>)
  std::vector<std::string> args;
  std::string cwd = "C:\\ZORV";      // the DOS working directory
  int kills = 20;                  // at least this many moments
  std::uint32_t seed = 24;         // the moments come from this seed
};

struct KillReport {
  int kills = 0;
  int killed_running = 0;  // of them, moments at which the run was still going
  std::vector<std::string> problems;
  std::string Summary() const;
};

KillReport RunKillScenario(const KillScenario& scenario);
void ExpectKillSafe(std::string_view name, const KillScenario& scenario);

// Every file and directory under `root` ("C/ZORV/FMS.DIR" -> bytes; a directory as "C/ZORV/"
// -> ""), for comparing states of a board.
std::map<std::string, std::string> TreeState(const std::filesystem::path& root);

// A ZIP archive's bytes with the time and date of every member zeroed.
std::string ZipWithoutTimes(std::string bytes);

// Whether `path` matches the pattern as CrashScenario's leftovers take it.
bool MatchesPattern(std::string_view pattern, std::string_view path);

}  // namespace platform::testing
