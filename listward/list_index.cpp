#include "listward/list_index.h"

#include "listward/run.h"

namespace listward {

// The list index file is not written yet.
void WriteListIndex(RunState&, std::size_t) {}

}  // namespace listward
