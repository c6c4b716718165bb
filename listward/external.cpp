#include "listward/external.h"

#include <string>

#include "listward/common.h"
#include "listward/run.h"
#include "platform/machine.h"

namespace listward {

platform::exec::CommandResult RunExternal(RunState& run, std::string_view command_line) {
  if (command_line.size() > kMaxExternalCommand) {
    platform::exec::CommandResult result;
    result.error = platform::exec::kCommandTooLong;
    result.message = "Command line over " + std::to_string(kMaxExternalCommand) +
                     " characters, not run: " + std::string(command_line);
    run.log.Write('!', result.message);
    auto& console = run.console;
    if (console.Pos() > 1) PrintBlankLines(console, 1);
    console.Color(15, 4);
    console.Print(result.message.substr(0, 79));
    console.Color(7, 0);
    PrintBlankLines(console, 1);
    return result;
  }
  return run.machine.exec().Run(command_line);
}

}  // namespace listward
