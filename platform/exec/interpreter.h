// The command interpreter: runs a DOS command line as a child process with an argument list,
// never through a shell. Redirections ">", ">>", "< file" and ">nul" are handled here; the
// program is found by DOS rules on the DOS PATH (.COM, then .EXE; never the working directory;
// a .BAT is refused).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/environment.h"

namespace platform::console { class Console; }

namespace platform::exec {

struct CommandResult {
  dos::Error error = 0;  // 0 when the program ran; 2 not found, 8 (line too long), ...
  int exit_code = 0;     // the child's exit code when it ran
  std::string message;   // one line saying why it did not run
};

class Interpreter {
 public:
  static constexpr std::size_t kMaxCommandLine = 126;  // DOS's command tail

  Interpreter(dos::Dos& dos, console::Console& console, const Environment& env);

  // Splits the command line into words (quotes group), applies redirections and runs it.
  CommandResult Run(std::string_view command_line);
  // The same with the words already split: program name (DOS form) and its arguments.
  CommandResult RunArgs(std::string_view program, const std::vector<std::string>& args,
                        std::string_view stdin_path = "", std::string_view stdout_path = "");
  // The DOS PATH entries: ZORV_PATH when set, else the stand-ins then the host PATH.
  std::vector<std::string> DosPath() const;
  // Finds a program on the DOS PATH; its DOS name or "" when there is none.
  std::string FindProgram(std::string_view name) const;
  // The user's shell, interactive, with the terminal handed over and taken back.
  int RunShell();

 private:
  dos::Dos& dos_;
  console::Console& console_;
  const Environment& env_;
};

// The folder of the stand-in programs (QSORT.EXE and the archivers): ZORV_STANDINS, else
// "dos" beside the running executable.
std::filesystem::path StandinDirectory(const Environment& env);

}  // namespace platform::exec
