// RunExternal: the sort program and the archive extractors, started through the command
// interpreter with an argument list (never a shell).
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/exec/interpreter.h"

namespace listward {

struct RunState;

// The longest command line an outside program is handed.
inline constexpr std::size_t kMaxExternalCommand = 115;

// Runs a command line and waits for it. A line over 115 characters is not run and is not cut:
// it is a failure of the step that built it, with a "!" line in the log and on the screen. The
// swap settings (USEEMS, USEXMS, NOSWAP, the swap directory) have no effect here: the program
// runs beside LISTWARD. The result says whether it ran and how it ended; beyond the long line,
// nothing is reported here, the callers judge the effect.
platform::exec::CommandResult RunExternal(RunState& run, std::string_view command_line);

// The same for a command already split into its words, so that a name with a blank or a quote
// mark stays one argument; `command_line` is the line as it would be typed, which the 115
// characters bound and the messages are taken from. A `directory` given (a DOS name) is the
// program's current directory in place of the run's.
platform::exec::CommandResult RunExternal(RunState& run, const platform::exec::Command& command,
                                          std::string_view command_line, std::string_view directory = {});

// RunExternal for the sort program; a `work_file` not empty is named to it as the run's work
// file it sorts (platform::dos::NamedWorkFile), which it may then write over in place, unflushed.
platform::exec::CommandResult RunSorter(RunState& run, std::string_view command_line, const std::string& work_file);

}  // namespace listward
