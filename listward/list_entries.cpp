#include "listward/list_entries.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostfiles/fms_line.h"
#include "listward/common.h"
#include "listward/list_extended.h"
#include "listward/list_search.h"
#include "listward/list_work.h"
#include "listward/record_file.h"
#include "listward/run_state.h"
#include "listward/scan.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace dos = platform::dos;

namespace {

constexpr int kCountColumn = 50;

void Heading(RunState& run, std::string_view word, std::string_view object) {
  auto& console = run.console;
  console.Color(6, 0);
  console.Print(word);
  console.Color(11, 0);
  console.Print(object);
}

std::optional<int> TwoDigits(std::string_view text, std::size_t at) {
  if (at + 2 > text.size()) return std::nullopt;
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
  return (a - '0') * 10 + (b - '0');
}

// The code a CATEGORYDIRCHANGE pair gives the files of a directory; the first pair naming it.
const std::string* DirectoryCode(const Settings& s, const std::string& directory) {
  if (directory.empty()) return nullptr;
  for (const CodePair& pair : s.category_dir_change)
    if (pair.first == directory) return &pair.second;
  return nullptr;
}

std::string FirstOf(const std::string& text, int width) {
  return text.substr(0, static_cast<std::size_t>(std::max(width, 0)));
}

std::string NameField13(std::string_view name) {
  std::string field(name.substr(0, fms::kNameWidth));
  field.resize(fms::kNameWidth, ' ');
  return field;
}

// The old list's entries, read front to back from the sorted entry sort file as the walk over
// the index (also in name order) asks for them. An entry is taken apart only when a file of the
// index matches it.
class OldEntries {
 public:
  OldEntries(RunState& run, const std::string& path, const fms::Widths& widths)
      : widths_(widths), file_(RecordFile::Open(run.dos, path, ListWorkRecord::Length(widths))) {}

  // The old entry of this 13-character name field, if the list has one; the entries before it
  // that sort lower belong to no file of this list and are passed over for good.
  std::optional<ListWorkRecord> Take(std::string_view name) {
    while (Current()) {
      // A record is longer than its name field, which is its first 13 bytes.
      const std::string_view old_name = std::string_view(current_).substr(0, fms::kNameWidth);
      if (old_name < name) {
        Advance();
        continue;
      }
      if (old_name > name) return std::nullopt;
      std::optional<ListWorkRecord> match = ListWorkRecord::Read(current_, widths_);
      Advance();
      return match;
    }
    return std::nullopt;
  }

 private:
  bool Current() {
    if (!have_current_ && position_ <= file_.count()) {
      file_.Read(position_, current_);
      have_current_ = true;
    }
    return have_current_;
  }
  void Advance() {
    have_current_ = false;
    ++position_;
  }

