// Date checking over the previous index: files older than their directory's days are moved to
// its offline directory, and those near their limit go on the warning list of the bulletin.
#pragma once

#include <string>
#include <vector>

namespace listward {

struct RunState;

// A file on the warning list: its 12-character name field and its days left (" 5", "-2").
struct OfflineWarning {
  std::string name;
  std::string days_left;
};

struct DateCheckState {
  std::vector<OfflineWarning> warnings;  // at most 60
};

// Phase 2: runs with MAKEQDX, offline moving and a usable name-file backup.
void CheckDates(RunState& run);

}  // namespace listward
