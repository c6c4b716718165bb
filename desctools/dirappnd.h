// DIRAPPND: appends the lines waiting in C:\ZORV\DIR\APPEND.FMS to the host's main FMS directory
// list C:\ZORV\DIR\FMS.DIR, putting the download count field into each line on the way, and
// leaves APPEND.FMS empty. The waiting lines are FMS directory lines prepared without the field:
// file entries end with their category, other lines behind the description. No arguments, no
// configuration, nothing on the screen; a failure is one line on stderr and the exit code is
// the DOS error number.
//
// The waiting lines stay where the host writes them, so a host that keeps APPEND.FMS open
// writes on into the file DIRAPPND reads. Before each append DIRAPPND records in a journal the
// list's identity and length and how much of APPEND.FMS it has taken; after it, how much is in.
// A run stopped anywhere is finished by the next: it cuts FMS.DIR back to the recorded length
// and appends exactly what was not yet in. APPEND.FMS is emptied only while it holds nothing but
// what was appended and no one else has it open; lines that arrive meanwhile are appended too.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hostfiles/fms_line.h"
#include "platform/machine.h"

namespace dirappnd {

inline constexpr std::string_view kAppendPath = "C:\\ZORV\\DIR\\APPEND.FMS";
inline constexpr std::string_view kListPath = "C:\\ZORV\\DIR\\FMS.DIR";
inline constexpr std::string_view kScratchPath = "C:\\ZORV\\DIR\\READTEMP.TXT";
// The journal of a run under way, or of lines taken but not yet cut from APPEND.FMS because the
// host held it open. A file there of another form holds the lines a stopped older run had moved
// aside, which only the sysop can tell appended or not.
inline constexpr std::string_view kJournalPath = "C:\\ZORV\\DIR\\DIRAPPND.$$$";

// The host's standard list: whatever FMS.DIR holds, every line written has 87 characters.
inline constexpr fms::Widths kWidths = fms::Widths::Standard();
// A waiting line is read into a buffer of a whole list line; the rest of a longer one is lost.
inline constexpr std::size_t kLineBuffer = kWidths.line_length();                          // 87
// The lengths a waiting line has by its own layout.
inline constexpr std::size_t kWaitingFileEntry = kWidths.fixed_length() + static_cast<std::size_t>(kWidths.category);  // 82
inline constexpr std::size_t kWaitingOtherLine = kWidths.fixed_length();                     // 79

// Whether a waiting line is a file entry: one of 82 characters is, one of 79 is not; a line of
// another length is when it is not empty and begins with neither a blank nor "\".
bool IsFileEntry(std::string_view line);

// The list line of a waiting line (without CR LF): cut to the buffer, blank-padded to its
// layout's length, the new entry's zero count or the non-file marks put in front of column 80,
// the whole cut to 87 characters.
std::string AppendedLine(std::string_view line);

// The journal's record: FMS.DIR held everything of APPEND.FMS's first `taken` bytes (whose
// FNV-1a digest is `digest`) at `list_length` bytes; in an append under way (`appending`) the
// list may hold a partial tail past that length, which only the list of that identity may lose.
struct Journal {
  bool appending = false;
  platform::dos::FileIdentity list;
  std::uint64_t list_length = 0;
  std::uint64_t taken = 0;
  std::uint64_t digest = 0;

  std::string Write() const;  // one line, without its line end
  static std::optional<Journal> Read(std::string_view text);
  friend bool operator==(const Journal&, const Journal&) = default;
};

// FNV-1a over bytes, continued from `digest` (the empty text's digest by default).
inline constexpr std::uint64_t kEmptyDigest = 0xcbf29ce484222325ull;
std::uint64_t Digest(std::string_view bytes, std::uint64_t digest = kEmptyDigest);

// The points of a run where a test stands in for the host (writing lines) or stops it dead.
enum class Step {
  kRead,      // lines read, nothing written yet
  kJournaled, // the journal says an append is under way
  kAppended,  // the lines are in FMS.DIR, flushed
  kTaken,     // the journal says they are in
  kEmptied,   // APPEND.FMS emptied, the journal not yet removed
};
struct Seams {
  std::function<void(Step)> at;
};

// The whole run; a failure throws platform::dos::DosFailure after undoing what it must.
void AppendWaitingLines(platform::dos::Dos& dos, const Seams& seams = {});

// The run as a program: the exit code of a failure is its DOS error number.
int run(std::span<const std::string> args, platform::Machine& machine);

}  // namespace dirappnd
