/*
 * Turns the outcome of one program run into a string: a run error is reported ahead of the exit
 * code, with the platform's message appended when there is one.
 */
#include "summalog/quiet_shell.h"

namespace summalog {

std::string QuietShell(platform::Machine& machine, std::string_view program, const std::vector<std::string>& args) {
  const platform::exec::CommandResult result =
      machine.exec().RunArgs(program, args, "", "", platform::exec::Output::kDiscard);
  if (result.error != 0)
    return std::string(program) + " did not run" + (result.message.empty() ? "" : ": " + result.message);
  if (result.exit_code != 0) return std::string(program) + " ended with exit code " + std::to_string(result.exit_code);
  return "";
}

}  // namespace summalog
