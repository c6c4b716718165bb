// The DOS view of the host's file system: drive letters, 8.3 names found without regard to
// case, DOS handles, find-first/find-next, attributes, packed times, sharing and record locks,
// and DOS error codes. The only code that makes file system calls on the host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

// A DOS error code: 0 success, else what DOS would have answered.
using Error = int;
inline constexpr Error kOk = 0;
inline constexpr Error kInvalidFunction = 1;
inline constexpr Error kFileNotFound = 2;
inline constexpr Error kPathNotFound = 3;
inline constexpr Error kTooManyOpenFiles = 4;
inline constexpr Error kAccessDenied = 5;
inline constexpr Error kInvalidHandle = 6;
inline constexpr Error kInvalidAccess = 12;
inline constexpr Error kInvalidDrive = 15;
inline constexpr Error kCurrentDirectory = 16;
inline constexpr Error kNotSameDevice = 17;
inline constexpr Error kNoMoreFiles = 18;
// 19-31: the critical errors (critical-error number + 19).
inline constexpr Error kWriteProtected = 19;
inline constexpr Error kNotReady = 21;
inline constexpr Error kWriteFault = 29;
inline constexpr Error kReadFault = 30;
inline constexpr Error kGeneralFailure = 31;
inline constexpr Error kSharingViolation = 32;
inline constexpr Error kLockViolation = 33;
// A write that did not all fit (a full disk): DOS itself reported only the short count.
inline constexpr Error kDiskFull = 39;
inline constexpr Error kFileExists = 80;
inline constexpr bool IsCriticalError(Error e) { return e >= 19 && e <= 31; }

// One errno to one DOS code; `op` tells read from write faults for EIO.
enum class IoOp { kRead, kWrite, kOther };
Error FromErrno(int errno_value, IoOp op = IoOp::kOther);

// The short English text DOS utilities print for a code ("File not found").
std::string_view ErrorText(Error e);

// Attribute bits.
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolume = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;

// Open modes as DOS's open call takes them: access in bits 0-2, sharing in bits 4-6.
inline constexpr std::uint8_t kOpenRead = 0x00;
inline constexpr std::uint8_t kOpenWrite = 0x01;
inline constexpr std::uint8_t kOpenReadWrite = 0x02;
inline constexpr std::uint8_t kShareCompat = 0x00;
inline constexpr std::uint8_t kShareDenyAll = 0x10;
inline constexpr std::uint8_t kShareDenyWrite = 0x20;
inline constexpr std::uint8_t kShareDenyRead = 0x30;
inline constexpr std::uint8_t kShareDenyNone = 0x40;
// Compatibility mode shares as deny-none does. Record locks and sharing are advisory here: they
// keep out the suite's other opens and locks, never plain reads and writes.

// DOS packed date and time.
struct PackedDateTime {
  std::uint16_t time = 0;  // bits 15-11 hour, 10-5 minute, 4-0 seconds / 2
  std::uint16_t date = 0;  // bits 15-9 year - 1980, 8-5 month, 4-0 day
};

// The 43-byte find data of a search, laid out as DOS lays it out: bytes 0-20 the search state
// (here: the listing slot, its generation and the position in it), 21 attribute, 22-23 time,
// 24-25 date, 26-29 size, 30-42 the name and a zero byte. A copy taken away and put back
// resumes the search where the copy was taken.
struct FindRecord {
  std::array<std::uint8_t, 43> bytes{};

  std::uint8_t attribute() const { return bytes[21]; }
  std::uint16_t time() const { return static_cast<std::uint16_t>(bytes[22] | bytes[23] << 8); }
  std::uint16_t date() const { return static_cast<std::uint16_t>(bytes[24] | bytes[25] << 8); }
  std::uint32_t size() const {
    return bytes[26] | bytes[27] << 8 | bytes[28] << 16 | static_cast<std::uint32_t>(bytes[29]) << 24;
  }
  // The name up to its zero byte (at most 12 characters).
  std::string name() const;
};
static_assert(sizeof(FindRecord) == 43);

