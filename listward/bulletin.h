// The offline bulletin: the warning list written as plain text, box drawing, ANSI colour and a
// RIPscrip scene, beside the BULLETINFILE base path.
#pragma once

namespace listward {

struct RunState;

// Phase 3: runs when date checking put at least one file on the warning list.
void WriteOfflineBulletin(RunState& run);

}  // namespace listward
