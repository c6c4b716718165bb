#include "listward/run.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>

#include "listward/alpha_list.h"
#include "listward/bulletin.h"
#include "listward/common.h"
#include "listward/index_backup.h"
#include "listward/list_analysis.h"
#include "listward/list_entries.h"
#include "listward/list_index.h"
#include "listward/list_verify.h"
#include "listward/list_work.h"
#include "platform/cp437.h"
#include "platform/dos/file.h"
#include "platform/end_signals.h"
#include "platform/machine.h"

namespace listward {

namespace dos = platform::dos;

namespace {

constexpr std::uint32_t kBadgeDelay = 100;

// With ZORV_PHASE_TIMES naming a host file, the wall time of each phase is added to it as a line
// "<phase> <ms> <KiB>", the last the process's peak memory when the phase ended, for the
// benchmarks; nothing else of the run changes.
class PhaseTimes {
 public:
  explicit PhaseTimes(platform::Machine& machine) {
    if (const auto file = machine.env().Get("ZORV_PHASE_TIMES"); file && !file->empty())
      out_.open(*file, std::ios::app);
  }
  template <class Step>
  decltype(auto) operator()(std::string_view phase, Step&& step) {
    if (!out_.is_open()) return step();
    const auto begin = std::chrono::steady_clock::now();
    struct Note {
      std::ofstream& out;
      std::string_view phase;
      std::chrono::steady_clock::time_point begin;
      ~Note() {
        struct rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        out << phase << ' ' << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count()
            << ' ' << usage.ru_maxrss << '\n';
      }
    } note{out_, phase, begin};
    return step();
  }

