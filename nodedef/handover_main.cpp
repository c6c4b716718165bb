/*
 * Hands handover::run to RunMain together with the help text and the exit code for run-time
 * failures.
 */
#include "nodedef/handover.h"
#include "platform/machine.h"

namespace {

// The codes listed here repeat the constants in handover.h, so a change there needs one here.
constexpr char kHelp[] = R"help(Usage: handover /deffile /outdir /node

Writes a node's PCBOARD.DAT from its node definition file, so that doors which expect that file
run under the host; run from the node's batch file before a door starts. No configuration file.

  /deffile  the node definition file (DOS name), as /c:\zorv\zorv1pc.def
  /outdir   the directory PCBOARD.DAT is written to, as /c:\zorv
  /node     the node number, as /1

Exit codes: 0 done; 1 a failure; 2 the definition file was refused; 64 the arguments are
missing or wrong.
)help";

}  // namespace

int main(int argc, char** argv) {
  // A refused definition file does not use failure_code: run returns 2 for it itself.
  static const platform::Program program{
      .help = {"HANDOVER", "handover", kHelp, true},
      .run = &handover::run,
      .failure_code = handover::kFailureExitCode,
      .end_requests = platform::EndRequests::kAtNextCall};
  return platform::RunMain(argc, argv, program);
}
