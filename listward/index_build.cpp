#include "listward/index_build.h"

#include "listward/run.h"

namespace listward {

// The index build is not written yet: each phase leaves the index as it stands.
void ApplyWriteMode(Run&) {}
void SortIndex(Run&) {}
void BuildNameFile(Run&) {}
void WriteTabFile(Run&) {}
void ReIndex(Run&) {}

}  // namespace listward
