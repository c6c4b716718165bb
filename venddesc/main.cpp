/*
 * Entry point that hands the command line, the help text and `venddesc::run` to the shared
 * `platform::RunMain`, whose result becomes the exit status. `failure_code` matches the 1 that the
 * help text promises for a failure, so the two must change together.
 */
#include "venddesc/venddesc.h"
#include "platform/machine.h"

namespace {

constexpr char kHelp[] = R"help(Usage: venddesc vendinfo.diz file_id.diz

Turns the VENDINFO.DIZ a software package carries into a FILE_ID.DIZ of at most ten lines of 45
characters: the longest product description that fits. Uses VI_TEMP.ZIP and VENDDATA in the
current directory as work files. No configuration file.

Exit codes: 0 written (also when the package's own check failed, with a warning on stderr);
1 a failure; 64 the arguments are missing.
)help";

}  // namespace

int main(int argc, char** argv) {
  static const platform::Program program{
      .help = {"VENDDESC", "venddesc", kHelp, true},
      .run = &venddesc::run,
      .failure_code = 1,
      .end_requests = platform::EndRequests::kAtNextCall};
  return platform::RunMain(argc, argv, program);
}
