// TALLYDN: takes the download count field out of an FMS directory list. It writes a copy of the
// list whose lines lack the field and, unless told NONE, the non-zero counts of its file entries
// to a download count list, from which TALLYUP's add mode puts them back.
//
//   TALLYDN [configuration file]      (default TALLYDN.CFG)
//
// The configuration's first five lines: the list, its description width A, its category width
// B, the output file, the download count list (or NONE). Every line is checked before anything
// is written; both files are written beside their places and renamed in when complete.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace tallydn {

inline constexpr int kFailureExitCode = 1;
inline constexpr std::string_view kBanner =
    "TALLYDN v1.1 * ZORV/Mosg FMS Manager * download counts out of FMS lists";

int run(std::span<const std::string> args, platform::Machine& machine);

}  // namespace tallydn