  fms::Widths widths_;
  RecordFile file_;
  std::uint32_t position_ = 1;
  std::string current_;
  bool have_current_ = false;
};

// What a directory of the index gives the entries of its files: its name (empty for none) and
// the CATEGORYDIRCHANGE code of its files, worked out at its first file.
struct EntryPlace {
  bool known = false;
  std::string directory;
  const std::string* code = nullptr;
};

// Steps 1-4 of the rebuild: the list work file, one record per file of the index given to this
// list, in name order, old entries merged in.
void WalkIndex(RunState& run, std::size_t k) {
  const Settings& s = run.settings;
  CurrentList& lists = run.lists.list;
  const fms::Widths& widths = lists.old_widths;
  const std::string& work_path = run.list_work_files[1];

  std::optional<OldEntries> old;
  if (lists.had_old_file) old.emplace(run, run.list_work_files[0], widths);
  RecordWriter work(run.dos, work_path);
  const IndexImage& index = RebuildIndex(run);

  auto& console = run.console;
  run.log.Write('+', "Processing Files", LogClass::kDetail);
  PrintBlankLines(console, 1);
  Heading(run, "Processing ", "FILE");
  console.Color(14, 0);
  FileRow row(run);

  const platform::DateTime now = run.machine.clock().Now();
  const std::string today = fms::DateFieldOfToday(now, s.date_separator);
  const int today_key = DateKey(now.month, now.day, now.year % 100);
  const bool own_date = s.fms_date == ".";
  const std::string drive = DriveOf(run, work_path);
  const auto record_length = static_cast<std::int64_t>(ListWorkRecord::Length(widths));
  const auto list_number = static_cast<std::uint32_t>(k + 1);

  // Room for a record of every file the index holds, asked for once: grown by doubling, the
  // records walked would be held twice over while they move. Room never written takes no memory.
  const bool for_alpha = !s.fms_alpha.empty();
  if (for_alpha) lists.walked.reserve(static_cast<std::size_t>(index.count()) * static_cast<std::size_t>(record_length));
  std::uint32_t processed = 0;
  std::string_view last;  // in the index, which stays through the walk
  std::vector<EntryPlace> places;
  ListWorkRecord entry;
  std::string bytes;
  for (std::uint32_t p = 0; p < index.count(); ++p) {
    PollAbortKey(run);
    const std::uint32_t i = index.InNameOrder(p);
    const std::string_view name = index.Name(i);
    if (processed != 0 && name == last) continue;
    if (index.ListNumber(i) != list_number) continue;
    WorkRecord record = index.Read(i);
    // One file found on disk and named by a file list of its directory: the disk's record,
    // which sorts behind the list's blank size, carries its size and date.
    for (std::uint32_t q = p + 1; !record.on_disk() && q < index.count(); ++q) {
      const std::uint32_t j = index.InNameOrder(q);
      if (index.Name(j) != name) break;
      if (WorkRecord other = index.Read(j); other.location == record.location && other.on_disk()) record = other;
    }

    ++processed;
    last = name;
    const std::string file_name = Trimmed(name);
    if (static_cast<std::size_t>(record.location) >= places.size())
      places.resize(static_cast<std::size_t>(record.location) + 1);
    EntryPlace& place = places[static_cast<std::size_t>(record.location)];
    if (!place.known) {
      const std::string* location = LocationDirectory(run, record.location);
      place.directory = location ? Trimmed(*location) : std::string();
      place.code = DirectoryCode(s, place.directory);
      place.known = true;
    }
    const std::string& directory = place.directory;
    const bool missing = !s.fms_missing.empty() && directory.empty();
    const std::string size_text = Trimmed(record.size);
    const std::optional<int> file_key = DateKeyOfIndexDate(record.file_date);

    entry.line.name = file_name;
    entry.line.size = fms::SizeField(missing ? fms::MissingLabel(s.fms_missing) : size_text);
    // A file's own date when FMSDATE is "." and the index knows it (a name from a file list
    // carries none), else the day's date.
    entry.line.date = own_date && file_key ? fms::DateFieldOfIndexDate(record.file_date, s.date_separator) : today;
    entry.line.description = s.unknown_desc;
    entry.line.count = fms::ZeroCount(s.fms_extra);
    const std::string* code = place.code;
    entry.line.category = code ? FirstOf(*code, s.fms_cat_len) : s.fms_cat_code;
    entry.extended_count = 0;
    entry.extended_position = 0;

    row.Show(file_name, processed);

    bool matched = false;
    if (old) {
      if (std::optional<ListWorkRecord> was = old->Take(NameField13(file_name))) {
        matched = true;
        std::string category = was->line.category;
        for (const CodePair& pair : s.category_change) {
          if (pair.first != category) continue;
          category = pair.second;
          break;
        }
        if (code) category = FirstOf(*code, s.fms_cat_len);
        entry.line.name = was->line.name;
        entry.line.description = std::move(was->line.description);
        entry.line.count = was->line.count;
        entry.line.category = category;
        entry.extended_count = was->extended_count;
        entry.extended_position = was->extended_position;
        // A name from a file list has no size of its own: the list keeps the one it shows.
        if (!missing && size_text.empty()) entry.line.size = was->line.size;
        if (s.fms_date.empty()) {
          // The day's date marks a file that changed since the list last dated it, unless the
          // file claims a date still to come.
          const std::optional<int> old_key = DateKeyOfField(was->line.date);
          const bool newer = file_key && (!old_key || *file_key > *old_key) && *file_key <= today_key;
          entry.line.date = newer ? today : was->line.date;
        } else if (own_date && !file_key) {
          entry.line.date = was->line.date;
        }
      }
    }

    CheckDriveSpace(run, drive, work.path(), record_length);
    bytes.clear();
    entry.AppendTo(bytes, widths);
    work.Append(bytes);
    // The alpha listing gives an old list's entries that matched it (a file new to the list
    // joins the listing on the next run): a new entry of an old list is not kept for it.
    if (for_alpha && (matched || !lists.had_old_file)) lists.walked += bytes;
  }
  work.Close();

  row.Draw(processed);
  console.Color(15, 0);
  console.Print("Files Processed");
  run.log.Write(':', std::to_string(processed) + " Files Processed", LogClass::kDetail);
}

void DateSort(RunState& run) {
  auto& console = run.console;
  run.log.Write('+', "Date Sorting " + run.current_list, LogClass::kDetail);
  PrintBlankLines(console, 1);
  Heading(run, "Date Sorting ", run.current_list);
  console.Color(7, 0);
  PrintBlankLines(console, 1);
  SortWorkFile(run, run.list_work_files[1], run.settings.date_sort, ListWorkRecord::Length(run.lists.list.old_widths), 0,
               Sorted::kWorkFile);
  PrintBlankLines(console, 2);
}

void AddFiles(RunState& run, dos::ReplaceFile& list, WorkRecordReader& entries, const fms::Widths& to) {
  auto& console = run.console;
  run.log.Write('+', "Building " + run.current_list, LogClass::kDetail);
  if (console.Pos() > 1) PrintBlankLines(console, 1);
  Heading(run, "Building ", run.current_list);
  run.log.Write('+', "Adding Files", LogClass::kDetail);
  PrintBlankLines(console, 1);
  Heading(run, "Adding ", "FILE");
  console.Color(14, 0);
  FileRow row(run);
  std::string out;
  std::uint32_t number = 0;
  for (ListWorkRecord entry; entries.Next(entry);) {
    row.Show(entry.line.name, ++number);
    entry.line.WriteTo(out, to);
    out += "\r\n";
    if (out.size() >= 64 * 1024) {
      list.Write(out);
      out.clear();
    }
  }
  list.Write(out);
  row.Draw(number);
  console.Color(15, 0);
  console.Print("Total Files");
  run.log.Write(':', std::to_string(number) + " Total Files", LogClass::kDetail);
}

// The rebuilt list, written beside the old one and renamed over it once it is whole.
void WriteList(RunState& run) {
  const Settings& s = run.settings;
  CurrentList& lists = run.lists.list;
  const fms::Widths& from = lists.old_widths;
  const fms::Widths to{s.fms_desc_len, s.fms_extra, s.fms_cat_len};

  std::optional<WorkRecordReader> entries(std::in_place, run.dos, run.list_work_files[1], from);
  run.list_work_count = entries->count();

  dos::ReplaceFile list(run.dos, run.current_list);
  if (lists.has_header) list.WriteLine(fms::Relayout(lists.header, fms::Kind::kHeader, from, to));
  if (lists.extended_image.size() >= ExtendedRecord::Length(from))
    ExtendFiles(run, list, *entries, lists.extended_image, from, to);
  else
    AddFiles(run, list, *entries, to);
  entries.reset();
  list.Commit();
  // From here on an abort puts the old list back from its backup.
  run.list_backup.made = lists.backup_made;

  for (const std::string& work : run.list_work_files) RemoveFile(run, work);
  PrintBlankLines(run.console, 1);
}

}  // namespace

