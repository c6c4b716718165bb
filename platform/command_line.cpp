/*
 * Recognises the shared help and version requests and composes the texts that answer them.
 * FindStandardRequest classifies the first argument and prints nothing. HelpText and VersionText
 * return strings built from a ProgramHelp, so the caller chooses the stream and the exit code.
 */
#include "platform/command_line.h"

namespace platform {

#ifndef ZORV_VERSION
// A build that sets this must give a string literal: SuiteVersion returns a view of it, which has
// to outlive the call.
#define ZORV_VERSION "0"
#endif

std::string_view SuiteVersion() { return ZORV_VERSION; }

StandardRequest FindStandardRequest(std::span<const std::string> args) {
  if (args.empty()) return StandardRequest::kNone;
  const std::string& first = args.front();
  if (first == "--help" || first == "-h" || first == "/?") return StandardRequest::kHelp;
  if (first == "--version") return StandardRequest::kVersion;
  return StandardRequest::kNone;
}

std::string HelpText(const ProgramHelp& help) {
  std::string text(help.text);
  // Closes an unfinished last line, so that the "\n" opening the next part yields one blank line;
  // empty text gets nothing added.
  if (!text.empty() && text.back() != '\n') text += '\n';
  text +=
      "\n"
      "Environment:\n"
      "  ZORV_DRIVES    drive letters and the host directories they map, as C=/srv/bbs;D=/mnt/cd\n"
      "                 (default: C: and Z: are /); the working directory must lie on one\n"
      "  ZORV_PATH      the DOS PATH outside programs are found on (default: the stand-ins,\n"
      "                 then the host PATH)\n"
      "  ZORV_STANDINS  the folder of the stand-in programs (default: dos/ beside the program,\n"
      "                 else ../libexec/zorv from it)\n"
      "  ZORV_LOCKDIR   where named locks are kept (default: the system temporary directory)\n"
      "  ZORV_DELAYS    off skips every timed wait (pauses, tones)\n"
      "\n"
      "Exit codes: 0 done; 64 the command line or ZORV_DRIVES was not understood; 75 the board\n"
      "is busy with another run; 128 + n ended by signal n; other codes are the program's failures.\n"
      "  -h, --help, /?  this text     --version  the suite's version\n";
  return text;
}

std::string VersionText(const ProgramHelp& help) {
  return std::string(help.command) + " (ZORV sysop tools) " + std::string(SuiteVersion()) + "\n";
}

}  // namespace platform