 private:
  std::ofstream out_;
};

std::string TimeNow(RunState& run) {
  const platform::DateTime now = run.machine.clock().Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100, now.second % 100);
  return text;
}

void Say(RunState& run, std::string_view text, int foreground, int background = 0) {
  run.console.Color(foreground, background);
  run.console.Print(text);
}

// A badge slides along the cursor's row from column `from` down to column 1, erasing the cell it
// leaves behind it.
void SlideBadge(RunState& run, std::string_view badge, std::uint8_t attribute, int from) {
  auto& console = run.console;
  const int row = console.CsrLin() - 1;
  for (int b = from; b >= 1; --b) {
    console.WriteAt(row, b - 1, badge, attribute);
    console.WriteAt(row, b - 1 + static_cast<int>(badge.size()), " ", 0x07);
    run.services.RetraceDelay(kBadgeDelay);
  }
}

void ShowTitle(RunState& run) {
  auto& console = run.console;
  console.Cls();
  Say(run, "LISTWARD v" + std::string(kVersion) + "  File areas, FFS index and FMS lists of the ZORV host", 11, 1);
  console.Color(15, 0);
  PrintBlankLines(console, 2);

  // The ZORV badge travels left and the MOSG badge right, crossing on the way.
  const int row = console.CsrLin() - 1;
  constexpr auto zorv = platform::cp437<" ≡ZORV≡ ">();
  constexpr auto mosg = platform::cp437<" ≡MOSG≡ ">();
  for (int b = 70; b >= 1; --b) {
    console.WriteAt(row, b - 1, zorv, 0x2F);
    console.WriteAt(row, b - 1 + static_cast<int>(zorv.view().size()), " ", 0x07);
    console.WriteAt(row, 72 - b - 1, mosg, 0x4F);
    if (b < 70) console.WriteAt(row, 71 - b - 1, " ", 0x07);
    run.services.RetraceDelay(kBadgeDelay);
  }
  PrintBlankLines(console, 2);
}

void RemoveIfThere(RunState& run, const std::string& path) {
  if (path.empty()) return;
  int ignored = 0;
  run.services.DeleteFile(path, ignored);
}

// Puts a file back from this run's backup; the backup goes only once the copy is back in place.
void Restore(RunState& run, Backup& backup) {
  if (!backup.made) return;
  run.log.WriteQuietly('+', "Restoring " + backup.file, LogClass::kDetail);
  Say(run, "Restoring ", 6);
  Say(run, backup.file, 11);
  PrintBlankLines(run.console, 1);
  int error = 0;
  run.services.CopyFile(backup.backup, backup.file, error);
  if (error != 0) {
    run.log.WriteQuietly('!', "Could not restore " + backup.file + " from " + backup.backup +
                                  " (error " + std::to_string(error) + ")");
    return;
  }
  run.services.FindFirst(backup.file, 0x06, error);
  if (error != 0) return;
  run.services.DeleteFile(backup.backup, error);
  backup.made = false;
}

// New index files not yet renamed into place are dropped: the previous index stays.
void DiscardNewIndex(RunState& run) {
  PendingIndex& pending = run.new_index;
  if (pending.committed) return;
  for (std::string* temp : {&pending.name_temp, &pending.location_temp, &pending.tab_temp}) {
    if (temp->empty()) continue;
    run.dos.DiscardReplacement(*temp);
    temp->clear();
  }
}

// The list being rebuilt and the listing back in place, and the list's work files gone.
void RestoreCurrentList(RunState& run) {
  if (!run.current_list.empty()) {
    Restore(run, run.list_backup);
    Restore(run, run.alpha_backup);
    for (const std::string& work : run.list_work_files) RemoveIfThere(run, work);
  }
}

// Steps 2-4 of the abort: this run's backups back in place and its work files gone.
void RestoreBackups(RunState& run) {
  DiscardNewIndex(run);
  Restore(run, run.name_backup);
  Restore(run, run.location_backup);
  Restore(run, run.tab_backup);
  RestoreCurrentList(run);
  RemoveIfThere(run, run.work_file);
}

void LogEnd(RunState& run) {
  run.log.WriteQuietly('+', "End LISTWARD version " + std::string(kVersion));
  run.log.WriteQuietly('+', "");
}

// The new name, location and tab files renamed into place, in that order.
void CommitIndex(RunState& run) {
  PendingIndex& pending = run.new_index;
  const Settings& s = run.settings;
  std::vector<std::pair<std::string, std::string>> renames;
  if (!pending.name_temp.empty()) renames.emplace_back(pending.name_temp, s.name_file);
  if (!pending.location_temp.empty()) renames.emplace_back(pending.location_temp, s.location_file);
  if (!pending.tab_temp.empty()) renames.emplace_back(pending.tab_temp, s.tab_file);
  if (renames.empty()) return;
  const dos::Error error = run.dos.CommitReplacements(renames);
  pending.committed = true;
  if (error != 0) throw dos::DosFailure("Renaming the new FFS index into place", s.name_file, error);
}

int NoFilesToProcess(RunState& run) {
  DiscardNewIndex(run);
  PrintBlankLines(run.console, 1);
  Say(run, "No Files to Process!", 15);
  run.console.Color(7, 0);
  PrintBlankLines(run.console, 1);
  run.log.Write('!', "No Files to Process!");
  run.services.SetExitCode(0);
  return 0;
}

int BadConfiguration(RunState& run) {
  auto& console = run.console;
  PrintBlankLines(console, 1);
  Say(run, " Bad or Missing configuration file " + run.settings.config_file + "!", 15, 4);
  console.SetExitMessage("LISTWARD: Bad or Missing configuration file " + run.settings.config_file + "!");
  console.Color(7, 0);
  PrintBlankLines(console, 1);
  run.services.SetExitCode(255);
  return 255;
}

int StopRun(RunState& run) {
  DiscardNewIndex(run);
  LogEnd(run);
  run.console.Color(7, 0);
  PrintBlankLines(run.console, 1);
  run.services.SetExitCode(255);
  return 255;
}

// A directory named with its closing "\" as a lock target: "C:\OFFLINE\" is C:\OFFLINE.
platform::BoardTarget DirectoryTarget(std::string directory) {
  if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
  return {std::move(directory), true};
}

// The files a run may write: the log, the FFS index with its backups and work file, each FMS
// list with its backup, index and work files, the alphabetical listing, the offline bulletin's
// four files, and the directories files are moved into (offline directories, FMSDUPEPATH).
// Another run on any of them (another configuration's with the same WORKDIR among them) ends
// this one before its first write.
void TakeLocks(RunState& run) {
  const Settings& s = run.settings;
  std::vector<platform::BoardTarget> targets = {{WorkFileName(s)}};
  for (const std::string& file : {s.log_file, s.name_file, s.location_file, s.tab_file, s.fms_alpha})
    if (!file.empty()) targets.push_back({file});
  for (const std::string& file : {s.name_file, s.location_file, s.tab_file, s.fms_alpha})
    if (!file.empty()) targets.push_back({BackupName(file)});
  for (const std::string& list : s.fms_files) {
    const ListWorkNames work = WorkNamesOf(s, list);
    for (const std::string& file : {list, BackupName(list), ListIndexName(list), work.entry_sort, work.list_work,
                                    work.extended})
      targets.push_back({file});
  }
  if (!s.bulletin_file.empty())
    for (const std::string& file : BulletinFileNames(s.bulletin_file)) targets.push_back({file});
  for (const FileSpec& spec : s.file_specs)
    if (!spec.offline_dir.empty()) targets.push_back(DirectoryTarget(spec.offline_dir));
  if (!s.fms_dupe_path.empty()) targets.push_back(DirectoryTarget(s.fms_dupe_path));
  run.locks = platform::BoardLocks::Take(run.machine, "LISTWARD", targets);
}

// Start-up and configuration; false when the configuration file cannot be opened.
bool StartUp(RunState& run, std::span<const std::string> args) {
  Settings& s = run.settings;
  run.start_time = TimeNow(run);
  std::string drive = " ";
  run.services.CurrentDrive(drive);
  run.current_drive = drive[0];
  std::string directory(64, ' ');
  int length = 0;
  run.services.CurrentDirectory(directory, length);
  run.current_directory = directory.substr(0, static_cast<std::size_t>(std::max(length, 0)));
  s.work_drive = run.current_drive;

  ShowTitle(run);

  std::string tail;
  for (const std::string& arg : args) tail += (tail.empty() ? "" : " ") + arg;
  tail = Upper(Trimmed(tail));
  if (!tail.empty()) s.config_file = tail;

  std::optional<dos::TextReader> reader;
  run.log.Hold();
  try {
    reader.emplace(run.dos, s.config_file);
  } catch (const dos::DosFailure&) {
    return false;
  }
  Say(run, "Scanning ", 14);
  run.console.Color(11, 0);
  std::string line;
  while (reader->ReadLine(line)) {
    PollAbortKey(run);
    ++run.config_notes.line;
    run.config_notes.text = line;
    ApplyConfigLine(run, line);
  }
  reader.reset();
  TakeLocks(run);
  run.log.Release();

  auto& console = run.console;
  console.Locate(console.CsrLin(), 1);
  console.Print(std::string(79, ' '));
  console.Locate(console.CsrLin(), 1);

  ReportConfigNotes(run);
  if (const std::string refused = RefusedSetting(s); !refused.empty()) {
    Say(run, " " + refused + "! ", 15, 4);
    console.Color(7, 0);
    PrintBlankLines(console, 1);
    run.log.Write('!', refused);
    SayOnExit(run, refused);
    throw RunStopped{};
  }
  ApplyAfterReading(run);
  ShowSettings(run);
  // A configuration that names no area at all is a mistake to be told of, not a run that found
  // nothing: a cron job would take the "No Files to Process!" of an empty area set for success.
  if (s.file_specs.empty() && s.file_dirs.empty()) {
    const std::string fault = s.config_file + " has no FILESPEC or FILEDIR line: no file area to index";
    ShowFault(run, " " + fault + "! ", fault);
    throw RunStopped{};
  }
  return true;
}

int Phases(RunState& run, PhaseTimes& timed_phase) {
  const Settings& s = run.settings;
  auto timed = [&](std::string_view phase, auto&& step) -> decltype(auto) {
    BeginPolling(run);
    return timed_phase(phase, step);
  };
  timed("backups", [&] {
    RefuseListCollisions(run);
    RefuseUnreplaceable(run);
    MakeBackups(run);
  });
  const bool dated_backup = run.name_backup.made && run.name_backup_dated;

  if (s.make_qdx && s.offline_moving && dated_backup) {
    timed("dates", [&] {
      CheckDates(run);
      if (!run.dates.warnings.empty()) WriteOfflineBulletin(run);
    });
  }

  timed("scan", [&] { ScanFileSpecs(run); });
  timed("scan-lists", [&] { ScanFileLists(run); });
  // The area's directories are searched no more this run: their listings' memory goes back
  // for the lists.
  run.dos.ForgetKeptListings();
  if (run.files_found == 0) return NoFilesToProcess(run);

  timed("index-sort", [&] { SortIndex(run); });
  timed("name-file", [&] { BuildNameFile(run); });
  if (!s.tab_file.empty()) timed("tab-file", [&] { WriteTabFile(run); });
  if (s.make_qdx && dated_backup) timed("re-index", [&] { ReIndex(run); });
  timed("commit", [&] { CommitIndex(run); });

  if (s.fms_files.empty()) {
    PrintBlankLines(run.console, 1);
  } else {
    timed("list-verify", [&] { VerifyFirstList(run); });
    timed("list-numbers", [&] { AssignListNumbers(run); });
    for (std::size_t k = 0; k < s.fms_files.size(); ++k) {
      run.current_list = s.fms_files[k];
      timed("list-backup", [&] { BackUpList(run, k); });
      timed("list-analysis", [&] { AnalyseList(run, k); });
      timed("list-rebuild", [&] { RebuildList(run, k); });
      timed("list-index", [&] { WriteListIndex(run, k); });
      timed("list-listing", [&] { WriteAlphaListing(run, k); });
    }
  }
  return timed("ending", [&] { return FinishRun(run); });
}

}  // namespace

