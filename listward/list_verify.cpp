#include "listward/list_verify.h"

#include <string>
#include <utility>
#include <vector>

#include "hostfiles/fms_line.h"
#include "listward/bulletin.h"
#include "listward/common.h"
#include "listward/ffs_records.h"
#include "listward/index_backup.h"
#include "listward/list_index.h"
#include "listward/list_search.h"
#include "listward/list_work.h"
#include "listward/run_state.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace dos = platform::dos;

namespace {

constexpr int kCountColumn = 50;
constexpr std::size_t kMaxLists = 999;  // the list number has three digits

// A refusal at start-up: one line on the screen and in the log, and the run ends with 255.
[[noreturn]] void Refuse(RunState& run, const std::string& text) {
  ShowFault(run, " " + text + "! ", text);
  throw RunStopped{};
}

std::string FullNameOf(RunState& run, const std::string& file) {
  std::string full;
  if (run.dos.FullName(file, full) != 0) full = Upper(file);
  return full;
}

std::string FullBackupName(RunState& run, const std::string& file) { return FullNameOf(run, BackupName(file)); }

// A phase heading: the word in colour 6, its object in colour 11.
void Heading(RunState& run, std::string_view word, std::string_view object) {
  auto& console = run.console;
  console.Color(6, 0);
  console.Print(word);
  console.Color(11, 0);
  console.Print(object);
}

// Copies a file to its backup and checks the copy's length. False, with a "!" line, when the
// copy failed; true when it was made (`copied`), or when there is no file to back up. The
// backup's `made` stays false: the file is not replaced yet, so an abort has nothing to put back.
bool CopyToBackup(RunState& run, Backup& backup, bool& copied) {
  backup.backup = BackupName(backup.file);
  backup.made = false;
  copied = false;
  std::uint32_t size = 0;
  if (!FindFile(run, backup.file, size)) return true;
  int error = 0;
  run.services.CopyFile(backup.file, backup.backup, error);
  std::uint32_t copy_size = 0;
  if (error == 0 && FindFile(run, backup.backup, copy_size) && copy_size == size) {
    copied = true;
    return true;
  }
  std::string text = "Backup of " + backup.file + " to " + backup.backup + " failed";
  text += error != 0 ? " (error " + std::to_string(error) + ")" : " (copy incomplete)";
  text += ", " + backup.file + " skipped";
  ShowFault(run, text.substr(0, 79), text, CopyFailureCause(error, backup.backup));
  return false;
}

}  // namespace

void RefuseListCollisions(RunState& run) {
  const Settings& s = run.settings;
  if (s.fms_files.size() > kMaxLists)
    Refuse(run, std::to_string(s.fms_files.size()) + " FMSFILE lists given; at most " + std::to_string(kMaxLists) +
                    " can be numbered");
  // The files whose backups lie beside them under their base name; a list sharing one would
  // have its backup overwrite theirs (or theirs its), and an abort would put the wrong bytes back.
  std::vector<std::pair<std::string, std::string>> others;
  for (const std::string* file : {&s.fms_alpha, &s.name_file, &s.location_file, &s.tab_file})
    if (!file->empty()) others.emplace_back(*file, FullBackupName(run, *file));
  // (A list's work file that would be the FFS index work file is refused with the index files.)
  for (const std::string& list : s.fms_files) {
    const std::string backup = FullBackupName(run, list);
    for (const auto& [other, other_backup] : others)
      if (backup == other_backup)
        Refuse(run, list + " and " + other + " would share the backup " + BackupName(list));
    // Nor may two lists share one: a list named twice would be backed up again as its first
    // rebuild left it, and two lists of one base name would each take the other's old lines.
    others.emplace_back(list, backup);
  }
  // A list's index file is written over whatever has its name: never over a list, the
  // alphabetical listing or an FFS index file.
  if (!s.fms_index) return;
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& list : s.fms_files) files.emplace_back(list, FullNameOf(run, list));
  for (const std::string* file : {&s.fms_alpha, &s.name_file, &s.location_file, &s.tab_file})
    if (!file->empty()) files.emplace_back(*file, FullNameOf(run, *file));
  for (const std::string& list : s.fms_files) {
    const std::string index = ListIndexName(list);
    const std::string full = FullNameOf(run, index);
    for (const auto& [other, other_full] : files)
      if (full == other_full) Refuse(run, "The index " + index + " of " + list + " would be written over " + other);
  }
}

void RefuseUnreplaceable(RunState& run) {
  const Settings& s = run.settings;
  auto check = [&run](const std::string& target, const std::string& model = {}) {
    const std::string refusal = run.dos.ReplaceRefusal(target, model);
    if (!refusal.empty()) Refuse(run, refusal);
  };
  // Each file with its backup, a copy of it.
  auto check_with_backup = [&check](const std::string& file) {
    if (file.empty()) return;
    check(file);
    check(BackupName(file), file);
  };
  for (const std::string* file : {&s.name_file, &s.location_file, &s.tab_file}) check_with_backup(*file);
  check(WorkFileName(s));
  for (const std::string& list : s.fms_files) {
    check_with_backup(list);
    if (s.fms_index) check(ListIndexName(list));
  }
  check_with_backup(s.fms_alpha);
  if (s.make_qdx && s.offline_moving && !s.bulletin_file.empty())
    for (const std::string& name : BulletinFileNames(s.bulletin_file)) check(name);
}

