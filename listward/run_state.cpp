#include "listward/run_state.h"

#include "listward/common.h"
#include "platform/machine.h"

namespace listward {

RunState::RunState(platform::Machine& m)
    : machine(m), console(m.console()), dos(m.dos()), services(m), log(m) {}

void ShowFault(RunState& run, const std::string& shown, const std::string& logged) {
  auto& console = run.console;
  PrintBlankLines(console, 1);
  console.Color(15, 4);
  console.Print(shown);
  console.Color(7, 0);
  PrintBlankLines(console, 1);
  run.log.Write('!', logged);
}

}  // namespace listward