// Free space in the geometry the programs expect: 512 bytes a sector, 32 sectors a cluster,
// at most 65,535 clusters, so no 16- or 32-bit product the programs form can wrap.
struct DiskSpace {
  std::uint16_t sectors_per_cluster = 0;
  std::uint16_t free_clusters = 0;
  std::uint16_t bytes_per_sector = 0;
  std::uint16_t total_clusters = 0;
};

// Drive letter to host directory. Unless mapped otherwise, C: and Z: are "/".
struct DriveMap {
  std::map<char, std::filesystem::path> roots;  // 'A'..'Z'
  // "C=/srv/bbs;D=/mnt/cd" on top of the defaults; an empty or missing text gives the defaults.
  // Blanks before an entry and empty entries are nothing, "D=" takes a letter away. An entry
  // that is no mapping, a letter given twice or a relative root is passed over, or taken as it
  // comes, and with `fault` the first of them is described there, in one line.
  static DriveMap Parse(std::string_view zorv_drives, std::string* fault = nullptr);
};

// The kinds of operation the fault seam counts: each DOS-layer call that reaches the host's
// file system to open (or create) a file, read, write, flush or close it, rename or delete it,
// make or remove a directory, or set attributes or a time. A replacement set's flushes and
// renames count one for each file.
enum class OpKind : std::uint8_t {
  kOpen,
  kRead,
  kWrite,
  kFlush,
  kClose,
  kRename,
  kDelete,
  kMakeDirectory,
  kRemoveDirectory,
  kSetAttributes,
  kSetTime,
};
inline constexpr std::size_t kOpKinds = 11;
std::string_view OpKindName(OpKind kind);  // "open", "read", ...

// Conditions a test can force; normal runs never touch this.
struct FaultSeam {
  std::vector<char> not_ready;        // drive letters that answer "not ready" (21)
  std::vector<char> write_protected;  // drive letters whose writes fail with 19
  std::optional<std::uint64_t> bytes_left;  // the disk fills after this many more bytes written
  struct IoFault {
    std::string host_path_part;  // applies to host paths that contain this text
    IoOp op = IoOp::kRead;
    Error code = kReadFault;
  };
  std::vector<IoFault> io_faults;
  std::optional<DiskSpace> free_space;  // reported by DiskFree instead of statvfs

  // Every counted operation so far, by kind, and how many of them changed something (a create,
  // write, rename, delete, directory made or removed, attributes or a time set).
  std::array<std::uint64_t, kOpKinds> counts{};
  std::uint64_t changes = 0;
  // Every directory listed from the host (a search served by a listing kept from earlier in
  // the run lists none).
  std::uint64_t listings = 0;
  std::uint64_t count(OpKind kind) const { return counts[static_cast<std::size_t>(kind)]; }

  // The `at`-th operation of `kind` (from 1) fails with `code`, and so does each one after it
  // when `from_on`. The call does nothing on the host, except that a write failing with
  // kDiskFull is a write of no bytes (a full disk, as DOS reported it) and a failing close
  // still gives the handle up.
  struct CountedFault {
    OpKind kind = OpKind::kWrite;
    std::uint64_t at = 0;
    bool from_on = false;
    Error code = kWriteFault;
  };
  std::optional<CountedFault> counted_fault;

  // The process ends at once with _exit(stop_exit_code) when it reaches the `stop_at_change`-th
  // changing operation, before making it: no handler, no destructor, no clean-up, as when the
  // power goes. Only for a forked child of a test.
  std::optional<std::uint64_t> stop_at_change;
  int stop_exit_code = 86;

  // Called with the host path of each file a rename has just put in its place.
  std::function<void(const std::filesystem::path&)> renamed;

  bool empty() const;
};

using Handle = int;

// Which file a handle reaches on the host, to tell a file from one put in its place.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What a search for directories hands out (see Dos::FindSubdirectories).
struct SubdirectoryListing {
  std::size_t entries = 0;              // every entry, "." and ".." included
  bool holds_entries = false;           // any entry besides "." and ".."
  std::vector<std::string> directories;  // the sub-directories' DOS names in search order, without "." and ".."
  FileIdentity identity;                // the directory searched
};

