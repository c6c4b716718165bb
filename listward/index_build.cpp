#include "listward/index_build.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "listward/common.h"
#include "listward/date_check.h"
#include "listward/external.h"
#include "listward/record_file.h"
#include "listward/run_state.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace dos = platform::dos;

namespace {

constexpr int kNormalFiles = 0x00;
constexpr int kHiddenAndSystem = 0x06;
constexpr int kCounterColumn = 50;
constexpr std::size_t kWriteChunk = 64 * 1024;
constexpr std::size_t kWideObject = 30;

void Say(RunState& run, std::string_view text, int foreground, int background = 0) {
  run.console.Color(foreground, background);
  run.console.Print(text);
}

// The heading of a phase: its word in colour 6 after an empty line, its file in colour 11.
void Heading(RunState& run, std::string_view word, const std::string& file) {
  run.console.Color(6, 0);
  PrintBlankLines(run.console, 1);
  run.console.Print(word);
  Say(run, file, 11);
}

// A fault that leaves no index this run could trust: said on the screen and in the log, then
// the run is aborted and the previous index put back.
[[noreturn]] void Fail(RunState& run, const std::string& text) {
  auto& console = run.console;
  if (console.Pos() > 1) PrintBlankLines(console, 1);
  Say(run, " " + text + "! ", 15, 4);
  console.Color(7, 0);
  PrintBlankLines(console, 1);
  run.log.Write('!', text);
  SayOnExit(run, text);
  throw RunAborted{RunAborted::kFailed};
}

// The DOS name of a path for comparing paths as DOS does: full, upper-case, "." and ".."
// resolved; the upper-cased text when DOS cannot name it.
std::string DosName(RunState& run, std::string_view path) {
  std::string full;
  if (run.dos.FullName(path, full) != 0) return Upper(path);
  return full;
}

bool Exists(RunState& run, const std::string& path, int attribute) {
  int error = 0;
  run.services.FindFirst(path, attribute, error);
  return error == 0;
}

// A file written front to back in large writes.
class Output {
 public:
  Output(RunState& run, const std::string& path) : file_(dos::File::Open(run.dos, path, dos::kOpenReadWrite)) {}
  void Write(std::string_view bytes) {
    pending_ += bytes;
    if (pending_.size() >= kWriteChunk) Flush();
  }
  void Close() {
    Flush();
    file_.Close();
  }