long long FilesPerSecond(std::uint32_t files, long long seconds) {
  if (seconds < 1) seconds = 1;
  return std::llround(static_cast<double>(files) / static_cast<double>(seconds));
}

int FinishRun(RunState& run) {
  auto& console = run.console;
  RemoveIfThere(run, run.work_file);

  std::string elapsed(8, ' ');
  dosserv::ElapsedTime(run.start_time, TimeNow(run), elapsed);
  int hours = 0, minutes = 0, seconds = 0;
  dosserv::ParseTime(hours, minutes, seconds, elapsed);
  const std::uint32_t files = std::max(run.name_file_count, run.list_work_count);
  const std::string rate =
      std::to_string(FilesPerSecond(files, hours * 3600LL + minutes * 60LL + seconds));

  run.log.Write(':', "Elapsed Time: " + elapsed);
  run.log.Write(':', "Files Per Sec: " + rate);
  Say(run, "Elapsed Time: ", 6);
  Say(run, elapsed, 11);
  PrintBlankLines(console, 1);
  Say(run, "Files Per Sec: ", 6);
  Say(run, rate, 11);
  PrintBlankLines(console, 1);

  SlideBadge(run, platform::cp437<" ≡All Done!≡ ">(), 0x2F, 65);
  run.log.Write('+', "End LISTWARD version " + std::string(kVersion));
  run.log.Write('+', "");
  console.Color(7, 0);
  PrintBlankLines(console, 1);
  run.services.SetExitCode(0);
  return 0;
}

