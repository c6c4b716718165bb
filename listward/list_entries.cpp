#include "listward/list_entries.h"

#include "listward/run.h"

namespace listward {

// The list rebuild is not written yet; the lists are left as they are.
void AssignListNumbers(RunState&) {}
void RebuildList(RunState&, std::size_t) {}

}  // namespace listward