 private:
  void Flush() {
    if (!pending_.empty()) file_.Write(pending_);
    pending_.clear();
  }
  dos::File file_;
  std::string pending_;
};

// A new index file beside the old one, remembered for the driver's rename; opened for writing.
Output NewIndexFile(RunState& run, const std::string& target, std::string& temp) {
  if (!temp.empty()) {
    run.dos.DiscardReplacement(temp);
    temp.clear();
  }
  dos::Handle handle = -1;
  std::string path;
  if (const dos::Error error = run.dos.CreateReplacement(target, handle, path); error != 0)
    throw dos::DosFailure("Creating the new " + target, target, error);
  run.dos.Close(handle);
  temp = path;
  return Output(run, temp);
}

// The sort of one file through SORTER with the ALPHASORT keys. What the sort program says is
// only logged: whether it did its work is judged from the file. A sort program that could not be
// started is shown, logged and put on stderr with the DOS PATH searched, so that a file found
// out of order afterwards is seen to be the missing program's doing. The index work file
// (`work`) is named to the sort program as the run's work file; the name file's backup stays.
void RunSort(RunState& run, const std::string& file, bool work) {
  const Settings& s = run.settings;
  const std::string command = s.sorter + " " + file + " " + s.alpha_sort;
  const platform::exec::CommandResult result = RunSorter(run, command, work ? file : std::string());
  if (result.error != 0) {
    const std::string text = "Sort not run: " + (result.message.empty() ? command : result.message);
    ShowFault(run, text.substr(0, 79), text);
    // A warning ahead of the exit message, not the exit message itself: a failure it leads to
    // ends the run with a line of its own, and a run that goes on to succeed still says it once.
    run.console.SetExitMessage("");
    run.console.AddExitWarning("LISTWARD: " + text);
  } else if (result.exit_code != 0) {
    run.log.Write('!', command + " ended with exit code " + std::to_string(result.exit_code));
  }
}

// Whether the records of a file are in ascending order of their names, and how many it holds;
// a file whose size is not a whole number of records, or whose records do not end in CR LF,
// is not in order.
bool NamesInOrder(RunState& run, const std::string& path, std::size_t length, std::uint32_t& count) {
  std::size_t last = 0;
  RecordFile records = OpenRecordFile(run.dos, path, count, last, length);
  if (count != 0 && last != length) return false;
  std::string previous;
  for (std::uint32_t i = 1; i <= count; ++i) {
    const std::string record = records.Read(i);
    if (record.compare(length - 2, 2, "\r\n") != 0) return false;
    std::string name = record.substr(0, kFfsNameWidth);
    if (name < previous) return false;
    previous = std::move(name);
  }
  return true;
}

std::int64_t SizeOf(RunState& run, const std::string& path) {
  std::uint32_t size = 0;
  if (!Exists(run, path, kHiddenAndSystem)) return -1;
  run.services.DtaSize(size);
  return size;
}

void SortBackup(RunState& run) {
  IndexState& index = run.index;
  const std::string& backup = run.name_backup.backup;
  const std::size_t length = FfsLayout::Of(run.settings).name_record_length();
  std::uint32_t count = 0;
  index.backup_in_order = NamesInOrder(run, backup, length, count);
  // A backup that is in order is left byte for byte as the previous index, which an abort puts
  // back; only one out of order is worth the risk of handing it to the sort program.
  if (index.backup_in_order) return;
  const std::int64_t before = SizeOf(run, backup);
  // While the sort program has the backup it is no copy to put back: a run that ends before
  // it is found whole leaves the name file, which nothing has touched yet, as it is.
  run.name_backup.made = false;
  RunSort(run, backup, false);
  const std::int64_t after = SizeOf(run, backup);
  if (after == before) {
    run.name_backup.made = true;
    index.backup_in_order = NamesInOrder(run, backup, length, count);
    return;
  }
  // The sort damaged the backup: it is made again from the name file, and the run ends.
  int error = 0;
  run.services.CopyFile(run.name_backup.file, backup, error);
  run.name_backup.made = error == 0;
  Fail(run, "The sort of " + backup + " changed its length (" + std::to_string(before) + " bytes before, " +
                std::to_string(after) + " after)");
}

std::string PathOf(RunState& run, const WorkRecord& record) {
  const std::string* directory = LocationDirectory(run, record.location);
  return (directory ? *directory : std::string()) + std::string(DisplayName(record.name));
}

// The record kept for a name, and its file's path, made when a second record of the name asks
// for it (most names have one record).
struct Survivor {
  WorkRecord record;
  std::string path;  // its directory and name, once asked for

  Survivor(WorkRecord kept, std::string its_path = {}) : record(std::move(kept)), path(std::move(its_path)) {}
  const std::string& Path(RunState& run) {
    if (path.empty()) path = PathOf(run, record);
    return path;
  }
};

}  // namespace

void RefuseCollidingWorkFile(RunState& run) {
  const std::string text = CollidingWorkFile(run);
  if (text.empty()) return;
  auto& console = run.console;
  PrintBlankLines(console, 1);
  Say(run, " " + text + "! ", 15, 4);
  console.Color(7, 0);
  PrintBlankLines(console, 1);
  run.log.Write('!', text);
  throw RunStopped{};
}

std::string CollidingWorkFile(RunState& run) {
  const Settings& s = run.settings;
  const std::string work = DosName(run, run.work_file);
  const std::string start = "The FFS index work file " + run.work_file;
  std::vector<std::string> files{s.name_file, s.location_file};
  if (!s.tab_file.empty()) files.push_back(s.tab_file);
  for (const std::string& list : s.fms_files) {
    std::string spec = list, directory, name, extension;
    SplitPath(spec, directory, name, extension, true);
    if (!s.work_dir.empty()) directory = s.work_dir + "\\";
    for (std::string_view kind : {".SRT", ".WRK", ".EXT"})
      if (DosName(run, directory + name + std::string(kind)) == work)
        return start + " is also a work file of " + list;
    files.push_back(list);
  }
  files.insert(files.end(), s.file_dirs.begin(), s.file_dirs.end());
  for (const std::string& file : files)
    if (DosName(run, file) == work) return start + " and " + file + " are one file";
  return {};
}

void ApplyWriteMode(RunState& run) {
  const Settings& s = run.settings;
  ScanState& scan = run.scan;
  scan.locations.Clear();
  scan.current_location = 0;
  const bool replace = !s.write_mode.empty() && s.write_mode[0] == 'R';
  if (replace) return;
  std::optional<dos::TextReader> reader;
  try {
    reader.emplace(run.dos, s.location_file);
  } catch (const dos::DosFailure& failure) {
    if (failure.code() == dos::kFileNotFound || failure.code() == dos::kPathNotFound) return;
    throw;
  }
  std::string line;
  while (reader->ReadLine(line)) {
    if (scan.locations.Keep(LocationRecord::Read(line).directory)) continue;
    run.log.Write('!', s.location_file + " holds more than " + std::to_string(LocationTable::kCapacity) +
                           " directories; the rest are numbered anew");
    break;
  }
}