int RestoreAndAbort(RunState& run, int code) {
  auto& console = run.console;
  PrintBlankLines(console, 2);
  if (code == RunAborted::kMalformedList && run.new_index.committed) {
    RestoreCurrentList(run);
    RemoveIfThere(run, run.work_file);
  } else {
    RestoreBackups(run);
  }
  PrintBlankLines(console, 1);
  SlideBadge(run, platform::cp437<" ≡LISTWARD Aborted!≡ ">(), 0x4F, 59);
  // Which way out the sysop (or the system) took is in the log and, for a shell or cron, on stderr.
  std::string why = "aborted";
  if (code == RunAborted::kEscape) why = "aborted from keyboard";
  // A signal passed on to an outside program ended it, and the run with it.
  if (code != RunAborted::kEscape && run.machine.interrupted()) code = RunAborted::kSignal;
  if (code == RunAborted::kSignal) why = "aborted by " + platform::SignalName(platform::EndSignals::first_signal());
  // A malformed list has said what ended the run in its own "!" line.
  if (code != RunAborted::kMalformedList) run.log.WriteQuietly('!', why);
  if (code == RunAborted::kEscape || code == RunAborted::kSignal)
    console.SetExitMessage("LISTWARD: " + why + "; the lists were put back from their backups");
  LogEnd(run);
  console.Color(7, 0);
  PrintBlankLines(console, 1);
  run.services.SetExitCode(255);
  return 255;
}

int run(std::span<const std::string> args, platform::Machine& machine) {
  RunState state(machine);
  PhaseTimes timed(machine);
  try {
    if (!timed("start-up", [&] { return StartUp(state, args); })) return BadConfiguration(state);
    return Phases(state, timed);
  } catch (const platform::BoardBusy&) {
    throw;  // another run's files: nothing of this run's is there to put back or log
  } catch (const RunAborted& abort) {
    state.log.ReleaseQuietly();
    return RestoreAndAbort(state, abort.code);
  } catch (const RunStopped&) {
    state.log.ReleaseQuietly();
    return StopRun(state);
  } catch (const std::exception& failure) {
    state.log.ReleaseQuietly();
    // A failure nothing below caught: the previous index and list go back in place, the log
    // says what failed, and the caller reports it in one line with exit code 255.
    try {
      PrintBlankLines(state.console, 1);
      RestoreBackups(state);
    } catch (...) {
      // The console or the disk failing again must not hide the first failure.
    }
    state.log.WriteQuietly('!', platform::FailureLine(failure));
    LogEnd(state);
    state.services.SetExitCode(255);
    throw;
  }
}

}  // namespace listward
