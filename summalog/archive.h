// The archive step: the finished list (and the INCLUDEINZIP file) packed into ZIPNAME by PKZIP.
//
// The archive is made afresh under a temporary name in ZIPNAME's directory and put in ZIPNAME's
// place only when PKZIP ended with 0 and the archive is there, so a failed PKZIP leaves the old
// archive for callers to download. KILLOUTPUTFILE deletes the list only after that; otherwise
// the list stays and the run ends non-zero.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "summalog/run_state.h"

namespace summalog {

// The temporary archive's 8.3 name in ZIPNAME's directory.
std::string TemporaryArchiveName(std::string_view zip_name);
// PKZIP's arguments: the archive, the list, and the INCLUDEINZIP file when one is set.
std::vector<std::string> ArchiveArguments(const Settings& settings, const std::string& archive);

void MakeArchive(RunState& run);

}  // namespace summalog
