/*
 * Describes the editor to the platform layer in one constant record and hands it, with the command
 * line, to RunMain, whose result becomes the process exit code.
 */
#include "conference/forumist.h"
#include "platform/machine.h"

namespace {

// The exit codes are spelled out by hand, so a change to forumist::kFailureExitCode must be
// repeated here.
constexpr char kHelp[] = R"help(Usage: forumist [control file]

The full-screen editor of the host's conference mail control file and its two caller menus:
checks the file line by line, edits its conference list and writes the conference and
cross-post menus. Keeps one .BAK copy of the control file when it saves.

  control file  a DOS name, CONFMAIL.DEF in the current directory when none is given

Exit codes: 0 done; 1 the control file is missing or refused, or a failure.
)help";

}  // namespace

int main(int argc, char** argv) {
  static const platform::Program program{
      .help = {"FORUMIST", "forumist", kHelp, true},
      .run = &forumist::run,
      .failure_code = forumist::kFailureExitCode,
      .end_requests = platform::EndRequests::kAtNextCall,
      .full_screen = true};
  return platform::RunMain(argc, argv, program);
}
