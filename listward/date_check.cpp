#include "listward/date_check.h"

#include <set>
#include <utility>

#include "listward/common.h"
#include "listward/ffs_records.h"
#include "listward/offline_rules.h"
#include "listward/record_file.h"
#include "listward/run_state.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace {

constexpr int kHiddenAndSystem = 0x06;
constexpr int kCountColumn = 50;
constexpr std::int64_t kDrawIntervalUs = 100'000;

// A whole number from the integer floor of a quotient, as BASIC's INT takes it.
long FloorDiv(long a, long b) {
  long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The leading decimal number of a text after its leading blanks, and how many digits it had.
long LeadingNumber(std::string_view text, int& digits) {
  std::size_t i = text.find_first_not_of(' ');
  long value = 0;
  digits = 0;
  for (; i != std::string_view::npos && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value < 100'000'000) value = value * 10 + (text[i] - '0');
    ++digits;
  }
  return value;
}

bool NeverDelete(RunState& run, const std::string& path) {
  for (const std::string& entry : run.settings.never_delete)
    if (Upper(Trimmed(entry)) == Upper(path) || run.dos.SameFile(entry, path)) return true;
  return false;
}

std::string ErrorNote(int error) { return " (error " + std::to_string(error) + ")"; }

// The record shown on the phase's row: its name at the phase's column, its number at column
// 50. Drawing every record of a large index would be most of the phase's time on a terminal,
// so a record is drawn at most ten times a second, and always when it is marked or the last.
class RecordRow {
 public:
  RecordRow(RunState& run, int name_column) : run_(run), name_column_(name_column) {}

  void Show(std::uint32_t n, std::string_view name, bool force) {
    const std::int64_t now = run_.machine.clock().MonotonicMicros();
    if (!force && drawn_ && now - last_draw_us_ < kDrawIntervalUs) return;
    auto& console = run_.console;
    const int row = console.CsrLin();
    // Written as cells: a damaged name's control codes show as glyphs and move nothing.
    console.WriteAt(row - 1, name_column_ - 1, name.substr(0, kFfsNameWidth), console.attribute());
    console.Locate(row, kCountColumn);
    console.Print(CountText(n));
    const int behind = console.Pos();
    console.Print(std::string(8, ' '));
    console.Locate(console.CsrLin(), behind);
    last_draw_us_ = now;
    drawn_ = true;
  }

 private:
  RunState& run_;
  int name_column_;
  std::int64_t last_draw_us_ = 0;
  bool drawn_ = false;
};

std::vector<std::string> OldLocations(RunState& run) {
  std::vector<std::string> directories;
  if (!run.location_backup.made) return directories;
  std::uint32_t count = 0;
  std::size_t last_size = 0;
  RecordFile file = OpenRecordFile(run.dos, run.location_backup.backup, count, last_size, LocationRecord::kLength);
  directories.reserve(count);
  for (std::uint32_t n = 1; n <= count; ++n) {
    PollAbortKey(run);
    directories.push_back(LocationRecord::Read(file.Read(n)).directory);
  }
  file.Close();
  return directories;
}

// Whether two files hold the same bytes (false when either cannot be read).
bool SameBytes(RunState& run, const std::string& a, const std::string& b) {
  std::string first, second;
  return platform::dos::ReadWholeFile(run.dos, a, first) == 0 &&
         platform::dos::ReadWholeFile(run.dos, b, second) == 0 &&
         first == second;
}

// The log lines of a move that was due; a file that is not there gives none.
void LogMove(RunState& run, MoveOutcome outcome, const std::string& path, const std::string& target, int error) {
  switch (outcome) {
    case MoveOutcome::kMissing:
      return;
    case MoveOutcome::kMoved:
    case MoveOutcome::kKept:
      run.log.Write('#', "Moving Old File " + path, LogClass::kDetail);
      return;
    case MoveOutcome::kSameDirectory:
      run.log.Write('!', "Old File " + path + " not moved: its offline directory is its own");
      return;
    case MoveOutcome::kTargetExists:
      run.log.Write('!', "Old File " + path + " not moved: " + target + " exists");
      return;
    case MoveOutcome::kCopyFailed:
      run.log.Write('!', "Old File " + path + " not moved: the copy to " + target + " failed" + ErrorNote(error));
      return;
    case MoveOutcome::kDeleteFailed:
      run.log.Write('!', "Old File " + path + " copied to " + target + " but not deleted" + ErrorNote(error));
      return;
  }
}

}  // namespace

