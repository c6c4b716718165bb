/*
 * Describes the program to the platform, with its help text, its entry function and its failure
 * code, and lets RunMain do the rest.
 */
#include "summalog/summalog.h"
#include "platform/machine.h"

namespace {

// The default file name and the exit codes are written out by hand, so a change to either in the
// run needs one here too.
constexpr char kHelp[] = R"help(Usage: summalog [configuration file]

Builds the board's all-files list from an FMS directory list and the host's category file, in
boxed blocks by category with totals, sorted by name or date, and packs it into a ZIP archive
when the configuration asks for one. Runs QSORT and PKZIP, found on the DOS path.

  configuration file  a DOS name, SUMMALOG.CFG in the current directory when none is given

Exit codes: 0 done; 1 a stop the run reports (a file missing, a setting refused); 2 a failure.
)help";

}  // namespace

int main(int argc, char** argv) {
  static const platform::Program program{
      .help = {"SUMMALOG", "summalog", kHelp, true},
      .run = &summalog::run,
      .failure_code = summalog::kFailureExitCode,
      .end_requests = platform::EndRequests::kAtNextCall};
  return platform::RunMain(argc, argv, program);
}
