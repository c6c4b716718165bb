// PKUNZIP, PKXARC and PKUNPAK: `PROGRAM [-o] archive member [member ...]` writes each named member
// into the current directory, as a regular file under the DOS name asked for. The programs
// that start them build these command lines (with "-o" or "-r" to overwrite, which is always
// so). Stored and deflated ZIP members are unpacked here; the older ZIP methods (shrunk,
// reduced, imploded) go to the host's unzip, ARC and PAK members to the host's nomarch.
//
// Members are matched by DOS rules: without regard to case, a stored name ending in "." read
// without it, never one stored with a directory; of several, the last (as extracting them in
// turn would leave it). A member for a host tool is cut out into an archive of its own, so the
// tool sees no name from the command line and extracts nothing else. The member is written to
// a new file beside the target and renamed over it only when it checks: the CRC-32 of a ZIP
// member (unzip's warnings, exit codes 1 and 2, are let pass when the bytes check, as real
// packages make unzip report a short size field on members it extracts correctly), the size and
// CRC-16 of an ARC member with nomarch's exit code 0. Only a member that replaces a file is
// flushed to the disk before its rename. Encrypted members are not extracted (there is no
// password), nor ARC methods nomarch cannot read (7, and PAK's 10 and 11).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/archive/archive_format.h"

namespace standins::extract {

struct Program {
  std::string_view name;               // "PKUNZIP"
  platform::archive::Format format;
  std::string_view default_extension;  // added to an archive name without one
};

inline constexpr Program kPkunzip{"PKUNZIP", platform::archive::Format::kZip, ".ZIP"};
inline constexpr Program kPkxarc{"PKXARC", platform::archive::Format::kArc, ".ARC"};
inline constexpr Program kPkunpak{"PKUNPAK", platform::archive::Format::kArc, ".PAK"};

// Exit codes; with several members, the first failure's.
inline constexpr int kExtracted = 0;
inline constexpr int kBadCommand = 1;       // no archive or member, an unknown option, a name that is no DOS file name
inline constexpr int kArchiveFailed = 2;    // the archive is missing, unreadable or damaged
inline constexpr int kMemberMissing = 3;    // no such member
inline constexpr int kMemberUnreadable = 4; // encrypted, a method the host tool cannot read, or it did not check
inline constexpr int kWriteFailed = 5;      // the member could not be written where asked

// The whole run, messages on stdout.
int Run(const Program& program, std::span<const std::string> args, platform::dos::Dos& dos);

// The stand-in's main: the run on the DOS of this process; a failure it lets out is one line on
// stdout ("PKUNZIP: what failed") and kArchiveFailed.
int Main(const Program& program, int argc, char** argv);

}  // namespace standins::extract
