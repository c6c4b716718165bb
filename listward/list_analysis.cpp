#include "listward/list_analysis.h"

#include "listward/run.h"

namespace listward {

// The list analysis is not written yet.
void AnalyseList(RunState&, std::size_t) {}

}  // namespace listward
