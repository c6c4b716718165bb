// The command interpreter: runs a DOS command line as a child process with an argument list,
// never through a shell. Redirections ">", ">>", "< file" and ">nul" are handled here; the
// program is found by DOS rules on the DOS PATH (.COM, then .EXE; never the working directory;
// a .BAT is refused).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/environment.h"

namespace platform::console { class Console; }

namespace platform::exec {

// Codes of a command that did not run, beside dos.h's (2 not found, 3 path not found, 5 ...).
inline constexpr dos::Error kBadCommandLine = 1;     // a redirection without its file, a pipe
inline constexpr dos::Error kCommandTooLong = 8;     // longer than the DOS command tail allows
inline constexpr dos::Error kInvalidFormat = 11;     // a batch file, or no program the host can start

struct CommandResult {
  dos::Error error = 0;  // 0 when the program ran; 2 not found, 8 (line too long), ...
  int exit_code = 0;     // the child's exit code when it ran (128 + n when signal n ended it)
  std::string message;   // one line saying why it did not run
};

// A command line taken apart: the program's word, its arguments and the redirections.
struct Command {
  std::vector<std::string> words;  // program name (DOS form), then the arguments
  std::string stdin_path;          // DOS path of "< file", or ""
  std::string stdout_path;         // DOS path of "> file" or ">> file", or ""
  bool append = false;             // ">>"
};

// Splits a DOS command line: blanks and tabs separate words, double quotes group (and are taken
// out), "<", ">" and ">>" take the next word as their file, also when written against it
// ("a>nul"). A redirection without a file or a "|" is kBadCommandLine, with `message` saying so.
dos::Error ParseCommandLine(std::string_view command_line, Command& command, std::string& message);

// Where the output of a program goes when its command line does not redirect it.
enum class Output {
  kConsole,  // printed on the console, as DOS programs wrote to the screen
  kDiscard,  // dropped, for programs run while the screen must stay as it is
};

class Interpreter {
 public:
  static constexpr std::size_t kMaxCommandLine = 126;  // DOS's command tail

  Interpreter(dos::Dos& dos, console::Console& console, const Environment& env);

  // Splits the command line into words (quotes group), applies redirections and runs it.
  CommandResult Run(std::string_view command_line, Output output = Output::kConsole);
  // The same with the words already split: program name (DOS form) and its arguments.
  CommandResult RunArgs(std::string_view program, const std::vector<std::string>& args,
                        std::string_view stdin_path = "", std::string_view stdout_path = "",
                        Output output = Output::kConsole);
  // `directory`, a DOS name, is the program's current directory in place of ours.
  CommandResult RunCommand(const Command& command, Output output = Output::kConsole,
                           std::string_view directory = {});
  // The DOS PATH entries: ZORV_PATH when set, else the stand-ins then the host PATH.
  std::vector<std::string> DosPath() const;
  // Finds a program on the DOS PATH; its DOS name or "" when there is none.
  std::string FindProgram(std::string_view name) const;
  // The user's shell, interactive, with the terminal handed over and taken back; its exit code,
  // or -1 when it could not be started.
  int RunShell();

  // The environment a child gets: the machine's, with ZORV_DRIVES describing the drive map.
  std::vector<std::string> ChildEnvironment() const;

 private:
  // The host folder of the DOS current directory, or of `directory` when one is given; empty
  // when `directory` names none.
  std::filesystem::path ChildDirectory(std::string_view directory = {}) const;
  std::string DosFormOf(const std::filesystem::path& host) const;

  dos::Dos& dos_;
  console::Console& console_;
  const Environment& env_;
  // The DOS PATH last worked out from the host's PATH, and what it was worked out from.
  struct PathMemo {
    std::filesystem::path standins;
    std::optional<std::string> host_path;
    std::vector<std::string> entries;
  };
  mutable std::optional<PathMemo> path_memo_;
};

// The folder of the stand-in programs (QSORT.EXE and the archivers): ZORV_STANDINS, else
// "dos" beside the running executable (the build tree), else the installed folder relative to
// it (<prefix>/libexec/zorv beside <prefix>/bin).
std::filesystem::path StandinDirectory(const Environment& env);

}  // namespace platform::exec
