#include "listward/alpha_list.h"

#include "listward/run.h"

namespace listward {

// The alphabetical listing is not written yet.
void WriteAlphaListing(RunState&, std::size_t) {}

}  // namespace listward
