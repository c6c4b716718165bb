#include "listward/run_state.h"

#include "listward/common.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

RunState::RunState(platform::Machine& m)
    : machine(m), console(m.console()), dos(m.dos()), services(m), log(m) {}

void ShowFault(RunState& run, const std::string& shown, const std::string& logged, const std::string& cause) {
  auto& console = run.console;
  PrintBlankLines(console, 1);
  console.Color(15, 4);
  console.Print(shown);
  console.Color(7, 0);
  PrintBlankLines(console, 1);
  const std::string line = cause.empty() ? logged : logged + "; " + cause;
  // A disk too full for the log still leaves the fault on the screen and on stderr.
  run.log.WriteQuietly('!', line);
  SayOnExit(run, line);
}

void SayOnExit(RunState& run, std::string_view line) {
  run.console.SetExitMessage("LISTWARD: " + std::string(line));
}

std::string DiskFullCause(std::string_view file) {
  return platform::dos::DosFailure("the disk is full", std::string(file), platform::dos::kDiskFull).what();
}

}  // namespace listward
