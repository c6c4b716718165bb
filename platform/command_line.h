// What every program's command line shares before the program's own arguments are read: the
// help and version requests, the refusal of arguments where a program takes none, and the
// failure that says the arguments were not understood (exit 64, see exit_codes.h).
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// The suite's version, shown by --version.
std::string_view SuiteVersion();

// What a program says about itself in its help: one paragraph on what it does, its command
// line, and the files it reads with where it looks for them. The environment variables every
// program reads are added by HelpText.
struct ProgramHelp {
  std::string_view name;     // "DIRAPPND", as the program names itself in its lines
  std::string_view command;  // "dirappnd", the executable's name
  std::string_view text;     // lines ended by '\n'
  bool takes_arguments = true;
};

// "--help", "-h" and "/?" as the first argument ask for the help; "--version" for the version.
enum class StandardRequest { kNone, kHelp, kVersion };
StandardRequest FindStandardRequest(std::span<const std::string> args);

// The whole help: the program's text, then the environment variables.
std::string HelpText(const ProgramHelp& help);
// "<program> (ZORV sysop tools) <version>" and a line end.
std::string VersionText(const ProgramHelp& help);

// The arguments do not say what to do: missing, one too many, or of the wrong form. The run ends
// with the reason in one line on stderr and exit code 64, having touched nothing.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace platform
