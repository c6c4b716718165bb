// Built programs started as a node's batch file or the sysop's cron starts them: an argument
// list (never a shell), an environment of the test's own, a working directory and stdin bytes,
// with stdout and stderr caught whole. Stdout is no terminal, so the programs run on the plain
// console. For the few end-to-end tests; program tests run in process on a TestBoard.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/board.h"

namespace platform::testing {

struct Finished {
  int exit_code = -1;  // -1: it did not exit by itself (a signal) or could not be waited for
  std::string out;
  std::string err;
};

// Starts `program` with `args` after its name and exactly the variables of `env`
// ("NAME=value"), in the host directory `cwd`, with `input` on stdin, and waits for it. 126:
// the child could not set up its files or directory; 127: `program` could not be started.
Finished RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, const std::filesystem::path& cwd,
                    std::string_view input = "");

// The environment of a built program on a board under `root`: C: is <root>/C, no delays, named
// locks in <root>/io, and a PATH of the system's own folders only.
std::vector<std::string> BoardEnvironment(const std::filesystem::path& root);

// Starts the built program `name` (build/bin/<name>) in `cwd` on the board under `root` with
// BoardEnvironment(root).
Finished Start(std::string_view name, const std::vector<std::string>& args, const std::filesystem::path& root,
               const std::filesystem::path& cwd, std::string_view input = "",
               std::string_view programs = detail::kBuildPrograms);

// Host files written and read whole, for fixtures outside a TestBoard's drive names (host
// spellings in lower case). Writing creates the directories on the way and throws on failure;
// a file that cannot be read reads as empty.
void WriteHost(const std::filesystem::path& path, std::string_view bytes);
std::string ReadHost(const std::filesystem::path& path);

// The lines of a program's output, each without its trailing blanks and CR; no empty line
// stands for the end behind a last LF.
std::vector<std::string> OutputLines(std::string_view text);
// Whether `text` holds `line` as one of its lines (trailing blanks and CR ignored).
bool HasLine(std::string_view text, std::string_view line);

}  // namespace platform::testing
