/*
 * Hands quillet::run to the platform's RunMain, together with the help text and run settings, and
 * returns its result as the exit code.
 */
#include "quillet/quillet.h"
#include "platform/machine.h"

namespace {

// File names and exit codes are literal text here, so a change to them in the code must be
// repeated by hand.
constexpr char kHelp[] = R"help(Usage: quillet [configuration file]

The full-screen editor of the host's prompt texts: keeps the prompt text file (ZORV-PC.TXT) and
the prompt record file (ZORV-PC.LNG) in step and shows each prompt raw and with its macro codes
rendered. A saved prompt is written to its record and to the text file at once; the text file
is rewritten again at the end of a run in which a prompt was saved, also when a request to end
stops the run.

  configuration file  a DOS name, QUILLET.CFG in the current directory when none is given

Exit codes: 0 done; 1 a start-up check stopped the run or a failure.
)help";

}  // namespace

int main(int argc, char** argv) {
  // Static storage keeps the description, like kHelp, valid until the process exits.
  static const platform::Program program{
      .help = {"QUILLET", "quillet", kHelp, true},
      .run = &quillet::run,
      .failure_code = quillet::kFailureExitCode,
      .end_requests = platform::EndRequests::kAtNextCall,
      .full_screen = true};
  return platform::RunMain(argc, argv, program);
}
