// DIRAPPND: appends the lines waiting in C:\ZORV\DIR\APPEND.FMS to the host's main FMS directory
// list C:\ZORV\DIR\FMS.DIR, putting the download count field into each line on the way, and
// leaves APPEND.FMS empty. The waiting lines are FMS directory lines prepared without the field:
// file entries end with their category, other lines behind the description. No arguments, no
// configuration, nothing on the screen; a failure is one line on stderr and the exit code is
// the DOS error number.
//
// The waiting list is moved aside under a private name before it is read, so lines the host
// adds meanwhile go to a new APPEND.FMS and are never lost; every line is appended in one
// flushed write, and a failure before or during that write cuts FMS.DIR back and puts the
// lines back ahead of any that arrived, so nothing is lost or appended twice.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "hostfiles/fms_line.h"
#include "platform/machine.h"

namespace dirappnd {

inline constexpr std::string_view kAppendPath = "C:\\ZORV\\DIR\\APPEND.FMS";
inline constexpr std::string_view kListPath = "C:\\ZORV\\DIR\\FMS.DIR";
inline constexpr std::string_view kScratchPath = "C:\\ZORV\\DIR\\READTEMP.TXT";
// Where the waiting lines stay while they are appended. A non-empty one at start holds the lines
// of a run that was stopped on the way, which only the sysop can tell appended or not.
inline constexpr std::string_view kAsidePath = "C:\\ZORV\\DIR\\DIRAPPND.$$$";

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

// Where a test stands in for the host, which may begin a new APPEND.FMS at any time.
struct Seams {
  std::function<void()> after_move;  // once the waiting lines have been moved aside
};

// The whole run; a failure throws platform::dos::DosFailure after undoing what it must.
void AppendWaitingLines(platform::dos::Dos& dos, const Seams& seams = {});

// The run as a program: the exit code of a failure is its DOS error number.
int run(std::span<const std::string> args, platform::Machine& machine);

}  // namespace dirappnd
