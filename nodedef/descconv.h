// DESCCONV: writes a labelled listing of a host or door definition file, every item on a line of
// its own behind the label in the same place of LINEDESC.DAT (in the current directory), yes/no
// values as words. The two file names are asked at the console.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace descconv {

// After the error screen and after "Cannot find ..." and "Already have ...".
inline constexpr int kStoppedExitCode = 1;

// The value shown for an item: "Yes" for -1, "No" for 0, "<None>" when empty, else the item.
std::string_view ShownValue(std::string_view item);

int run(std::span<const std::string> args, platform::Machine& machine);

}  // namespace descconv
