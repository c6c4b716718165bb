// What the benchmarks share: a program started as the sysop's batch file or cron starts it,
// timed with its peak memory, and the lines of the FMS directory lists they generate.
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

// An FMS file entry without its line end: the name in 13 columns, the size right-aligned in 8
// (a missing label of 9 takes the blank behind), the date, the description in 46 columns, then
// `tail`: the download count and the category code, or the code alone.
std::string FmsEntry(std::string_view name, std::string_view size, std::string_view date, std::string_view description,
                     std::string_view tail);
// A line that is no file entry (the list's header, an extended description line) without its
// line end: the text in 79 columns, then a dot in the last column of the count (`with_counts`)
// and of the category code.
std::string FmsMarked(std::string_view text, bool with_counts);

}  // namespace bench
