// The FFS index build: the write mode, sorting the FFS index work file, the name file with its
// duplicates, the tab file and re-indexing of the date-added bytes. The new files are written
// beside the old ones (RunState::new_index) and renamed into place by the driver.
#pragma once

#include <cstdint>
#include <string>

#include "listward/ffs_records.h"

namespace listward {

struct RunState;

struct IndexState {
  std::string tab_record;  // the 72-byte tab table as last written, for list verification

  // What the sort left: the work file is checked against these while the name file is built.
  std::uint32_t work_records = 0;   // records the scan wrote
  bool backup_in_order = false;     // the name-file backup is in ascending order of names

  std::uint32_t names = 0;        // name records written
  std::uint32_t duplicates = 0;   // duplicate files met
  TabTableBuilder tab;            // the first record of each character, noted as names are written
};

// Two files of a run that would be one file on disk: the FFS index work file, deleted at the
// start of every run, and a file that must survive it. Empty when there is none.
std::string CollidingWorkFile(RunState& run);
// Ends the run (RunStopped) with one line naming both files when there are such two, before
// anything is written.
void RefuseCollidingWorkFile(RunState& run);

// Applied during the backups, before the scan: replace mode starts an empty location table,
// keep mode takes the location numbering of the existing location file.
void ApplyWriteMode(RunState& run);
// Phase 6: the outside sort of the work file (and, with MAKEQDX, of the name-file backup when
// it is out of order).
void SortIndex(RunState& run);
// Phase 7: the name file from the sorted work file, duplicates removed as configured. A work
// file the sort left out of order, or with another record count or length, ends the run.
void BuildNameFile(RunState& run);
// Phase 8: the tab file.
void WriteTabFile(RunState& run);
// Phase 9: the date-added bytes of names already in the previous index.
void ReIndex(RunState& run);

// Which of two duplicate files RemoveDuplicate removed.
enum class Removed { kNone, kCurrent, kPrevious };

// RemoveDuplicate: of the current record's file and the previous (surviving) one, the one whose
// full path is lower in text order is moved to FMSDUPEPATH, or deleted when the
// delete-duplicates flag is set. A NEVERDELETE path (compared as a DOS path) is never deleted,
// a file in FMSDUPEPATH is never overwritten, and a copy that fails leaves the file in place.
Removed RemoveDuplicate(RunState& run, const std::string& current, const std::string& previous);

}  // namespace listward
