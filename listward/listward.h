// LISTWARD keeps a ZORV host's file areas in step with its disks: the FFS index, the FMS
// directory lists, offline moving and the offline bulletin, with a run log.
#pragma once

#include <span>
#include <string>

namespace platform { class Machine; }

namespace listward {

// The whole run; the command tail names the configuration file (LISTWARD.CFG when empty).
// Exit code 0 after a normal end and after "No Files to Process!" (areas that hold no file), 255
// after an abort, a configuration file that cannot be opened, one that names no area (no FILESPEC
// and no FILEDIR line), or a refused setting.
int run(std::span<const std::string> args, platform::Machine& machine);

}  // namespace listward
