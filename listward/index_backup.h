// Phase 1: the backups of the FFS name, location and tab files, each copy checked, before any
// phase writes a new index; the write mode; the CD flag's byte; the record-length test.
#pragma once

#include <string>

#include "listward/config.h"

namespace listward {

struct RunState;

// The backup of a file: its drive and directory, its name part and ".BAK".
std::string BackupName(std::string path);

// The FFS index work file: the name file's name part + ".WRK", in WORKDIR when it is set, else
// in the name file's directory.
std::string WorkFileName(const Settings& settings);

// Why a backup's copy failed, for the line that reports it: a full disk (the copy's -1) names the
// backup being written; a DOS error gives its number and text; nothing for a copy that came out
// short without an error.
std::string CopyFailureCause(int error, const std::string& backup);

// Makes the backups. Index files that would share one backup name, a copy that fails, or one
// that does not come out as long as its file, end the run (RunStopped) with one "!" line,
// before anything has been removed.
void MakeBackups(RunState& run);

}  // namespace listward
