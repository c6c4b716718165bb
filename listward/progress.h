// What every phase shows and asks while it works: the running count at its column, the progress
// spinner, the ESC poll and the free-space check of the work drive. The last two end the run
// through the abort (they throw RunAborted).
#pragma once

#include <cstdint>
#include <string_view>

namespace listward {

struct RunState;

// The spinner's call counter, the phase's abort-key polls, and the free-space figure last read.
struct Progress {
  int spinner_calls = 0;
  std::uint64_t polls = 0;
  char space_drive = 0;           // the drive the figure belongs to, 0 = none yet
  std::int64_t space_free = 0;    // its free bytes, -1 when it could not be read
  int space_checks = 0;           // checks answered from the figure since it was read
};

// Advances the spinner: every fourth call prints one "─" at the cursor; past column 78 the row
// is blanked from column 10 and the spinner starts again there.
void ProgressSpinner(RunState& run);

// Looks at the keyboard without waiting: ESC (or an interrupt signal, which the console also
// delivers as ESC) aborts the run; any other key is read and ignored. Every poll looks for a
// signal; the keyboard is looked at by each of a phase's first 64 polls and by every 64th after
// them, as a phase of many records polls for each.
void PollAbortKey(RunState& run);
// A new phase begins: its first polls look at the keyboard again.
void BeginPolling(RunState& run);

// Aborts the run with "Out of Drive Space" when the drive named by the text's first letter has
// fewer free bytes than `file`, about to be written there, needs, or cannot be read; stderr then
// names the drive, the room there was and the file. The figure is re-read at every new directory
// (ForgetDriveSpace), every 1,024 checks, and always before the run is aborted on it.
void CheckDriveSpace(RunState& run, std::string_view drive, std::string_view file, std::int64_t bytes);
void ForgetDriveSpace(RunState& run);

// A running count shown at a fixed column of the cursor's row in colour 14, rewritten in place.
// Drawing every value of a count that runs through thousands of files would be most of a phase's
// time on a terminal, so Show draws at most ten times a second (reading the clock at every 16th
// show once it has drawn); Draw always draws, and a phase
// calls it for the final value and before it writes anything behind the count. Each draw leaves
// the cursor behind the number.
class LiveCount {
 public:
  LiveCount(RunState& run, int column);  // column from 1
  void Show(long long n);
  void Draw(long long n);
  // Whether a show now would draw: the first, then one a tenth of a second after the last draw
  // at most, the clock read at every 16th show only. A row that draws more beside the count
  // asks it.
  bool Due();
  int column() const { return column_; }

 private:
  RunState& run_;
  int column_;
  int row_;
  std::int64_t last_draw_us_ = 0;
  bool drawn_ = false;
  int shows_unclocked_ = 0;
};

// The number of shows a drawn count or row answers between two readings of the clock.
int ShowsPerClockRead();

}  // namespace listward
