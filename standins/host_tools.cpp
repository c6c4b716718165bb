#include "standins/host_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/dos/dos.h"
#include "platform/dos/process_dos.h"
#include "platform/text.h"

extern char** environ;

namespace standins::host {

namespace fs = std::filesystem;

namespace {

// Characters a DOS file name may hold beside letters, digits and bytes from 80h.
constexpr std::string_view kNameSpecials = "!#$%&'()-@^_`{}~";

bool DosNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return kNameSpecials.find(c) != std::string_view::npos;
}

// Variables that unzip and zip read as extra options.
constexpr std::string_view kOptionVariables[] = {"UNZIP",   "UNZIPOPT",   "UNZIP_OPTS",  "ZIPINFO",
                                                 "ZIPINFOOPT", "ZIPINFO_OPTS", "ZIP", "ZIPOPT",
                                                 "ZIP_OPTS"};

// Falls back to /tmp when the library finds no usable directory, for instance when TMPDIR names
// something that is not one.
fs::path SystemTemp() {
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : dir;
}

// The umask can be read only by setting it, so it is set to 0 and put back at once. A mask of 022
// gives mode 0644.
mode_t CreationMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// Splits at the first dot, so a second dot lands in the extension and is refused as a character:
// "A.B.C" fails, as do paths and wildcards. "readme." gives "README" without the dot, the form
// StoredNameIs compares against.
std::optional<std::string> DosFileName(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return std::nullopt;
  for (char c : base)
    if (!DosNameChar(c)) return std::nullopt;
  for (char c : extension)
    if (!DosNameChar(c)) return std::nullopt;
  std::string dos_name = platform::AsciiUpper(base);
  if (!extension.empty()) {
    dos_name += '.';
    dos_name += platform::AsciiUpper(extension);
  }
  return dos_name;
}

// Only the stored name is upper-cased here; dos_name must already be in the form DosFileName
// returns, or nothing matches.
bool StoredNameIs(std::string_view stored, std::string_view dos_name) {
  if (stored.find_first_of("/\\") != std::string_view::npos) return false;
  if (!stored.empty() && stored.back() == '.') stored.remove_suffix(1);
  return platform::AsciiUpper(stored) == dos_name;
}

std::string_view LastComponent(std::string_view dos_path) {
  const std::size_t cut = dos_path.find_last_of("\\/:");
  return cut == std::string_view::npos ? dos_path : dos_path.substr(cut + 1);
}

// Looks at the last component only, so the dot in "DIR.X\PKG" does not count; "PKG." does have an
// extension by this test.
bool HasExtension(std::string_view dos_path) {
  return LastComponent(dos_path).find('.') != std::string_view::npos;
}

FileSource::FileSource(const fs::path& path, std::string& error)
    : FileSource(::open(path.c_str(), O_RDONLY | O_CLOEXEC), error) {}

// Takes ownership of fd even on failure: it is closed and fd_ becomes -1, so the destructor does
// not close it twice. An empty error is the sign of success.
FileSource::FileSource(int fd, std::string& error) : fd_(fd) {
  error.clear();
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    error = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = "not a file";
  } else {
    size_ = static_cast<std::uint64_t>(st.st_size);
    return;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
  // Written as a subtraction, after offset is known to be within size_, so that a huge offset or
  // count cannot wrap around and pass.
  if (fd_ < 0 || offset > size_ || count > size_ - offset) return false;
  auto* out = static_cast<char*>(buffer);
  while (count > 0) {
    const ssize_t got = ::pread(fd_, out, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // A result of 0 means the file became shorter than it was when opened; the read fails rather
    // than leave part of the buffer unfilled.
    if (got <= 0) return false;
    out += got;
    offset += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

TempFile::TempFile(const fs::path& directory, std::string_view stem) {
  // A leading "." keeps the file out of DOS directory searches while it is being written.
  std::string name(1, '.');
  name.append(stem).append("-XXXXXX");
  std::string pattern = (directory / name).string();
  // Creates the file under a name not yet taken and writes that name over the X's in pattern. It
  // lies in the caller's directory, since rename cannot cross file systems.
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  path_ = pattern;
}

TempFile::~TempFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!published_ && !path_.empty()) ::unlink(path_.c_str());
}

bool TempFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes; the rest goes in the next round.
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      error_ = std::strerror(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

bool TempFile::Rewind() { return ::lseek(fd_, 0, SEEK_SET) == 0; }

// Unpacks the DOS bit fields: date 0x206F is year 80 + 16, month 3 (stored as 2), day 15, and time
// 0x6DAF is 13:45:30, as seconds are kept in twos. The -1 lets mktime decide whether summer time
// applied.
void TempFile::SetDosTime(std::uint16_t date, std::uint16_t time) {
  std::tm local{};
  local.tm_year = 80 + (date >> 9);
  local.tm_mon = (date >> 5 & 0x0F) - 1;
  local.tm_mday = date & 0x1F;
  local.tm_hour = time >> 11;
  local.tm_min = time >> 5 & 0x3F;
  local.tm_sec = (time & 0x1F) * 2;
  local.tm_isdst = -1;
  // A date no calendar holds leaves the file dated now.
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1) return;
  const std::time_t when = std::mktime(&local);
  if (when == static_cast<std::time_t>(-1)) return;
  const timespec times[2] = {{when, 0}, {when, 0}};
  ::futimens(fd_, times);
}

bool TempFile::Publish(const fs::path& target, bool flush, std::string& error) {
  // The member takes the place of a file of that name as a rewrite does, or is made as the
  // suite makes a new file there.
  if (::fchmod(fd_, CreationMode()) != 0 || platform::dos::FitForPlace(fd_, target) != platform::dos::kOk ||
      (flush && ::fsync(fd_) != 0) ||
      ::rename(path_.c_str(), target.c_str()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // From here the destructor must not unlink path_; it still closes the descriptor.
  published_ = true;
  return true;
}

// A stand-in killed with its caller cannot remove its private directory, so the directory is
// named for its process ("PKZIP-<pid>-XXXXXX") and the next one made with that stem removes
// those whose process has ended.
TempDirectory::TempDirectory(std::string_view stem) {
  const std::string prefix = std::string(stem) + "-";
  std::error_code ec;
  // An error while listing only ends the sweep; the new directory is still made below.
  for (fs::directory_iterator it(SystemTemp(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || dash == prefix.size()) continue;
    int pid = 0;
    // At most nine digits, so pid cannot overflow an int. In "PKZIP-812-a1B2c3" the prefix ends at
    // 6 and the dash is at 9, which gives 812.
    bool digits = dash - prefix.size() <= 9;
    for (std::size_t i = prefix.size(); digits && i < dash; ++i) {
      digits = name[i] >= '0' && name[i] <= '9';
      pid = pid * 10 + (name[i] - '0');
    }
    std::error_code ignored;
    if (digits && pid != platform::dos::CurrentProcessId() && platform::dos::ProcessEnded(pid) &&
        it->is_directory(ignored))
      fs::remove_all(it->path(), ignored);
  }
  std::string pattern =
      (SystemTemp() / (prefix + std::to_string(platform::dos::CurrentProcessId()) + "-XXXXXX")).string();
  // On failure path_ stays empty, and the destructor then removes nothing.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDirectory::~TempDirectory() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

ToolResult RunTool(const std::vector<std::string>& argv, int stdout_fd, const fs::path& directory) {
  ToolResult result;
  if (argv.empty()) {
    result.error = "no program";
    return result;
  }
  std::vector<char*> args;
  // The pointers borrow argv's strings, which outlive the spawn.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  std::vector<char*> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool options = false;
    // Whole names are compared, so a variable such as ZIPPER is passed on.
    for (std::string_view v : kOptionVariables) options = options || name == v;
    if (!options) env.push_back(*e);
  }
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The tool's messages go where ours go, its data where it is asked to.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The actions run in order: stderr must copy the old stdout before this replaces it, or messages
  // would mix with the data. The copy shares its file offset with stdout_fd, so a caller has to
  // seek back before reading the output.
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  // A new session has no controlling terminal, so the tool cannot stop to ask there.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  pid_t pid = 0;
  const int failed = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawnp returns the error number itself rather than setting errno.
  if (failed != 0) {
    result.error = std::string(argv[0]) + ": " + std::strerror(failed);
    return result;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      result.error = std::strerror(errno);
      return result;
    }
  }
  result.started = true;
  // Death by a signal is told apart from low exit codes: signal 9 gives 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

void Say(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Flushed at once so that the line comes before the output of a tool started later.
  std::fflush(stdout);
}

}  // namespace standins::host
