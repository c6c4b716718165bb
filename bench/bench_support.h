// What the benchmarks share: a program started as the sysop's batch file or cron starts it,
// timed with its peak memory, and scratch boards. The FMS lines they generate come from the FMS
// line's test support (hostfiles/fms_test_support.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct Figure {
  double ms = 0;
  // The child's own peak, or that of a program it ran and waited for (QSORT, PKZIP) when larger.
  long max_rss_kb = 0;
  int exit_code = -1;  // -1: it did not exit by itself
};

// The environment of a program on a generated board: C: is `drive`, no delays, the system's own
// folders on the PATH, and the variables of `more` ("NAME=value") besides.
std::vector<std::string> BoardEnvironment(const std::filesystem::path& drive, const std::vector<std::string>& more = {});

// Starts `words` (a program named without a folder is looked for on the PATH) in `cwd` with
// exactly the variables of `env`, stdin and stdout on /dev/null, and waits for it: wall time,
// peak memory and exit code.
Figure Start(std::vector<std::string> words, const std::filesystem::path& cwd, const std::vector<std::string>& env);

// A fresh directory of the run's own under the system's temporary directory, named from `name`.
std::filesystem::path ScratchDirectory(std::string_view name);

void Write(const std::filesystem::path& path, std::string_view bytes);

}  // namespace bench
