/*
 * Frames a run of the tally tools. FindConfig settles the configuration file before the passes,
 * RunPasses calls them and turns what they throw into an exit code, and both report failures
 * through Fail, which sets the exit message.
 */
#include "tally/tool.h"

#include "platform/command_tail.h"
#include "platform/dos/file.h"
#include "platform/machine.h"
#include "tally/config.h"
#include "tally/outcome.h"
#include "tally/screen.h"

namespace tally {

int Fail(platform::console::Console& console, const Tool& tool, const std::string& what) {
  console.SetExitMessage(std::string(tool.name) + ": " + what);
  return tool.failure_exit_code;
}

std::optional<std::string> FindConfig(const Tool& tool, std::span<const std::string> args,
                                      dosserv::DosServices& services, platform::console::Console& console) {
  const std::string tail = platform::CommandTail(args);
  const std::string config = tail.empty() ? std::string(tool.default_config) : tail;
  int error = 0;
  // Serves only as a test for existence: what it finds is not used, and `error` still at 0 means
  // the file is there.
  services.FindFirst(config, 0, error);
  if (error == 0) return config;
  if (tail.empty()) {
    Usage(console, tool.banner, tool.usage);
    // The exit code Fail returns is dropped, since the empty result already tells the caller of
    // the failure.
    Fail(console, tool, "no configuration file: " + config + " not found");
  } else {
    NotFound(console, " ERROR! Configuration File ", config);
    Fail(console, tool, "the configuration file " + config + " was not found");
  }
  return std::nullopt;
}

int RunPasses(const Tool& tool, platform::console::Console& console, const std::function<int()>& passes) {
  try {
    if (const int code = passes(); code != 0) return code;
  } catch (const Stop& stop) {
    console.PrintLine("");
    return Fail(console, tool, stop.what());
  } catch (const platform::dos::DosFailure& failure) {
    console.PrintLine("");
    return Fail(console, tool, platform::FailureLine(failure));
  }
  console.PrintLine("");
  return 0;
}

}  // namespace tally
