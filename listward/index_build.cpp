#include "listward/index_build.h"

#include "listward/run.h"

namespace listward {

// The index build is not written yet: each phase leaves the index as it stands.
void ApplyWriteMode(RunState&) {}
void SortIndex(RunState&) {}
void BuildNameFile(RunState&) {}
void WriteTabFile(RunState&) {}
void ReIndex(RunState&) {}

}  // namespace listward
