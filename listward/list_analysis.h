// The pass over a list's old lines: line length, header line and format word, extended lines,
// GIF and FILE_ID.DIZ descriptions, the entry sort file.
#pragma once

#include <cstddef>

namespace listward {

struct RunState;

// Phase 11, second step for list k (from 0), right after its backup.
void AnalyseList(RunState& run, std::size_t k);

}  // namespace listward
