// SUMMALOG's start-up checks: whether a file is there (a directory search on a fresh search
// text), and where on the DOS path an outside program lies.
#pragma once

#include <string>
#include <string_view>

#include "platform/machine.h"

namespace summalog {

// Whether a search for the name (normal files) finds an entry.
bool Exists(platform::dos::Dos& dos, std::string_view name);

// " Can't find " + name as one line with the bell when the file is not there; the flag goes off.
void CheckExists(platform::Machine& machine, std::string_view name, bool& all_found);

// The full name under which a program lies on the DOS path (ZORV_PATH as written, else the
// interpreter's DOS path: the stand-ins, then the host's PATH). The name is upper-cased in
// place; a name holding "\", ":" or "/" gives "BadFileName", a path beginning "NO PATH" gives
// "NO PATH". Each entry gets a "\" at its end, a relative one the current directory in front;
// an empty entry is the current drive's root. "BadFileName" when no entry holds the program.
std::string FindInPath(platform::Machine& machine, std::string& program);

// The current directory in full ("C:\BBS", "C:\" at a root).
std::string CurrentDirectory(platform::dos::Dos& dos);

}  // namespace summalog
