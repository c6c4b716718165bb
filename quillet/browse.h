// The browse loop over the loaded prompts. For now it shows prompt 1, its number and both of
// its views, and waits for ESC.
#pragma once

#include "quillet/state.h"

namespace quillet {

// Runs until ESC, starting on prompt 1.
void BrowseLoop(Quillet& q);

}  // namespace quillet
