// TALLYUP: puts the counts of a download count list into the download count field of an FMS
// directory list. A list without the field (as TALLYDN leaves it) is written anew, with the
// field, to the output file (add mode); a list that has it gets the counts added to the field
// (update mode), and the run goes on down the chain of lists its header names.
//
//   TALLYUP [configuration file]      (default TALLYUP.CFG)
//
// The configuration's first four lines: the list, its description width, the download count
// list (or NONE), the output file (add mode). Every file written is written beside its place
// and renamed in when complete; a failure or ESC leaves it as it was and exits non-zero.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace tallyup {

inline constexpr int kFailureExitCode = 1;
inline constexpr std::string_view kBanner =
    "TALLYUP v1.1 * ZORV/Mosg FMS Manager * download counts into FMS lists";

int run(std::span<const std::string> args, platform::Machine& machine);

}  // namespace tallyup
