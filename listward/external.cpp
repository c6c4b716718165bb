/*
 * Passes outside command lines to the machine's interpreter, after one shared length check that
 * both forms of RunExternal make first. A line that is too long gets its result filled in here and
 * the interpreter is not reached; otherwise the interpreter's own result goes back unchanged. The
 * sorter's form goes the same way and only names the work file around the call.
 */
#include "listward/external.h"

#include <string>

#include "listward/common.h"
#include "listward/run_state.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace {

// A line over the bound is not run: it is reported, and the caller's step fails.
bool TooLong(RunState& run, std::string_view command_line, platform::exec::CommandResult& result) {
  // The bound is inclusive: 115 characters run, 116 are refused.
  if (command_line.size() <= kMaxExternalCommand) return false;
  result.error = platform::exec::kCommandTooLong;
  result.message =
      "Command line over " + std::to_string(kMaxExternalCommand) + " characters, not run: " + std::string(command_line);
  run.log.Write('!', result.message);
  auto& console = run.console;
  if (console.Pos() > 1) PrintBlankLines(console, 1);
  // The screen gets the first 79 characters; the log and the result keep the whole line.
  console.Color(15, 4);
  console.Print(result.message.substr(0, 79));
  console.Color(7, 0);
  PrintBlankLines(console, 1);
  return true;
}

}  // namespace

platform::exec::CommandResult RunExternal(RunState& run, std::string_view command_line) {
  platform::exec::CommandResult result;
  if (TooLong(run, command_line, result)) return result;
  return run.machine.exec().Run(command_line);
}

platform::exec::CommandResult RunSorter(RunState& run, std::string_view command_line, const std::string& work_file) {
  if (work_file.empty()) return RunExternal(run, command_line);
  // Must be a named local: it lives until the function returns and so spans the whole sort, where
  // an unnamed temporary would be gone before RunExternal starts.
  const platform::dos::NamedWorkFile named(run.machine.env(), work_file);
  return RunExternal(run, command_line);
}

platform::exec::CommandResult RunExternal(RunState& run, const platform::exec::Command& command,
                                          std::string_view command_line, std::string_view directory) {
  platform::exec::CommandResult result;
  if (TooLong(run, command_line, result)) return result;
  return run.machine.exec().RunCommand(command, platform::exec::Output::kConsole, directory);
}

}  // namespace listward
