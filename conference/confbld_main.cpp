/*
 * Starts the program: main describes it to the platform in a Program record, with its help text,
 * run function and failure code, and returns what RunMain gives back.
 */
#include "conference/confbld.h"
#include "platform/machine.h"

namespace {

constexpr char kHelp[] = R"help(Usage: confbld

Builds a new conference mail control file, CONFMAIL.NEW in the current directory, from the
conference number file CONFMAIL.NUM there, asking at the console for every conference's name,
area tag, cross-post levels, public or private and echomail. Takes no arguments.

Exit codes: 0 done; 1 the number file is missing or refused, or a failure.
)help";

}  // namespace

int main(int argc, char** argv) {
  // Designated initialisers must follow the order in which Program declares its members.
  static const platform::Program program{
      .help = {"CONFBLD", "confbld", kHelp, false},
      .run = &confbld::run,
      .failure_code = confbld::kFailureExitCode,
      .end_requests = platform::EndRequests::kAtNextCall};
  return platform::RunMain(argc, argv, program);
}