void SortIndex(RunState& run) {
  const Settings& s = run.settings;
  auto& console = run.console;
  run.index.work_records = run.scan.records;
  run.log.Write('+', "Sorting " + s.name_file, LogClass::kDetail);
  Heading(run, "Sorting ", s.name_file);
  PrintBlankLines(console, 1);
  console.Color(7, 0);
  PrintBlankLines(console, 1);

  run.index.backup_in_order = false;
  if (s.make_qdx && run.name_backup.made && run.name_backup_dated) {
    SortBackup(run);
    PrintBlankLines(console, 2);
  }
  if (Exists(run, run.work_file, kHiddenAndSystem)) {
    RunSort(run, run.work_file, true);
    PrintBlankLines(console, 1);
  }
}

Removed RemoveDuplicate(RunState& run, const std::string& current, const std::string& previous) {
  const Settings& s = run.settings;
  const bool current_goes = !(current > previous);
  const std::string file = Trimmed(current_goes ? current : previous);
  const Removed removed = current_goes ? Removed::kCurrent : Removed::kPrevious;
  if (!Exists(run, file, kNormalFiles)) return Removed::kNone;

  std::string spec = file, directory, name, extension;
  SplitPath(spec, directory, name, extension, false);
  if (!extension.empty()) extension = "." + extension;
  const std::string dos_name = DosName(run, file);
  const bool may_delete = std::none_of(s.never_delete.begin(), s.never_delete.end(),
                                       [&](const std::string& kept) { return DosName(run, kept) == dos_name; });

  int error = 0;
  if (s.delete_duplicates) {
    if (!may_delete) return Removed::kNone;
    run.services.DeleteFile(file, error);
    return error == 0 ? removed : Removed::kNone;
  }
  const std::string target = s.fms_dupe_path + name + extension;
  if (Exists(run, target, kHiddenAndSystem)) {
    run.log.Write('!', "Duplicate File not moved: " + target + " is there already");
    return Removed::kNone;
  }
  // Duplicates are found only as the index is built: one whose copy could not keep its group
  // and mode for the host stays where it is, said in the log with what to do.
  if (const std::string refusal = run.dos.ReplaceRefusal(target, file); !refusal.empty()) {
    run.log.Write('!', "Duplicate File not moved: " + refusal);
    return Removed::kNone;
  }
  CopyForMove(run, file, target, error);
  if (error != 0) {
    run.log.Write('!', "Duplicate File not moved: copying " + file + " to " + target + " failed (error " +
                           std::to_string(error) + ")");
    return Removed::kNone;
  }
  if (!may_delete || !Exists(run, target, kHiddenAndSystem)) return Removed::kNone;
  run.services.DeleteFile(file, error);
  return error == 0 ? removed : Removed::kNone;
}

