#include "listward/member_extract.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "listward/common.h"
#include "listward/external.h"
#include "listward/run_state.h"
#include "listward/scan.h"
#include "platform/dos/process_dos.h"
#include "platform/machine.h"

namespace listward {

namespace dos = platform::dos;

namespace {

constexpr std::uint8_t kEveryEntry = dos::kHidden | dos::kSystem | dos::kDirectory;
constexpr int kNameAttempts = 64;
constexpr int kTreeDepth = 8;

// The DOS devices: a member of such a name would be written to the device, not to a file.
bool IsDevice(std::string_view name) {
  static constexpr std::array<std::string_view, 23> kDevices = {
      "CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
      "COM8", "COM9", "LPT1", "LPT2", "LPT3",   "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  const std::string base = Upper(name.substr(0, name.find('.')));
  for (std::string_view device : kDevices)
    if (base == device) return true;
  return false;
}

// Reads what the extractor wrote, at most `limit` bytes, when it is a regular file of that name
// in the private directory. The DOS view opens through symbolic links, and an archive can carry
// one (a FILE_ID.DIZ that points at a file of the sysop's): this read refuses a link outright,
// so it is made on the host file the DOS name reaches, with the link refused by the open itself.
bool ReadRegularFile(const std::filesystem::path& host, std::size_t limit, std::string& bytes) {
  // Read without marking the file read, which the disk would have to write for a file removed
  // at once (a file not of our own user's refuses that, and is read the usual way).
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(host.c_str(), kFlags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = ::open(host.c_str(), kFlags);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bytes.clear();
  while (ok && bytes.size() < limit) {
    char buffer[8192];
    const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
    const ssize_t got = ::read(fd, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool IsMemberName(std::string_view name) { return IsDosFileName(name) && !IsDevice(name); }

MemberExtractor::MemberExtractor(RunState& run) : run_(run) {}

MemberExtractor::~MemberExtractor() {
  try {
    Remove();
  } catch (...) {
    // On the way out of a failure the failure is what is reported.
  }
}

// The directory the private directories are made in: WORKDIR, else the system temp directory
// as the DOS view reaches it.
bool MemberExtractor::Ready() {
  if (unusable_) return false;
  if (!base_.empty()) return true;
  const Settings& s = run_.settings;
  std::string base;
  if (!s.work_dir.empty()) {
    base = s.work_dir;
  } else {
    std::string temp = run_.machine.env().Get("TMPDIR").value_or("");
    if (temp.empty()) temp = "/tmp";
    if (const std::optional<std::string> dos_temp = run_.dos.DosPathOf(std::filesystem::path(temp))) base = *dos_temp;
  }
  std::string full;
  if (base.empty() || run_.dos.FullName(base + (base.back() == '\\' ? "" : "\\") + "X", full) != 0) {
    unusable_ = true;
    run_.log.Write('!', "No directory to extract archive members in; archives are not described");
    return false;
  }
  base_ = full.substr(0, full.size() - 1);
  // The system temp directory is this machine's own: what a killed run left there goes.
  if (s.work_dir.empty()) RemoveStaleDirectories();
  return true;
}

// A run's private directory is named for its process ("LW" and the id in six hex digits), so a
// later run can tell the one a killed run left (its process has ended) and remove it; a name
// of another form is never taken for one.
void MemberExtractor::RemoveStaleDirectories() {
  dos::Dos& dos = run_.dos;
  dos::FindRecord record;
  std::vector<std::string> stale;
  for (dos::Error error = dos.FindFirst(base_ + "LW??????", dos::kDirectory, record); error == 0;
       error = dos.FindNext(record)) {
    const std::string name = record.name();
    if ((record.attribute() & dos::kDirectory) == 0 || name.size() != 8) continue;
    int pid = 0;
    bool hex = true;
    for (char c : name.substr(2)) {
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) hex = false;
      pid = pid * 16 + digit;
    }
    if (hex && pid != dos::CurrentProcessId() && dos::ProcessEnded(pid)) stale.push_back(base_ + name);
  }
  // The directory and all it holds were the ended run's and its extractors', which ended with
  // it: their temporaries too, whose names DOS does not list, so it goes by the host's calls.
  for (const std::string& directory : stale) {
    std::filesystem::path host;
    std::error_code ignored;
    if (dos.HostPath(directory, host) == 0) std::filesystem::remove_all(host, ignored);
  }
}

std::string MemberExtractor::MakeDirectory() {
  std::uint32_t seed = static_cast<std::uint32_t>(run_.machine.clock().MonotonicMicros());
  try {
    std::random_device device;
    seed ^= device();
  } catch (...) {
    // The clock alone: a name already taken is passed over below.
  }
  std::mt19937 next(seed ^ static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)));
  dos::Error error = 0;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // The process's own name first; another (never taken for a stale one) when that is held.
    char name[16];
    const unsigned pid = static_cast<unsigned>(dos::CurrentProcessId());
    if (attempt == 0 && pid <= 0xFFFFFF) {
      std::snprintf(name, sizeof name, "LW%06X", pid);
    } else {
      std::snprintf(name, sizeof name, "LX%06X", static_cast<unsigned>(next() & 0xFFFFFF));
    }
    const std::string directory = base_ + name;
    error = run_.dos.MakeDirectory(directory);
    if (error == 0) return directory;
    // Another run (or an earlier one) holds the name: another name.
    if (error != dos::kAccessDenied) break;
  }
  if (!unusable_) {
    unusable_ = true;
    run_.log.Write('!', "No directory could be made in " + base_ + " to extract archive members (error " +
                            std::to_string(error) + "); archives are not described");
  }
  return {};
}

std::optional<std::string> MemberExtractor::Extract(std::string_view extractor, const std::string& archive,
                                                    const std::string& member) {
  if (!IsMemberName(member) || !Ready()) return std::nullopt;
  dos::Dos& dos = run_.dos;
  // The extractor runs elsewhere: the archive goes to it by its full name.
  std::string archive_name;
  if (dos.FullName(archive, archive_name) != 0) return std::nullopt;

  platform::exec::Command command;
  std::string why;
  if (platform::exec::ParseCommandLine(extractor, command, why) != 0 || command.words.empty()) {
    if (refused_.insert(std::string(extractor)).second)
      run_.log.Write('!', "The extractor " + Trimmed(extractor) + " cannot be run: " +
                              (why.empty() ? std::string("no program named") : why));
    return std::nullopt;
  }
  // Names the sysop wrote relative to the current directory keep meaning what they meant there.
  std::string full;
  std::string& program = command.words.front();
  if (program.find_first_of("\\/:") != std::string::npos && dos.FullName(program, full) == 0) program = full;
  if (!command.stdin_path.empty() && dos.FullName(command.stdin_path, full) == 0) command.stdin_path = full;
  command.words.push_back(archive_name);
  command.words.push_back(member);
  command.stdout_path = "NUL";
  const std::string line = std::string(extractor) + " " + archive_name + "  " + member + " > nul";
  // A line too long to run is reported (and not run) here, while a relative LOGFILE still
  // names the log.
  if (line.size() > kMaxExternalCommand) {
    RunExternal(run_, command, line);
    return std::nullopt;
  }

  // One private directory serves every archive of the list: emptied after each, made anew only
  // when it could not be emptied.
  // The directory is new, or was emptied to the last entry the host lists after the archive
  // before (one that could not be emptied is gone): whatever the extractor leaves is its own.
  if (directory_.empty()) directory_ = MakeDirectory();
  if (directory_.empty()) return std::nullopt;
  const std::string target = directory_ + "\\" + member;
  std::optional<std::string> bytes;
  // The extractor writes into its current directory: the private one, ours staying as it is.
  const platform::exec::CommandResult result = RunExternal(run_, command, line, directory_);
  if (result.error != 0 && refused_.insert(std::string(extractor)).second)
    run_.log.Write('!', "The extractor " + Trimmed(extractor) + " did not run: " + result.message);
  std::filesystem::path host;
  std::string read;
  if (result.error == 0 && dos.HostPath(target, host) == 0 && ReadRegularFile(host, kMaxMemberBytes, read))
    bytes = std::move(read);
  Empty();
  return bytes;
}

void MemberExtractor::Empty() {
  if (directory_.empty()) return;
  std::filesystem::path host;
  if (run_.dos.HostPath(directory_, host) != 0) {
    Remove();
    return;
  }
  // A directory the extractor made, or a file that would not go: through DOS, then the host's
  // listing tells that nothing at all is left (a temporary DOS does not list would stay unseen).
  std::error_code ec;
  if (RemoveFilesByHost(host) || (RemoveContents(directory_, 0) && std::filesystem::is_empty(host, ec) && !ec))
    return;
  Remove();
}

// What an extractor leaves is the member and now and then a file more: each entry the host
// lists (those DOS does not list among them) is a file or a link, removed by the host's calls,
// or the directory is not emptied here.
bool MemberExtractor::RemoveFilesByHost(const std::filesystem::path& host) {
  const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    ::close(fd);
    return false;
  }
  bool emptied = true;
  while (emptied) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      emptied = errno == 0;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    struct stat st {};
    if (type == DT_UNKNOWN && ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
      type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
    emptied = type != DT_DIR && type != DT_UNKNOWN && ::unlinkat(fd, entry->d_name, 0) == 0;
  }
  ::closedir(listing);
  return emptied;
}

void MemberExtractor::Remove() {
  if (directory_.empty()) return;
  const std::string directory = std::move(directory_);
  directory_.clear();
  if (!RemoveTree(directory, 0))
    run_.log.WriteQuietly('!', "Could not remove " + directory + ", where an extractor left what it wrote");
}

bool MemberExtractor::RemoveTree(const std::string& directory, int depth) {
  const bool emptied = RemoveContents(directory, depth);
  return run_.dos.RemoveDirectory(directory) == 0 && emptied;
}

// Whatever an extractor left: files (read-only ones too) and directories, a few levels deep.
bool MemberExtractor::RemoveContents(const std::string& directory, int depth) {
  dos::Dos& dos = run_.dos;
  dos::FindRecord record;
  std::vector<std::pair<std::string, bool>> entries;
  for (dos::Error error = dos.FindFirst(directory + "\\*.*", kEveryEntry, record); error == 0;
       error = dos.FindNext(record)) {
    const std::string name = record.name();
    if (name == "." || name == "..") continue;
    entries.emplace_back(name, (record.attribute() & dos::kDirectory) != 0);
  }
  bool removed = true;
  for (const auto& [name, is_directory] : entries) {
    const std::string path = directory + "\\" + name;
    if (is_directory) {
      removed = depth < kTreeDepth && RemoveTree(path, depth + 1) && removed;
      continue;
    }
    std::uint8_t attribute = 0;
    if (dos.GetAttributes(path, attribute) == 0 && (attribute & dos::kReadOnly) != 0)
      dos.SetAttributes(path, static_cast<std::uint8_t>(attribute & ~dos::kReadOnly));
    if (dos.Delete(path) != 0) removed = false;
  }
  return removed;
}

}  // namespace listward
