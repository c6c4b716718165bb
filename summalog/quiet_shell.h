// The quiet run of an outside program: started with an argument list through the platform's
// command interpreter (never a shell, so no file name can become a command), its output
// discarded so SUMMALOG's screen stays as it is, and its end checked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace summalog {

// Runs `program` (its full DOS name) with `args` and waits for it. "" when it ran and ended with
// exit code 0, else one line saying what went wrong.
std::string QuietShell(platform::Machine& machine, std::string_view program, const std::vector<std::string>& args);

}  // namespace summalog
