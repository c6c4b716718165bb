/*
 * Hands tallydn::run to the platform's RunMain together with the help text, and returns RunMain's
 * result as the exit code of the process.
 */
#include "tally/tallydn.h"
#include "platform/machine.h"

namespace {

constexpr char kHelp[] = R"help(Usage: tallydn [configuration file]

Takes the download count field out of an FMS directory list: writes a copy of the list without
it and the non-zero counts of its files to a download count list, from which tallyup puts them
back.

  configuration file  a DOS name, TALLYDN.CFG in the current directory when none is given;
                      its first five lines: the list, its description width, its category
                      width, the output file, the download count list (or NONE)

Esc (or a request to end) stops the run, leaving every file as it was.
Exit codes: 0 done; 1 stopped or failed.
)help";

}  // namespace

int main(int argc, char** argv) {
  // kAsEsc gives a request to end the effect of the Esc key, as the help text promises; the
  // failure code is the 1 that the text names.
  static const platform::Program program{
      .help = {"TALLYDN", "tallydn", kHelp, true},
      .run = &tallydn::run,
      .failure_code = tallydn::kFailureExitCode,
      .end_requests = platform::EndRequests::kAsEsc};
  return platform::RunMain(argc, argv, program);
}
