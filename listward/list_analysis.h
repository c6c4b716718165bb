// The pass over a list's old lines: line length, header line and format word, the length test,
// extended lines handed to the extended line file, descriptions from pictures and archives
// (list_describe), the entry sort file and its sort.
#pragma once

#include <cstddef>

namespace listward {

struct RunState;

// Phase 11, second step for list k (from 0), right after its backup. An old list (its backup,
// holding more than 2 bytes) fixes the list's widths and kind (RunState::lists) and gives the
// entry sort file and the extended line file; without one the list is new, laid out at the
// configured widths by the format word the lists before it left. A list whose lines are not
// all of one length, or whose first line is too short for the configured fields, ends the run
// ("Line #..." "!" line, exit code 255) with the list as it was.
void AnalyseList(RunState& run, std::size_t k);

}  // namespace listward
