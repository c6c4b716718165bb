// The offline bulletin: the warning list written as plain text, box drawing, ANSI colour and a
// RIPscrip scene, beside the BULLETINFILE base path, for the host to show to each kind of
// caller terminal.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "listward/date_check.h"

namespace listward {

struct RunState;

// The four renderings, in the order of their files.
inline constexpr std::size_t kBulletinFiles = 4;
using BulletinTexts = std::array<std::string, kBulletinFiles>;

// The four files' paths for a base path: its directory, its name cut to 7 characters and its
// extension, the name followed by nothing, "G", "C" and "R".
std::array<std::string, kBulletinFiles> BulletinFileNames(std::string base_path);

// The bytes of the four files for a warning list (its first kMaxWarnings entries), every line
// ending in CR LF. A "{" of a name is written as "(", so no name forms a macro code the host
// would expand.
BulletinTexts RenderOfflineBulletin(const std::vector<OfflineWarning>& warnings);

// Phase 3: writes the four files, each replaced whole, once date checking put at least one file
// on the warning list. A file that cannot be written ends the run.
void WriteOfflineBulletin(RunState& run);

}  // namespace listward
