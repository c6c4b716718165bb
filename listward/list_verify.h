// The first list checked against the new index (missing files put back so the rebuild can
// label them), each list backed up before its work begins, and the list names that would
// collide refused before anything is written.
#pragma once

#include <cstddef>

namespace listward {

struct RunState;

// At start-up, before the backups: a list whose backup would be the backup of the alphabetical
// listing or of an FFS index file (one base name in one directory), with FMSINDEX a list whose
// index file would be a list, the listing or an FFS index file, or more lists than the index's
// list number can count, end the run (RunStopped) with one "!" line.
void RefuseListCollisions(RunState& run);

// At start-up, before the backups: a file the run would replace whole (the FFS index files,
// the lists, their index files and the listing, the bulletin's files) or make a backup of,
// which the run could not replace without taking the host's access to it away (see
// platform::dos::Dos::ReplaceRefusal), ends the run (RunStopped) with one "!" line naming it,
// so a run as the wrong user changes nothing.
void RefuseUnreplaceable(RunState& run);

// Phase 10, first half: verification of the first FMSFILE list. Entries whose file the index
// does not hold go back into the FFS index work file without a directory, and the work file is
// sorted again.
void VerifyFirstList(RunState& run);

// Phase 11, first step for list k (from 0): its backup (and the alphabetical listing's), and the
// names of its work files; sets RunState::list_backup, alpha_backup and list_work_files. The
// list itself stays in place until its rebuild is renamed over it. A backup that cannot be made
// leaves the list as it stands: it is skipped this run, with a "!" line.
void BackUpList(RunState& run, std::size_t k);

}  // namespace listward
