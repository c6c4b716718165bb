// QUILLET, the sysop's full-screen editor for the host's prompt texts: it keeps the prompt text
// file and the prompt record file in step and shows each prompt raw and with its macro codes
// rendered.
//
//   QUILLET [configuration file]     (default QUILLET.CFG in the current directory)
#pragma once

#include <span>
#include <string>

#include "platform/machine.h"
#include "quillet/locks.h"

namespace quillet {

// A start-up check that stops the run (a missing or read-only file, a line too long for a
// record, a text without prompts), and a failure the run does not catch.
inline constexpr int kStopExitCode = 1;
inline constexpr int kFailureExitCode = 1;

int run(std::span<const std::string> args, platform::Machine& machine);
// The same run with the save's locks going through `locks`.
int run(std::span<const std::string> args, platform::Machine& machine, LockServices& locks);

}  // namespace quillet
