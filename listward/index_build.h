// The FFS index build: the write mode, sorting the FFS index work file, the name file with its
// duplicates, the tab file and re-indexing of the date-added bytes. The new files are written
// beside the old ones (RunState::new_index) and renamed into place by the driver.
#pragma once

#include <string>

namespace listward {

struct RunState;

struct IndexState {
  std::string tab_record;  // the 72-byte tab table as last written, for list verification
};

// Applied during the backups, before the scan: replace mode starts an empty location table,
// keep mode takes the location numbering of the existing location file.
void ApplyWriteMode(RunState& run);
// Phase 6: the outside sort of the work file (and, with MAKEQDX, of the name-file backup).
void SortIndex(RunState& run);
// Phase 7: the name file from the sorted work file, duplicates removed as configured.
void BuildNameFile(RunState& run);
// Phase 8: the tab file.
void WriteTabFile(RunState& run);
// Phase 9: the date-added bytes of names already in the previous index.
void ReIndex(RunState& run);

}  // namespace listward
