/*
 * Starts the program: main hands platform::RunMain a description holding the help text, the run
 * function, the failure code and the way end requests are handled, while the work on the list
 * stays in fetchlst::run.
 */
#include "fetchlst/fetchlst.h"
#include "platform/machine.h"

namespace {

// The exit code 1 given here has to stay equal to kFailureExitCode.
constexpr char kHelp[] = R"help(Usage: fetchlst /infile /outfile /magicfile

Turns the file requests the host recorded in a log ("File Request (name)") into a download count
list for tallyup, one line "name,1" per request, each name first translated through the magic
name file. No configuration file.

  /infile     the host's log of file requests (DOS name)
  /outfile    the download count list to write
  /magicfile  the magic name file, read when a request needs it

Exit codes: 0 done; 1 a failure; 64 a setting missing.
)help";

}  // namespace

int main(int argc, char** argv) {
  static const platform::Program program{
      .help = {"FETCHLST", "fetchlst", kHelp, true},
      .run = &fetchlst::run,
      .failure_code = fetchlst::kFailureExitCode,
      .end_requests = platform::EndRequests::kAtNextCall};
  return platform::RunMain(argc, argv, program);
}