int DateKey(int month, int day, int two_digit_year) {
  const int year = two_digit_year >= 80 ? 1900 + two_digit_year : 2000 + two_digit_year;
  return (year - 1980) * 372 + month * 31 + day;
}

std::optional<int> DateKeyOfField(std::string_view date_field) {
  const std::optional<int> year = TwoDigits(date_field, 7);
  if (!year) return std::nullopt;
  return DateKey(TwoDigits(date_field, 1).value_or(0), TwoDigits(date_field, 4).value_or(0), *year);
}

std::optional<int> DateKeyOfIndexDate(std::string_view index_date) {
  const std::optional<int> month = TwoDigits(index_date, 0);
  const std::optional<int> day = TwoDigits(index_date, 3);
  const std::optional<int> year = TwoDigits(index_date, 6);
  if (!month || !day || !year) return std::nullopt;
  return DateKey(*month, *day, *year);
}

void AssignListNumbers(RunState& run) {
  const Settings& s = run.settings;
  if (s.fms_files.size() < 2) return;
  auto& console = run.console;
  run.log.Write('+', "ReIndexing " + s.name_file, LogClass::kDetail);
  PrintBlankLines(console, 1);
  Heading(run, "ReIndexing ", s.name_file);
  console.Color(14, 0);

  IndexImage index = IndexImage::Load(run);
  LiveCount counter(run, kCountColumn);
  std::uint32_t lines = 0;
  for (std::size_t k = 0; k < s.fms_files.size(); ++k) {
    std::uint32_t size = 0;
    if (!FindFile(run, s.fms_files[k], size)) continue;
    dos::TextReader reader(run.dos, s.fms_files[k]);
    std::string line;
    while (reader.ReadLine(line)) {
      PollAbortKey(run);
      if (line.empty() || line.front() == ' ' || fms::BeginsHeader(line)) continue;
      counter.Show(++lines);
      index.GiveToList(std::string_view(line).substr(0, std::min(line.size(), fms::kEntryNameWidth)),
                       static_cast<int>(k + 1));
    }
  }
  index.Save(run);
  const std::uint32_t reindexed = index.count();
  // The image holds what the work file now holds: the rebuilds search it as it is.
  run.lists.index = std::make_shared<const IndexImage>(std::move(index));
  counter.Draw(lines);
  console.Color(15, 0);
  console.Print("Files ReIndexed");
  run.log.Write(':', std::to_string(reindexed) + " Files ReIndexed", LogClass::kDetail);
  PrintBlankLines(console, 1);
}

void RebuildList(RunState& run, std::size_t k) {
  CurrentList& lists = run.lists.list;
  if (lists.skipped) return;
  lists.extended_image.clear();
  if (lists.had_old_file) {
    const dos::Error error = dos::ReadWholeFile(run.dos, run.list_work_files[2], lists.extended_image);
    if (error != 0 && error != dos::kFileNotFound)
      throw dos::DosFailure("Reading the extended line file", run.list_work_files[2], error);
  }
  WalkIndex(run, k);
  if (lists.kind == fms::ListKind::kDateSorted) DateSort(run);
  WriteList(run);
}

}  // namespace listward
