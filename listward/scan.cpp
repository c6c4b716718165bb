#include "listward/scan.h"

#include <algorithm>
#include <optional>

#include "dosserv/text_fields.h"
#include "listward/common.h"
#include "listward/ffs_records.h"
#include "listward/run_state.h"
#include "platform/machine.h"

namespace listward {

namespace dos = platform::dos;

namespace {

constexpr int kNormalFiles = 0x00;
constexpr int kDirectoryAttribute = 0x10;
constexpr int kNoMoreFiles = 18;
constexpr std::size_t kShownPathWidth = 28;
constexpr std::size_t kWideObject = 30;
constexpr int kCounterColumn = 50;
constexpr std::size_t kWorkFlushBytes = 64 * 1024;

void Say(RunState& run, std::string_view text, int foreground) {
  run.console.Color(foreground, 0);
  run.console.Print(text);
}

bool Listed(const std::vector<std::string>& entries, std::string_view text) {
  return std::find(entries.begin(), entries.end(), text) != entries.end();
}

// DOS takes names of at most 79 characters; a longer one would be cut and search another place.
bool TooLongForDos(std::string_view spec) { return spec.size() > dosserv::DosServices::kMaxName; }

// More directories than a location number can number: the index cannot hold the board, and the
// run stops before it writes anything.
void TooManyFileSpecs(RunState& run) {
  if (run.config_notes.table_full) return;
  run.config_notes.table_full = true;
  ConfigFault(run, "Too Many FileSpecs! More than " + std::to_string(kMaxFileSpecs) + " directories to index");
}

void RefuseLongSpec(RunState& run, const std::string& spec) {
  run.log.Write('!', "FileSpec too long for DOS, not scanned: " + spec);
  run.console.Print("!");
}

// The phase line of one entry or list: its word, the first 28 characters of its object and the
// colour of the count. A line that "Files Found" ended is not continued, as the phase line would
// not fit behind it.
void PhaseLine(RunState& run, std::string_view word, const std::string& object) {
  if (run.console.Pos() > 1) PrintBlankLines(run.console, 1);
  Say(run, word, 6);
  Say(run, std::string_view(object).substr(0, kShownPathWidth), 11);
  run.console.Color(14, 0);
}

int CounterColumn(RunState& run, const std::string& object) {
  return object.size() >= kWideObject ? run.console.Pos() + 1 : kCounterColumn;
}

void FilesFound(RunState& run, LiveCount& count, long long n) {
  count.Draw(n);
  run.console.Locate(run.console.CsrLin(), count.column() + 6);
  Say(run, "Files Found", 15);
}

bool OnCdRom(const Settings& s, std::string_view path) {
  if (path.empty()) return false;
  const char drive = Upper(path.substr(0, 1))[0];
  for (const std::string& entry : s.cdrom_drives)
    if (!entry.empty() && Upper(entry.substr(0, 1))[0] == drive) return true;
  return false;
}

// Looks a directory up in the location table, adding it when it is new; a directory the
// location file cannot hold is reported once, when it is first met.
void LookUpLocation(RunState& run, const std::string& directory) {
  ScanState& scan = run.scan;
  if (const std::string* current = scan.locations.Directory(scan.current_location);
      current != nullptr && *current == directory)
    return;
  bool added = false, in_file = false;
  scan.current_location = scan.locations.Add(directory, added, in_file);
  if (scan.current_location == 0) {
    run.log.Write('!', "No location number left for " + directory + "; its files are not indexed");
    return;
  }
  if (!added || in_file) return;
  const std::string why = LocationRecord::Fits(directory) ? "the location file is full"
                                                          : "the path is over 63 characters";
  run.log.Write('!', "Directory left out of the FFS name file (" + why + "): " + directory);
}

void FlushWork(ScanState& scan) {
  if (scan.pending.empty()) return;
  scan.work.Write(scan.pending);
  scan.pending.clear();
}

// The work file is created with the first record and closed after the second scan phase; a
// run that finds nothing leaves none behind.
void OpenWorkFile(RunState& run) {
  ScanState& scan = run.scan;
  if (scan.work.is_open()) return;
  scan.work = dos::File::Create(run.dos, run.work_file);
  scan.pending.clear();
  scan.records = 0;
  const platform::DateTime today = run.machine.clock().Now();
  scan.date_added = EncodeDateAdded(today.year, today.month, today.day);
}

void WriteRecord(RunState& run, WorkRecord& record) {
  ScanState& scan = run.scan;
  OpenWorkFile(run);
  record.location = scan.current_location;
  record.date_added = scan.date_added;
  scan.pending += record.Write(FfsLayout::Of(run.settings));
  ++scan.records;
  if (scan.pending.size() >= kWorkFlushBytes) FlushWork(scan);
}

void CloseWorkFile(RunState& run) {
  ScanState& scan = run.scan;
  if (!scan.work.is_open()) return;
  FlushWork(scan);
  scan.work.Close();
}

// A directory as the walk reads it: its sub-directories in search order, and which directory
// it is on the host, so that one reached again through a link is entered once.
struct Listing {
  bool found = false;
  bool empty = true;  // nothing in it but "." and ".."
  std::vector<std::string> subdirectories;
  dos::FileIdentity identity;
};

Listing ListDirectory(RunState& run, const std::string& directory) {
  auto& console = run.console;
  Listing listing;
  PollAbortKey(run);
  dos::SubdirectoryListing found;
  if (run.services.FindSubdirectories(directory + "*.*", found) != 0) return listing;
  listing.found = true;
  const int column = console.Pos();
  if (column <= 78) console.Print(std::string(static_cast<std::size_t>(79 - column), ' '));
  console.Locate(console.CsrLin(), 10);
  ProgressSpinner(run);
  // The spinner turns and the abort key is asked after once for each entry the search hands out.
  for (std::size_t i = 0; i < found.entries; ++i) {
    PollAbortKey(run);
    ProgressSpinner(run);
  }
  listing.empty = !found.holds_entries;
  listing.identity = found.identity;
  for (std::string& name : found.directories)
    if (!name.empty() && name[0] != '.') listing.subdirectories.push_back(std::move(name));
  return listing;
}

// Whether a walk for this name pattern has entered this directory already, under this or
// another name. An empty directory is asked about by its name only: it holds no file to index
// twice and no link to follow.
bool AlreadyWalked(RunState& run, const std::string& path, const Listing& listing, const std::string& pattern) {
  for (const ScanState::Walked& walked : run.scan.walked) {
    if (walked.pattern != pattern) continue;
    if (walked.path == path) return true;
    if (listing.found && !listing.empty && walked.identity == listing.identity) return true;
  }
  return false;
}

std::string WithoutBackslash(std::string path) {
  if (path.size() > 1 && path.back() == '\\' && path[path.size() - 2] != ':') path.pop_back();
  return path;
}

}  // namespace

const std::string* LocationDirectory(const RunState& run, int location) {
  return run.scan.locations.Directory(location);
}

bool IsDosFileName(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos && (extension.empty() || extension.size() > 3)) return false;
  constexpr std::string_view kRefused = "\"*+,/:;<=>?[\\]|.";
  for (std::string_view part : {base, extension})
    for (char c : part) {
      const auto code = static_cast<unsigned char>(c);
      if (code <= 32 || code == 127 || kRefused.find(c) != std::string_view::npos) return false;
    }
  return true;
}

