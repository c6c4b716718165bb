// Scanning: FILESPEC entries (made while the configuration is read, with the sub-directory walk)
// and the two scan phases, FILESPEC searches and FILEDIR file lists, which write the FFS index
// work file and the location and name records.
#pragma once

#include <string>

namespace listward {

struct RunState;

struct ScanState {};

// Parses a FILESPEC value (upper-cased and trimmed) into an entry of the FILESPEC table; an entry
// whose directory does not exist, or that DIRECTORYEXCLUDE names, is dropped without a message.
void AddFileSpec(RunState& run, std::string value);

// Adds every sub-directory below the directory of `spec` as further FILESPEC entries.
void WalkSubdirectories(RunState& run, const std::string& spec);

// Phase 4: one pass per FILESPEC entry; adds to run.files_found.
void ScanFileSpecs(RunState& run);

// Phase 5: one pass per FILEDIR list.
void ScanFileLists(RunState& run);

}  // namespace listward
