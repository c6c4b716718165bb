// Date checking over the previous index: files older than their directory's days are moved to
// its offline directory, and those near their limit go on the warning list of the bulletin.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace listward {

struct RunState;

// A file on the warning list: its 12-character name field and its days left (" 5", "-2").
struct OfflineWarning {
  std::string name;
  std::string days_left;
};

// The bulletin's table holds 20 rows of three.
inline constexpr std::size_t kMaxWarnings = 60;

struct DateCheckState {
  std::vector<OfflineWarning> warnings;  // at most kMaxWarnings, in name order
};

// The day number of a date. Only differences of day numbers mean anything: consecutive
// calendar days differ by 1 across month, year and century ends. Every value from year 1 to
// 9999 stays below 2^24, so it is exact in the single-precision real the host's tools kept it in.
long JulianDay(int year, int month, int day);
// The same from texts, each read as its leading decimal number (none reads 0). A year of one
// or two digits is 19xx from 80 to 99 and 20xx from 00 to 79.
long JulianDay(std::string_view year, std::string_view month, std::string_view day);

// Days left as the bulletin shows them: a blank where a minus would stand (" 5", " 0", "-2").
std::string DaysLeftText(long days);

// What became of a file MoveToDirectory was given.
enum class MoveOutcome {
  kMissing,        // no such file: nothing to do
  kMoved,          // copied with its date and deleted
  kKept,           // copied with its date; NEVERDELETE keeps it in place
  kSameDirectory,  // the offline directory is the file's own: moving would destroy it
  kTargetExists,   // a file of that name lies in the offline directory already: not overwritten
  kCopyFailed,     // the copy failed (error holds the code): the file stays in place
  kDeleteFailed,   // copied, but the file could not be deleted (error holds the code)
};

// The copy a move makes: a link is made anew at `target` as a link to the same file (never a
// copy of what it points to), any other file copied with its date. `error` as CopyFile's.
void CopyForMove(RunState& run, const std::string& path, const std::string& target, int& error);

// Moves a file (a full path) into a directory (ending with "\"), keeping its date and time.
// The file is deleted only once its copy is in place, and never when a NEVERDELETE entry
// names it. `target` receives the path of the copy.
MoveOutcome MoveToDirectory(RunState& run, std::string path, std::string_view directory, int& error,
                            std::string& target);

// Once the configuration is read: an offline part whose days text does not begin with a digit
// is refused with a message, one for each such text; its entries are kept without offline
// moving (the days would count as 0 and move every file added before today).
void RefuseUnreadableOfflineDays(RunState& run);

// Phase 2: runs with MAKEQDX, offline moving and a usable name-file backup.
void CheckDates(RunState& run);

}  // namespace listward