void BuildNameFile(RunState& run) {
  const Settings& s = run.settings;
  IndexState& index = run.index;
  auto& console = run.console;
  const FfsLayout layout = FfsLayout::Of(s);
  const std::size_t length = layout.work_record_length();

  // The location file: every directory of the table that the file can hold.
  Output locations = NewIndexFile(run, s.location_file, run.new_index.location_temp);
  for (const std::string& directory : run.scan.locations.file_entries())
    locations.Write(LocationRecord{directory}.Write());
  locations.Close();

  Output names = NewIndexFile(run, s.name_file, run.new_index.name_temp);
  run.log.Write('+', "Building " + s.name_file, LogClass::kDetail);
  Heading(run, "Building ", s.name_file);
  console.Color(14, 0);

  std::uint32_t count = 0;
  std::size_t last = 0;
  RecordFile work = OpenRecordFile(run.dos, run.work_file, count, last, length);
  if (count != index.work_records || (count != 0 && last != length))
    Fail(run, "The sort of " + run.work_file + " changed its records (" + std::to_string(index.work_records) +
                  " written, " + std::to_string(count) + " after the sort)");

  index.names = 0;
  index.duplicates = 0;
  index.tab = TabTableBuilder{};
  LiveCount shown(run, kCounterColumn);
  bool marks = false;
  std::optional<Survivor> kept;

  // The record kept for a name goes out once every record of the name has been seen, as a
  // duplicate removed may move it to the surviving file's directory.
  std::string name_record;
  auto put_name = [&] {
    if (!kept || !run.scan.locations.InFile(kept->record.location)) return;
    name_record.clear();
    kept->record.AppendNameRecordTo(name_record, layout);
    names.Write(name_record);
    ++index.names;
    index.tab.Note(kept->record.name[0], index.names);
  };

  std::string bytes;
  for (std::uint32_t i = 1; i <= count; ++i) {
    PollAbortKey(run);
    work.Read(i, bytes);
    if (bytes.compare(length - 2, 2, "\r\n") != 0)
      Fail(run, "The sort of " + run.work_file + " changed its record length (record " + std::to_string(i) + ")");
    WorkRecord record = WorkRecord::Read(bytes, layout);
    if (kept && record.name < kept->record.name)
      Fail(run, "The sort of " + run.work_file + " left it out of order (record " + std::to_string(i) + ", " +
                    std::string(DisplayName(record.name)) + ")");

    if (!kept || record.name != kept->record.name) {
      put_name();
      kept.emplace(std::move(record));
      const long long n = index.names + 1;
      if (marks) {
        shown.Draw(n);
        const int row = console.CsrLin(), column = console.Pos();
        console.Print(std::string(18, ' '));
        console.Locate(row, column);
        marks = false;
      } else {
        shown.Show(n);
      }
      continue;
    }

    // One file reached twice (two FILESPECs over one directory, a directory and a link to it,
    // a file list naming a file of its directory) is no duplicate: one record is dropped and no
    // file is touched. A record of the file found on disk is the one kept, so that a copy of
    // it elsewhere is compared with a file the scan has seen.
    const std::string path = PathOf(run, record);
    if (record.location == kept->record.location || run.dos.SameFile(path, kept->Path(run))) {
      if (!kept->record.on_disk() && record.on_disk()) kept = Survivor{record, path};
      continue;
    }

    shown.Draw(index.names + 1);
    const int row = console.CsrLin(), column = console.Pos();
    run.log.Write('!', "Duplicate File: " + kept->Path(run), LogClass::kDuplicate);
    run.log.Write('!', "Duplicate File: " + path, LogClass::kDuplicate);
    console.Color(31, 0);
    // Only files found on disk by the FILESPEC scan are moved or deleted; a name read from a
    // file list may stand for a file on a disk that is not there.
    const bool acts = (!s.fms_dupe_path.empty() || s.delete_duplicates) && record.on_disk() &&
                      kept->record.on_disk();
    Removed removed = Removed::kNone;
    if (acts) {
      console.Print(s.delete_duplicates ? "DELETING " : "MOVING ");
      console.Print("DUPLICATE");
      removed = RemoveDuplicate(run, path, kept->Path(run));
    } else {
      console.Print("DUPLICATE");
    }
    console.Color(14, 0);
    console.Locate(row, column);
    marks = true;
    ++index.duplicates;
    // A copy to FMSDUPEPATH can take a while: ESC is looked for again behind it.
    PollAbortKey(run);
    // The name file points at the file that stays: when the kept record's file went, the
    // record takes the survivor's directory, and the next copy is compared with the survivor.
    if (removed == Removed::kPrevious) kept = Survivor{record, path};
  }
  put_name();
  work.Close();
  names.Close();

  shown.Draw(index.names);
  {
    const int row = console.CsrLin(), column = console.Pos();
    console.Print(std::string(18, ' '));
    console.Locate(row, column);
  }
  run.log.Write(':', std::to_string(index.names) + " Total Files", LogClass::kDetail);
  Say(run, "Total Files", 15);
  PrintBlankLines(console, 1);
  if (index.duplicates != 0) {
    run.log.Write(':', std::to_string(index.duplicates) + " Total Duplicates", LogClass::kDetail);
    const int row = console.CsrLin();
    console.Locate(row, kCounterColumn);
    Say(run, CountText(index.duplicates), 14);
    console.Locate(row, 56);
    Say(run, "Duplicate", 15);
    if (index.duplicates > 1) console.PrintLine("s");
    PrintBlankLines(console, 1);
  }
  PrintBlankLines(console, 1);
}

