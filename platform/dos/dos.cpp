// The DOS view of the host's file system. Every host file-system call of the suite is made here.
#include "platform/dos/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <linux/openat2.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <ctime>
#include <limits>
#include <utility>

#include "platform/dos/names.h"
#include "platform/dos/parallel_reads.h"
#include "platform/end_signals.h"

namespace platform::dos {

namespace fs = std::filesystem;

namespace {

constexpr Handle kFirstHandle = 5;  // 0-4 are DOS's standard handles
constexpr std::size_t kMaxHandles = 250;
constexpr std::size_t kListingSlots = 64;
// A find-next reads this many entries ahead of its own at once, when at least kReadAheadLeast
// are left.
constexpr std::size_t kReadAhead = 256;
constexpr std::size_t kReadAheadLeast = 32;
// The entries of the directory listings kept for reuse, all together (about 33 bytes each).
constexpr std::size_t kKeptEntries = std::size_t{1} << 20;
constexpr std::uint32_t kGenerationMask = 0xFFFFFF;  // 24 bits in the record
constexpr const char* kDosAttribName = "user.DOSATTRIB";
constexpr std::uint32_t kMaxDosSize = 0xFFFFFFFFu;

// SHARE's bookkeeping lives in four bytes far beyond any DOS file position, so it never meets
// a record lock: each open holds shared locks on the bytes that say what it does and what it
// denies, and looks for other holders of the opposing bytes.
constexpr off_t kShareBase = off_t{1} << 62;
constexpr off_t kOpenForRead = kShareBase + 0;
constexpr off_t kOpenForWrite = kShareBase + 1;
constexpr off_t kDeniesRead = kShareBase + 2;
constexpr off_t kDeniesWrite = kShareBase + 3;

std::uint32_t ClampSize(off_t size) {
  if (size < 0) return 0;
  return static_cast<std::uint64_t>(size) >= kMaxDosSize ? kMaxDosSize : static_cast<std::uint32_t>(size);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The text a DOS call takes ends at its zero byte.
std::string_view Asciiz(std::string_view path) { return path.substr(0, path.find('\0')); }

bool Contains(const std::vector<char>& letters, char letter) {
  return std::find_if(letters.begin(), letters.end(), [letter](char c) { return AsciiUpper(c) == letter; }) !=
         letters.end();
}

// Whether `prefix` is `path` or one of its ancestors, component by component.
bool IsPrefix(const fs::path& prefix, const fs::path& path, std::size_t& depth) {
  auto p = prefix.begin();
  auto q = path.begin();
  depth = 0;
  for (; p != prefix.end(); ++p, ++q) {
    if (p->empty()) continue;  // a trailing separator
    if (q == path.end() || *p != *q) return false;
    ++depth;
  }
  return true;
}

int LockMarker(int fd, short type, off_t start, off_t length, int command = F_OFD_SETLK) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return ::fcntl(fd, command, &lock);
}

// Whether an open file description other than fd's holds a lock on the range.
bool OthersHold(int fd, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

// The hidden, system and archive bits a stored attribute value read gave, if it gave any.
std::optional<std::uint8_t> StoredBits(const char* value, ssize_t length) {
  if (length <= 0) return std::nullopt;
  return ParseDosAttrib(std::string_view(value, static_cast<std::size_t>(length)));
}

// The DOS attributes of a file from its mode and the bits its stored attribute value gives.
std::uint8_t Attributes(const struct stat& st, std::optional<std::uint8_t> stored) {
  std::uint8_t attribute = 0;
  const bool directory = S_ISDIR(st.st_mode);
  if (stored) {
    attribute = *stored;
  } else if (!directory) {
    attribute = kArchive;
  }
  if (directory) {
    attribute = static_cast<std::uint8_t>((attribute & ~kArchive) | kDirectory);
  } else if ((st.st_mode & S_IWUSR) == 0) {
    attribute |= kReadOnly;
  }
  return attribute;
}

// The DOS attributes of a file from its mode and, where it has one, its stored attribute value.
std::uint8_t Attributes(const struct stat& st, const char* value, ssize_t length) {
  return Attributes(st, StoredBits(value, length));
}

std::uint8_t HostAttributes(const fs::path& host, const struct stat& st) {
  char value[256];
  return Attributes(st, value, ::getxattr(host.c_str(), kDosAttribName, value, sizeof value));
}

// getxattrat(2), which reads an attribute of a name in an open directory without walking the
// directory's path again for each entry (Linux 6.13; the C library has no wrapper for it yet).
// Where the kernel lacks it the full path is asked instead.
#if defined(__x86_64__) || defined(__aarch64__)
constexpr long kGetXattrAt = 464;
#else
constexpr long kGetXattrAt = -1;
#endif

struct XattrArgs {
  std::uint64_t value = 0;
  std::uint32_t size = 0;
  std::uint32_t flags = 0;
};

// A descriptor owned by one object, closed with it.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

bool HasDosAttrib(const fs::path& host) {
  return ::getxattr(host.c_str(), kDosAttribName, nullptr, 0) >= 0;
}

// The tick of the coarse clock that stamps file times: a directory listed after its last
// change's tick has passed sees every later change as a new modification time.
timespec CoarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// A flush or close that fails for want of space lost data already written: a write fault.
Error FlushError(int errno_value) {
  if (errno_value == ENOSPC || errno_value == EDQUOT) return kWriteFault;
  return FromErrno(errno_value, IoOp::kWrite);
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether the process counts as a member of a group: its own, or one of its supplementary groups.
bool InGroup(gid_t gid) {
  if (::getegid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// "user 1001 (zorv)": the number, and the name where the host has an account entry for it.
template <typename Entry, typename Id>
std::string IdText(const char* kind, Id id, int (*lookup)(Id, Entry*, char*, std::size_t, Entry**),
                   char* Entry::*name) {
  std::string text = std::string(kind) + " " + std::to_string(id);
  Entry entry{};
  Entry* found = nullptr;
  char buffer[1024];
  if (lookup(id, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
    text.append(" (").append(found->*name).append(")");
  return text;
}

std::string UserText(uid_t uid) { return IdText<passwd, uid_t>("user", uid, ::getpwuid_r, &passwd::pw_name); }
std::string GroupText(gid_t gid) { return IdText<group, gid_t>("group", gid, ::getgrgid_r, &group::gr_name); }

// Why a new file written in `dir` by this process, given the group and mode of `like`, would
// take the host's access away; empty when it would not. `what` says what the run would do
// ("replace C:\X") and `name` names the file whose ownership it would carry. Root may give it the owner as well;
// anyone else gives it the group only as a member of it (or by the directory's set-group-ID
// bit), and then the host keeps its access only as the owner still or through the group.
std::string OwnershipRefusal(const std::string& what, const std::string& name, const struct stat& like,
                             const fs::path& dir) {
  const uid_t me = ::geteuid();
  if (me == 0) return {};
  struct stat dir_st {};
  const bool inherited = ::stat(dir.c_str(), &dir_st) == 0 && (dir_st.st_mode & S_ISGID) != 0 &&
                         dir_st.st_gid == like.st_gid;
  const bool carries_group = inherited || InGroup(like.st_gid);
  const bool keeps_owner = me == like.st_uid;
  if (carries_group && (keeps_owner || (like.st_mode & S_IWGRP) != 0)) return {};
  std::string text = "cannot " + what + (what.ends_with(name) ? ", which" : ", as " + name) + " belongs to " +
                     UserText(like.st_uid) + " and " + GroupText(like.st_gid);
  if (!carries_group) {
    text += ", a group " + UserText(me) + " is not in: run as " + UserText(like.st_uid) + ", or as a member of " +
            GroupText(like.st_gid) + " with the board group-writable";
  } else {
    text += ", and is not group-writable: run as " + UserText(like.st_uid) + ", or make the board group-writable";
  }
  return text;
}

// A file or directory the suite makes in a group-writable directory is the group's to write as
// well, and in the directory's group (which a set-group-ID directory has given it already).
void ShareWithDirectoryGroup(int fd, const fs::path& dir) {
  struct stat dir_st {}, st {};
  if (::stat(dir.c_str(), &dir_st) != 0 || (dir_st.st_mode & S_IWGRP) == 0 || ::fstat(fd, &st) != 0) return;
  if (st.st_gid != dir_st.st_gid && (::geteuid() == 0 || InGroup(dir_st.st_gid)) &&
      ::fchown(fd, static_cast<uid_t>(-1), dir_st.st_gid) != 0)
    return;
  mode_t mode = (st.st_mode & 07777) | S_IRGRP | S_IWGRP;
  if (S_ISDIR(st.st_mode)) mode |= S_IXGRP | (dir_st.st_mode & S_ISGID);
  if (mode != (st.st_mode & 07777)) ::fchmod(fd, mode);
}

// The host name of a file moved under another DOS name: where the host spells the file's name
// all in lower case, the new name is spelled so too, so a board kept in lower case stays so.
std::string MovedName(std::string_view given, std::string_view host_name) {
  bool lower = false;
  for (char c : host_name) {
    if (c >= 'A' && c <= 'Z') return std::string(given);
    if (c >= 'a' && c <= 'z') lower = true;
  }
  std::string name(given);
  if (lower)
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

void FsyncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A temporary file beside a file being replaced: ".zr.<pid>.<n>.<host>". The dot keeps it out
// of every DOS search (and of the shares that hide dot names); the pid and host tell a later
// run whether the process that made it is gone.
constexpr std::string_view kTempPrefix = ".zr.";

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return "localhost";
  std::string host(name);
  std::replace(host.begin(), host.end(), '/', '_');
  return host;
}

std::string TempName(pid_t pid, std::uint32_t n, const std::string& host) {
  char head[48];
  std::snprintf(head, sizeof head, "%.*s%ld.%x.", static_cast<int>(kTempPrefix.size()), kTempPrefix.data(),
                static_cast<long>(pid), static_cast<unsigned>(n));
  return head + host;
}

// The process and host a temporary name carries; false for any other name.
bool ParseTempName(std::string_view name, pid_t& pid, std::string_view& host) {
  if (name.substr(0, kTempPrefix.size()) != kTempPrefix) return false;
  name.remove_prefix(kTempPrefix.size());
  long value = 0;
  std::size_t i = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && i < 10; ++i) value = value * 10 + (name[i] - '0');
  if (i == 0 || i >= name.size() || name[i] != '.') return false;
  name.remove_prefix(i + 1);
  std::size_t j = 0;
  while (j < name.size() && std::isxdigit(static_cast<unsigned char>(name[j]))) ++j;
  if (j == 0 || j >= name.size() || name[j] != '.') return false;
  pid = static_cast<pid_t>(value);
  host = name.substr(j + 1);
  return !host.empty();
}

// Removes the temporaries in dir that a process of this host left when it ended without
// cleaning up (killed, or the machine stopped): no such process runs any more.
void RemoveStaleTemporaries(const fs::path& dir, const std::string& host) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(d)) {
    pid_t pid = 0;
    std::string_view owner;
    if (!ParseTempName(entry->d_name, pid, owner) || owner != host || pid == self || pid <= 0) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(d), entry->d_name, 0);
  }
  ::closedir(d);
}

// Whether `path` lies under `root`, component by component; `rest` is left at the first
// component below it.
bool UnderRoot(const fs::path& root, const fs::path& path, fs::path::iterator& rest) {
  auto p = path.begin();
  for (const fs::path& part : root) {
    if (part.empty()) continue;
    if (p == path.end() || *p != part) return false;
    ++p;
  }
  rest = p;
  return true;
}

bool IsLink(int dir_fd, std::string_view name) {
  struct stat st {};
  return ::fstatat(dir_fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Opens `relative` (components below the drive's root, host spellings) so that every link on the
// way, the last component's included unless `flags` holds O_NOFOLLOW, is followed only where its
// target lies beneath `root`; an escape fails with EXDEV. The kernel's own walk
// (RESOLVE_BENEATH) answers where it can; it refuses every absolute link, so those, and kernels
// without it, take a walk of our own, one component at a time with O_NOFOLLOW.
int WalkBeneath(const fs::path& root, int root_fd, const fs::path& relative, int flags, mode_t mode);

int OpenBeneath(const fs::path& root, const fs::path& relative, int flags, mode_t mode) {
  UniqueFd root_fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (root_fd.get() < 0) return -1;
  const std::string rel = relative.empty() ? std::string(".") : relative.string();
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  // A mode goes only with a create: O_TMPFILE holds O_DIRECTORY's bit, so a directory's open
  // must not be taken for one (the kernel refuses a mode there).
  how.mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, root_fd.get(), rel.c_str(), &how, sizeof how);
  if (fd >= 0) return static_cast<int>(fd);
  if (errno != EXDEV && errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != EAGAIN) return -1;
  return WalkBeneath(root, root_fd.get(), relative, flags, mode);
}

int WalkBeneath(const fs::path& root, int root_fd, const fs::path& relative, int flags, mode_t mode) {
  std::deque<std::string> todo;
  for (const fs::path& part : relative) {
    const std::string text = part.string();
    if (!text.empty() && text != "/") todo.push_back(text);
  }
  std::vector<UniqueFd> stack;  // the directories below the root on the way
  auto current = [&] { return stack.empty() ? root_fd : stack.back().get(); };
  int links = 0;
  const bool follow_last = (flags & O_NOFOLLOW) == 0;
  while (!todo.empty()) {
    const std::string part = std::move(todo.front());
    todo.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      if (stack.empty()) {
        errno = EXDEV;
        return -1;
      }
      stack.pop_back();
      continue;
    }
    const bool last = todo.empty();
    struct stat st {};
    if (::fstatat(current(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (last && errno == ENOENT) {
        todo.push_front(part);  // a file to create: opened below
        break;
      }
      return -1;
    }
    if (S_ISLNK(st.st_mode) && (!last || follow_last)) {
      if (++links > 40) {
        errno = ELOOP;
        return -1;
      }
      char target[PATH_MAX];
      const ssize_t n = ::readlinkat(current(), part.c_str(), target, sizeof target - 1);
      if (n < 0) return -1;
      const fs::path link(std::string(target, static_cast<std::size_t>(n)));
      std::vector<std::string> parts;
      auto it = link.begin();
      if (link.is_absolute()) {
        // An absolute target counts only under the root, as the drive map names it or as the
        // host resolves that name.
        std::error_code ec;
        const fs::path real_root = fs::canonical(root, ec);
        if (!UnderRoot(root, link, it) && (ec || !UnderRoot(real_root, link, it))) {
          errno = EXDEV;
          return -1;
        }
        stack.clear();
      }
      for (; it != link.end(); ++it)
        if (!it->empty()) parts.push_back(it->string());
      todo.insert(todo.begin(), parts.begin(), parts.end());
      continue;
    }
    if (last) {
      todo.push_front(part);
      break;
    }
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return -1;
    }
    const int dir = ::openat(current(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return -1;
    stack.emplace_back(dir);
  }
  if (todo.empty()) return ::openat(current(), ".", flags | O_CLOEXEC, mode);  // the root or a directory
  return ::openat(current(), todo.front().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

}  // namespace

struct Dos::Impl {
  struct OpenFile {
    int fd = -1;
    char drive = 'C';
    fs::path host;
    std::uint8_t access = kOpenRead;
    bool readable_fd = true;  // the host descriptor can read (and so take shared locks)
    bool device = false;      // NUL
    std::optional<std::time_t> fixed_time;  // set by SetFileTime, kept through later writes
    bool written_after_fixed = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> locks;  // record locks held
  };

  struct KeptListing;

  // What one read of an entry's stored attribute value gave.
  struct StoredRead {
    long length = -1;
    int error = 0;
    std::optional<std::uint8_t> bits;
    bool no_getxattrat = false;  // the kernel turned getxattrat down
  };

  // An entry's status and, where its attributes need one, its stored value, read ahead of the
  // find-next that hands it out.
  struct EntryRead {
    struct stat st {};
    bool there = false;        // the status was read
    bool stored_read = false;  // `stored` holds a read of its stored value
    bool taken = false;        // a find-next used it already
    StoredRead stored;
  };

  // One find-first's listing: the matching entries in order, walked by find-next.
  struct Listing {
    bool in_use = false;
    std::uint32_t generation = 0;
    std::uint64_t last_use = 0;
    std::size_t handed_out = 0;  // the furthest position a find-next reached
    char drive = 'C';
    fs::path dir;
    // The directory as it was listed: each find-next looks its entry up in it by name alone.
    UniqueFd dir_fd;
    std::optional<dev_t> attributes_unsupported_on;  // a device found to keep no extended attributes
    bool root = false;
    // Both names of an entry hold at most 12 characters (an 8.3 name, or "." and ".."); kept
    // zero-filled in place, they sort as plain bytes and cost no allocation.
    struct Entry {
      std::array<char, 13> name{};       // "NAME.EXT", or "." / ".."
      std::array<char, 13> host_name{};  // as the host spells it
      std::uint8_t type = DT_UNKNOWN;     // the kind the kernel's listing gave it
      std::uint32_t kept = 0;             // its place in the kept listing it came from, if any
      Entry(std::string_view dos, std::string_view host, std::uint8_t kind = DT_UNKNOWN) : type(kind) {
        std::copy_n(dos.begin(), std::min<std::size_t>(dos.size(), 12), name.begin());
        std::copy_n(host.begin(), std::min<std::size_t>(host.size(), 12), host_name.begin());
      }
      bool dot() const { return std::string_view(name.data()) == "."; }
      bool dot_dot() const { return std::string_view(name.data()) == ".."; }
    };
    static_assert(sizeof(Entry) == 32);
    std::vector<Entry> entries;
    std::shared_ptr<KeptListing> kept;  // the whole listing these entries were taken from
    // The entries from `ahead_from` on, read together by the find-next that reached the first
    // of them (see ReadAhead); they serve while this process has changed nothing since.
    std::vector<EntryRead> ahead;
    std::size_t ahead_from = 0;
    std::uint64_t ahead_changes = 0;
  };

  // What a stored attribute value read for an entry of a kept listing gave.
  static constexpr std::uint8_t kNotRead = 0xFF;  // not asked yet
  static constexpr std::uint8_t kNoneKept = 0xFE;  // none, or none this search understands

  // A directory's whole listing (every entry a "*.*" search goes through, "." and ".." apart),
  // kept for the later searches of this run. It serves while the directory keeps the
  // modification and change times it had, both older than the clock tick it was listed in: any
  // later change gives the directory a newer time. With each entry, the stored attribute value
  // a search read for it; a later search takes it while the entry's own change time is older
  // than that tick, as the attribute cannot have been set since.
  struct KeptListing {
    timespec mtime{};
    timespec ctime{};
    timespec listed_at{};
    std::vector<Listing::Entry> entries;
    std::vector<std::uint8_t> stored;  // per entry: the stored bits, kNotRead or kNoneKept
    std::uint64_t last_use = 0;
  };

  // The case-insensitive index of one directory, used only to resolve names whose exact and
  // upper-case spellings both miss; valid while the directory's modification time holds.
  struct DirIndex {
    fs::path dir;
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    std::vector<std::pair<std::string, std::string>> names;  // (upper-case, host), sorted
    std::uint64_t last_use = 0;
  };
  static constexpr std::size_t kIndexes = 8;

  struct Resolved {
    char drive = 'C';
    std::vector<std::string> parts;       // the DOS components as given, normalized
    std::vector<std::string> host_parts;  // as the host spells those that exist
    fs::path host;
    bool dirs_exist = true;  // every directory on the way exists
    bool exists = false;     // the last component exists (always, for a drive root)
    struct stat st {};
    Device device = Device::kNone;
  };

  DriveMap drives;
  fs::path host_cwd;
  fs::path lock_dir;
  char current_drive = 'C';
  std::array<std::vector<std::string>, 26> cwd;  // per drive, host spellings
  FaultSeam faults;
  bool have_getxattrat = kGetXattrAt >= 0;
  ParallelReads reads;  // shares out a listing's reads of its entries
  std::uint64_t changes_made = 0;  // changing operations asked for, to tell entries read ahead stale
  std::vector<std::unique_ptr<OpenFile>> handles;
  std::array<Listing, kListingSlots> listings;
  std::uint32_t next_generation = 1;
  std::uint64_t use_clock = 0;
  std::vector<DirIndex> indexes;
  std::map<std::pair<dev_t, ino_t>, std::shared_ptr<KeptListing>> kept_listings;
  std::size_t kept_entries = 0;
  std::map<dev_t, bool> stamps_finely;  // per device: whether kept listings may serve there
  std::map<std::string, int, std::less<>> named_locks;
  // The source of a copy, whose group and mode the copy takes.
  struct Model {
    struct stat st {};
    std::string name;  // its full DOS name
  };
  // A replacement being written: its host path and, for a copy, its source.
  struct Replacement {
    fs::path host;
    std::optional<Model> model;
  };
  std::map<std::string, Replacement, std::less<>> replacements;  // temp DOS name -> replacement
  std::uint32_t temp_counter = 0;
  std::string host_name;  // this machine's, for temporary names; asked for at the first
  std::vector<fs::path> swept_dirs;  // directories already rid of stale temporaries this run
  bool trap_armed = false;
  Error trapped = kOk;

  Error Note(Error e) {
    if (trap_armed && trapped == kOk && IsCriticalError(e)) trapped = e;
    return e;
  }

  bool NotReady(char drive) const { return Contains(faults.not_ready, drive); }
  bool WriteProtected(char drive) const { return Contains(faults.write_protected, drive); }

  Error IoFault(const fs::path& host, IoOp op) const {
    const std::string& text = host.native();
    for (const FaultSeam::IoFault& fault : faults.io_faults)
      if (fault.op == op && !fault.host_path_part.empty() && text.find(fault.host_path_part) != std::string::npos)
        return fault.code;
    return kOk;
  }

  // One more operation of `kind` counted; the fault the seam plans for it, if any. A stop
  // planned at this changing operation ends the process here, before the host sees it.
  Error Count(OpKind kind, bool changes) {
    // A program that ends at its next call after a request to end fails the next open, read,
    // write or new directory as the disk failing there would fail it, so that it ends through
    // the failure path that keeps its files old or new; the clean-up calls after it go on.
    if (const Error e = EndRequestFailure(kind)) return e;
    if (changes) ++changes_made;
    const std::uint64_t n = ++faults.counts[static_cast<std::size_t>(kind)];
    if (changes && ++faults.changes == faults.stop_at_change) ::_exit(faults.stop_exit_code);
    const std::optional<FaultSeam::CountedFault>& fault = faults.counted_fault;
    if (fault && fault->kind == kind && (n == fault->at || (fault->from_on && n > fault->at))) return fault->code;
    return kOk;
  }

  static Error EndRequestFailure(OpKind kind) {
    switch (kind) {
      case OpKind::kOpen:
      case OpKind::kMakeDirectory:
        return TakeEndRequestAtFileCall() ? kGeneralFailure : kOk;
      case OpKind::kRead:
        return TakeEndRequestAtFileCall() ? kReadFault : kOk;
      case OpKind::kWrite:
        return TakeEndRequestAtFileCall() ? kWriteFault : kOk;
      default:
        return kOk;
    }
  }

  const fs::path* Root(char drive) const {
    auto it = drives.roots.find(drive);
    return it == drives.roots.end() ? nullptr : &it->second;
  }

  // --- Names to host paths.

  Error Parse(std::string_view path, char& drive, std::vector<std::string>& parts) const {
    path = Asciiz(path);
    if (path.empty()) return kPathNotFound;
    drive = current_drive;
    if (path.size() >= 2 && path[1] == ':') {
      drive = AsciiUpper(path[0]);
      if (drive < 'A' || drive > 'Z') return kInvalidDrive;
      path.remove_prefix(2);
    }
    if (Root(drive) == nullptr) return kInvalidDrive;
    parts.clear();
    if (path.empty() || !IsSeparator(path.front())) parts = cwd[static_cast<std::size_t>(drive - 'A')];
    std::size_t i = 0;
    while (i <= path.size()) {
      std::size_t j = i;
      while (j < path.size() && !IsSeparator(path[j])) ++j;
      const std::string_view part = path.substr(i, j - i);
      if (part.empty() || part == ".") {
      } else if (part == "..") {
        if (!parts.empty()) parts.pop_back();  // never above the drive's root
      } else {
        // DOS reads "NAME." as "NAME".
        std::string_view name = part;
        while (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
        if (name != ".") parts.emplace_back(name);
      }
      i = j + 1;
    }
    return kOk;
  }

  DirIndex& IndexOf(const fs::path& dir, const struct stat& dir_st) {
    ++use_clock;
    for (DirIndex& index : indexes) {
      if (index.dir == dir && index.dev == dir_st.st_dev && index.ino == dir_st.st_ino &&
          SameTime(index.mtime, dir_st.st_mtim)) {
        index.last_use = use_clock;
        return index;
      }
    }
    DirIndex fresh;
    fresh.dir = dir;
    fresh.dev = dir_st.st_dev;
    fresh.ino = dir_st.st_ino;
    fresh.mtime = dir_st.st_mtim;
    fresh.last_use = use_clock;
    const timespec listed_at = CoarseNow();
    if (DIR* d = ::opendir(dir.c_str())) {
      while (const dirent* entry = ::readdir(d)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        fresh.names.emplace_back(AsciiUpper(name), std::string(name));
      }
      ::closedir(d);
    }
    std::sort(fresh.names.begin(), fresh.names.end());
    // A directory changed within the clock tick we listed it in could change again unseen in
    // the same tick: such a listing serves this lookup only.
    if (!Before(dir_st.st_mtim, listed_at)) fresh.mtime = timespec{-1, 0};
    if (indexes.size() < kIndexes) {
      indexes.push_back(std::move(fresh));
      return indexes.back();
    }
    auto oldest = std::min_element(indexes.begin(), indexes.end(),
                                   [](const DirIndex& a, const DirIndex& b) { return a.last_use < b.last_use; });
    *oldest = std::move(fresh);
    return *oldest;
  }

  // The host spelling of a component in dir: exactly, else the first without regard to case in
  // byte order. The upper-case spelling, when present, is that first one. `spelled_missing`: the
  // caller has just seen the exact spelling missing, which is not looked at again.
  bool Match(const fs::path& dir, const struct stat& dir_st, const std::string& part, std::string& found,
             struct stat& st, bool spelled_missing = false) {
    if (!spelled_missing) {
      if (::stat((dir / part).c_str(), &st) == 0) {
        found = part;
        return true;
      }
      if (errno != ENOENT) return false;
    }
    const std::string upper = AsciiUpper(part);
    if (upper != part && ::stat((dir / upper).c_str(), &st) == 0) {
      found = upper;
      return true;
    }
    DirIndex& index = IndexOf(dir, dir_st);
    auto it = std::lower_bound(index.names.begin(), index.names.end(), std::make_pair(upper, std::string()));
    for (; it != index.names.end() && it->first == upper; ++it) {
      if (::stat((dir / it->second).c_str(), &st) == 0) {
        found = it->second;
        return true;
      }
    }
    return false;
  }

  Error CheckDrive(char drive, struct stat* root_st = nullptr) const {
    if (NotReady(drive)) return kNotReady;
    const fs::path* root = Root(drive);
    if (root == nullptr) return kInvalidDrive;
    struct stat st {};
    if (::stat(root->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kNotReady;
    if (root_st) *root_st = st;
    return kOk;
  }

  // A name whose directories all exist as spelled, in one look at them: the host's walk of the
  // path answers for each directory as matching them one at a time would. The last component is
  // looked at as spelled with them; when it is not there so (a file about to be made, a program
  // looked for under another extension), the directories are looked at alone and the last
  // component matched in theirs, as the walk below would match it after them.
  bool ResolveByWholePath(Resolved& r) {
    if (r.parts.empty() || NotReady(r.drive)) return false;
    const std::string& last = r.parts.back();
    if (DeviceOf(last) != Device::kNone) return false;
    const fs::path* root = Root(r.drive);
    if (root == nullptr) return false;
    fs::path dir = *root;
    for (std::size_t i = 0; i + 1 < r.parts.size(); ++i) {
      if (HasWildcards(r.parts[i])) return false;
      dir /= r.parts[i];
    }
    r.host_parts.assign(r.parts.begin(), r.parts.end() - 1);
    r.dirs_exist = true;
    r.device = Device::kNone;
    const bool wild = HasWildcards(last);
    struct stat st {};
    bool spelled_missing = false;
    if (!wild) {
      fs::path host = dir / last;
      if (::stat(host.c_str(), &st) == 0) {
        r.host = std::move(host);
        r.host_parts.push_back(last);
        r.exists = true;
        r.st = st;
        return true;
      }
      spelled_missing = errno == ENOENT;
    }
    struct stat dir_st {};
    if (::stat(dir.c_str(), &dir_st) != 0 || !S_ISDIR(dir_st.st_mode)) return false;
    std::string found;
    r.exists = !wild && Match(dir, dir_st, last, found, st, spelled_missing);
    r.host = std::move(dir);
    r.host /= r.exists ? found : last;
    r.host_parts.push_back(r.exists ? found : last);
    r.st = r.exists ? st : dir_st;
    return true;
  }

  Error Resolve(std::string_view path, Resolved& r) {
    if (Error e = Parse(path, r.drive, r.parts)) return e;
    if (ResolveByWholePath(r)) return kOk;
    struct stat dir_st {};
    if (Error e = CheckDrive(r.drive, &dir_st)) return e;
    r.host = *Root(r.drive);
    r.host_parts.clear();
    r.exists = true;
    r.st = dir_st;
    for (std::size_t i = 0; i < r.parts.size(); ++i) {
      const bool last = i + 1 == r.parts.size();
      if (last) {
        r.device = DeviceOf(r.parts[i]);
        if (r.device == Device::kNul) {
          r.host = "/dev/null";
          r.host_parts.push_back(r.parts[i]);
          if (::stat(r.host.c_str(), &r.st) != 0) return kNotReady;
          return kOk;
        }
        if (r.device == Device::kOther) return kOk;
      }
      std::string found;
      struct stat st {};
      if (!HasWildcards(r.parts[i]) && Match(r.host, dir_st, r.parts[i], found, st)) {
        r.host /= found;
        r.host_parts.push_back(found);
        if (last) {
          r.st = st;
        } else if (!S_ISDIR(st.st_mode)) {
          return Missing(r, i + 1);
        }
        dir_st = st;
        continue;
      }
      r.exists = false;
      if (!last) return Missing(r, i + 1);
      r.host /= r.parts[i];
      r.host_parts.push_back(r.parts[i]);
    }
    return kOk;
  }

  // A directory on the way is missing: the rest is taken as given.
  Error Missing(Resolved& r, std::size_t from) {
    r.exists = false;
    r.dirs_exist = false;
    for (std::size_t i = from - 1; i < r.parts.size(); ++i) {
      if (i >= r.host_parts.size()) {
        r.host /= r.parts[i];
        r.host_parts.push_back(r.parts[i]);
      }
    }
    return kOk;
  }

  // The usual answer when a name must reach an existing file.
  static Error NeedFile(const Resolved& r) {
    if (!r.dirs_exist) return kPathNotFound;
    if (r.device == Device::kOther) return kAccessDenied;
    if (!r.parts.empty() && HasWildcards(r.parts.back())) return kFileNotFound;
    if (!r.exists) return kFileNotFound;
    return kOk;
  }

  static bool ReadOnly(const struct stat& st) { return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

  std::string FullNameOf(char drive, const std::vector<std::string>& parts) const {
    std::string full(1, drive);
    full += ":\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i) full += '\\';
      full += AsciiUpper(parts[i]);
    }
    return full;
  }

  void UpdateHostCwd() {
    fs::path host = *Root(current_drive);
    for (const std::string& part : cwd[static_cast<std::size_t>(current_drive - 'A')]) host /= part;
    host_cwd = host;
  }

  // --- Handles.

  OpenFile* Get(Handle handle) {
    if (handle < kFirstHandle) return nullptr;
    const auto index = static_cast<std::size_t>(handle - kFirstHandle);
    if (index >= handles.size() || !handles[index]) return nullptr;
    return handles[index].get();
  }

  Error Register(std::unique_ptr<OpenFile> file, Handle& handle) {
    for (std::size_t i = 0; i < handles.size(); ++i) {
      if (!handles[i]) {
        handles[i] = std::move(file);
        handle = static_cast<Handle>(i) + kFirstHandle;
        return kOk;
      }
    }
    if (handles.size() >= kMaxHandles) {
      ::close(file->fd);
      return kTooManyOpenFiles;
    }
    handles.push_back(std::move(file));
    handle = static_cast<Handle>(handles.size() - 1) + kFirstHandle;
    return kOk;
  }

  // Takes the sharing locks of an open; false (and nothing held) when another open conflicts.
  static bool Share(const OpenFile& f, std::uint8_t share) {
    bool deny_read = false, deny_write = false;
    switch (share) {
      case kShareDenyAll >> 4: deny_read = deny_write = true; break;
      case kShareDenyWrite >> 4: deny_write = true; break;
      case kShareDenyRead >> 4: deny_read = true; break;
      default: break;  // compatibility mode and deny-none share with everyone
    }
    const bool reads = f.access != kOpenWrite;
    const bool writes = f.access != kOpenRead;
    if (f.readable_fd) {
      if (reads) LockMarker(f.fd, F_RDLCK, kOpenForRead, 1);
      if (writes) LockMarker(f.fd, F_RDLCK, kOpenForWrite, 1);
      if (deny_read) LockMarker(f.fd, F_RDLCK, kDeniesRead, 1);
      if (deny_write) LockMarker(f.fd, F_RDLCK, kDeniesWrite, 1);
    }
    const bool conflict = (reads && OthersHold(f.fd, kDeniesRead, 1)) || (writes && OthersHold(f.fd, kDeniesWrite, 1)) ||
                          (deny_read && OthersHold(f.fd, kOpenForRead, 1)) ||
                          (deny_write && OthersHold(f.fd, kOpenForWrite, 1));
    if (conflict && f.readable_fd) LockMarker(f.fd, F_UNLCK, kShareBase, 4);
    return !conflict;
  }

  // Opens a resolved name as reached through its drive: a link whose target leaves the drive's
  // root is not followed, and the open fails as DOS refuses a name it may not reach.
  int OpenOnDrive(const Resolved& r, int flags, mode_t mode = 0666) const {
    const fs::path* root = Root(r.drive);
    if (r.device != Device::kNone || root == nullptr) return ::open(r.host.c_str(), flags, mode);
    return OpenBeneath(*root, Below(*root, r.host), flags, mode);
  }

  // The part of a host path below a drive's root.
  static fs::path Below(const fs::path& root, const fs::path& host) {
    fs::path::iterator rest;
    fs::path relative;
    if (!UnderRoot(root, host, rest)) return host.lexically_relative(root);
    for (; rest != host.end(); ++rest)
      if (!rest->empty()) relative /= *rest;
    return relative;
  }

  static Error OpenError(int errno_value) {
    return errno_value == EXDEV || errno_value == ELOOP ? kAccessDenied : FromErrno(errno_value);
  }

  // Whether a directory entry that is a link may be followed from the drive it was listed on.
  bool LinkStaysOnDrive(char drive, const fs::path& dir, std::string_view name) const {
    const fs::path* root = Root(drive);
    if (root == nullptr) return false;
    UniqueFd fd(OpenBeneath(*root, Below(*root, dir) / std::string(name), O_PATH, 0));
    return fd.get() >= 0;
  }

  Error OpenHost(const Resolved& r, std::uint8_t access, std::uint8_t share, int extra_flags, Handle& handle,
                 bool truncate = false) {
    auto file = std::make_unique<OpenFile>();
    file->drive = r.drive;
    file->host = r.host;
    file->access = access;
    file->device = r.device == Device::kNul;
    // A write-only handle still reads on the host where it may, so that it can take the shared
    // locks of the sharing modes.
    int flags = access == kOpenRead ? O_RDONLY : O_RDWR;
    flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK | extra_flags;
    int fd = OpenOnDrive(r, flags);
    if (fd < 0 && access == kOpenWrite && (errno == EACCES || errno == EPERM)) {
      flags = (flags & ~O_RDWR) | O_WRONLY;
      fd = OpenOnDrive(r, flags);
      file->readable_fd = false;
    }
    if (fd < 0) return OpenError(errno);
    file->fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (!file->device && !S_ISREG(st.st_mode))) {
      // Only regular files: a FIFO or a device reached through a path would hang or never end.
      ::close(fd);
      return kAccessDenied;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file->device && !Share(*file, share)) {
      ::close(fd);
      return kSharingViolation;
    }
    if (truncate && !file->device && ::ftruncate(fd, 0) != 0) {
      const int err = errno;
      ::close(fd);
      return FromErrno(err, IoOp::kWrite);
    }
    return Register(std::move(file), handle);
  }

  Error SetHostAttributes(const fs::path& host, const struct stat& st, std::uint8_t attribute) {
    const bool directory = S_ISDIR(st.st_mode);
    if (!directory) {
      mode_t mode = st.st_mode & 07777;
      if (attribute & kReadOnly) {
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
      } else if ((mode & S_IWUSR) == 0) {
        mode |= S_IWUSR;
      }
      if (mode != (st.st_mode & 07777) && ::chmod(host.c_str(), mode) != 0) return FromErrno(errno);
    }
    const std::uint8_t kept = attribute & (kHidden | kSystem | kArchive);
    const std::uint8_t usual = directory ? 0 : kArchive;
    if (kept == usual && !HasDosAttrib(host)) return kOk;
    const std::string value = FormatDosAttrib(static_cast<std::uint8_t>(kept | (attribute & kReadOnly) |
                                                                        (directory ? kDirectory : 0)));
    if (::setxattr(host.c_str(), kDosAttribName, value.data(), value.size(), 0) != 0) {
      // Without extended attributes only the archive bit is lost; hidden and system would be.
      if ((errno == ENOTSUP || errno == EOPNOTSUPP) && (kept & (kHidden | kSystem)) == 0) return kOk;
      return FromErrno(errno == ENOTSUP || errno == EOPNOTSUPP ? EACCES : errno);
    }
    return kOk;
  }

  // --- Searches.

  // Reads the stored attribute value of a listed entry through the listing's directory; it
  // changes nothing of this object, so the helpers may read several entries at once.
  static StoredRead ReadStored(const Listing& listing, const Listing::Entry& entry, bool use_getxattrat) {
    char value[256];
    StoredRead read;
    if (use_getxattrat) {
      XattrArgs args;
      args.value = reinterpret_cast<std::uintptr_t>(value);
      args.size = sizeof value;
      read.length = ::syscall(kGetXattrAt, listing.dir_fd.get(), entry.host_name.data(), 0, kDosAttribName, &args,
                              sizeof args);
      read.error = read.length < 0 ? errno : 0;
      read.no_getxattrat = read.error == ENOSYS;
    }
    // Without the call, or for an answer other than "none" or "not kept here", the full path
    // is asked, as it was before the call existed.
    if (!use_getxattrat || read.no_getxattrat ||
        (read.length < 0 && read.error != ENODATA && read.error != ENOTSUP && read.error != EOPNOTSUPP)) {
      read.length = ::getxattr((listing.dir / entry.host_name.data()).c_str(), kDosAttribName, value, sizeof value);
      read.error = read.length < 0 ? errno : 0;
    }
    read.bits = StoredBits(value, read.length);
    return read;
  }

  // The attributes a read of the entry's stored value gives it, the read noted for the entries
  // after it (a file system that keeps no extended attributes, a kernel without getxattrat)
  // and in the kept listing.
  std::uint8_t TakeStored(Listing& listing, const Listing::Entry& entry, const struct stat& st,
                          const StoredRead& read) {
    if (read.no_getxattrat) have_getxattrat = false;
    const bool unsupported = read.length < 0 && (read.error == ENOTSUP || read.error == EOPNOTSUPP);
    if (unsupported) listing.attributes_unsupported_on = st.st_dev;
    if (listing.kept != nullptr && (read.length >= 0 || read.error == ENODATA || unsupported))
      listing.kept->stored[entry.kept] = read.bits ? *read.bits : kNoneKept;
    return Attributes(st, read.bits);
  }

  // The attributes of a listed entry, its stored value read through the listing's directory.
  // `st` is the entry's status as just read, where `status_read`; a kept listing's value for it
  // then serves while the entry has not changed since the listing was made.
  std::uint8_t EntryAttributes(Listing& listing, const Listing::Entry& entry, const struct stat& st,
                               bool status_read = true) {
    if (const std::optional<std::uint8_t> known = KnownAttributes(listing, entry, st, status_read)) return *known;
    return TakeStored(listing, entry, st, ReadStored(listing, entry, have_getxattrat));
  }

  // The attributes of a listed entry where they are known without reading its stored value.
  static std::optional<std::uint8_t> KnownAttributes(const Listing& listing, const Listing::Entry& entry,
                                                     const struct stat& st, bool status_read = true) {
    const KeptListing* kept = listing.kept.get();
    if (kept != nullptr && status_read && kept->stored[entry.kept] != kNotRead &&
        Before(st.st_ctim, kept->listed_at)) {
      const std::uint8_t stored = kept->stored[entry.kept];
      return Attributes(st, stored == kNoneKept ? std::nullopt : std::optional<std::uint8_t>(stored));
    }
    // A file system that keeps no extended attributes says so for each of its files: once is
    // enough for the listing.
    if (listing.attributes_unsupported_on && *listing.attributes_unsupported_on == st.st_dev)
      return Attributes(st, std::nullopt);
    return std::nullopt;
  }

  // Whether a search for `wanted` goes on to an entry's attributes once its status is read.
  static bool Searchable(const struct stat& st, std::uint8_t wanted) {
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    // A directory's attributes always hold the directory bit, whatever it has stored.
    return !S_ISDIR(st.st_mode) || (wanted & kDirectory) != 0;
  }

  // The read of the entry at `at` made ahead of this find-next, if there is one. A find-next
  // that finds none reads the entries from `at` on together (their status, and their stored
  // values where needed), on the helpers at once, when enough of them are left; the find-nexts
  // after it take them in order. A change this process makes meanwhile drops them.
  const EntryRead* ReadAhead(Listing& listing, std::size_t at, std::uint8_t wanted) {
    const std::uint64_t changes = changes_made;
    if (at >= listing.ahead_from && at - listing.ahead_from < listing.ahead.size() &&
        listing.ahead_changes == changes) {
      EntryRead& read = listing.ahead[at - listing.ahead_from];
      if (read.taken) return nullptr;
      read.taken = true;
      return &read;
    }
    listing.ahead.clear();
    const std::size_t left = listing.entries.size() - at;
    if (left < kReadAheadLeast) return nullptr;
    listing.ahead.resize(std::min(left, kReadAhead));
    listing.ahead_from = at;
    listing.ahead_changes = changes;
    const bool use_getxattrat = have_getxattrat;
    reads.ForEach(listing.ahead.size(), [&](std::size_t i) {
      const Listing::Entry& entry = listing.entries[at + i];
      EntryRead& read = listing.ahead[i];
      if (entry.dot() || entry.dot_dot()) return;
      read.there = ::fstatat(listing.dir_fd.get(), entry.host_name.data(), &read.st, 0) == 0;
      if (!read.there || !Searchable(read.st, wanted) || KnownAttributes(listing, entry, read.st)) return;
      read.stored = ReadStored(listing, entry, use_getxattrat);
      read.stored_read = true;
    });
    listing.ahead[0].taken = true;
    return &listing.ahead[0];
  }

  // The status and attributes of a listed entry as it is now; false when it is gone since the
  // listing, is neither a file nor a directory, or has an attribute the search leaves out.
  bool ReadEntry(Listing& listing, const Listing::Entry& entry, std::uint8_t wanted, struct stat& st,
                 std::uint8_t& attribute, const EntryRead* ahead = nullptr) {
    const bool directories = (wanted & kDirectory) != 0;
    char value[256];
    if (entry.dot() || entry.dot_dot()) {
      // Directories both: a search for files passes them by without asking the host.
      if (!directories) return false;
      if (entry.dot()) {
        if (::fstat(listing.dir_fd.get(), &st) != 0) return false;
        attribute = Attributes(st, value, ::fgetxattr(listing.dir_fd.get(), kDosAttribName, value, sizeof value));
      } else {
        const fs::path parent = listing.dir.parent_path();
        if (::stat(parent.c_str(), &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) return false;
        attribute = HostAttributes(parent, st);
      }
    } else if (ahead != nullptr) {
      if (!ahead->there) return false;
      st = ahead->st;
      if (!Searchable(st, wanted)) return false;
      attribute = ahead->stored_read ? TakeStored(listing, entry, st, ahead->stored) : EntryAttributes(listing, entry, st);
    } else {
      if (::fstatat(listing.dir_fd.get(), entry.host_name.data(), &st, 0) != 0) return false;
      if (!Searchable(st, wanted)) return false;
      attribute = EntryAttributes(listing, entry, st);
    }
    return (attribute & (kHidden | kSystem | kDirectory) & ~wanted) == 0;
  }

  // `read_ahead`: a find-next, which may read the entries after its own with it (a find-first
  // reads its one entry alone: it is often the only one wanted).
  Error ListingNext(FindRecord& record, bool read_ahead) {
    const std::uint8_t slot = record.bytes[17];
    const std::uint32_t generation = static_cast<std::uint32_t>(record.bytes[18]) |
                                     static_cast<std::uint32_t>(record.bytes[19]) << 8 |
                                     static_cast<std::uint32_t>(record.bytes[20]) << 16;
    std::uint32_t position = static_cast<std::uint32_t>(record.bytes[13]) |
                             static_cast<std::uint32_t>(record.bytes[14]) << 8 |
                             static_cast<std::uint32_t>(record.bytes[15]) << 16 |
                             static_cast<std::uint32_t>(record.bytes[16]) << 24;
    if (slot >= kListingSlots) return kNoMoreFiles;
    Listing& listing = listings[slot];
    if (!listing.in_use || listing.generation != generation) return kNoMoreFiles;
    if (NotReady(listing.drive)) return kNotReady;
    listing.last_use = ++use_clock;
    const std::uint8_t wanted = record.bytes[12];
    while (position < listing.entries.size()) {
      const std::size_t at = position++;
      const Listing::Entry& entry = listing.entries[at];
      listing.handed_out = std::max<std::size_t>(listing.handed_out, position);
      struct stat st {};
      std::uint8_t attribute = 0;
      const EntryRead* ahead = read_ahead && !entry.dot() && !entry.dot_dot() ? ReadAhead(listing, at, wanted) : nullptr;
      if (!ReadEntry(listing, entry, wanted, st, attribute, ahead)) continue;
      const PackedDateTime when = PackTime(st.st_mtim.tv_sec);
      const std::uint32_t size = S_ISDIR(st.st_mode) ? 0 : ClampSize(st.st_size);
      record.bytes[13] = static_cast<std::uint8_t>(position);
      record.bytes[14] = static_cast<std::uint8_t>(position >> 8);
      record.bytes[15] = static_cast<std::uint8_t>(position >> 16);
      record.bytes[16] = static_cast<std::uint8_t>(position >> 24);
      record.bytes[21] = attribute;
      record.bytes[22] = static_cast<std::uint8_t>(when.time);
      record.bytes[23] = static_cast<std::uint8_t>(when.time >> 8);
      record.bytes[24] = static_cast<std::uint8_t>(when.date);
      record.bytes[25] = static_cast<std::uint8_t>(when.date >> 8);
      for (int i = 0; i < 4; ++i) record.bytes[26 + i] = static_cast<std::uint8_t>(size >> (8 * i));
      static_assert(std::tuple_size_v<decltype(entry.name)> == 43 - 30);  // the name and its zero byte
      std::copy(entry.name.begin(), entry.name.end(), record.bytes.begin() + 30);
      return kOk;
    }
    listing = Listing{};
    return kNoMoreFiles;
  }

  // The entries a search for `spec` goes through, in the order it hands them out, with the
  // directory they lie in open; kNoMoreFiles when there are none.
  Error OpenListing(std::string_view spec, std::uint8_t attribute, Listing& listing, Resolved& dir,
                    ShortName& wanted) {
    spec = Asciiz(spec);
    if (spec.empty()) return kPathNotFound;
    // The pattern is the text after the last separator; the rest names the directory.
    std::size_t cut = spec.find_last_of("\\/");
    std::string_view dir_text, pattern;
    if (cut != std::string_view::npos) {
      dir_text = spec.substr(0, cut + 1);
      pattern = spec.substr(cut + 1);
    } else if (spec.size() >= 2 && spec[1] == ':') {
      dir_text = spec.substr(0, 2);
      pattern = spec.substr(2);
    } else {
      pattern = spec;
    }
    // The directory itself: "." names the current one (of the drive given, if any).
    std::string dir_path(dir_text);
    if (dir_path.empty() || (dir_path.size() == 2 && dir_path[1] == ':')) dir_path.push_back('.');
    if (Error e = Resolve(dir_path, dir)) return e;
    for (const std::string& part : dir.parts)
      if (HasWildcards(part)) return kPathNotFound;
    if (!dir.dirs_exist || !dir.exists || dir.device != Device::kNone || !S_ISDIR(dir.st.st_mode))
      return kPathNotFound;
    if (Error e = IoFault(dir.host, IoOp::kRead)) return e;
    // A search for the volume label alone: these drives have none.
    if (attribute == kVolume) return kNoMoreFiles;

    wanted = SearchTemplate(pattern);
    listing.drive = dir.drive;
    listing.dir = dir.host;
    listing.root = dir.parts.empty();
    listing.dir_fd = UniqueFd(OpenOnDrive(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing.dir_fd.get() < 0) {
      const int err = errno;
      return err == ENOENT || err == EXDEV || err == ELOOP ? kPathNotFound : FromErrno(err, IoOp::kRead);
    }
    if (!listing.root) {
      for (bool dot_dot : {false, true})
        if (TemplateMatches(wanted, DotEntry(dot_dot)))
          listing.entries.emplace_back(dot_dot ? ".." : ".", dot_dot ? ".." : ".");
    }
    const std::size_t dots = listing.entries.size();
    const bool every_name = std::all_of(wanted.begin(), wanted.end(), [](char c) { return c == '?'; });
    const timespec listed_at = CoarseNow();
    struct stat own {};
    const bool keepable = ::fstat(listing.dir_fd.get(), &own) == 0 && StampsFinely(listing.dir_fd.get(), own.st_dev);
    if (keepable) {
      if (std::shared_ptr<KeptListing> kept = KeptFor(own)) {
        for (std::uint32_t i = 0; i < kept->entries.size(); ++i) {
          const Listing::Entry& entry = kept->entries[i];
          if (!every_name) {
            const std::optional<ShortName> short_name = ToShortName(entry.name.data());
            if (!short_name || !TemplateMatches(wanted, *short_name)) continue;
          }
          listing.entries.push_back(entry);
        }
        listing.kept = std::move(kept);
        return listing.entries.empty() ? kNoMoreFiles : kOk;
      }
    }
    ++faults.listings;
    // A link is listed by where it leads, which can change while its directory does not.
    bool links = false;
    // The entries straight from the kernel into the listing; the descriptor stays for the
    // find-nexts, which read each entry in it.
    alignas(8) char buffer[32 * 1024];
    for (;;) {
      const ssize_t length = ::getdents64(listing.dir_fd.get(), buffer, sizeof buffer);
      if (length < 0) return FromErrno(errno, IoOp::kRead);
      if (length == 0) break;
      for (ssize_t at = 0; at < length;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
        at += entry->d_reclen;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::optional<ShortName> short_name = ToShortName(name);
        if (!short_name || !TemplateMatches(wanted, *short_name)) continue;
        const std::string display = DisplayName(*short_name);
        if (DeviceOf(display) != Device::kNone) continue;  // DOS opens the device instead
        // A link is listed only where it may be followed.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
          links = true;
          if (IsLink(listing.dir_fd.get(), name) && !LinkStaysOnDrive(dir.drive, dir.host, name)) continue;
        }
        listing.entries.emplace_back(display, name, entry->d_type);
      }
    }
    // Byte order of the DOS names; of spellings equal after upper-casing the least one, which
    // is the one an open reaches (an exact upper-case name is the least of them).
    const auto first = listing.entries.begin() + static_cast<std::ptrdiff_t>(dots);
    std::sort(first, listing.entries.end(), [](const Listing::Entry& a, const Listing::Entry& b) {
      const int by_name = std::memcmp(a.name.data(), b.name.data(), a.name.size());
      return by_name != 0 ? by_name < 0 : std::memcmp(a.host_name.data(), b.host_name.data(), a.host_name.size()) < 0;
    });
    listing.entries.erase(std::unique(first, listing.entries.end(),
                                      [](const Listing::Entry& a, const Listing::Entry& b) {
                                        return std::memcmp(a.name.data(), b.name.data(), a.name.size()) == 0;
                                      }),
                          listing.entries.end());
    if (keepable && every_name && !links && Before(own.st_mtim, listed_at) && Before(own.st_ctim, listed_at))
      Keep(listing, dots, own, listed_at);
    return listing.entries.empty() ? kNoMoreFiles : kOk;
  }

  // Whether the file system on `device` stamps its changes with this machine's clock to the
  // tick, so that a kept listing or attribute value can be told current by the times alone.
  bool StampsFinely(int fd, dev_t device) {
    if (auto it = stamps_finely.find(device); it != stamps_finely.end()) return it->second;
    struct statfs fs {};
    bool finely = false;
    if (::fstatfs(fd, &fs) == 0) {
      const auto type = static_cast<unsigned long>(fs.f_type);
      finely = type == EXT4_SUPER_MAGIC || type == TMPFS_MAGIC || type == XFS_SUPER_MAGIC || type == BTRFS_SUPER_MAGIC;
    }
    stamps_finely.emplace(device, finely);
    return finely;
  }

  // The kept listing of the directory `own` describes, while it is current; a stale one goes.
  std::shared_ptr<KeptListing> KeptFor(const struct stat& own) {
    const auto it = kept_listings.find({own.st_dev, own.st_ino});
    if (it == kept_listings.end()) return nullptr;
    const KeptListing& kept = *it->second;
    if (!SameTime(kept.mtime, own.st_mtim) || !SameTime(kept.ctime, own.st_ctim)) {
      kept_entries -= kept.entries.size();
      kept_listings.erase(it);
      return nullptr;
    }
    it->second->last_use = ++use_clock;
    return it->second;
  }

  // Keeps the entries of a fresh listing past "." and ".." for the later searches of the run,
  // making room by dropping those used longest ago.
  void Keep(Listing& listing, std::size_t dots, const struct stat& own, const timespec& listed_at) {
    const std::size_t count = listing.entries.size() - dots;
    if (count > kKeptEntries) return;
    while (kept_entries + count > kKeptEntries) {
      auto oldest = std::min_element(kept_listings.begin(), kept_listings.end(), [](const auto& a, const auto& b) {
        return a.second->last_use < b.second->last_use;
      });
      kept_entries -= oldest->second->entries.size();
      kept_listings.erase(oldest);
    }
    auto kept = std::make_shared<KeptListing>();
    kept->mtime = own.st_mtim;
    kept->ctime = own.st_ctim;
    kept->listed_at = listed_at;
    kept->last_use = ++use_clock;
    for (std::size_t i = dots; i < listing.entries.size(); ++i) listing.entries[i].kept = static_cast<std::uint32_t>(i - dots);
    kept->entries.assign(listing.entries.begin() + static_cast<std::ptrdiff_t>(dots), listing.entries.end());
    kept->stored.assign(count, kNotRead);
    kept_entries += count;
    if (auto [it, fresh] = kept_listings.try_emplace({own.st_dev, own.st_ino}, kept); !fresh) {
      kept_entries -= it->second->entries.size();
      it->second = kept;
    }
    listing.kept = std::move(kept);
  }

  Error FindFirst(std::string_view spec, std::uint8_t attribute, FindRecord& record) {
    Listing listing;
    Resolved dir;
    ShortName wanted;
    if (Error e = OpenListing(spec, attribute, listing, dir, wanted)) return e;

    // A free slot, else one whose every entry went out already (a look for one file, left
    // there), else the one used longest ago: a walk that saved its place keeps its listing
    // while it looks for files elsewhere.
    std::size_t slot = 0;
    auto spent = [](const Listing& l) { return l.handed_out >= l.entries.size(); };
    for (std::size_t i = 0; i < listings.size(); ++i) {
      if (!listings[i].in_use) {
        slot = i;
        break;
      }
      const bool better = spent(listings[i]) != spent(listings[slot])
                              ? spent(listings[i])
                              : listings[i].last_use < listings[slot].last_use;
      if (better) slot = i;
    }
    listing.in_use = true;
    listing.generation = next_generation;
    next_generation = (next_generation + 1) & kGenerationMask;
    if (next_generation == 0) next_generation = 1;
    listing.last_use = ++use_clock;
    listings[slot] = std::move(listing);

    FindRecord next = record;
    next.bytes[0] = static_cast<std::uint8_t>(dir.drive - 'A' + 1);
    std::copy(wanted.begin(), wanted.end(), next.bytes.begin() + 1);
    next.bytes[12] = attribute;
    std::fill(next.bytes.begin() + 13, next.bytes.begin() + 17, 0);
    next.bytes[17] = static_cast<std::uint8_t>(slot);
    next.bytes[18] = static_cast<std::uint8_t>(listings[slot].generation);
    next.bytes[19] = static_cast<std::uint8_t>(listings[slot].generation >> 8);
    next.bytes[20] = static_cast<std::uint8_t>(listings[slot].generation >> 16);
    const Error e = ListingNext(next, false);
    if (e == kOk) record = next;
    return e;
  }

  // What a search for directories under `spec` and its find-nexts hand out, without a search
  // slot. A plain file (as the kernel's listing names it) is asked only for its stored hidden
  // and system bits, which decide whether the search hands it out; everything else is read as
  // a find-next reads it.
  Error FindSubdirectories(std::string_view spec, SubdirectoryListing& found) {
    found = SubdirectoryListing{};
    Listing listing;
    Resolved dir;
    ShortName wanted;
    if (Error e = OpenListing(spec, kDirectory, listing, dir, wanted)) return e;
    struct stat own {};
    if (::fstat(listing.dir_fd.get(), &own) != 0) return FromErrno(errno, IoOp::kRead);
    found.identity = {static_cast<std::uint64_t>(own.st_dev), static_cast<std::uint64_t>(own.st_ino)};
    // The plain files' stored values, read on the helpers at once; each then counts in order.
    // The first is read alone: a file system that keeps no extended attributes, or a kernel
    // without getxattrat, says so at once, and the others are not asked in vain.
    const auto plain = [](const Listing::Entry& entry) { return entry.type == DT_REG && !entry.dot() && !entry.dot_dot(); };
    std::vector<StoredRead> stored(listing.entries.size());
    const auto first = std::find_if(listing.entries.begin(), listing.entries.end(), plain);
    if (first != listing.entries.end()) {
      const std::size_t f = static_cast<std::size_t>(first - listing.entries.begin());
      stored[f] = ReadStored(listing, *first, have_getxattrat);
      const bool unsupported =
          stored[f].length < 0 && (stored[f].error == ENOTSUP || stored[f].error == EOPNOTSUPP);
      const bool use_getxattrat = have_getxattrat && !stored[f].no_getxattrat;
      reads.ForEach(listing.entries.size(), [&](std::size_t i) {
        if (i == f || !plain(listing.entries[i])) return;
        stored[i] = unsupported ? stored[f] : ReadStored(listing, listing.entries[i], use_getxattrat);
      });
    }
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
      const Listing::Entry& entry = listing.entries[i];
      struct stat st {};
      std::uint8_t attribute = 0;
      if (plain(entry)) {
        st.st_mode = S_IFREG | S_IWUSR;
        st.st_dev = own.st_dev;
        attribute = TakeStored(listing, entry, st, stored[i]);
        if ((attribute & (kHidden | kSystem)) != 0) continue;
      } else if (!ReadEntry(listing, entry, kDirectory, st, attribute)) {
        continue;
      }
      ++found.entries;
      if (entry.dot() || entry.dot_dot()) continue;
      found.holds_entries = true;
      if ((attribute & kDirectory) != 0) found.directories.emplace_back(entry.name.data());
    }
    return found.entries == 0 ? kNoMoreFiles : kOk;
  }

  // --- Whole-file replacement.

  // Why replacing the file `r` names (with a copy of `model`, when there is one) would be
  // refused; empty when it would not.
  std::string ReplaceRefusal(const Resolved& r, const Model* model) const {
    if (r.parts.empty() || !r.dirs_exist || r.device != Device::kNone) return {};
    const fs::path dir = r.host.parent_path();
    const std::vector<std::string> dir_parts(r.parts.begin(), r.parts.end() - 1);
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM)) {
      struct stat dir_st {};
      if (::stat(dir.c_str(), &dir_st) != 0) return {};
      return "cannot write in " + FullNameOf(r.drive, dir_parts) + ", which belongs to " + UserText(dir_st.st_uid) +
             " and " + GroupText(dir_st.st_gid) + ": run as " + UserText(dir_st.st_uid) +
             ", or make the board group-writable";
    }
    const std::string name = FullNameOf(r.drive, r.parts);
    if (model != nullptr) return OwnershipRefusal("copy " + model->name + " to " + name, model->name, model->st, dir);
    if (!r.exists || !S_ISREG(r.st.st_mode)) return {};
    return OwnershipRefusal("replace " + name, name, r.st, dir);
  }

  Error CommitReplacements(const std::vector<std::pair<std::string, std::string>>& temp_to_target) {
    struct Step {
      fs::path temp;
      fs::path target;
      bool target_exists = false;
      struct stat target_st {};
      std::optional<Model> model;
    };
    std::vector<Step> steps;
    for (const auto& [temp, target] : temp_to_target) {
      Step step;
      if (auto it = replacements.find(temp); it != replacements.end()) {
        step.temp = it->second.host;
        step.model = it->second.model;
      } else {
        Resolved t;
        if (Error e = Resolve(temp, t)) return e;
        if (Error e = NeedFile(t)) return e;
        step.temp = t.host;
      }
      Resolved r;
      if (Error e = Resolve(target, r)) return e;
      if (!r.dirs_exist) return kPathNotFound;
      if (r.device != Device::kNone || (!r.parts.empty() && HasWildcards(r.parts.back()))) return kAccessDenied;
      if (r.parts.empty()) return kAccessDenied;
      if (WriteProtected(r.drive)) return kWriteProtected;
      if (r.exists && (S_ISDIR(r.st.st_mode) || ReadOnly(r.st))) return kAccessDenied;
      // The file may have changed hands since its replacement was begun.
      if (!ReplaceRefusal(r, step.model ? &*step.model : nullptr).empty()) return kAccessDenied;
      step.target = r.host;
      step.target_exists = r.exists;
      step.target_st = r.st;
      steps.push_back(std::move(step));
    }
    // Everything written and given its place's group, mode and attributes before the first rename.
    for (const Step& step : steps) {
      if (Error e = IoFault(step.temp, IoOp::kWrite)) return e;
      if (Error e = IoFault(step.target, IoOp::kWrite)) return e;
      if (Error e = Count(OpKind::kFlush, false)) return e;
      const int fd = ::open(step.temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) return FromErrno(errno);
      const Error e = TakePlace(fd, step.target, step.target_exists ? &step.target_st : nullptr,
                                step.model ? &step.model->st : nullptr);
      ::close(fd);
      if (e) return e;
    }
    // A set is renamed one file after another: a run stopped between two renames leaves part
    // of the set new, and the program that owns the set makes it whole on its next run.
    for (const Step& step : steps) {
      if (Error e = Count(OpKind::kRename, true)) return e;
      if (::rename(step.temp.c_str(), step.target.c_str()) != 0) return FromErrno(errno, IoOp::kWrite);
      if (faults.renamed) faults.renamed(step.target);
    }
    std::vector<fs::path> dirs;
    for (const Step& step : steps) {
      fs::path dir = step.target.parent_path();
      if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(std::move(dir));
    }
    for (const fs::path& dir : dirs) FsyncDirectory(dir);
    for (const auto& [temp, target] : temp_to_target) replacements.erase(temp);
    return kOk;
  }

  // Flushes a written replacement and gives it what the file it stands for had: the group and
  // mode of the copied file or else of the old one (the owner too, where root may give it), the
  // old file's stored DOS attributes; a file new in its place is shared as its directory is.
  static Error TakePlace(int fd, const fs::path& target, const struct stat* old, const struct stat* model) {
    if (::fsync(fd) != 0 && errno != EINVAL) return FlushError(errno);
    return Fit(fd, target, old, model);
  }

  // TakePlace without the flush.
  static Error Fit(int fd, const fs::path& target, const struct stat* old, const struct stat* model) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return FromErrno(errno);
    const struct stat* like = model != nullptr ? model : old;
    if (like == nullptr) {
      ShareWithDirectoryGroup(fd, target.parent_path());
      return kOk;
    }
    const uid_t owner = ::geteuid() == 0 ? like->st_uid : static_cast<uid_t>(-1);
    if (((owner != static_cast<uid_t>(-1) && st.st_uid != owner) || st.st_gid != like->st_gid) &&
        ::fchown(fd, owner, like->st_gid) != 0)
      return FromErrno(errno);
    // After the owner and group: a change of them clears the set-ID bits.
    if (::fchmod(fd, like->st_mode & 07777) != 0) return FromErrno(errno);
    if (old != nullptr) {
      char value[256];
      const ssize_t length = ::getxattr(target.c_str(), kDosAttribName, value, sizeof value);
      if (length >= 0 && ::fsetxattr(fd, kDosAttribName, value, static_cast<std::size_t>(length), 0) != 0 &&
          errno != ENOTSUP && errno != EOPNOTSUPP)
        return FromErrno(errno);
    }
    return kOk;
  }
};

Error FitForPlace(int fd, const fs::path& target) {
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  return Dos::Impl::Fit(fd, target, exists ? &st : nullptr, nullptr);
}

// --- Dos.

Dos::Dos(DriveMap drives, fs::path host_cwd, fs::path lock_dir) : impl_(std::make_unique<Impl>()) {
  impl_->drives = std::move(drives);
  host_cwd = host_cwd.lexically_normal();
  for (auto& [letter, root] : impl_->drives.roots)
    root = (root.is_relative() ? host_cwd / root : root).lexically_normal();
  impl_->lock_dir = std::move(lock_dir);
  impl_->host_cwd = host_cwd;
  // The drive whose root is the longest prefix of the working directory, C: before the rest on
  // a tie; its current directory is the rest of the path.
  char best = 0;
  std::size_t best_depth = 0;
  for (const auto& [letter, root] : impl_->drives.roots) {
    std::size_t depth = 0;
    if (!IsPrefix(root, host_cwd, depth)) continue;
    if (best == 0 || depth > best_depth || (depth == best_depth && letter == 'C' && best != 'C')) {
      best = letter;
      best_depth = depth;
    }
  }
  if (best != 0) {
    impl_->current_drive = best;
    auto& parts = impl_->cwd[static_cast<std::size_t>(best - 'A')];
    std::size_t i = 0;
    for (const fs::path& part : host_cwd) {
      if (part.empty() || part == "/") continue;
      if (i++ < best_depth - (impl_->drives.roots[best].has_root_directory() ? 1 : 0)) continue;
      parts.push_back(part.string());
    }
  } else {
    impl_->current_drive = impl_->drives.roots.count('C') || impl_->drives.roots.empty()
                               ? 'C'
                               : impl_->drives.roots.begin()->first;
  }
}

Dos::~Dos() {
  for (auto& file : impl_->handles)
    if (file) ::close(file->fd);
  for (auto& [name, fd] : impl_->named_locks) ::close(fd);
  // Replacements never committed leave nothing behind.
  for (auto& [temp, replacement] : impl_->replacements) ::unlink(replacement.host.c_str());
}

Error Dos::Open(std::string_view path, std::uint8_t mode, Handle& handle) {
  Impl& m = *impl_;
  const std::uint8_t access = mode & 0x07;
  const std::uint8_t share = (mode >> 4) & 0x07;
  if (access > kOpenReadWrite || share > (kShareDenyNone >> 4)) return m.Note(kInvalidAccess);
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (Error e = Impl::NeedFile(r)) return m.Note(e);
  if (r.parts.empty() || S_ISDIR(r.st.st_mode)) return m.Note(kAccessDenied);
  if (access != kOpenRead && r.device == Device::kNone) {
    if (m.WriteProtected(r.drive)) return m.Note(kWriteProtected);
    if (Impl::ReadOnly(r.st)) return m.Note(kAccessDenied);
  }
  if (Error e = m.IoFault(r.host, IoOp::kOther)) return m.Note(e);
  if (Error e = m.Count(OpKind::kOpen, false)) return m.Note(e);
  return m.Note(m.OpenHost(r, access, share, 0, handle));
}

Error Dos::Create(std::string_view path, std::uint8_t attribute, Handle& handle) {
  Impl& m = *impl_;
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (!r.dirs_exist) return m.Note(kPathNotFound);
  if (r.device == Device::kOther || r.parts.empty()) return m.Note(kAccessDenied);
  if (HasWildcards(r.parts.back())) return m.Note(kPathNotFound);
  if (r.device == Device::kNul) return m.Note(m.OpenHost(r, kOpenReadWrite, 0, 0, handle));
  if (m.WriteProtected(r.drive)) return m.Note(kWriteProtected);
  if (r.exists && (S_ISDIR(r.st.st_mode) || Impl::ReadOnly(r.st))) return m.Note(kAccessDenied);
  if (Error e = m.IoFault(r.host, IoOp::kOther)) return m.Note(e);
  if (Error e = m.Count(OpKind::kOpen, true)) return m.Note(e);
  if (Error e = m.OpenHost(r, kOpenReadWrite, 0, O_CREAT, handle, true)) return m.Note(e);
  if (!r.exists) ShareWithDirectoryGroup(m.Get(handle)->fd, r.host.parent_path());
  if ((attribute & (kReadOnly | kHidden | kSystem)) || (r.exists && HasDosAttrib(r.host))) {
    struct stat st {};
    if (::stat(r.host.c_str(), &st) == 0)
      m.SetHostAttributes(r.host, st, static_cast<std::uint8_t>(attribute | kArchive));
  }
  return kOk;
}

Error Dos::CreateNew(std::string_view path, std::uint8_t attribute, Handle& handle) {
  Impl& m = *impl_;
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (!r.dirs_exist) return m.Note(kPathNotFound);
  if (r.device != Device::kNone || r.parts.empty()) return m.Note(kAccessDenied);
  if (HasWildcards(r.parts.back())) return m.Note(kPathNotFound);
  if (r.exists) return m.Note(kFileExists);
  if (m.WriteProtected(r.drive)) return m.Note(kWriteProtected);
  if (Error e = m.IoFault(r.host, IoOp::kOther)) return m.Note(e);
  if (Error e = m.Count(OpKind::kOpen, true)) return m.Note(e);
  Error e = m.OpenHost(r, kOpenReadWrite, 0, O_CREAT | O_EXCL, handle);
  if (e == kAccessDenied && ::access(r.host.c_str(), F_OK) == 0) e = kFileExists;
  if (e) return m.Note(e);
  ShareWithDirectoryGroup(m.Get(handle)->fd, r.host.parent_path());
  if (attribute & (kReadOnly | kHidden | kSystem)) {
    struct stat st {};
    if (::stat(r.host.c_str(), &st) == 0)
      m.SetHostAttributes(r.host, st, static_cast<std::uint8_t>(attribute | kArchive));
  }
  return kOk;
}

Error Dos::Read(Handle handle, void* buffer, std::size_t count, std::size_t& read) {
  Impl& m = *impl_;
  read = 0;
  Impl::OpenFile* f = m.Get(handle);
  if (f == nullptr) return m.Note(kInvalidHandle);
  if (m.NotReady(f->drive) && !f->device) return m.Note(kNotReady);
  if (f->access == kOpenWrite) return m.Note(kAccessDenied);
  if (Error e = m.IoFault(f->host, IoOp::kRead)) return m.Note(e);
  if (Error e = m.Count(OpKind::kRead, false)) return m.Note(e);
  auto* bytes = static_cast<char*>(buffer);
  // The 32-bit file pointer ends the file DOS sees at 4 GiB - 1.
  if (!f->device) {
    const off_t position = ::lseek(f->fd, 0, SEEK_CUR);
    if (position >= static_cast<off_t>(kMaxDosSize)) return kOk;
    if (position >= 0) count = std::min<std::uint64_t>(count, kMaxDosSize - static_cast<std::uint64_t>(position));
  }
  while (read < count) {
    const ssize_t n = ::read(f->fd, bytes + read, count - read);
    if (n < 0) {
      if (errno == EINTR) continue;
      return m.Note(FromErrno(errno, IoOp::kRead));
    }
    if (n == 0) break;
    read += static_cast<std::size_t>(n);
  }
  return kOk;
}

Error Dos::Write(Handle handle, const void* buffer, std::size_t count, std::size_t& written) {
  Impl& m = *impl_;
  written = 0;
  Impl::OpenFile* f = m.Get(handle);
  if (f == nullptr) return m.Note(kInvalidHandle);
  if (f->device) {
    written = count;
    return kOk;
  }
  if (m.NotReady(f->drive)) return m.Note(kNotReady);
  if (f->access == kOpenRead) return m.Note(kAccessDenied);
  if (m.WriteProtected(f->drive)) return m.Note(kWriteProtected);
  if (Error e = m.IoFault(f->host, IoOp::kWrite)) return m.Note(e);
  if (Error e = m.Count(OpKind::kWrite, true)) return e == kDiskFull ? kOk : m.Note(e);
  const off_t position = ::lseek(f->fd, 0, SEEK_CUR);
  if (count == 0) {
    // DOS's way of cutting a file: a write of nothing ends it here.
    if (position < 0 || ::ftruncate(f->fd, position) != 0) return m.Note(FromErrno(errno, IoOp::kWrite));
    f->written_after_fixed = true;
    return kOk;
  }
  std::size_t limit = count;
  // A DOS file ends below 4 GiB: what would go past that does not fit, as on a full disk.
  if (position >= 0) {
    const std::uint64_t room = static_cast<std::uint64_t>(position) >= kMaxDosSize
                                   ? 0
                                   : kMaxDosSize - static_cast<std::uint64_t>(position);
    if (limit > room) limit = static_cast<std::size_t>(room);
  }
  if (m.faults.bytes_left && limit > *m.faults.bytes_left) limit = static_cast<std::size_t>(*m.faults.bytes_left);
  const auto* bytes = static_cast<const char*>(buffer);
  Error e = kOk;
  while (written < limit) {
    const ssize_t n = ::write(f->fd, bytes + written, limit - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full disk (or quota) is a short write, as DOS reported it.
      if (errno != ENOSPC && errno != EDQUOT && errno != EFBIG) e = FromErrno(errno, IoOp::kWrite);
      break;
    }
    if (n == 0) break;
    written += static_cast<std::size_t>(n);
  }
  if (m.faults.bytes_left) *m.faults.bytes_left -= std::min<std::uint64_t>(written, *m.faults.bytes_left);
  if (written) f->written_after_fixed = true;
  return m.Note(e);
}

Error Dos::Seek(Handle handle, std::int64_t offset, int whence, std::uint32_t& position) {
  Impl& m = *impl_;
  Impl::OpenFile* f = m.Get(handle);
  if (f == nullptr) return m.Note(kInvalidHandle);
  if (whence < 0 || whence > 2) return m.Note(kInvalidFunction);
  if (m.NotReady(f->drive) && !f->device) return m.Note(kNotReady);
  std::int64_t base = 0;
  if (whence == 1) {
    base = ::lseek(f->fd, 0, SEEK_CUR);
  } else if (whence == 2) {
    struct stat st {};
    if (::fstat(f->fd, &st) != 0) return m.Note(FromErrno(errno));
    base = std::min<std::int64_t>(st.st_size, kMaxDosSize);  // the size DOS sees
  }
  if (base < 0) return m.Note(FromErrno(errno));
  // DOS's file pointer is 32 bits: a position before the start wraps as it did there.
  const auto target =
      static_cast<std::uint32_t>((static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(offset)) & 0xFFFFFFFFu);
  if (::lseek(f->fd, static_cast<off_t>(target), SEEK_SET) < 0) return m.Note(FromErrno(errno));
  position = target;
  return kOk;
}

Error Dos::Close(Handle handle) {
  Impl& m = *impl_;
  Impl::OpenFile* f = m.Get(handle);
  if (f == nullptr) return m.Note(kInvalidHandle);
  std::unique_ptr<Impl::OpenFile> file = std::move(m.handles[static_cast<std::size_t>(handle - kFirstHandle)]);
  while (!m.handles.empty() && !m.handles.back()) m.handles.pop_back();
  if (file->fixed_time && file->written_after_fixed) {
    // The date a program set stays, as DOS kept it through later writes to the handle.
    const timespec times[2] = {{0, UTIME_OMIT}, {*file->fixed_time, 0}};
    ::futimens(file->fd, times);
    ++m.changes_made;  // a change too: entries read ahead before it are read again
  }
  const Error injected = file->device ? kOk : m.Count(OpKind::kClose, false);
  if (::close(file->fd) != 0 && errno != EINTR) return m.Note(FlushError(errno));
  return m.Note(injected);
}

Error Dos::Commit(Handle handle) {
  Impl& m = *impl_;
  Impl::OpenFile* f = m.Get(handle);
  if (f == nullptr) return m.Note(kInvalidHandle);
  if (f->device) return kOk;
  if (m.NotReady(f->drive)) return m.Note(kNotReady);
  if (Error e = m.Count(OpKind::kFlush, false)) return m.Note(e);
  if (::fsync(f->fd) != 0 && errno != EINVAL) return m.Note(FlushError(errno));
  return kOk;
}

void Dos::BeginWriteback(Handle handle) {
  const Impl::OpenFile* f = impl_->Get(handle);
  if (f == nullptr || f->device) return;
  ::sync_file_range(f->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

Error Dos::GetFileTime(Handle handle, PackedDateTime& when) {
  Impl& m = *impl_;
  Impl::OpenFile* f = m.Get(handle);
  if (f == nullptr) return m.Note(kInvalidHandle);
  if (m.NotReady(f->drive) && !f->device) return m.Note(kNotReady);
  if (f->fixed_time) {
    when = PackTime(*f->fixed_time);
    return kOk;
  }
  struct stat st {};
  if (::fstat(f->fd, &st) != 0) return m.Note(FromErrno(errno));
  when = PackTime(st.st_mtim.tv_sec);
  return kOk;
}

Error Dos::SetFileTime(Handle handle, PackedDateTime when) {
  Impl& m = *impl_;
  Impl::OpenFile* f = m.Get(handle);
  if (f == nullptr) return m.Note(kInvalidHandle);
  if (f->device) return kOk;
  if (m.NotReady(f->drive)) return m.Note(kNotReady);
  if (m.WriteProtected(f->drive)) return m.Note(kWriteProtected);
  if (Error e = m.Count(OpKind::kSetTime, true)) return m.Note(e);
  const std::time_t seconds = UnpackTime(when);
  const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
  if (::futimens(f->fd, times) != 0) return m.Note(FromErrno(errno));
  f->fixed_time = seconds;
  f->written_after_fixed = false;
  return kOk;
}

Error Dos::FileSize(Handle handle, std::uint32_t& size) {
  Impl& m = *impl_;
  Impl::OpenFile* f = m.Get(handle);
  if (f == nullptr) return m.Note(kInvalidHandle);
  if (m.NotReady(f->drive) && !f->device) return m.Note(kNotReady);
  struct stat st {};
  if (::fstat(f->fd, &st) != 0) return m.Note(FromErrno(errno));
  size = f->device ? 0 : ClampSize(st.st_size);
  return kOk;
}

Error Dos::Identify(Handle handle, FileIdentity& identity) {
  Impl& m = *impl_;
  Impl::OpenFile* f = m.Get(handle);
  if (f == nullptr) return m.Note(kInvalidHandle);
  struct stat st {};
  if (::fstat(f->fd, &st) != 0) return m.Note(FromErrno(errno));
  identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return kOk;
}

Error Dos::EmptyIfUnchanged(std::string_view path, std::uint32_t expected, EmptyOutcome& outcome) {
  Impl& m = *impl_;
  outcome = EmptyOutcome::kChanged;
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (Error e = Impl::NeedFile(r)) return m.Note(e);
  if (r.device != Device::kNone || S_ISDIR(r.st.st_mode)) return m.Note(kAccessDenied);
  if (m.WriteProtected(r.drive)) return m.Note(kWriteProtected);
  if (Impl::ReadOnly(r.st)) return m.Note(kAccessDenied);
  if (Error e = m.IoFault(r.host, IoOp::kWrite)) return m.Note(e);
  if (Error e = m.Count(OpKind::kWrite, true)) return m.Note(e);
  UniqueFd fd(m.OpenOnDrive(r, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return m.Note(Impl::OpenError(errno));
  // A write lease stands only while no other open of the file exists, and an open made while it
  // stands waits for its release: between the size check and the cut nobody can write. Its
  // break is announced by SIGIO, which would end the process: ignored while the lease stands.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGIO, &ignore, &old);
  bool leased = ::fcntl(fd.get(), F_SETLEASE, F_WRLCK) == 0;
  const int lease_error = leased ? 0 : errno;
  Error e = kOk;
  struct stat st {};
  if (!leased && (lease_error == EAGAIN || lease_error == EBUSY)) {
    outcome = EmptyOutcome::kHeldOpen;
  } else if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    e = FromErrno(errno ? errno : EACCES);
  } else if (static_cast<std::uint64_t>(st.st_size) != expected) {
    outcome = EmptyOutcome::kChanged;
  } else if (st.st_size == 0) {
    outcome = EmptyOutcome::kEmptied;
  } else if (::ftruncate(fd.get(), 0) != 0 || (::fsync(fd.get()) != 0 && errno != EINVAL)) {
    e = FromErrno(errno, IoOp::kWrite);
  } else {
    outcome = EmptyOutcome::kEmptied;
  }
  if (leased) ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
  ::sigaction(SIGIO, &old, nullptr);
  return m.Note(e);
}

Error Dos::LockRegion(Handle handle, std::uint32_t offset, std::uint32_t length) {
  Impl& m = *impl_;
  Impl::OpenFile* f = m.Get(handle);
  if (f == nullptr) return m.Note(kInvalidHandle);
  if (f->device || length == 0) return kOk;
  if (m.NotReady(f->drive)) return m.Note(kNotReady);
  const std::uint64_t end = std::uint64_t{offset} + length;
  for (const auto& [start, size] : f->locks)
    if (offset < std::uint64_t{start} + size && start < end) return m.Note(kLockViolation);
  // Exclusive as DOS's locks were: a write lock where the handle can write, else a shared lock
  // that stands only when no other open holds any lock on the region.
  if (f->access != kOpenRead) {
    if (LockMarker(f->fd, F_WRLCK, offset, length) != 0)
      return m.Note(errno == EAGAIN || errno == EACCES ? kLockViolation : FromErrno(errno));
  } else {
    if (LockMarker(f->fd, F_RDLCK, offset, length) != 0)
      return m.Note(errno == EAGAIN || errno == EACCES ? kLockViolation : FromErrno(errno));
    if (OthersHold(f->fd, offset, length)) {
      LockMarker(f->fd, F_UNLCK, offset, length);
      return m.Note(kLockViolation);
    }
  }
  f->locks.emplace_back(offset, length);
  return kOk;
}

Error Dos::UnlockRegion(Handle handle, std::uint32_t offset, std::uint32_t length) {
  Impl& m = *impl_;
  Impl::OpenFile* f = m.Get(handle);
  if (f == nullptr) return m.Note(kInvalidHandle);
  if (f->device || length == 0) return kOk;
  if (m.NotReady(f->drive)) return m.Note(kNotReady);
  // Only a region locked as one, as DOS required.
  auto it = std::find(f->locks.begin(), f->locks.end(), std::make_pair(offset, length));
  if (it == f->locks.end()) return m.Note(kLockViolation);
  if (LockMarker(f->fd, F_UNLCK, offset, length) != 0) return m.Note(FromErrno(errno));
  f->locks.erase(it);
  return kOk;
}

Error Dos::Delete(std::string_view path) {
  Impl& m = *impl_;
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (Error e = Impl::NeedFile(r)) return m.Note(e);
  if (r.device != Device::kNone || r.parts.empty() || S_ISDIR(r.st.st_mode)) return m.Note(kAccessDenied);
  if (m.WriteProtected(r.drive)) return m.Note(kWriteProtected);
  if (Impl::ReadOnly(r.st)) return m.Note(kAccessDenied);
  if (Error e = m.IoFault(r.host, IoOp::kWrite)) return m.Note(e);
  if (Error e = m.Count(OpKind::kDelete, true)) return m.Note(e);
  if (::unlink(r.host.c_str()) != 0) return m.Note(FromErrno(errno, IoOp::kWrite));
  return kOk;
}

Error Dos::CopyLink(std::string_view from, std::string_view to, bool& linked) {
  Impl& m = *impl_;
  linked = false;
  Impl::Resolved a, b;
  if (Error e = m.Resolve(from, a)) return m.Note(e);
  if (Error e = Impl::NeedFile(a)) return m.Note(e);
  if (a.device != Device::kNone || a.parts.empty()) return kOk;
  struct stat st {};
  if (::lstat(a.host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return kOk;
  if (!m.LinkStaysOnDrive(a.drive, a.host.parent_path(), a.host.filename().string())) return m.Note(kAccessDenied);
  char text[PATH_MAX];
  const ssize_t n = ::readlink(a.host.c_str(), text, sizeof text - 1);
  if (n < 0) return m.Note(FromErrno(errno, IoOp::kRead));
  const fs::path link(std::string(text, static_cast<std::size_t>(n)));
  std::error_code ec;
  const fs::path reached = fs::canonical(a.host, ec);
  if (ec) return m.Note(kFileNotFound);

  if (Error e = m.Resolve(to, b)) return m.Note(e);
  if (!b.dirs_exist) return m.Note(kPathNotFound);
  if (b.device != Device::kNone || b.parts.empty()) return m.Note(kAccessDenied);
  if (HasWildcards(b.parts.back())) return m.Note(kPathNotFound);
  if (b.exists) return m.Note(kFileExists);
  if (m.WriteProtected(b.drive)) return m.Note(kWriteProtected);
  const fs::path* root = m.Root(b.drive);
  if (root == nullptr) return m.Note(kAccessDenied);
  const fs::path dir = b.host.parent_path();
  const std::string name = b.host.filename().string();
  // An absolute target names the same file from anywhere; a relative one is aimed anew from the
  // link's new directory, so that it stays relative (a board moved whole keeps its links).
  fs::path aim = link;
  if (link.is_relative()) {
    const fs::path real_dir = fs::canonical(dir, ec);
    if (ec) return m.Note(kPathNotFound);
    aim = reached.lexically_relative(real_dir);
    if (aim.empty()) return m.Note(kAccessDenied);
  }
  if (Error e = m.IoFault(b.host, IoOp::kOther)) return m.Note(e);
  if (Error e = m.Count(OpKind::kOpen, true)) return m.Note(e);
  UniqueFd dir_fd(OpenBeneath(*root, Impl::Below(*root, dir), O_PATH | O_DIRECTORY, 0));
  if (dir_fd.get() < 0) return m.Note(Impl::OpenError(errno));
  if (::symlinkat(aim.c_str(), dir_fd.get(), name.c_str()) != 0)
    return m.Note(errno == EEXIST ? kFileExists : FromErrno(errno, IoOp::kWrite));
  // A link its new drive would not follow (its file lies outside that drive's root) would
  // leave the file unseen there: the move is refused and the file stays where it was.
  if (!m.LinkStaysOnDrive(b.drive, dir, name)) {
    ::unlinkat(dir_fd.get(), name.c_str(), 0);
    return m.Note(kAccessDenied);
  }
  linked = true;
  return kOk;
}

Error Dos::Rename(std::string_view from, std::string_view to) {
  Impl& m = *impl_;
  Impl::Resolved a, b;
  if (Error e = m.Resolve(from, a)) return m.Note(e);
  if (Error e = Impl::NeedFile(a)) return m.Note(e);
  if (Error e = m.Resolve(to, b)) return m.Note(e);
  if (a.device != Device::kNone || b.device != Device::kNone || a.parts.empty() || b.parts.empty())
    return m.Note(kAccessDenied);
  if (a.drive != b.drive) return m.Note(kNotSameDevice);
  if (!b.dirs_exist || HasWildcards(b.parts.back())) return m.Note(kPathNotFound);
  if (m.WriteProtected(a.drive)) return m.Note(kWriteProtected);
  if (b.exists) return m.Note(kAccessDenied);
  // Moved under its own name, a file keeps its host spelling; under another, its style of it.
  fs::path target = b.host;
  if (EqualNoCase(b.parts.back(), a.host_parts.back()))
    target = b.host.parent_path() / a.host_parts.back();
  else
    target = b.host.parent_path() / MovedName(b.parts.back(), a.host_parts.back());
  if (Error e = m.IoFault(a.host, IoOp::kWrite)) return m.Note(e);
  if (Error e = m.Count(OpKind::kRename, true)) return m.Note(e);
  if (::renameat2(AT_FDCWD, a.host.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return m.Note(FromErrno(errno, IoOp::kWrite));
    // A file system without the no-replace flag: the check above stands in for it.
    if (::access(target.c_str(), F_OK) == 0) return m.Note(kAccessDenied);
    if (::rename(a.host.c_str(), target.c_str()) != 0) return m.Note(FromErrno(errno, IoOp::kWrite));
  }
  if (m.faults.renamed) m.faults.renamed(target);
  return kOk;
}

Error Dos::MakeDirectory(std::string_view path) {
  Impl& m = *impl_;
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (!r.dirs_exist) return m.Note(kPathNotFound);
  if (r.parts.empty() || r.device != Device::kNone || r.exists) return m.Note(kAccessDenied);
  if (HasWildcards(r.parts.back())) return m.Note(kPathNotFound);
  if (m.WriteProtected(r.drive)) return m.Note(kWriteProtected);
  if (Error e = m.IoFault(r.host, IoOp::kWrite)) return m.Note(e);
  if (Error e = m.Count(OpKind::kMakeDirectory, true)) return m.Note(e);
  if (::mkdir(r.host.c_str(), 0777) != 0) return m.Note(FromErrno(errno, IoOp::kWrite));
  if (const int fd = ::open(r.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW); fd >= 0) {
    ShareWithDirectoryGroup(fd, r.host.parent_path());
    ::close(fd);
  }
  return kOk;
}

Error Dos::RemoveDirectory(std::string_view path) {
  Impl& m = *impl_;
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (!r.dirs_exist || !r.exists || r.device != Device::kNone || !S_ISDIR(r.st.st_mode))
    return m.Note(kPathNotFound);
  for (std::size_t d = 0; d < m.cwd.size(); ++d) {
    const char letter = static_cast<char>('A' + d);
    const fs::path* root = m.Root(letter);
    if (root == nullptr) continue;
    fs::path current = *root;
    for (const std::string& part : m.cwd[d]) current /= part;
    if (current == r.host) return m.Note(kCurrentDirectory);
  }
  if (r.parts.empty()) return m.Note(kAccessDenied);
  if (m.WriteProtected(r.drive)) return m.Note(kWriteProtected);
  if (Error e = m.Count(OpKind::kRemoveDirectory, true)) return m.Note(e);
  if (::rmdir(r.host.c_str()) != 0) return m.Note(FromErrno(errno, IoOp::kWrite));
  return kOk;
}

Error Dos::ChangeDirectory(std::string_view path) {
  Impl& m = *impl_;
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (!r.dirs_exist || !r.exists || r.device != Device::kNone || !S_ISDIR(r.st.st_mode))
    return m.Note(kPathNotFound);
  for (const std::string& part : r.parts)
    if (HasWildcards(part)) return m.Note(kPathNotFound);
  m.cwd[static_cast<std::size_t>(r.drive - 'A')] = r.host_parts;
  m.current_drive = r.drive;
  m.UpdateHostCwd();
  return kOk;
}

Error Dos::GetAttributes(std::string_view path, std::uint8_t& attribute) {
  Impl& m = *impl_;
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (!r.dirs_exist) return m.Note(kPathNotFound);
  if (r.device == Device::kNul) {
    attribute = 0;
    return kOk;
  }
  if (Error e = Impl::NeedFile(r)) return m.Note(e);
  attribute = HostAttributes(r.host, r.st);
  return kOk;
}

Error Dos::SetAttributes(std::string_view path, std::uint8_t attribute) {
  Impl& m = *impl_;
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (Error e = Impl::NeedFile(r)) return m.Note(e);
  if (r.device != Device::kNone || r.parts.empty()) return m.Note(kAccessDenied);
  if (attribute & (kVolume | kDirectory)) return m.Note(kAccessDenied);
  if (m.WriteProtected(r.drive)) return m.Note(kWriteProtected);
  if (Error e = m.Count(OpKind::kSetAttributes, true)) return m.Note(e);
  return m.Note(m.SetHostAttributes(r.host, r.st, attribute));
}

Error Dos::GetPathTime(std::string_view path, PackedDateTime& when) {
  Impl& m = *impl_;
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (Error e = Impl::NeedFile(r)) return m.Note(e);
  when = PackTime(r.st.st_mtim.tv_sec);
  return kOk;
}

Error Dos::SetPathTime(std::string_view path, PackedDateTime when) {
  Impl& m = *impl_;
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (Error e = Impl::NeedFile(r)) return m.Note(e);
  if (r.device != Device::kNone) return kOk;
  if (m.WriteProtected(r.drive)) return m.Note(kWriteProtected);
  if (Error e = m.Count(OpKind::kSetTime, true)) return m.Note(e);
  const timespec times[2] = {{0, UTIME_OMIT}, {UnpackTime(when), 0}};
  if (::utimensat(AT_FDCWD, r.host.c_str(), times, 0) != 0) return m.Note(FromErrno(errno));
  return kOk;
}

Error Dos::FindFirst(std::string_view spec, std::uint8_t attribute, FindRecord& record) {
  return impl_->Note(impl_->FindFirst(spec, attribute, record));
}

Error Dos::FindNext(FindRecord& record) { return impl_->Note(impl_->ListingNext(record, true)); }

void Dos::ForgetKeptListings() {
  impl_->kept_listings.clear();
  impl_->kept_entries = 0;
}

Error Dos::FindSubdirectories(std::string_view spec, SubdirectoryListing& found) {
  return impl_->Note(impl_->FindSubdirectories(spec, found));
}

int Dos::CurrentDrive() const { return impl_->current_drive - 'A'; }

Error Dos::CurrentDirectory(int drive, std::string& directory) const {
  Impl& m = *impl_;
  if (drive < 0 || drive > 26) return m.Note(kInvalidDrive);
  const char letter = drive == 0 ? m.current_drive : static_cast<char>('A' + drive - 1);
  if (m.Root(letter) == nullptr) return m.Note(kInvalidDrive);
  directory.clear();
  for (const std::string& part : m.cwd[static_cast<std::size_t>(letter - 'A')]) {
    if (!directory.empty()) directory += '\\';
    directory += AsciiUpper(part);
  }
  return kOk;
}

Error Dos::DiskFree(int drive, DiskSpace& space) {
  Impl& m = *impl_;
  if (drive < 0 || drive > 26) return m.Note(kInvalidDrive);
  const char letter = drive == 0 ? m.current_drive : static_cast<char>('A' + drive - 1);
  if (m.Root(letter) == nullptr) return m.Note(kInvalidDrive);
  if (Error e = m.CheckDrive(letter)) return m.Note(e);
  if (m.faults.free_space) {
    space = *m.faults.free_space;
    return kOk;
  }
  struct statvfs vfs {};
  if (::statvfs(m.Root(letter)->c_str(), &vfs) != 0) return m.Note(FromErrno(errno));
  constexpr std::uint64_t kCluster = 512 * 32;
  const std::uint64_t free_bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  const std::uint64_t total_bytes = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  space.bytes_per_sector = 512;
  space.sectors_per_cluster = 32;
  space.free_clusters = static_cast<std::uint16_t>(std::min<std::uint64_t>(free_bytes / kCluster, 65535));
  space.total_clusters = static_cast<std::uint16_t>(std::min<std::uint64_t>(total_bytes / kCluster, 65535));
  return kOk;
}

bool Dos::DriveMapped(char letter) const { return impl_->Root(AsciiUpper(letter)) != nullptr; }

Error Dos::FullName(std::string_view path, std::string& full) const {
  Impl& m = *impl_;
  char drive = 0;
  std::vector<std::string> parts;
  if (Error e = m.Parse(path, drive, parts)) return m.Note(e);
  full = m.FullNameOf(drive, parts);
  return kOk;
}

Error Dos::OpenForHostRead(std::string_view path, int& fd) {
  Impl& m = *impl_;
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (Error e = Impl::NeedFile(r)) return m.Note(e);
  if (r.parts.empty() || r.device != Device::kNone || S_ISDIR(r.st.st_mode)) return m.Note(kAccessDenied);
  if (Error e = m.IoFault(r.host, IoOp::kOther)) return m.Note(e);
  if (Error e = m.Count(OpKind::kOpen, false)) return m.Note(e);
  UniqueFd opened(m.OpenOnDrive(r, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (opened.get() < 0) return m.Note(Impl::OpenError(errno));
  struct stat st {};
  // A FIFO or a device reached through a path would hang a reader or never end.
  if (::fstat(opened.get(), &st) != 0 || !S_ISREG(st.st_mode)) return m.Note(kAccessDenied);
  fd = opened.release();
  return kOk;
}

Error Dos::HostPath(std::string_view path, fs::path& host) const {
  Impl& m = *impl_;
  Impl::Resolved r;
  if (Error e = m.Resolve(path, r)) return m.Note(e);
  if (r.device == Device::kOther) return m.Note(kAccessDenied);
  host = r.host;
  return kOk;
}

std::string Dos::NameWithHostPath(std::string_view path) const {
  std::string full;
  if (FullName(path, full) != kOk) return std::string(path);
  fs::path host;
  if (HostPath(full, host) != kOk) return full;
  return full + " (" + host.string() + ")";
}

std::optional<std::string> Dos::DosPathOf(const fs::path& host) const {
  const Impl& m = *impl_;
  const fs::path path = (host.is_absolute() ? host : m.host_cwd / host).lexically_normal();
  char best = 0;
  std::size_t best_depth = 0;
  for (const auto& [letter, root] : m.drives.roots) {
    std::size_t depth = 0;
    if (!IsPrefix(root, path, depth)) continue;
    if (best == 0 || depth > best_depth || (depth == best_depth && letter == 'C' && best != 'C')) {
      best = letter;
      best_depth = depth;
    }
  }
  if (best == 0) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t skip = best_depth - (m.drives.roots.at(best).has_root_directory() ? 1 : 0);
  for (const fs::path& part : path) {
    if (part.empty() || part == "/") continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    parts.push_back(part.string());
  }
  return m.FullNameOf(best, parts);
}

bool Dos::SameFile(std::string_view a, std::string_view b) const {
  Impl& m = *impl_;
  Impl::Resolved ra, rb;
  const Error ea = m.Resolve(a, ra);
  const Error eb = m.Resolve(b, rb);
  if (ea == kOk && eb == kOk && ra.exists && rb.exists && ra.device == Device::kNone && rb.device == Device::kNone)
    return ra.st.st_dev == rb.st.st_dev && ra.st.st_ino == rb.st.st_ino;
  std::string fa, fb;
  return FullName(a, fa) == kOk && FullName(b, fb) == kOk && fa == fb;
}

std::string Dos::ReplaceRefusal(std::string_view target, std::string_view model) {
  Impl& m = *impl_;
  Impl::Resolved r, source;
  if (m.Resolve(target, r) != kOk) return {};
  const bool copy = !model.empty() && m.Resolve(model, source) == kOk && source.exists &&
                    source.device == Device::kNone && S_ISREG(source.st.st_mode);
  if (!copy) return m.ReplaceRefusal(r, nullptr);
  const Impl::Model like{source.st, m.FullNameOf(source.drive, source.parts)};
  return m.ReplaceRefusal(r, &like);
}

Error Dos::CreateReplacement(std::string_view target, Handle& handle, std::string& temp_path, std::string_view model) {
  Impl& m = *impl_;
  Impl::Resolved r;
  if (Error e = m.Resolve(target, r)) return m.Note(e);
  if (!r.dirs_exist) return m.Note(kPathNotFound);
  if (r.device != Device::kNone || r.parts.empty()) return m.Note(kAccessDenied);
  if (HasWildcards(r.parts.back())) return m.Note(kPathNotFound);
  if (m.WriteProtected(r.drive)) return m.Note(kWriteProtected);
  if (r.exists && (S_ISDIR(r.st.st_mode) || Impl::ReadOnly(r.st))) return m.Note(kAccessDenied);
  std::optional<Impl::Model> like;
  if (!model.empty()) {
    Impl::Resolved source;
    if (Error e = m.Resolve(model, source)) return m.Note(e);
    if (Error e = Impl::NeedFile(source)) return m.Note(e);
    if (source.device == Device::kNone && S_ISREG(source.st.st_mode))
      like = Impl::Model{source.st, m.FullNameOf(source.drive, source.parts)};
  }
  if (!m.ReplaceRefusal(r, like ? &*like : nullptr).empty()) return m.Note(kAccessDenied);
  if (Error e = m.IoFault(r.host, IoOp::kOther)) return m.Note(e);
  if (Error e = m.Count(OpKind::kOpen, true)) return m.Note(e);
  const fs::path dir = r.host.parent_path();
  if (std::find(m.swept_dirs.begin(), m.swept_dirs.end(), dir) == m.swept_dirs.end()) {
    if (m.host_name.empty()) m.host_name = HostName();
    RemoveStaleTemporaries(dir, m.host_name);
    m.swept_dirs.push_back(dir);
  }
  std::vector<std::string> dir_parts(r.parts.begin(), r.parts.end() - 1);
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string name = TempName(::getpid(), m.temp_counter++, m.host_name);
    Impl::Resolved probe;
    probe.drive = r.drive;
    probe.parts = dir_parts;
    probe.parts.push_back(name);
    probe.host_parts = r.host_parts;
    probe.host_parts.back() = name;
    probe.host = dir / name;
    const std::string dos_name = m.FullNameOf(r.drive, probe.parts);
    const Error e = m.OpenHost(probe, kOpenReadWrite, 0, O_CREAT | O_EXCL | O_NOFOLLOW, handle);
    if (e == kAccessDenied && ::access(probe.host.c_str(), F_OK) == 0) continue;
    if (e) return m.Note(e);
    m.replacements[dos_name] = Impl::Replacement{probe.host, like};
    temp_path = dos_name;
    return kOk;
  }
  return m.Note(kAccessDenied);
}

Error Dos::CommitReplacements(const std::vector<std::pair<std::string, std::string>>& temp_to_target) {
  return impl_->Note(impl_->CommitReplacements(temp_to_target));
}

Error Dos::DiscardReplacement(const std::string& temp_path) {
  Impl& m = *impl_;
  auto it = m.replacements.find(temp_path);
  if (it == m.replacements.end()) return kFileNotFound;
  // Failing, the temporary stays known and goes when this Dos does.
  if (Error e = m.Count(OpKind::kDelete, true)) return m.Note(e);
  const Error e = ::unlink(it->second.host.c_str()) == 0 || errno == ENOENT ? kOk : FromErrno(errno);
  m.replacements.erase(it);
  return m.Note(e);
}

Error Dos::AcquireNamedLock(std::string_view name, bool& acquired) {
  Impl& m = *impl_;
  acquired = false;
  if (m.named_locks.count(name)) {
    acquired = true;
    return kOk;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string file = "ZL";
  for (char c : name) {
    file += kHex[static_cast<unsigned char>(c) >> 4];
    file += kHex[static_cast<unsigned char>(c) & 15];
  }
  file += ".LCK";
  const fs::path path = m.lock_dir / file;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return m.Note(FromErrno(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return kOk;
    return m.Note(FromErrno(err));
  }
  m.named_locks.emplace(std::string(name), fd);
  acquired = true;
  return kOk;
}

Error Dos::ReleaseNamedLock(std::string_view name) {
  Impl& m = *impl_;
  auto it = m.named_locks.find(name);
  if (it == m.named_locks.end()) return kOk;
  ::close(it->second);
  m.named_locks.erase(it);
  return kOk;
}

void Dos::ArmCriticalTrap() {
  impl_->trap_armed = true;
  impl_->trapped = kOk;
}

Error Dos::RecordedCriticalError() const { return impl_->trapped; }

void Dos::DisarmCriticalTrap() {
  impl_->trap_armed = false;
  impl_->trapped = kOk;
}

const DriveMap& Dos::drives() const { return impl_->drives; }
const fs::path& Dos::host_cwd() const { return impl_->host_cwd; }
FaultSeam& Dos::faults() { return impl_->faults; }

}  // namespace platform::dos
