// PKZIP: `PKZIP zipfile file [file ...]` adds the named files (DOS wildcards allowed) to the ZIP
// archive, each stored under its DOS name without a directory, through the host's Info-ZIP zip.
// An archive name without an extension gets ".ZIP".
#pragma once

#include <span>
#include <string>

#include "platform/dos/dos.h"

namespace standins::pkzip {

// Exit codes: 0 only when zip ended well and the archive is there.
inline constexpr int kWritten = 0;
inline constexpr int kBadCommand = 1;   // too few names, an unknown option, two files of one name
inline constexpr int kFileMissing = 2;  // a named file (or pattern) that finds no file
inline constexpr int kNotWritten = 3;   // zip failed or the archive is not there

// The whole run, messages on stdout.
int Run(std::span<const std::string> args, platform::dos::Dos& dos);

}  // namespace standins::pkzip
