// How TALLYUP and TALLYDN begin and end a run around their passes: the configuration file looked
// for (or the usage shown), and every failure of the passes turned into one exit message.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dosserv/dosserv.h"
#include "platform/console/console.h"

namespace tally {

// What tells the two tools apart at the start and the end of a run.
struct Tool {
  std::string_view name;            // the exit message's prefix: "TALLYUP"
  std::string_view banner;
  std::string_view usage;           // the usage line under "USEAGE:"
  std::string_view default_config;  // read when the command tail names none
  int failure_exit_code = 1;
};

// Sets "NAME: what" as the exit message and gives the failure exit code.
int Fail(platform::console::Console& console, const Tool& tool, const std::string& what);

// The configuration file the command tail names, or the tool's default when it names none. None
// when that file is not there: the usage (no name given) or the "Not Found!" line is shown and
// the failure set as the exit message.
std::optional<std::string> FindConfig(const Tool& tool, std::span<const std::string> args,
                                      dosserv::DosServices& services, platform::console::Console& console);

// Runs the passes and ends the run: a Stop or a DOS failure they throw becomes the exit message,
// and an empty line closes the screen of the pass either way. `passes` gives 0, or the exit code
// of a failure it has already reported, which ends the run at once.
int RunPasses(const Tool& tool, platform::console::Console& console, const std::function<int()>& passes);

}  // namespace tally
