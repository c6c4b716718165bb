/*
 * Entry point that describes the tool in one platform::Program record and leaves the arguments,
 * the run and the exit code to platform::RunMain.
 */
#include "desctools/batchdsc.h"
#include "platform/machine.h"

namespace {

// A raw literal, so its line breaks and indents are part of the text; it is separate from kUsage,
// and a changed argument concerns both.
constexpr char kHelp[] = R"help(Usage: batchdsc upload_desc_file batch_desc_file doz_file

Turns the upload description lists the Mossgate door records for a node into a .DOZ description
file for the host: every entry of the batch list when it exists, else the one entry of the
upload description file. No configuration file.

  upload_desc_file  the door's description of one upload (DOS name); it must exist
  batch_desc_file   the door's list of a batch of uploads; may be missing
  doz_file          the .DOZ file to write

Exit codes: 0 done; 1 a failure; 64 the arguments are missing or wrong.
)help";

}  // namespace

int main(int argc, char** argv) {
  // Designated initializers must keep the order in which the members are declared.
  static const platform::Program program{
      .help = {"BATCHDSC", "batchdsc", kHelp, true},
      .run = &batchdsc::run,
      .failure_code = batchdsc::kFailureExitCode,
      .end_requests = platform::EndRequests::kAtNextCall};
  return platform::RunMain(argc, argv, program);
}
