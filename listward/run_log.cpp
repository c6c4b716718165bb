/*
 * Filters run events by level, stamps them from the machine's clock and appends them through DOS.
 * While held, Write queues finished lines, which Release appends in order. The quiet variants
 * swallow whatever the throwing ones raise.
 */
#include "listward/run_log.h"

#include <cstdio>

#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace dos = platform::dos;

bool RunLog::Wants(LogClass kind) const {
  switch (kind) {
    case LogClass::kEssential:
      return true;
    case LogClass::kDuplicate:
      // Level 1 takes duplicates without detail, level 2 detail without duplicates, level 3 both.
      return level_ == 1 || level_ >= 3;
    case LogClass::kDetail:
      return level_ >= 2;
  }
  return false;
}

std::string RunLog::Line(char prefix, std::string_view message) const {
  if (message.empty()) return {};
  const platform::DateTime now = machine_.clock().Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d %02d:%02d:%02d ", now.month % 100, now.day % 100,
                now.hour % 100, now.minute % 100, now.second % 100);
  std::string line;
  if (prefix != 0) {
    line += prefix;
    line += ' ';
  }
  line += stamp;
  line += message;
  return line;
}

namespace {

void Append(dos::Dos& dos, const std::string& file, std::string_view bytes) {
  dos::File log;
  try {
    log = dos::File::Open(dos, file, dos::kOpenWrite);
  } catch (const dos::DosFailure& failure) {
    // Only a missing file leads to creation; other failures reach the caller.
    if (failure.code() != dos::kFileNotFound) throw;
    log = dos::File::Create(dos, file);
  }
  // Origin 2 is the end of the file; without this seek, earlier lines would be overwritten.
  log.Seek(0, 2);
  log.Write(bytes);
  log.Close();
}

}  // namespace

void RunLog::Write(char prefix, std::string_view message, LogClass kind) {
  if (file_.empty() || !Wants(kind)) return;
  if (held_) {
    // File and time stamp are fixed here, so a later SetFile or Release changes neither.
    waiting_.emplace_back(file_, Line(prefix, message) + "\r\n");
    return;
  }
  Append(machine_.dos(), file_, Line(prefix, message) + "\r\n");
}

void RunLog::Release() {
  held_ = false;
  // Emptying the queue first means a failed append drops the remaining lines; the next Release
  // repeats none.
  std::vector<std::pair<std::string, std::string>> waiting = std::move(waiting_);
  waiting_.clear();
  for (const auto& [file, line] : waiting) Append(machine_.dos(), file, line);
}

void RunLog::ReleaseQuietly() noexcept {
  try {
    Release();
  } catch (...) {
    held_ = false;
  }
}

void RunLog::WriteQuietly(char prefix, std::string_view message, LogClass kind) noexcept {
  try {
    Write(prefix, message, kind);
  } catch (...) {
    // On the way out of a failure the log is the lesser loss: the restore must go on.
  }
}

}  // namespace listward
