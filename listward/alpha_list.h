// The alphabetical listing (FMSALPHA): the entries of the list at hand in file-name order under
// the FMSALPHAHEADER line.
#pragma once

#include <cstddef>

namespace listward {

struct RunState;

// Phase 11 for list k (from 0), its last step: the listing of that list finished and in place;
// does nothing unless FMSALPHA is set.
void WriteAlphaListing(RunState& run, std::size_t k);

}  // namespace listward
