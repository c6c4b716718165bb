// What LISTWARD's fuzz targets share: a run on the fuzzing board in C:\ZORV, the host's folder,
// with its two ways of ending early (the abort that restores what it backed up, and the stop)
// taken as the run's own.
#pragma once

#include "fuzz/fuzz_support.h"
#include "listward/run_state.h"

namespace zorv_fuzz {

template <class Work>
int GuardedListwardRun(platform::testing::TestBoard& board, Work&& work) {
  return Guarded([&] {
    listward::RunState run(board.machine());
    run.current_drive = 'C';
    run.current_directory = "ZORV";
    try {
      work(run);
    } catch (const listward::RunAborted&) {
    } catch (const listward::RunStopped&) {
    }
  });
}

}  // namespace zorv_fuzz
