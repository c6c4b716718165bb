#include "platform/machine.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/dos/process_dos.h"

namespace platform {

Machine::Machine(Environment env, std::unique_ptr<Clock> clock, std::unique_ptr<dos::Dos> dos,
                 std::unique_ptr<console::Console> console)
    : env_(std::move(env)),
      clock_(std::move(clock)),
      dos_(std::move(dos)),
      console_(std::move(console)),
      exec_(std::make_unique<exec::Interpreter>(*dos_, *console_, env_)) {}

Machine::~Machine() = default;

std::unique_ptr<Machine> Machine::FromProcess() {
  Environment env = Environment::FromProcess();
  const bool delays_off = env.Get("ZORV_DELAYS").value_or("") == "off";
  std::unique_ptr<Clock> clock = MakeSystemClock(delays_off);
  std::unique_ptr<dos::Dos> dos = dos::ProcessDos(env);
  std::unique_ptr<console::Console> console = console::MakeProcessConsole(*clock);
  return std::make_unique<Machine>(std::move(env), std::move(clock), std::move(dos),
                                   std::move(console));
}

// A DosFailure's text already says what was done, on which file, and DOS's code with its text.
std::string FailureLine(const std::exception& failure) { return failure.what(); }

namespace {

void Report(const char* program_name, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_name, what.c_str());
  std::fflush(stderr);
}

}  // namespace

int RunMain(int argc, char** argv, const char* program_name, ProgramRun run, int failure_code) {
  std::unique_ptr<Machine> machine;
  // The terminal is restored before the report, so the line stays on the normal screen.
  auto shutdown = [&machine] {
    if (machine) {
      try {
        machine->console().Shutdown();
      } catch (...) {
        // Restoring the terminal is best effort on the way out; the exit code says what matters.
      }
    }
  };
  auto result = [&machine](int code) {
    if (machine && machine->fixed_exit_code()) return *machine->fixed_exit_code();
    return code;
  };

  try {
    machine = Machine::FromProcess();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const int code = run(args, *machine);
    shutdown();
    return result(code);
  } catch (const std::exception& failure) {
    // DosFailure and NoMoreInput among them: each says in its own line what failed.
    shutdown();
    Report(program_name, FailureLine(failure));
  } catch (...) {
    shutdown();
    Report(program_name, "unknown failure");
  }
  return result(failure_code);
}

}  // namespace platform
