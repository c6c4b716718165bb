#include "platform/board_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/exit_codes.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

struct Wanted {
  fs::path lock_file;
  std::string shown;  // the DOS name a refusal gives
  bool shared = false;
};

// The lock file of a target: beside a file, inside a directory, named from the canonical path.
bool LockFileOf(dos::Dos& dos, const BoardTarget& target, Wanted& wanted) {
  fs::path host;
  if (dos.HostPath(target.path, host) != dos::kOk) return false;
  std::error_code ec;
  if (target.directory) {
    const fs::path dir = fs::weakly_canonical(host, ec);
    if (ec) return false;
    wanted.lock_file = dir / std::string(kLockFilePrefix);
  } else {
    const fs::path dir = fs::weakly_canonical(host.parent_path(), ec);
    if (ec) return false;
    wanted.lock_file = dir / (std::string(kLockFilePrefix) + AsciiUpper(host.filename().string()));
  }
  std::string full;
  wanted.shown = dos.FullName(target.path, full) == dos::kOk ? full : target.path;
  return true;
}

// Opens a lock file without creating it where it is, else creates it writable by the group
// and others whatever the umask, so the next user can open it too.
int OpenLockFile(const fs::path& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0664);
    if (fd >= 0) {
      ::fchmod(fd, 0664);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// "LISTWARD (process 4711)" from what the holder wrote into the lock file, if it did.
std::string HolderOf(int fd) {
  char text[128] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return {};
  std::string_view line(text, static_cast<std::size_t>(n));
  line = line.substr(0, line.find('\n'));
  const std::size_t blank = line.find(' ');
  if (blank == 0 || blank == std::string_view::npos) return {};
  const std::string_view program = line.substr(0, blank);
  std::string_view rest = line.substr(blank + 1);
  rest = rest.substr(0, rest.find(' '));
  return std::string(program) + " (process " + std::string(rest) + ")";
}

}  // namespace

BoardLocks::BoardLocks(BoardLocks&& other) noexcept : fds_(std::move(other.fds_)) { other.fds_.clear(); }

BoardLocks& BoardLocks::operator=(BoardLocks&& other) noexcept {
  if (this != &other) {
    Release();
    fds_ = std::move(other.fds_);
    other.fds_.clear();
  }
  return *this;
}

BoardLocks::~BoardLocks() { Release(); }

void BoardLocks::Release() {
  for (int fd : fds_) ::close(fd);
  fds_.clear();
}

BoardLocks BoardLocks::Take(Machine& machine, std::string_view program, const std::vector<BoardTarget>& targets) {
  std::vector<Wanted> wanted;
  for (const BoardTarget& target : targets) {
    Wanted w;
    w.shared = target.shared;
    if (LockFileOf(machine.dos(), target, w)) wanted.push_back(std::move(w));
  }
  std::sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) { return a.lock_file < b.lock_file; });
  // One file named twice is locked once, and alone where either names it so.
  std::vector<Wanted> distinct;
  for (Wanted& w : wanted) {
    if (!distinct.empty() && distinct.back().lock_file == w.lock_file) {
      distinct.back().shared = distinct.back().shared && w.shared;
      continue;
    }
    distinct.push_back(std::move(w));
  }
  wanted = std::move(distinct);
  BoardLocks locks;
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const std::string holder = std::string(program) + " " + std::to_string(::getpid()) + " " + host + "\n";
  const auto refuse = [&](const Wanted& w, int fd) {
    const std::string by = HolderOf(fd);
    ::close(fd);
    locks.Release();
    machine.SetExitCode(kExitBusy);
    throw BoardBusy(w.shown + " is in use by " + (by.empty() ? std::string("another program") : by) +
                    ", try again later");
  };
  // Each lock is first tried alone, a shared one too: the run that finds no other holder says
  // who holds it; one that joins others of its kind leaves their line.
  struct Taken {
    const Wanted* wanted;
    int fd;
    bool alone;
  };
  std::vector<Taken> taken;
  for (const Wanted& w : wanted) {
    const int fd = OpenLockFile(w.lock_file);
    if (fd < 0) continue;  // no lock file can be made here: nor can the run replace a file here
    const bool alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!alone && (!w.shared || ::flock(fd, LOCK_SH | LOCK_NB) != 0)) refuse(w, fd);
    locks.fds_.push_back(fd);
    taken.push_back({&w, fd, alone});
  }
  // Who holds them is written once all are held: a refused run leaves at most an empty lock
  // file where there was none. Then the shared ones are let down for others of the kind to join.
  for (const Taken& t : taken) {
    if (!t.alone) continue;
    if (::ftruncate(t.fd, 0) == 0) {
      const ssize_t ignored = ::pwrite(t.fd, holder.data(), holder.size(), 0);
      (void)ignored;
    }
    if (t.wanted->shared && ::flock(t.fd, LOCK_SH | LOCK_NB) != 0) {
      // Between the two, another run took it alone: this one is refused as if it came second.
      locks.fds_.erase(std::find(locks.fds_.begin(), locks.fds_.end(), t.fd));
      refuse(*t.wanted, t.fd);
    }
  }
  return locks;
}

}  // namespace platform
