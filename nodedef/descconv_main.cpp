/*
 * Describes DESCCONV to the platform as a Program, with its help text, entry point and failure
 * code, and leaves the rest of the run to RunMain.
 */
#include "nodedef/descconv.h"
#include "platform/machine.h"

namespace {

// Exit code 1 here is kStoppedExitCode; change both together.
constexpr char kHelp[] = R"help(Usage: descconv

Writes a labelled listing of a host or door definition file, every item on a line behind its
label from LINEDESC.DAT in the current directory. The two file names are asked at the console.
Takes no arguments.

Exit codes: 0 done; 1 a file missing, the listing already there, or a failure.
)help";

}  // namespace

int main(int argc, char** argv) {
  static const platform::Program program{
      .help = {"DESCCONV", "descconv", kHelp, false},
      .run = &descconv::run,
      .failure_code = descconv::kStoppedExitCode,
      .end_requests = platform::EndRequests::kAtNextCall};
  return platform::RunMain(argc, argv, program);
}
