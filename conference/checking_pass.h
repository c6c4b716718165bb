// The pass over the control file that FORUMIST makes once, before its first load: every line
// must hold ten comma-separated fields, since a comma too few or too many shifts every later
// record of the load. Each line is shown with its fields and warnings on what they hold (a long
// name, a blank in the area tag, a cross-post type or echo flag out of place, a users or message
// file that is missing or lacks its letter before the dot, a long description) until the sysop
// turns the display off with ESC; the first line with another count stops the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conference/session.h"

namespace forumist {

// The lines of a text file as the pass and the load see them: CR LF, a lone LF or a lone CR ends
// a line, Ctrl-Z ends the file, and a last line without its line end counts when not empty. An
// empty line stays a line, also at the end.
std::vector<std::string> ControlFileLines(std::string_view bytes);

struct CheckResult {
  bool passed = true;
  int line = 0;    // the first line without ten fields
  int fields = 0;  // its field count
};

// Runs the pass on the session's control file. A line without ten fields leaves the WHOOPS
// message on the screen and returns it; the file is never changed. A file that cannot be read
// throws.
CheckResult CheckingPass(Session& session);

}  // namespace forumist
