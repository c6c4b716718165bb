// The first list checked against the new index (missing files put back so the rebuild can
// label them), and each list backed up before its work begins.
#pragma once

#include <cstddef>

namespace listward {

struct RunState;

// Phase 10, first half: verification of the first FMSFILE list.
void VerifyFirstList(RunState& run);

// Phase 11, first step for list k (from 0): its backup (and the alphabetical listing's), and the
// names of its work files; sets RunState::list_backup, alpha_backup and list_work_files.
void BackUpList(RunState& run, std::size_t k);

}  // namespace listward
