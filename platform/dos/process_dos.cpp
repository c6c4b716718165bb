#include "platform/dos/process_dos.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace platform::dos {

std::unique_ptr<Dos> ProcessDos(const Environment& env) {
  DriveMap drives = DriveMap::Parse(env.Get("ZORV_DRIVES").value_or(""));

  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) cwd = "/";

  std::filesystem::path lock_dir;
  if (auto dir = env.Get("ZORV_LOCKDIR"); dir && !dir->empty()) {
    lock_dir = *dir;
  } else {
    lock_dir = std::filesystem::temp_directory_path(ec);
    if (ec) lock_dir = "/tmp";
  }
  return std::make_unique<Dos>(std::move(drives), std::move(cwd), std::move(lock_dir));
}

int CurrentProcessId() { return static_cast<int>(::getpid()); }

bool ProcessEnded(int pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace platform::dos
