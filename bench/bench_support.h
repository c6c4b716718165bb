// What the benchmarks share: a program started as the sysop's batch file or cron starts it,
// timed with its peak memory through the small launcher, the medians of interleaved runs and the
// one table every benchmark prints its rows into, and scratch boards. The FMS lines they
// generate come from the FMS line's test support (hostfiles/fms_test_support.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct Figure {
  double ms = 0;
  // The program's own peak, or that of a program it ran and waited for (QSORT, PKZIP) when
  // larger; never the benchmark's, as the program is forked from the launcher.
  long max_rss_kb = 0;
  int exit_code = -1;  // -1: it did not exit by itself
};

// Where the measured programs are: ZORV_BENCH_BIN when set (the programs of another build, to
// compare), else this build's bin folder.
std::filesystem::path Programs();

// Runs of each measurement: ZORV_BENCH_RUNS when set, else 5 (never fewer than 1).
int Runs();

// The median of the runs' times; the peak is the largest of them, the exit code the first that
// is not 0.
Figure Median(std::vector<Figure> figures);

// The table's heading, and one row of it: the workload, the program's median, the floor's
// median from the same interleaved runs (none: a row without a floor), their ratio, the
// program's peak, and a note.
void Heading();
void Row(std::string_view workload, const Figure& program, const Figure* floor, std::string_view note = {});

// The environment of a program on a generated board: C: is `drive`, no delays, the system's own
// folders on the PATH, and the variables of `more` ("NAME=value") besides.
std::vector<std::string> BoardEnvironment(const std::filesystem::path& drive, const std::vector<std::string>& more = {});

// Starts `words` (a program named without a folder is looked for on the PATH) from the launcher
// in `cwd` with exactly the variables of `env`, stdin and stdout on /dev/null, and waits for it:
// wall time, peak memory and exit code as the launcher measured them.
Figure Start(std::vector<std::string> words, const std::filesystem::path& cwd, const std::vector<std::string>& env);
// Has the host write out what the runs so far left for the disk, untimed, so that no run's
// flush waits on another's writes (a floor's output, or the files a benchmark puts back).
void Settle();

// A fresh directory of the run's own under the system's temporary directory, named from `name`.
std::filesystem::path ScratchDirectory(std::string_view name);
// Removes a scratch directory with what it holds, unless ZORV_BENCH_KEEP is set (to look at a
// board after its runs).
void Discard(const std::filesystem::path& scratch);

void Write(const std::filesystem::path& path, std::string_view bytes);

}  // namespace bench