// What EmptyIfUnchanged found.
enum class EmptyOutcome {
  kEmptied,   // it held the expected bytes alone and holds none now
  kChanged,   // its size is not the expected one (more arrived, or it was cut): left as it is
  kHeldOpen,  // another open of it may still write: left as it is
};

// For the outside programs that write a host file beside its place and rename it in: gives
// the written file (a descriptor) what the file at `target` has, its group and
// mode (and its owner where the process may give it) and stored DOS attributes, or where there
// is none yet, its directory's group and group write when that directory is group-writable.
Error FitForPlace(int fd, const std::filesystem::path& target);

class Dos {
 public:
  // host_cwd is the process's working directory as the program sees it (tests pass their own).
  Dos(DriveMap drives, std::filesystem::path host_cwd, std::filesystem::path lock_dir);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // --- Files (DOS handle calls). A short write means the disk is full; a write of 0 bytes
  // truncates the file at the current position, as DOS does.
  Error Open(std::string_view path, std::uint8_t mode, Handle& handle);
  Error Create(std::string_view path, std::uint8_t attribute, Handle& handle);     // create or truncate
  Error CreateNew(std::string_view path, std::uint8_t attribute, Handle& handle);  // 80 if it exists
  Error Read(Handle handle, void* buffer, std::size_t count, std::size_t& read);
  Error Write(Handle handle, const void* buffer, std::size_t count, std::size_t& written);
  // whence 0 from the start, 1 from the current position, 2 from the end.
  Error Seek(Handle handle, std::int64_t offset, int whence, std::uint32_t& position);
  Error Close(Handle handle);
  Error Commit(Handle handle);  // flush to disk
  // Asks the host to begin writing what was written to the file out to disk, without waiting
  // for it, so that a flush later waits for less. A hint only: nothing a program sees changes,
  // and nothing is counted.
  void BeginWriteback(Handle handle);
  Error GetFileTime(Handle handle, PackedDateTime& when);
  Error SetFileTime(Handle handle, PackedDateTime when);
  Error FileSize(Handle handle, std::uint32_t& size);  // 4 GiB and more read 4294967295
  Error Identify(Handle handle, FileIdentity& identity);
  Error LockRegion(Handle handle, std::uint32_t offset, std::uint32_t length);    // 33 when held
  Error UnlockRegion(Handle handle, std::uint32_t offset, std::uint32_t length);

  // Cuts a file that writers append to down to nothing, but only while it holds `expected`
  // bytes and no other open of it (this process's included) could add more between the look and
  // the cut: a writer that opens it meanwhile waits until the cut is done. Where the host cannot
  // say who holds it open (a file system without leases, a file of another user), the size
  // alone decides.
  Error EmptyIfUnchanged(std::string_view path, std::uint32_t expected, EmptyOutcome& outcome);

  // --- Names.
  Error Delete(std::string_view path);
  // Also moves within a drive. Moved under its own name a file keeps its host spelling; under
  // another name, a host name spelled all in lower case gives the new name in lower case too.
  Error Rename(std::string_view from, std::string_view to);
  // For a move, where `from` is a symbolic link: `to` (not there yet, else 80) is made a link
  // to the file `from` reaches, and `linked` is set. An absolute link keeps its text; a relative
  // one is aimed anew from its new directory. A link that its new drive would not follow is not
  // made (5). Where `from` is no link nothing is done and `linked` stays false.
  Error CopyLink(std::string_view from, std::string_view to, bool& linked);
  Error MakeDirectory(std::string_view path);
  Error RemoveDirectory(std::string_view path);
  Error ChangeDirectory(std::string_view path);  // also changes the drive when the path names one
  Error GetAttributes(std::string_view path, std::uint8_t& attribute);
  Error SetAttributes(std::string_view path, std::uint8_t attribute);
  Error GetPathTime(std::string_view path, PackedDateTime& when);
  Error SetPathTime(std::string_view path, PackedDateTime when);