std::string ListLineName(std::string_view line) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return std::string(line);
  const std::string_view before = line.substr(0, blank);
  // b, the blank's position counted from 1, is 13 or more: a name of 12 characters or longer.
  if (blank + 1 >= 13) return std::string(before);
  const std::string_view first12 = line.substr(0, 12);
  const bool dos_layout = first12.find('.') == std::string_view::npos && line.size() >= 10 &&
                          line[8] == ' ' && line[9] != ' ';
  if (!dos_layout) return std::string(before);
  std::string extension(line.substr(9, 3));
  extension.erase(extension.find_last_not_of(' ') + 1);
  return std::string(before) + "." + extension;
}

void AddFileSpec(RunState& run, std::string value) {
  Settings& s = run.settings;
  FileSpec entry;
  std::string offline;
  const std::size_t at = value.find("/S");
  const bool walk = at != std::string::npos;
  if (walk) {
    entry.spec = Trimmed(std::string_view(value).substr(0, at));
    const std::string_view behind = std::string_view(value).substr(at + 2);
    if (const std::size_t blank = behind.find(' '); blank != std::string_view::npos)
      offline = Trimmed(behind.substr(blank + 1));
  } else if (const std::size_t blank = value.find(' '); blank != std::string::npos) {
    entry.spec = Trimmed(std::string_view(value).substr(0, blank));
    offline = Trimmed(std::string_view(value).substr(blank + 1));
  } else {
    entry.spec = value;
  }

  if (!offline.empty()) {
    s.offline_moving = true;
    if (const std::size_t blank = offline.find(' '); blank != std::string::npos) {
      entry.offline_dir = Trimmed(std::string_view(offline).substr(0, blank));
      entry.days = Trimmed(std::string_view(offline).substr(blank + 1));
    } else {
      entry.offline_dir = offline;
    }
    if (entry.days.empty()) entry.offline_dir.clear();
    if (!entry.offline_dir.empty() && entry.offline_dir.back() != '\\') entry.offline_dir += '\\';
  }

  if (entry.spec.empty() || run.config_notes.table_full) return;
  if (TooLongForDos(entry.spec)) {
    RefuseLongSpec(run, entry.spec);
    return;
  }
  // A directory that is not there (a typo, a CD-ROM not mounted) would empty its area's lists.
  const int found = run.services.DirFindFirst(entry.spec, kDirectoryAttribute);
  if (found != 0 && found != kNoMoreFiles) {
    std::string spec = entry.spec, directory, name, extension;
    SplitPath(spec, directory, name, extension, false);
    if (!directory.empty() && directory.back() != '\\') directory += '\\';
    ConfigFault(run, NotThere(run, entry.spec, "directory " + directory));
    return;
  }
  if (Listed(s.directory_exclude, entry.spec)) return;
  if (s.file_specs.size() >= kMaxFileSpecs) {
    TooManyFileSpecs(run);
    return;
  }
  s.file_specs.push_back(entry);
  if (walk) WalkSubdirectories(run, entry);
}

