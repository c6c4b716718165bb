#include "listward/bulletin.h"

#include "listward/run.h"

namespace listward {

// The bulletin is not written yet.
void WriteOfflineBulletin(RunState&) {}

}  // namespace listward
