// SUMMALOG: the board's all-files list. Every file of an FMS directory list, grouped by the
// categories of the host's category file in boxed blocks with totals, sorted by name or date
// (optionally only the files of the last days), optionally packed into a ZIP archive.
//
//   SUMMALOG [configuration file]      (default SUMMALOG.CFG in the current directory)
//
// Outside programs: QSORT (the sort) and, with ZIPITUP, PKZIP, found on the DOS path and run
// with argument lists, their output hidden and their exit status checked. The list and the
// archive are written beside their places and renamed in when complete; every stop and
// failure exits non-zero with its message.
#pragma once

#include <span>
#include <string>

#include "platform/machine.h"
#include "summalog/run_state.h"

namespace summalog {

inline constexpr std::string_view kDefaultConfiguration = "SUMMALOG.CFG";
inline constexpr std::string_view kWorkFileName = "SUMMALOG.TMP";

int run(std::span<const std::string> args, platform::Machine& machine);

}  // namespace summalog
