// The DOS view of this process, for a program's main and for the stand-ins the programs start.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/environment.h"

namespace platform::dos {

// The drives of ZORV_DRIVES, the process's working directory (the root when it was removed under
// us, so the drives stay usable from their roots), and named locks in ZORV_LOCKDIR, else in the
// system's temporary folder.
std::unique_ptr<Dos> ProcessDos(const Environment& env);

// This process's id, and whether no process of this machine has the id `pid` (any more): for
// telling a work directory a killed run left from one a running run is using.
int CurrentProcessId();
bool ProcessEnded(int pid);

// What a program checks of its drives before it starts. `fault` is one line that stops it before
// it does anything (exit 64): a ZORV_DRIVES that does not parse, names a letter twice or maps one
// to a relative path, or a working directory that no drive maps. `warnings` are lines for stderr:
// a mapped directory that is missing stays a drive that is not ready (an unmounted CD-ROM, say).
struct DriveSetup {
  std::optional<std::string> fault;
  std::vector<std::string> warnings;
};
DriveSetup CheckDriveSetup(const Environment& env, const Dos& dos);

}  // namespace platform::dos
