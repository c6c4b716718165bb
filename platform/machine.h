// The emulated PC a program runs on: environment, clock, DOS, console and command interpreter.
// Programs are libraries taking a Machine, so tests run them in process on temporary boards.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/environment.h"
#include "platform/exec/interpreter.h"

namespace platform {

class Machine {
 public:
  Machine(Environment env, std::unique_ptr<Clock> clock, std::unique_ptr<dos::Dos> dos,
          std::unique_ptr<console::Console> console);
  ~Machine();

  // The machine of this process: its environment, ZORV_DRIVES, working directory, the terminal
  // or plain console, ZORV_DELAYS.
  static std::unique_ptr<Machine> FromProcess();

  Environment& env() { return env_; }
  Clock& clock() { return *clock_; }
  dos::Dos& dos() { return *dos_; }
  console::Console& console() { return *console_; }
  exec::Interpreter& exec() { return *exec_; }

  // The code a program fixed for its end, whatever its ending would pass otherwise.
  void SetExitCode(int code) { exit_code_ = code & 0xFF; }
  std::optional<int> fixed_exit_code() const { return exit_code_; }

  // Set when SIGINT, SIGTERM or SIGHUP arrived; the console also delivers it as an ESC key.
  bool interrupted() const { return interrupted_.load() || console_->interrupted(); }
  void Interrupt() { interrupted_ = true; }

 private:
  Environment env_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<dos::Dos> dos_;
  std::unique_ptr<console::Console> console_;
  std::unique_ptr<exec::Interpreter> exec_;
  std::optional<int> exit_code_;
  std::atomic<bool> interrupted_{false};
};

using ProgramRun = int (*)(std::span<const std::string> args, Machine& machine);

// How a program takes a request to end: SIGINT, SIGTERM, SIGHUP, or Ctrl-C typed at its terminal.
enum class EndRequests {
  kAsEsc,       // the first reaches it as Esc at its next poll, so it aborts as Esc makes it do
  kAtNextCall,  // the first ends the run at its next file or key call (exit 128 + the signal)
};

// A program as main() starts it.
struct Program {
  ProgramHelp help;
  ProgramRun run = nullptr;
  int failure_code = 1;  // the exit code of a failure the run lets out
  EndRequests end_requests = EndRequests::kAtNextCall;
  bool full_screen = false;  // it needs a screen: refused on a dumb terminal (TERM=dumb)
};

// main() of every program. Answers --help, -h, /? (the help on stdout) and --version with exit 0
// before anything else; refuses arguments where the program takes none (the help on stderr,
// exit 64). Otherwise builds the process machine, runs, and turns an uncaught failure into one
// line on stderr ("PROGRAM: what failed: file: DOS error n (text)") and exit code
// `failure_code`, a UsageError into its line and exit 64. A fixed exit code wins over the run's
// result.
int RunMain(int argc, char** argv, const Program& program);

// The report line of a failure RunMain caught, without the program's name (tests show it too).
std::string FailureLine(const std::exception& failure);
// The same line for stderr: the file a DOS failure names is given with the host path behind it
// (see Dos::NameWithHostPath), so that the line leads to the file on the host.
std::string FailureLine(const std::exception& failure, const dos::Dos& dos);

}  // namespace platform
