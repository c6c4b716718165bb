// The list index file (.IDX) beside a rebuilt list: each entry's name and line number.
#pragma once

#include <cstddef>

namespace listward {

struct RunState;

// Phase 11 for list k (from 0), after the list is written; does nothing unless FMSINDEX is set.
void WriteListIndex(RunState& run, std::size_t k);

}  // namespace listward