long JulianDay(int year, int month, int day) {
  const long y = year;
  const long m = month;
  const long century_year = m <= 2 ? y - 1 : y;
  const long first = 367 * y - FloorDiv(7 * (y + FloorDiv(m + 9, 12)), 4) + FloorDiv(275 * m, 9) + 1721031;
  return first - FloorDiv(3 + 3 * FloorDiv(century_year, 100), 4) + day;
}

long JulianDay(std::string_view year, std::string_view month, std::string_view day) {
  int digits = 0;
  long y = LeadingNumber(year, digits);
  if (digits >= 1 && digits <= 2) y += y >= 80 ? 1900 : 2000;
  int ignored = 0;
  const long m = LeadingNumber(month, ignored);
  const long d = LeadingNumber(day, ignored);
  return JulianDay(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

std::string DaysLeftText(long days) { return (days >= 0 ? " " : "") + std::to_string(days); }

void CopyForMove(RunState& run, const std::string& path, const std::string& target, int& error) {
  bool linked = false;
  error = run.dos.CopyLink(path, target, linked);
  if (error != 0 || linked) return;
  run.services.CopyFile(path, target, error);
}

MoveOutcome MoveToDirectory(RunState& run, std::string path, std::string_view directory, int& error,
                            std::string& target) {
  error = 0;
  target.clear();
  TrimBoth(path);
  std::string spec = path, ignored_directory, name, extension;
  SplitPath(spec, ignored_directory, name, extension, false);
  const std::string file_name = name + (extension.empty() ? "" : "." + extension);
  auto& services = run.services;
  int found = 0;
  if (!PlainFileName(file_name)) return MoveOutcome::kMissing;
  services.FindFirst(path, 0, found);
  if (found != 0) return MoveOutcome::kMissing;

  target = std::string(directory) + file_name;
  if (run.dos.SameFile(path, target)) return MoveOutcome::kSameDirectory;
  services.FindFirst(target, kHiddenAndSystem, found);
  if (found == 0) {
    // A move that a run stopped after its copy (the copy is written whole and renamed in) is
    // finished here; a file of other bytes in the offline directory is not this one's copy.
    if (!SameBytes(run, path, target)) return MoveOutcome::kTargetExists;
    if (NeverDelete(run, path)) return MoveOutcome::kKept;
    services.DeleteFile(path, error);
    return error == 0 ? MoveOutcome::kMoved : MoveOutcome::kDeleteFailed;
  }
  CopyForMove(run, path, target, error);
  if (error != 0) return MoveOutcome::kCopyFailed;
  services.FindFirst(target, kHiddenAndSystem, found);
  if (found != 0) {
    error = found;
    return MoveOutcome::kCopyFailed;
  }
  if (NeverDelete(run, path)) return MoveOutcome::kKept;
  services.DeleteFile(path, error);
  return error == 0 ? MoveOutcome::kMoved : MoveOutcome::kDeleteFailed;
}

void RefuseUnreadableOfflineDays(RunState& run) {
  std::set<std::pair<std::string, std::string>> told;
  auto& console = run.console;
  for (FileSpec& entry : run.settings.file_specs) {
    if (entry.offline_dir.empty() || OfflineDaysReadable(entry.days)) continue;
    // The sub-directory walk gives every entry below a FILESPEC line the line's offline part:
    // one message for the line.
    if (told.emplace(entry.offline_dir, entry.days).second) {
      const std::string text = "FILESPEC " + entry.spec + " days \"" + entry.days + "\" are not a number: no offline moving";
      console.Color(15, 4);
      console.Print(" " + text + " ");
      console.Color(7, 0);
      PrintBlankLines(console, 1);
      run.log.Write('!', text);
    }
    entry.offline_dir.clear();
    entry.days.clear();
  }
}

void CheckDates(RunState& run) {
  const Settings& s = run.settings;
  DateCheckState& state = run.dates;
  state.warnings.clear();
  auto& console = run.console;

  const OfflineRules rules(run.dos, s.file_specs, OldLocations(run));
  const FfsLayout layout = FfsLayout::Of(s);
  std::uint32_t count = 0;
  std::size_t last_size = 0;
  RecordFile names = OpenRecordFile(run.dos, run.name_backup.backup, count, last_size,
                                    static_cast<std::size_t>(s.name_record_length));
  run.name_file_count = count;

  const platform::DateTime now = run.machine.clock().Now();
  const long today = JulianDay(now.year, now.month, now.day);
  const long warning_days = s.bulletin_file.empty() ? 0 : NumberValue(s.bulletin_days);

  // A record's offline entry and the day its file was added; none for a record without an
  // offline part or a readable date, which cannot be aged.
  auto aged = [&rules](const NameRecord& record, const std::string& file_name, long& added) -> const FileSpec* {
    const FileSpec* entry = rules.EntryFor(record.location, file_name);
    int year = 0, month = 0, day = 0;
    if (entry == nullptr || !DecodeDateAdded(record.date_added, year, month, day)) return nullptr;
    added = JulianDay(year, month, day);
    return entry;
  };

  // Every file this pass will move is checked before the first moves: a copy that could not
  // keep its group and mode for the host stops the run with nothing moved.
  for (std::uint32_t n = 1; n <= count; ++n) {
    const NameRecord record = NameRecord::Read(names.Read(n), layout);
    const std::string file_name(DisplayName(record.name));
    long added = 0;
    const FileSpec* entry = aged(record, file_name, added);
    if (entry == nullptr || added + NumberValue(entry->days) >= today) continue;
    const std::string path = *rules.Directory(record.location) + file_name;
    const std::string refusal = run.dos.ReplaceRefusal(entry->offline_dir + file_name, path);
    if (!refusal.empty()) {
      names.Close();
      ShowFault(run, " " + refusal + "! ", refusal);
      throw RunStopped{};
    }
  }

  run.log.Write('+', "Date Checking Files", LogClass::kDetail);
  console.Color(6, 0);
  console.Print("Date Checking ");
  console.Color(14, 0);
  RecordRow row(run, console.Pos());

  for (std::uint32_t n = 1; n <= count; ++n) {
    PollAbortKey(run);
    const NameRecord record = NameRecord::Read(names.Read(n), layout);
    row.Show(n, record.name, n == count);

    const std::string file_name(DisplayName(record.name));
    long added = 0;
    const FileSpec* entry = aged(record, file_name, added);
    if (entry == nullptr) continue;
    const long days = NumberValue(entry->days);

    if (added + days < today) {
      const std::string path = *rules.Directory(record.location) + file_name;
      int error = 0;
      std::string target;
      const MoveOutcome outcome = MoveToDirectory(run, path, entry->offline_dir, error, target);
      if (outcome == MoveOutcome::kMoved || outcome == MoveOutcome::kKept) {
        row.Show(n, record.name, true);
        console.Color(31, 0);
        console.Print("MOVING");
        console.Color(14, 0);
      }
      LogMove(run, outcome, Trimmed(path), target, error);
    }

    if (warning_days > 0) {
      // A file moved in this pass is listed too, with the days it is overdue.
      const long left = days - (today - added);
      if (left <= warning_days && state.warnings.size() < kMaxWarnings)
        state.warnings.push_back({record.name, DaysLeftText(left)});
    }
  }
  names.Close();
  PrintBlankLines(console, 1);
}

}  // namespace listward
