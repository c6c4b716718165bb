#include "desctools/dirappnd.h"
#include "platform/machine.h"

namespace {

constexpr char kHelp[] = R"help(Usage: dirappnd

Appends the lines waiting in C:\ZORV\DIR\APPEND.FMS to the host's main FMS directory list
C:\ZORV\DIR\FMS.DIR, putting the download count field into each, and leaves APPEND.FMS empty.
Takes no arguments and reads no configuration file.

Exit codes: 0 done; 1-88 the DOS error number of a failure.
)help";

}  // namespace

int main(int argc, char** argv) {
  // A failure's exit code is its DOS error number, fixed by the run before it lets the failure out.
  static const platform::Program program{
      .help = {"DIRAPPND", "dirappnd", kHelp, false},
      .run = &dirappnd::run,
      .end_requests = platform::EndRequests::kAtNextCall};
  return platform::RunMain(argc, argv, program);
}
