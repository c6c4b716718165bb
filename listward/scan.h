// Scanning: FILESPEC entries (made while the configuration is read, with the sub-directory walk)
// and the two scan phases, FILESPEC searches and FILEDIR file lists, which write the FFS index
// work file and fill the location table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "listward/config.h"
#include "listward/location_table.h"
#include "platform/dos/file.h"

namespace listward {

struct RunState;

// The FILESPEC table holds at most this many entries, the walk's additions included: as many
// directories as a location number can number.
inline constexpr std::size_t kMaxFileSpecs = 9999;

struct ScanState {
  // Every directory met, by location number; the location file is written from it by the build.
  LocationTable locations;
  int current_location = 0;  // the number of the directory last looked up

  std::uint32_t records = 0;  // FFS index work records written, scan order from 1

  // The work file while the scan writes it, and its bytes not yet written.
  platform::dos::File work;
  std::string pending;
  std::string date_added;  // today's date-added bytes

  // Directories the walk has entered in this run, to enter none twice through a link. Each is
  // kept with the name pattern it was searched for: two /S lines with other patterns over one
  // tree ("*.ZIP" and "*.ARJ") each enter every directory of it once.
  struct Walked {
    std::string path;              // without a trailing "\"
    platform::dos::FileIdentity identity;  // to tell it from other directories
    std::string pattern;           // name and extension pattern, "*.ZIP"
  };
  std::vector<Walked> walked;
};

// The directory of a location number of the run (a work record's), or nullptr when it names
// none (0, the number of a file the list verification found missing).
const std::string* LocationDirectory(const RunState& run, int location);

// Whether a name is a DOS 8.3 file name: 1-8 characters, optionally "." and 1-3 more, none of
// them a blank, a control code or one of "*+,/:;<=>?[\]| and no second dot.
bool IsDosFileName(std::string_view name);

// The file name a line of a file list gives: the text before the first blank, or, for a line
// in the DOS directory layout (NAME     EXT, the extension from the 10th character), the name
// and extension joined by "."; as written (not yet upper-cased or checked).
std::string ListLineName(std::string_view line);

// Parses a FILESPEC value (upper-cased and trimmed) into an entry of the FILESPEC table; an entry
// whose directory does not exist, or that DIRECTORYEXCLUDE names, is dropped without a message;
// one beyond the table, or too long for DOS to search, is refused with a "!" line.
void AddFileSpec(RunState& run, std::string value);

// Adds every sub-directory below the directory of `entry` as further FILESPEC entries (depth
// first), with its offline directory and days; a directory already entered in this run (the
// same directory reached again through a link) is not entered again.
void WalkSubdirectories(RunState& run, const FileSpec& entry);

// Phase 4: one pass per FILESPEC entry; adds to run.files_found.
void ScanFileSpecs(RunState& run);

// Phase 5: one pass per FILEDIR list; its names count towards run.files_found as well, so a
// board indexed from file lists alone is indexed.
void ScanFileLists(RunState& run);

}  // namespace listward