void VerifyFirstList(RunState& run) {
  const Settings& s = run.settings;
  // The search needs no tab table, so a run without a tab file labels missing entries too.
  if (s.fms_files.empty() || s.fms_missing.empty()) return;
  const std::string& list = s.fms_files.front();
  std::uint32_t list_size = 0;
  if (!FindFile(run, list, list_size) || list_size <= 2) return;

  IndexImage index = IndexImage::Load(run);
  const FfsLayout layout = index.layout();
  std::uint32_t name_size = 0;
  if (FindFile(run, s.name_file, name_size))
    run.name_file_count = name_size / static_cast<std::uint32_t>(layout.name_record_length());

  auto& console = run.console;
  run.log.Write('+', "Verifying Files", LogClass::kDetail);
  PrintBlankLines(console, 1);
  Heading(run, "Verifying ", "FILE");
  console.Color(14, 0);
  FileRow row(run);

  // Entries of the first list whose file the index does not hold: checked against the index
  // work file, which holds every file the rebuild can list, a file whose directory the name
  // file could not take included.
  std::uint32_t verified = 0, missing = 0;
  bool marked = false;
  std::string missing_records;
  WorkRecord missing_record;
  missing_record.location = 0;
  missing_record.list_number = "001";
  {
    dos::TextReader reader(run.dos, list);
    std::string line;
    while (reader.ReadLine(line)) {
      PollAbortKey(run);
      // An empty line names no file (and fails the analysis's length test).
      if (line.empty() || line.front() == ' ' || fms::BeginsHeader(line)) continue;
      const std::string name = NameField(std::string_view(line).substr(0, kFfsNameWidth));
      if (index.Find(name)) {
        ++verified;
        if (marked) {
          // The count and 7 blanks over the mark of the file before.
          row.Draw(name, verified);
          console.Print(std::string(7, ' '));
          marked = false;
        } else {
          row.Show(name, verified);
        }
        continue;
      }
      std::string shown = name;
      StripTrailing(shown, ' ');
      run.log.Write('!', shown + " Missing", LogClass::kDetail);
      ++missing;
      row.Draw(name, verified);
      console.Color(31, 0);
      console.Print(" MISSING");
      console.Color(14, 0);
      marked = true;
      missing_record.name = name;
      missing_records += missing_record.Write(layout);
    }
  }
  row.Draw(verified);
  console.Color(15, 0);
  console.Print("Files Verified");
  run.log.Write(':', std::to_string(verified) + " Files Verified", LogClass::kDetail);
  if (missing == 0) {
    PrintBlankLines(console, 1);
    return;
  }

  {
    dos::File work = dos::File::Open(run.dos, run.work_file, dos::kOpenReadWrite);
    // Behind the last whole record, whatever a damaged file holds behind it.
    work.Seek(static_cast<std::int64_t>(index.count()) * static_cast<std::int64_t>(layout.work_record_length()));
    work.Write(missing_records);
    work.Close();
  }
  run.log.Write('!', std::to_string(missing) + " Files Missing", LogClass::kDetail);
  PrintBlankLines(console, 1);
  console.Locate(console.CsrLin(), kCountColumn);
  console.Color(14, 0);
  console.Print(CountText(missing));
  console.Color(15, 0);
  console.Print("Files Missing");
  run.log.Write('+', "Re-Sorting " + s.name_file, LogClass::kDetail);
  PrintBlankLines(console, 1);
  Heading(run, "Re-Sorting ", s.name_file);
  console.Color(7, 0);
  PrintBlankLines(console, 1);
  SortWorkFile(run, run.work_file, s.alpha_sort, layout.work_record_length(), kFfsNameWidth, Sorted::kWorkFile);
  run.lists.index.reset();
  PrintBlankLines(console, 2);
}

void BackUpList(RunState& run, std::size_t k) {
  const Settings& s = run.settings;
  ListState& state = run.lists;
  state.list = CurrentList{};
  if (!state.format_started) {
    state.format_word = s.fms_format;
    state.format_started = true;
  }
  CurrentList& lists = state.list;
  const std::string& list = s.fms_files[k];
  run.current_list = list;
  run.list_backup = Backup{list, BackupName(list), false};
  run.alpha_backup = Backup{};
  for (std::string& work : run.list_work_files) work.clear();

  auto& console = run.console;
  run.log.Write('+', "Backing Up " + list, LogClass::kDetail);
  PrintBlankLines(console, 1);
  Heading(run, "Backing Up ", list);
  if (!CopyToBackup(run, run.list_backup, lists.backup_made)) {
    lists.skipped = true;
    return;
  }
  // The analysis reads the old list from its backup; with no list, a backup an earlier run
  // left is the old list.
  lists.old_list = run.list_backup.backup;

  if (!s.fms_alpha.empty()) {
    run.alpha_backup.file = s.fms_alpha;
    run.log.Write('+', "Backing Up " + s.fms_alpha, LogClass::kDetail);
    PrintBlankLines(console, 1);
    Heading(run, "Backing Up ", s.fms_alpha);
    lists.alpha_writable = CopyToBackup(run, run.alpha_backup, lists.alpha_backup_made);
  }

  const ListWorkNames names = WorkNamesOf(s, list);
  run.list_work_files[0] = names.entry_sort;
  run.list_work_files[1] = names.list_work;
  run.list_work_files[2] = names.extended;
}

}  // namespace listward
