// Built programs started as a node's batch file or the sysop's cron starts them: an argument
// list (never a shell), an environment of the test's own, a working directory and stdin bytes,
// with stdout and stderr caught whole. Stdout is no terminal, so the programs run on the plain
// console. For the few end-to-end tests; program tests run in process on a TestBoard.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/board.h"

namespace platform::testing {

// Whom a process runs as: a numeric user, group and supplementary groups, which need no
// account on the host, and the file creation mask it starts with. Changing to them needs root.
struct Credentials {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
  mode_t umask = 022;
};
// Whether this process may start others as other users (it is root); tests that need it skip
// with a message otherwise.
bool CanChangeUser();
// In a forked child: becomes `who`, groups first, the user last. False when it could not.
bool Become(const Credentials& who);

// Runs `body` in a forked child as `who` and gives its exit code (-1: it died of a signal; 125:
// the child could not become `who`). For checks of the DOS layer made as another user in
// process: the child does nothing but `body` and exits.
int RunAs(const Credentials& who, const std::function<int()>& body);

// The argument and environment lists of an exec: `program`, then `args`; exactly the variables
// of `env`. Made before the fork, so the child does nothing between the fork and its exec but
// system calls.
struct ExecLists {
  ExecLists(const std::filesystem::path& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env);
  std::vector<std::string> words;
  std::vector<std::string> variables;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

struct Finished {
  int exit_code = -1;  // -1: it did not exit by itself (a signal) or could not be waited for
  std::string out;
  std::string err;
};

// Starts `program` with `args` after its name and exactly the variables of `env`
// ("NAME=value"), in the host directory `cwd`, with `input` on stdin, and waits for it. 126:
// the child could not set up its files or directory; 127: `program` could not be started.
// With `as`, the child takes those credentials once its streams are open, before it enters `cwd`.
Finished RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, const std::filesystem::path& cwd,
                    std::string_view input = "", const Credentials* as = nullptr);

// A program started and left running, for the tests that signal it while it works. Its stdin
// is a pipe held open, so a key wait waits as at a terminal; stdout and stderr go to files.
class Running {
 public:
  Running(const std::filesystem::path& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env, const std::filesystem::path& cwd);
  // Kills and reaps it when it still runs.
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  int pid() const { return pid_; }
  // Waits until the program catches `signal_number` (its handler is in place), or has ended.
  bool WaitUntilCatching(int signal_number) const;
  // Waits until the program has a child of its own (an outside program runs).
  bool WaitForChild() const;
  void Signal(int signal_number) const;
  // Waits for the end (guarding against a hang); exit_code is 128 + n when a signal killed it
  // and -1 when it still ran after `guard`, when it is killed.
  Finished Wait(std::chrono::milliseconds guard = std::chrono::seconds(60));

 private:
  TempDir io_;
  int pid_ = -1;
  int stdin_ = -1;
};

// The environment of a built program on a board under `root`: C: is <root>/C, no delays, named
// locks in <root>/io, and a PATH of the system's own folders only.
std::vector<std::string> BoardEnvironment(const std::filesystem::path& root);

// The built program `name`: build/bin/<name>.
inline std::filesystem::path BuiltProgram(std::string_view name) {
  return std::filesystem::path(detail::kBuildPrograms) / name;
}

// Starts the built program `name` (build/bin/<name>) in `cwd` on the board under `root` with
// BoardEnvironment(root).
Finished Start(std::string_view name, const std::vector<std::string>& args, const std::filesystem::path& root,
               const std::filesystem::path& cwd, std::string_view input = "",
               std::string_view programs = detail::kBuildPrograms);

// Start as `who`: the board's folders must be reachable by that user.
Finished StartAs(const Credentials& who, std::string_view name, const std::vector<std::string>& args,
                 const std::filesystem::path& root, const std::filesystem::path& cwd, std::string_view input = "",
                 std::string_view programs = detail::kBuildPrograms);

// Host files written and read whole, for fixtures outside a TestBoard's drive names (host
// spellings in lower case). Writing creates the directories on the way and throws on failure;
// a file that cannot be read reads as empty.
void WriteHost(const std::filesystem::path& path, std::string_view bytes);
std::string ReadHost(const std::filesystem::path& path);
// Every regular file under `root`, by its path below it, with its bytes; the board locks' lock
// files are left out (they say who ran last, not what a run changed).
std::map<std::string, std::string> HostFiles(const std::filesystem::path& root);

// The lines of a program's output, each without its trailing blanks and CR; no empty line
// stands for the end behind a last LF.
std::vector<std::string> OutputLines(std::string_view text);
// Whether `text` holds `line` as one of its lines (trailing blanks and CR ignored).
bool HasLine(std::string_view text, std::string_view line);

}  // namespace platform::testing
