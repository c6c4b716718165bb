/*
 * Hands the TALLYUP run to the platform's main, together with its help text, its failure exit code
 * and the rule that a request to end acts as Esc.
 */
#include "tally/tallyup.h"
#include "platform/machine.h"

namespace {

// A raw string: line breaks and blanks in it are printed as typed, and text must follow the
// opening parenthesis directly.
constexpr char kHelp[] = R"help(Usage: tallyup [configuration file]

Puts the counts of a download count list into the download count field of an FMS directory
list: a list without the field is written anew with it to the output file, a list that has it
gets the counts added, along the chain of lists its header names.

  configuration file  a DOS name, TALLYUP.CFG in the current directory when none is given;
                      its first four lines: the list, its description width, the download
                      count list (or NONE), the output file

Esc (or a request to end) stops the run, leaving every file as it was.
Exit codes: 0 done; 1 stopped or failed.
)help";

}  // namespace

int main(int argc, char** argv) {
  static const platform::Program program{
      .help = {"TALLYUP", "tallyup", kHelp, true},
      .run = &tallyup::run,
      .failure_code = tallyup::kFailureExitCode,
      .end_requests = platform::EndRequests::kAsEsc};
  return platform::RunMain(argc, argv, program);
}