namespace {

// The sub-directories of one listed directory, each added as an entry and walked in its turn.
void WalkListing(RunState& run, const FileSpec& entry, const std::string& directory, const std::string& name,
                 const std::string& extension, const Listing& listing) {
  Settings& s = run.settings;
  for (const std::string& sub : listing.subdirectories) {
    if (s.file_specs.size() >= kMaxFileSpecs) {
      TooManyFileSpecs(run);
      return;
    }
    const std::string below = directory + sub + "\\";
    if (Listed(s.directory_exclude, below + "*.*")) continue;
    FileSpec added{below + name + "." + extension, entry.offline_dir, entry.days};
    if (TooLongForDos(added.spec)) {
      RefuseLongSpec(run, added.spec);
      continue;
    }
    const Listing inside = ListDirectory(run, below);
    const std::string path = WithoutBackslash(below);
    const std::string pattern = name + "." + extension;
    if (AlreadyWalked(run, path, inside, pattern)) continue;
    run.scan.walked.push_back({path, inside.identity, pattern});
    s.file_specs.push_back(added);
    if (inside.found) WalkListing(run, added, below, name, extension, inside);
  }
}

}  // namespace

void WalkSubdirectories(RunState& run, const FileSpec& entry) {
  std::string spec = entry.spec, directory, name, extension;
  SplitPath(spec, directory, name, extension, false);
  if (!directory.empty() && directory.back() != '\\') directory += '\\';
  if (Listed(run.settings.directory_exclude, directory + "*.*")) return;
  const Listing listing = ListDirectory(run, directory);
  if (!listing.found) return;
  const std::string path = WithoutBackslash(directory);
  const std::string pattern = name + "." + extension;
  if (AlreadyWalked(run, path, listing, pattern)) return;
  run.scan.walked.push_back({path, listing.identity, pattern});
  WalkListing(run, entry, directory, name, extension, listing);
}

