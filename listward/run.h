// The driver that takes one LISTWARD run from start-up to its ending: configuration, backups,
// the phases in their order, the ending, and the abort with restore. The run's state and how a
// phase plugs in are in run_state.h.
#pragma once

#include <cstdint>

#include "listward/listward.h"
#include "listward/run_state.h"

namespace listward {

// The ending of a run that processed files: work file removed, elapsed time and rate shown and
// logged, the closing badge and the end line. Returns the exit code.
int FinishRun(RunState& run);

// The rate of the ending: files per second, rounded to the nearest whole number. Under one
// second counts as one second, so a quick run shows its file count.
long long FilesPerSecond(std::uint32_t files, long long seconds);

// RestoreAndAbort: puts back this run's backups and ends the run with exit code 255.
int RestoreAndAbort(RunState& run, int code);

}  // namespace listward
