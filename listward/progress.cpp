#include "listward/progress.h"

#include <chrono>
#include <string>

#include "listward/common.h"
#include "listward/run_state.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace listward {

namespace {
// Checks answered from one reading of the free space before it is read again. A reading costs
// two system calls, more than the record most checks are for; 1,024 records of the longest
// kind (a list work record) are some 100 KiB.
constexpr int kChecksPerReading = 1024;
constexpr std::int64_t kDrawIntervalUs = 100'000;
// Shows of a count drawn once answered without a clock reading: a reading costs more than the
// record most shows are for, and 16 records pass in well under the tenth of a second.
constexpr int kShowsPerClockRead = 16;
// A phase's first polls each look at the keyboard; after them every 64th does. A look costs more
// than most records a phase polls for, and 64 records take well under a millisecond.
constexpr std::uint64_t kPollsEachLooking = 64;
constexpr std::uint64_t kPollsPerLook = 64;
}  // namespace

void ProgressSpinner(RunState& run) {
  Progress& p = run.progress;
  if (++p.spinner_calls % 4 != 0) return;
  p.spinner_calls = 0;
  auto& console = run.console;
  console.Print(platform::cp437<"─">());
  if (console.Pos() > 78) {
    console.Locate(console.CsrLin(), 10);
    console.Print(std::string(69, ' '));
    console.Locate(console.CsrLin(), 10);
  }
}

void BeginPolling(RunState& run) { run.progress.polls = 0; }

void PollAbortKey(RunState& run) {
  Progress& p = run.progress;
  // A signal is looked for at every poll.
  if (++p.polls > kPollsEachLooking && p.polls % kPollsPerLook != 0 && !run.machine.interrupted()) return;
  auto& console = run.console;
  const bool key = console.KeyWait(std::chrono::milliseconds(0));
  // A signal reaches the poll as Esc; one that came while a key sat in the buffer, or during
  // the wait itself, ends the run all the same. The log tells the two apart.
  if (run.machine.interrupted()) throw RunAborted{RunAborted::kSignal};
  if (key && console.ReadKey().ch == 27) throw RunAborted{RunAborted::kEscape};
}

void ForgetDriveSpace(RunState& run) { run.progress.space_drive = 0; }

void CheckDriveSpace(RunState& run, std::string_view drive, std::string_view file, std::int64_t bytes) {
  Progress& p = run.progress;
  const char letter = drive.empty() ? 0 : Upper(drive.substr(0, 1))[0];
  auto read = [&] {
    run.services.FreeBytes(drive, p.space_free);
    p.space_drive = letter;
    p.space_checks = 0;
  };
  if (p.space_drive != letter || letter == 0 || ++p.space_checks >= kChecksPerReading) read();
  // The figure may be some files old: a shortage is confirmed on a fresh one before it aborts.
  if (bytes <= p.space_free) return;
  read();
  if (bytes <= p.space_free) return;

  auto& console = run.console;
  const std::string text = platform::cp437<" ≡Out of Drive Space on Drive ">().str() +
                           std::string(1, letter ? letter : ' ') + platform::cp437<"!≡ ">().str();
  PrintBlankLines(console, 2);
  console.Color(15, 4);
  console.Print(text);
  console.Color(7, 0);
  console.Print(" ");
  run.log.Write('!', text);
  // stderr says why: how little room there was, or that the drive could not be read at all,
  // and which file was being written.
  SayOnExit(run, "Out of Drive Space on Drive " + std::string(1, letter ? letter : ' ') + ": " +
                     (p.space_free < 0 ? "its free space could not be read while writing " + std::string(file)
                                       : std::to_string(p.space_free) + " bytes free, " + std::to_string(bytes) +
                                             " needed; " + DiskFullCause(file)));
  throw RunAborted{RunAborted::kDriveFull};
}

LiveCount::LiveCount(RunState& run, int column)
    : run_(run), column_(column), row_(run.console.CsrLin()) {}

bool LiveCount::Due() {
  if (drawn_ && ++shows_unclocked_ < kShowsPerClockRead) return false;
  shows_unclocked_ = 0;
  const std::int64_t now = run_.machine.clock().MonotonicMicros();
  return !drawn_ || now - last_draw_us_ >= kDrawIntervalUs;
}

void LiveCount::Show(long long n) {
  if (Due()) Draw(n);
}

int ShowsPerClockRead() { return kShowsPerClockRead; }

void LiveCount::Draw(long long n) {
  auto& console = run_.console;
  console.Locate(row_, column_);
  console.Color(14, 0);
  console.Print(CountText(n));
  // The row may have moved up when the screen scrolled under the count.
  row_ = console.CsrLin();
  last_draw_us_ = run_.machine.clock().MonotonicMicros();
  drawn_ = true;
}

}  // namespace listward
