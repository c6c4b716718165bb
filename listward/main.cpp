/*
 * Hands the run over to the platform layer: main only describes the program (help text, function
 * to run, failure code, how end requests arrive) and returns whatever RunMain gives back.
 */
#include "listward/listward.h"
#include "platform/machine.h"

namespace {

constexpr char kHelp[] = R"help(Usage: listward [configuration file]

Rebuilds the FFS index from the file areas, keeps every FMS directory list in step with the disks,
moves files past their age offline and writes the offline bulletin, logging every step.

  configuration file  a DOS name, LISTWARD.CFG in the current directory when none is given

Esc (or a request to end) aborts the run: the lists are put back from their backups.
Exit codes: 0 done, also when there was nothing to process; 255 aborted, a configuration that
cannot be read or a setting refused, or any failure.
)help";

}  // namespace

int main(int argc, char** argv) {
  // The failure code has to agree with the 255 that the help text lists.
  static const platform::Program program{
      .help = {"LISTWARD", "listward", kHelp, true},
      .run = &listward::run,
      .failure_code = 255,
      .end_requests = platform::EndRequests::kAsEsc};
  return platform::RunMain(argc, argv, program);
}