void ScanFileSpecs(RunState& run) {
  const Settings& s = run.settings;
  const std::string work_drive(1, s.work_drive);
  std::string name(12, ' ');
  std::string date(8, ' ');

  for (const FileSpec& entry : s.file_specs) {
    PollAbortKey(run);
    run.log.Write('+', "Processing FileSpec " + entry.spec, LogClass::kDetail);
    PhaseLine(run, "Processing FileSpec ", entry.spec);

    std::string spec = entry.spec, directory, base, extension;
    SplitPath(spec, directory, base, extension, true);
    const bool cd = OnCdRom(s, entry.spec);
    int error = 0;
    run.services.FindFirst(entry.spec, kNormalFiles, error);
    if (error == 0) LookUpLocation(run, directory);
    ForgetDriveSpace(run);

    LiveCount count(run, CounterColumn(run, entry.spec));
    long long n = 0;
    for (; error == 0; run.services.FindNext(error)) {
      PollAbortKey(run);
      int length = 0;
      run.services.DtaName(name, length);
      const std::string file = name.substr(0, static_cast<std::size_t>(std::max(length, 0)));
      if (Listed(s.filename_exclude, file)) continue;
      if (run.scan.current_location == 0) continue;  // no number left for its directory
      ++n;
      count.Show(n);
      CheckDriveSpace(run, work_drive, run.work_file, 1);

      std::uint32_t size = 0;
      run.services.DtaSize(size);
      int month = 0, day = 0, year = 0;
      run.services.DtaDate(month, day, year);
      dosserv::DateText(month, day, year, date);
      WorkRecord record;
      record.name = NameField(file);
      record.size = SizeText(size);
      record.file_date = date;
      record.cd_flag = cd ? 'T' : 'F';
      WriteRecord(run, record);
    }
    FilesFound(run, count, n);
    run.files_found += static_cast<std::uint32_t>(n);
  }
  if (!s.file_specs.empty()) PrintBlankLines(run.console, 1);
}

void ScanFileLists(RunState& run) {
  const Settings& s = run.settings;
  const std::string& marker = s.dir_string;

  for (const std::string& list : s.file_dirs) {
    PollAbortKey(run);
    run.log.Write('+', "Processing FileDir " + list, LogClass::kDetail);
    PhaseLine(run, "Processing FileDir ", list);

    std::optional<dos::TextReader> reader;
    try {
      reader.emplace(run.dos, list);
    } catch (const dos::DosFailure&) {
      PrintBlankLines(run.console, 1);
      run.console.Print("   " + list + " not found.  Skipping");
    }
    LiveCount count(run, CounterColumn(run, list));
    long long n = 0;
    long long skipped = 0;
    bool have_directory = false;
    bool cd = false;
    std::string line;
    while (reader && reader->ReadLine(line)) {
      PollAbortKey(run);
      const std::string upper = Upper(line);
      if (const std::size_t at = upper.find(marker);
          at != std::string::npos && upper.find_first_not_of(' ') >= at) {
        std::string directory = Trimmed(std::string_view(line).substr(at + marker.size()));
        if (directory.rfind("M! ", 0) != 0) {
          if (directory.find_first_of("*?") != std::string::npos) {
            std::string name, extension, spec = directory;
            SplitPath(spec, directory, name, extension, true);
          } else if (directory.find('\\') != std::string::npos && directory.back() != '\\') {
            directory += '\\';
          }
        }
        // A directory line that names none gives the names behind it no directory: filed
        // under an empty one, they would send the host to no directory at all.
        have_directory = !directory.empty();
        if (have_directory) {
          LookUpLocation(run, directory);
          have_directory = run.scan.current_location != 0;
        }
        cd = OnCdRom(s, directory);
        continue;
      }
      if (line.empty() || line[0] == ' ' || line[0] == '.') continue;
      const std::string name = Upper(ListLineName(line));
      // A name is filed only under a directory of its own list, and only when DOS could name a
      // file so; anything else would send the host to a file that is not there.
      if (!IsDosFileName(name) || !have_directory) {
        ++skipped;
        continue;
      }
      ++n;
      count.Show(n);
      WorkRecord record;
      record.name = NameField(name);
      record.cd_flag = cd ? 'T' : 'F';
      WriteRecord(run, record);
    }
    reader.reset();
    FilesFound(run, count, n);
    run.files_found += static_cast<std::uint32_t>(n);
    if (skipped != 0)
      run.log.Write(':', std::to_string(skipped) + " Lines Skipped in " + list + " (no file name or no directory)",
                    LogClass::kDetail);
  }
  if (!s.file_dirs.empty()) PrintBlankLines(run.console, 1);
  CloseWorkFile(run);
}

}  // namespace listward
