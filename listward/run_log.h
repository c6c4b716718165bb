// LISTWARD's run log: one line per event appended to LOGFILE, opened and closed for every line so
// that the log is complete up to the last line even when a run ends abnormally.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform { class Machine; }

namespace listward {

// Which LOGLEVEL writes a line.
enum class LogClass {
  kEssential,  // begin, elapsed time, rate, end, errors and aborts: every level
  kDuplicate,  // "Duplicate File: " lines: level 1 and 3 or more
  kDetail,     // settings, phases, counts, offline moves, restores: level 2 or more
};

class RunLog {
 public:
  explicit RunLog(platform::Machine& machine) : machine_(machine) {}

  void SetFile(std::string path) { file_ = std::move(path); }
  void SetLevel(int level) { level_ = level; }
  const std::string& file() const { return file_; }
  int level() const { return level_; }

  bool Wants(LogClass kind) const;

  // Appends "<prefix> mm-dd hh:mm:ss <message>" when LOGFILE is set and the level wants the
  // line; an empty message writes an empty line. A prefix of 0 writes none (and no blank).
  // A log that cannot be written throws DosFailure.
  void Write(char prefix, std::string_view message, LogClass kind = LogClass::kEssential);
  // The same, for the way out of a failure: a log that cannot be written is left be.
  void WriteQuietly(char prefix, std::string_view message, LogClass kind = LogClass::kEssential) noexcept;

  // While held, the lines written wait in memory: the configuration names the log before the
  // run may write it (another run may hold it). Release appends them.
  void Hold() { held_ = true; }
  void Release();
  // A run ended while its configuration was read still writes what it logged (its own lines
  // follow); a log that cannot be written is left be.
  void ReleaseQuietly() noexcept;

  // The line Write would append, without its CR LF.
  std::string Line(char prefix, std::string_view message) const;

 private:
  platform::Machine& machine_;
  std::string file_;
  int level_ = 0;
  bool held_ = false;
  std::vector<std::pair<std::string, std::string>> waiting_;  // (file, line with CR LF)
};

}  // namespace listward
