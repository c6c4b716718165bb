// The list index file (.IDX) beside a rebuilt list: each entry's name and line number.
#pragma once

#include <cstddef>

namespace listward {

struct Run;

// Phase 11 for list k (from 0), after the list is written; does nothing unless FMSINDEX is set.
void WriteListIndex(Run& run, std::size_t k);

}  // namespace listward
