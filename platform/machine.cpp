#include "platform/machine.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/dos/file.h"
#include "platform/dos/process_dos.h"
#include "platform/end_signals.h"
#include "platform/exit_codes.h"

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

std::string FailureLine(const std::exception& failure, const dos::Dos& dos) {
  std::string line = failure.what();
  const auto* dos_failure = dynamic_cast<const dos::DosFailure*>(&failure);
  if (!dos_failure || dos_failure->file().empty()) return line;
  // The line names the file by its full DOS name (a refusal does) or as the program gave it.
  const std::string& file = dos_failure->file();
  const std::string described = dos.NameWithHostPath(file);
  std::string full;
  if (dos.FullName(file, full) == dos::kOk && described.starts_with(full + " (")) {
    if (const std::size_t at = line.find(full); at != std::string::npos)
      return line.insert(at + full.size(), described.substr(full.size()));
  }
  const std::size_t at = line.find(file);
  if (at == std::string::npos) return line;
  return line.replace(at, file.size(), described);
}

namespace {

void Report(const char* program_name, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_name, what.c_str());
  std::fflush(stderr);
}

// The drives are checked before the console takes the terminal, so that what is said stays on
// the screen: a warning for each drive that is not ready, and false after the line of a fault.
bool DrivesUsable(const char* program_name) {
  const Environment env = Environment::FromProcess();
  const dos::DriveSetup setup = dos::CheckDriveSetup(env, *dos::ProcessDos(env));
  for (const std::string& warning : setup.warnings) Report(program_name, "warning: " + warning);
  if (!setup.fault) return true;
  Report(program_name, *setup.fault);
  return false;
}

}  // namespace

int RunMain(int argc, char** argv, const Program& program) {
  const char* program_name = program.help.name.data();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  switch (FindStandardRequest(args)) {
    case StandardRequest::kHelp:
      std::fputs(HelpText(program.help).c_str(), stdout);
      return kExitOk;
    case StandardRequest::kVersion:
      std::fputs(VersionText(program.help).c_str(), stdout);
      return kExitOk;
    case StandardRequest::kNone:
      break;
  }
  if (!program.help.takes_arguments && !args.empty()) {
    std::fputs(HelpText(program.help).c_str(), stderr);
    Report(program_name, "takes no arguments; \"" + args.front() + "\" was given");
    return kExitUsage;
  }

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
  // A request to end came to a program that ends at its next call: whatever failure the failed
  // call let out (or the outside program it ended), the one line says what ended the run and
  // the code is the signal's.
  auto ended_by_request = [&] {
    if (!EndsAtNextCall() || EndSignals::count() == 0) return false;
    // What the program's way out said of the call that failed for the request ("interrupted",
    // a general failure) is this line's cause, not a line of its own; its warnings stay.
    if (machine) machine->console().SetExitMessage("");
    shutdown();
    Report(program_name, EndLine(EndSignals::first_signal()));
    return true;
  };

  if (program.full_screen && console::DumbTerminal()) {
    Report(program_name,
           "needs a full-screen terminal, and TERM=dumb cannot place the cursor; run it in one that can "
           "(TERM=xterm, say)");
    return program.failure_code;
  }
  if (!DrivesUsable(program_name)) return kExitUsage;
  SetEndAtNextCall(program.end_requests == EndRequests::kAtNextCall);
  try {
    machine = Machine::FromProcess();
    const int code = program.run(args, *machine);
    if (ended_by_request()) return ExitForSignal(EndSignals::first_signal());
    shutdown();
    return result(code);
  } catch (const UsageError& usage) {
    shutdown();
    Report(program_name, std::string(usage.what()) + " (" + std::string(program.help.command) + " --help tells more)");
    return kExitUsage;
  } catch (const std::exception& failure) {
    if (ended_by_request()) return ExitForSignal(EndSignals::first_signal());
    // DosFailure and NoMoreInput among them: each says in its own line what failed.
    shutdown();
    Report(program_name, machine ? FailureLine(failure, machine->dos()) : FailureLine(failure));
  } catch (...) {
    if (ended_by_request()) return ExitForSignal(EndSignals::first_signal());
    shutdown();
    Report(program_name, "unknown failure");
  }
  return result(program.failure_code);
}

}  // namespace platform
