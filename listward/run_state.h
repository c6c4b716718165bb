// The state of one LISTWARD run, beneath the phases that work on it and the driver (run.h) that
// takes it through them.
//
// How a phase plugs in: the driver calls it in its place (run.cpp, Phases) with the RunState;
// the phase keeps its own state in its module's struct below, calls PollAbortKey before each
// record or line, shows running counts with LiveCount, and writes its "+" and ":" lines with
// LogClass::kDetail. New FFS index files are written beside the old ones (Dos::CreateReplacement,
// the temporary names kept in new_index) and the driver renames them into place after
// re-indexing. The list phases name the current list's backups and work files in RunState, so
// an abort puts back only what this run backed up. A phase that meets a fault that must end the
// run reports it (ShowFault, a "!" line) and throws RunAborted{RunAborted::kFailed}.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dosserv/dosserv.h"
#include "platform/board_lock.h"
#include "listward/config.h"
#include "listward/date_check.h"
#include "listward/index_build.h"
#include "listward/list_state.h"
#include "listward/progress.h"
#include "listward/run_log.h"
#include "listward/scan.h"

namespace platform { class Machine; }
namespace platform::console { class Console; }
namespace platform::dos { class Dos; }

namespace listward {


inline constexpr std::string_view kVersion = "3.2";

// Why a run is ended from below: thrown by PollAbortKey, CheckDriveSpace or a phase, caught once
// by the driver, which restores this run's backups and ends with exit code 255. Not an
// std::exception, so no handler of a run-time failure can swallow it.
struct RunAborted {
  static constexpr int kEscape = 1;     // ESC
  static constexpr int kSignal = 5;     // SIGINT, SIGTERM or SIGHUP (Ctrl-C at a terminal among them)
  static constexpr int kDriveFull = 2;  // the work drive is full
  static constexpr int kFailed = 3;     // a phase met a fault that it has reported itself
  // A list whose lines cannot be laid out: that list and the listing go back, the new index
  // stays (files may have been moved or removed after it went in, and the old one would name them).
  static constexpr int kMalformedList = 4;
  int code = kEscape;
};

// Ends the run with exit code 255 when nothing has been changed yet that a restore would put
// back (a refused setting, a backup that could not be made); the thrower has said why.
struct RunStopped {};

// A backup this run made of a file it rewrites, and whether it was made: only this run's
// backups are ever copied back (a .BAK left by an earlier run is not this run's).
struct Backup {
  std::string file;    // the file backed up
  std::string backup;  // its .BAK
  bool made = false;
};

// The new FFS name, location and tab files, written beside the old ones (the DOS layer's
// CreateReplacement) and renamed into place together, name file first, once re-indexing is
// done; until then every way out leaves the previous index as it was.
struct PendingIndex {
  std::string name_temp;      // temporary path of the new name file, or empty
  std::string location_temp;  // of the new location file
  std::string tab_temp;       // of the new tab file
  bool committed = false;
};

struct RunState {
  explicit RunState(platform::Machine& machine);

  platform::Machine& machine;
  platform::console::Console& console;
  // Held from the end of the configuration to the end of the run: no other run writes what
  // this one writes.
  platform::BoardLocks locks;
  platform::dos::Dos& dos;
  dosserv::DosServices services;
  Settings settings;
  ConfigNotes config_notes;
  RunLog log;
  Progress progress;

  std::string start_time;          // hh:mm:ss at start, for the elapsed time
  char current_drive = 'C';        // the drive LISTWARD was started on
  std::string current_directory;   // its current directory, without drive and leading "\"

  // The FFS index files' backups: name file, location file, tab file, in the order restored.
  Backup name_backup, location_backup, tab_backup;
  // The name-file backup has the layout of this run's name records, so its dates can be read;
  // one of another layout is kept for the restore only.
  bool name_backup_dated = false;
  std::string work_file;  // the FFS index work file
  PendingIndex new_index;

  std::uint32_t files_found = 0;        // names counted by the FILESPEC scan
  std::uint32_t name_file_count = 0;    // records of the name file last counted by a phase
  std::uint32_t list_work_count = 0;    // records of the last list work file counted

  // The FMS list being worked on, with what the abort puts back or removes for it.
  std::string current_list;
  Backup list_backup;
  Backup alpha_backup;
  std::string list_work_files[3];  // entry sort file, list work file, extended line file

  // Each phase's own state, owned by its module.
  ScanState scan;
  IndexState index;
  DateCheckState dates;
  ListState lists;
};

// A fault the run reports itself: `shown` on a line of its own in white on red, `logged` as a
// "!" line of the log (when the log can still be written), and the same line on stderr when
// the run ends, so a shell or cron sees it. `cause`, when given, is what lay behind it (a full disk and the file being written): it
// follows the line in the log and on stderr, after "; ". The caller then stops, aborts or goes on.
void ShowFault(RunState& run, const std::string& shown, const std::string& logged, const std::string& cause = {});

// The one line stderr gets when the run ends ("LISTWARD: " + line); a later one replaces it.
void SayOnExit(RunState& run, std::string_view line);

// What a full disk under `file` reads as: "the disk is full: <file>: DOS error 39 (...)".
std::string DiskFullCause(std::string_view file);

}  // namespace listward
