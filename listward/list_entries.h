// New entries, categories and date sorting: the list-number pass that gives each indexed file
// to one list, and the rebuild of each list from the index and its old lines.
#pragma once

#include <cstddef>

namespace listward {

struct RunState;

// Phase 10, second half: the list-number pass (with two or more FMSFILE lists).
void AssignListNumbers(RunState& run);

// Phase 11 for list k (from 0): new entries, date sorting, extended lines and the list written.
void RebuildList(RunState& run, std::size_t k);

}  // namespace listward
