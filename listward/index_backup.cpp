#include "listward/index_backup.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "listward/common.h"
#include "listward/index_build.h"
#include "listward/run_state.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace {

// Hidden and system index files are files to back up like any other.
constexpr int kHiddenAndSystem = 0x06;

bool Exists(RunState& run, const std::string& path, std::uint32_t& size) {
  int error = 0;
  run.services.FindFirst(path, kHiddenAndSystem, error);
  if (error != 0) return false;
  run.services.DtaSize(size);
  return true;
}

[[noreturn]] void BackupFailed(RunState& run, const Backup& backup, int error) {
  std::string text = "Backup of " + backup.file + " to " + backup.backup + " failed";
  text += error != 0 ? " (error " + std::to_string(error) + ")" : " (copy incomplete)";
  ShowFault(run, " " + text + "! ", text, CopyFailureCause(error, backup.backup));
  throw RunStopped{};
}

// Copies a file to its backup when it exists; a backup left by an earlier run is removed when
// there is nothing to back up, so no later phase takes it for this run's.
void BackUp(RunState& run, Backup& backup) {
  backup.backup = BackupName(backup.file);
  backup.made = false;
  std::uint32_t size = 0;
  if (!Exists(run, backup.file, size)) {
    int ignored = 0;
    run.services.DeleteFile(backup.backup, ignored);
    return;
  }
  int error = 0;
  run.services.CopyFile(backup.file, backup.backup, error);
  std::uint32_t copied = 0;
  if (error != 0) BackupFailed(run, backup, error);
  if (!Exists(run, backup.backup, copied) || copied != size) BackupFailed(run, backup, 0);
  backup.made = true;
}

// Two index files whose backups share one name (FIDX.DEF and FIDX.LOC in one directory) would
// have the second backup overwrite the first, and an abort would put one file's bytes into the
// other: such a configuration is refused before anything is written.
void RefuseSharedBackups(RunState& run) {
  const Settings& s = run.settings;
  std::vector<std::pair<std::string, std::string>> files{{s.name_file, {}}, {s.location_file, {}}};
  if (!s.tab_file.empty()) files.emplace_back(s.tab_file, std::string{});
  for (auto& [file, full] : files) {
    if (run.dos.FullName(BackupName(file), full) != 0) full = Upper(BackupName(file));
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (files[i].second != files[j].second) continue;
      const std::string text = files[i].first + " and " + files[j].first + " would share the backup " +
                               BackupName(files[i].first);
      ShowFault(run, " " + text + "! ", text);
      throw RunStopped{};
    }
  }
}

}  // namespace

std::string CopyFailureCause(int error, const std::string& backup) {
  constexpr int kDiskFilled = -1;  // the copy's own code: a write took fewer bytes than given
  if (error == kDiskFilled) return DiskFullCause(backup);
  if (error <= 0) return {};
  std::string cause = "DOS error " + std::to_string(error);
  const std::string_view meaning = platform::dos::ErrorText(error);
  if (!meaning.empty()) cause += " (" + std::string(meaning) + ")";
  return cause;
}

std::string BackupName(std::string path) {
  std::string directory, name, extension;
  SplitPath(path, directory, name, extension, true);
  return directory + name + ".BAK";
}

std::string WorkFileName(const Settings& settings) {
  std::string path = settings.name_file;
  std::string directory, name, extension;
  SplitPath(path, directory, name, extension, true);
  if (!settings.work_dir.empty()) directory = settings.work_dir + "\\";
  return directory + name + ".WRK";
}

void MakeBackups(RunState& run) {
  Settings& s = run.settings;
  RefuseSharedBackups(run);
  run.work_file = WorkFileName(s);
  RefuseCollidingWorkFile(run);

  run.name_backup.file = s.name_file;
  BackUp(run, run.name_backup);
  int ignored = 0;
  run.services.DeleteFile(run.work_file, ignored);
  run.location_backup.file = s.location_file;
  BackUp(run, run.location_backup);
  if (!s.tab_file.empty()) {
    run.tab_backup.file = s.tab_file;
    BackUp(run, run.tab_backup);
  }

  ApplyWriteMode(run);
  if (s.cdrom) s.name_record_length += 1;

  // A backup of another record layout (MAKEQDX or CDROMDRIVE switched since the last run) has
  // no dates this run can read; it is still the previous index, so the restore keeps it.
  run.name_backup_dated = false;
  if (run.name_backup.made) {
    platform::dos::TextReader reader(run.dos, run.name_backup.backup);
    std::string first;
    reader.ReadLine(first);
    run.name_backup_dated = first.size() + 2 == static_cast<std::size_t>(s.name_record_length);
  }
}

}  // namespace listward
