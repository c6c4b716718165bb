// The DOS view of this process, for a program's main and for the stand-ins the programs start.
#pragma once

#include <memory>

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

}  // namespace platform::dos