void WriteTabFile(RunState& run) {
  const Settings& s = run.settings;
  IndexState& index = run.index;
  auto& console = run.console;
  run.log.Write('+', "Creating " + s.tab_file, LogClass::kDetail);
  Say(run, "Creating ", 6);
  Say(run, s.tab_file, 11);
  console.Color(14, 0);
  const int column = s.tab_file.size() >= kWideObject ? console.Pos() + 1 : kCounterColumn;

  const TabRecord table = index.tab.Finish();
  index.tab_record = table.Write();
  Output tab = NewIndexFile(run, s.tab_file, run.new_index.tab_temp);
  tab.Write(index.tab_record);
  tab.Close();

  if (index.tab.clamped())
    run.log.Write('!', "More than " + std::to_string(TabRecord::kMaxRecord) + " names: " + s.tab_file +
                           " points no further than record " + std::to_string(TabRecord::kMaxRecord));
  run.log.Write(':', std::to_string(index.names) + " Files Processed", LogClass::kDetail);
  LiveCount shown(run, column);
  shown.Draw(index.names);
  if (index.names != 0) {
    Say(run, "Files Processed", 15);
    PrintBlankLines(console, 1);
  }
  if (index.tab.clamped()) {
    Say(run, "! More than " + std::to_string(TabRecord::kMaxRecord) + " names: the tab file reaches the first " +
                 std::to_string(TabRecord::kMaxRecord),
        15);
    console.Color(7, 0);
    PrintBlankLines(console, 1);
  }
}

void ReIndex(RunState& run) {
  const Settings& s = run.settings;
  IndexState& index = run.index;
  auto& console = run.console;
  const FfsLayout layout = FfsLayout::Of(s);
  const std::size_t length = layout.name_record_length();
  constexpr std::size_t kDate = kFfsNameWidth + kFfsLocationWidth;

  run.log.Write('+', "ReIndexing " + s.name_file, LogClass::kDetail);
  Heading(run, "ReIndexing ", s.name_file);
  console.Color(14, 0);

  std::uint32_t old_count = 0;
  std::size_t last = 0;
  RecordFile old_names = OpenRecordFile(run.dos, run.name_backup.backup, old_count, last, length);
  // The backup out of order (the sort could not order it): each name is looked for from the
  // record behind the last match on, as far as the end, which a table of the positions of each
  // name answers without reading the tail again for every new name.
  std::unordered_map<std::string, std::vector<std::uint32_t>> positions;
  if (!index.backup_in_order) {
    for (std::uint32_t q = 1; q <= old_count; ++q) positions[old_names.Read(q).substr(0, kFfsNameWidth)].push_back(q);
  }

  dos::File names = dos::File::Open(run.dos, run.new_index.name_temp, dos::kOpenReadWrite);
  const std::uint32_t count = names.Size() / static_cast<std::uint32_t>(length);
  LiveCount shown(run, kCounterColumn);
  std::uint32_t p = 1;
  std::string chunk;
  const std::uint32_t per_chunk = static_cast<std::uint32_t>(std::max<std::size_t>(1, kWriteChunk / length));
  for (std::uint32_t first = 1; first <= count; first += per_chunk) {
    const std::uint32_t in_chunk = std::min(per_chunk, count - first + 1);
    const std::int64_t offset = static_cast<std::int64_t>(first - 1) * static_cast<std::int64_t>(length);
    chunk.resize(static_cast<std::size_t>(in_chunk) * length);
    names.Seek(offset);
    chunk.resize(names.Read(chunk.data(), chunk.size()));
    for (std::uint32_t k = 0; k < in_chunk; ++k) {
      PollAbortKey(run);
      shown.Show(first + k);
      const std::string_view name = std::string_view(chunk).substr(k * length, kFfsNameWidth);
      std::optional<std::uint32_t> match;
      if (index.backup_in_order) {
        while (p <= old_count && old_names.Read(p).substr(0, kFfsNameWidth) < name) ++p;
        if (p <= old_count && old_names.Read(p).compare(0, kFfsNameWidth, name) == 0) match = p;
      } else if (const auto it = positions.find(std::string(name)); it != positions.end()) {
        const auto at = std::lower_bound(it->second.begin(), it->second.end(), p);
        if (at != it->second.end()) match = *at;
      }
      if (!match) continue;
      chunk.replace(k * length + kDate, kFfsDateAddedWidth, old_names.Read(*match).substr(kDate, kFfsDateAddedWidth));
      p = *match + 1;
    }
    names.Seek(offset);
    names.Write(chunk);
  }
  names.Close();
  old_names.Close();

  shown.Draw(count);
  run.name_file_count = count;
  run.log.Write(':', std::to_string(count) + " Files ReIndexed", LogClass::kDetail);
  Say(run, "Files ReIndexed", 15);
  PrintBlankLines(console, 1);
}

}  // namespace listward