  // --- Searches. attribute: normal files plus those with the given hidden, system, directory bits.
  Error FindFirst(std::string_view spec, std::uint8_t attribute, FindRecord& record);
  Error FindNext(FindRecord& record);
  // What FindFirst(spec, kDirectory) and its FindNexts would hand out, in one call: how many
  // entries and which of them are directories, with the directory's identity. Plain files are
  // asked only whether they are hidden or system. kNoMoreFiles when the search finds nothing.
  Error FindSubdirectories(std::string_view spec, SubdirectoryListing& found);
  // Gives back the directory listings kept for later searches: a caller whose searches of
  // many directories are over drops them. A search still going on keeps its own listing, and
  // a later search lists its directory afresh.
  void ForgetKeptListings();

  // --- Drives and directories. Drive numbers: 0 = A.
  int CurrentDrive() const;
  // The current directory of a drive (0 = default, 1 = A), upper-case, without drive and
  // without leading "\"; "" for the root.
  Error CurrentDirectory(int drive, std::string& directory) const;
  Error DiskFree(int drive, DiskSpace& space);  // drive 0 = default, 1 = A
  bool DriveMapped(char letter) const;

  // The full DOS name of a path ("C:\ZORV\DIR\FMS.DIR"), upper-case, "." and ".." resolved,
  // as DOS's true-name call gives it; the file need not exist.
  Error FullName(std::string_view path, std::string& full) const;
  // The host path a DOS path reaches: existing components matched as DOS finds them, the
  // rest as given. For handing names to outside programs and for the stand-ins.
  Error HostPath(std::string_view path, std::filesystem::path& host) const;
  // A file opened read-only as DOS reaches it, for a stand-in that reads it by the host's own
  // calls: a link whose target leaves the drive's root is refused (5), and only a regular file
  // is opened. `fd` is the caller's to close.
  Error OpenForHostRead(std::string_view path, int& fd);
  // A DOS name as a message about the file gives it: its full DOS name and, where a drive maps
  // it, the host path behind it, "C:\ZORV\LISTWARD.LOG (/srv/bbs/zorv/LISTWARD.LOG)"; the
  // name as given when DOS cannot name it.
  std::string NameWithHostPath(std::string_view path) const;
  // The DOS name of a host path under one of the drives ("C:\ZORV"), if there is one.
  std::optional<std::string> DosPathOf(const std::filesystem::path& host) const;
  // Whether two names reach the same file (same device and inode, or the same full name).
  bool SameFile(std::string_view a, std::string_view b) const;

  // --- Whole-file replacement: a temporary file beside `target`, renamed over it on commit,
  // with the old file's group, mode and stored DOS attributes, and its owner where the process
  // may give it (root). A copy names its source as `model`: the new file takes the source's
  // group and mode in place of the old target's. A new file in a group-writable directory is
  // group-writable, in the directory's group. Commit fails (and the old file stays) when that
  // cannot be done. Several replacements committed in one call are renamed in order after all
  // were flushed.
  //
  // A replacement is refused (5) before anything is written when it would take the host's
  // access away: when the process could not give the new file the old one's group and mode
  // (it is not root and not in that group), or when the new file would change owner and its
  // mode gives the group no write. ReplaceRefusal says why, in one line.
  Error CreateReplacement(std::string_view target, Handle& handle, std::string& temp_path,
                          std::string_view model = {});
  // Why replacing `target` (by a copy of `model`, where given) would be refused; empty when it
  // would not (also when neither file is there yet).
  std::string ReplaceRefusal(std::string_view target, std::string_view model = {});
  Error CommitReplacements(const std::vector<std::pair<std::string, std::string>>& temp_to_target);
  Error DiscardReplacement(const std::string& temp_path);

  // --- The named lock of a multitasker, held until released or the process ends.
  Error AcquireNamedLock(std::string_view name, bool& acquired);
  Error ReleaseNamedLock(std::string_view name);

  // --- The critical-error trap of a library call: armed, it keeps the first critical error
  // (19-31) met by any call until disarmed. RecordedCriticalError gives 0 or that code.
  void ArmCriticalTrap();
  Error RecordedCriticalError() const;
  void DisarmCriticalTrap();

  const DriveMap& drives() const;
  const std::filesystem::path& host_cwd() const;
  FaultSeam& faults();

 private:
  friend Error FitForPlace(int fd, const std::filesystem::path& target);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::dos
