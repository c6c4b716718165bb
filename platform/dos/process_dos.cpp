/*
 * Builds the DOS view from environment variables and the working directory, and checks the same
 * settings before a program starts. ProcessDos asks the parser for no fault text, so
 * CheckDriveSetup parses ZORV_DRIVES again to get it. Both need the same Environment for the
 * verdict to fit.
 */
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
  // Set but empty counts as unset.
  if (auto dir = env.Get("ZORV_LOCKDIR"); dir && !dir->empty()) {
    lock_dir = *dir;
  } else {
    lock_dir = std::filesystem::temp_directory_path(ec);
    if (ec) lock_dir = "/tmp";
  }
  return std::make_unique<Dos>(std::move(drives), std::move(cwd), std::move(lock_dir));
}

int CurrentProcessId() { return static_cast<int>(::getpid()); }

// Signal 0 delivers nothing and only tests the id. EPERM means the process exists, so ESRCH alone
// counts as ended; 0 and negative ids would address process groups.
bool ProcessEnded(int pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

DriveSetup CheckDriveSetup(const Environment& env, const Dos& dos) {
  DriveSetup setup;
  std::string fault;
  DriveMap::Parse(env.Get("ZORV_DRIVES").value_or(""), &fault);
  if (!fault.empty()) {
    setup.fault = std::move(fault);
    return setup;
  }
  std::string mapped;
  for (const auto& [letter, root] : dos.drives().roots) {
    const std::string drive = std::string(1, letter) + ":";
    mapped += (mapped.empty() ? "" : ";") + std::string(1, letter) + "=" + root.string();
    std::error_code ec;
    // With an error code this gives false on failure too, so an unreadable root warns instead of
    // throwing.
    if (!std::filesystem::is_directory(root, ec))
      setup.warnings.push_back("ZORV_DRIVES: drive " + drive + " maps to " + root.string() +
                               ", which is not a directory; the drive is not ready until it is there");
  }
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (!ec && !dos.DosPathOf(cwd))
    setup.fault = "the working directory " + cwd.string() + " is on no drive (ZORV_DRIVES maps " +
                  (mapped.empty() ? std::string("none") : mapped) +
                  "); start the program under a drive's root, or map a drive to it";
  return setup;
}

}  // namespace platform::dos
