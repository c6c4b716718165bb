#include "listward/date_check.h"

#include "listward/run.h"

namespace listward {

// Date checking is not written yet: nothing is moved and nobody is warned.
void CheckDates(RunState&) {}

}  // namespace listward
