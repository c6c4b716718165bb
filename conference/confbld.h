// CONFBLD: a new conference mail control file, CONFMAIL.NEW in the current directory, from a
// conference number file (CONFMAIL.NUM: number, users file, message file, description per
// conference). For each conference the sysop answers six questions (name, area tag, the two
// cross-post levels, public or private, echomail), checks the ten fields on a review screen and
// takes them with Enter or asks all six again with ESC. A console program in two colours; it
// takes no arguments.
//
// The number file is read and checked whole before the first question, so a record that is cut
// short or holds a comma in an item stops the run before any answer is typed. CONFMAIL.NEW is
// written beside its place and renamed into it after the last record: a run that ends early
// leaves an existing CONFMAIL.NEW as it was.
//
// Exit code 0 after a normal run; 1, with one line on stderr, when the number file is not found
// or refused, or a run-time failure ends the run.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conference/conference_line.h"
#include "platform/machine.h"

namespace confbld {

inline constexpr int kFailureExitCode = 1;
// The file a run writes, in the current directory.
inline constexpr std::string_view kOutputName = "CONFMAIL.NEW";

int run(std::span<const std::string> args, platform::Machine& machine);

// The records of a number file's bytes. The text ends at a Ctrl-Z or where only blank lines are
// left; a record cut short there, or an item that holds a comma (a quoted item may), throws a
// std::runtime_error that names the file (`name`) and the record.
std::vector<conference::ConferenceNumberRecord> ReadNumberFile(std::string_view bytes, std::string_view name);

// Whether an answer may stand in a field of the control file: no comma (it would split the
// line) and no double quote in front (the reader would take the rest of the line as one item).
bool FitsTheLine(std::string_view answer);

}  // namespace confbld
