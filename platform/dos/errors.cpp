// The small value parts of the DOS view: the errno table, the error texts, the drive map.
#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/dos/names.h"

namespace platform::dos {

// `op` matters for EIO alone; the other errno values give the same DOS code for any operation. An
// errno with no case of its own ends as kGeneralFailure.
Error FromErrno(int errno_value, IoOp op) {
  switch (errno_value) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    // A path that runs through something other than a directory, an overlong name and a symbolic
    // link loop count as faults of the path, not as a missing file.
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
    case ETXTBSY:
    case EBUSY:
    case EINVAL:
    // Outside a write (where a full disk is a short write), no room means no entry.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case EXDEV: return kNotSameDevice;
    case EROFS: return kWriteProtected;
    case ENXIO:
    case ENOMEDIUM:
    case ENODEV: return kNotReady;
    case EAGAIN: return kLockViolation;
    case EIO:
      switch (op) {
        case IoOp::kRead: return kReadFault;
        case IoOp::kWrite: return kWriteFault;
        case IoOp::kOther: return kGeneralFailure;
      }
      return kGeneralFailure;
    default: return kGeneralFailure;
  }
}

// Numbers with no case, such as 14 and 35, give an empty text; FailureText tests for that and
// leaves out the parentheses.
std::string_view ErrorText(Error e) {
  switch (e) {
    case 1: return "Invalid function";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "Access denied";
    case 6: return "Invalid handle";
    case 7: return "Memory control blocks destroyed";
    case 8: return "Insufficient memory";
    case 9: return "Invalid memory block address";
    case 10: return "Invalid environment";
    case 11: return "Invalid format";
    case 12: return "Invalid access code";
    case 13: return "Invalid data";
    case 15: return "Invalid drive";
    case 16: return "Attempt to remove current directory";
    case 17: return "Not same device";
    case 18: return "No more files";
    case 19: return "Write protect error";
    case 20: return "Unknown unit";
    case 21: return "Drive not ready";
    case 22: return "Unknown command";
    case 23: return "Data error (CRC)";
    case 24: return "Bad request structure length";
    case 25: return "Seek error";
    case 26: return "Unknown media type";
    case 27: return "Sector not found";
    case 28: return "Printer out of paper";
    case 29: return "Write fault";
    case 30: return "Read fault";
    case 31: return "General failure";
    case 32: return "Sharing violation";
    case 33: return "Lock violation";
    case 34: return "Invalid disk change";
    case 36: return "Sharing buffer overflow";
    case 39: return "Insufficient disk space";
    case 80: return "File exists";
    case 82: return "Cannot make directory entry";
    default: return "";
  }
}

// The name starts at byte 30 and ends at the first zero byte or after twelve characters, so one
// that fills all twelve needs no terminator.
std::string FindRecord::name() const {
  std::size_t length = 0;
  while (length < 12 && bytes[30 + length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(bytes.data()) + 30, length);
}

DriveMap DriveMap::Parse(std::string_view zorv_drives, std::string* fault) {
  static constexpr std::string_view kExpected =
      "; expected LETTER=/absolute/path entries separated by ';', as in C=/srv/bbs;D=/mnt/cdrom";
  auto note = [fault](std::string text) {
    // The first fault is the one kept, as a later one finds the string filled. Parsing goes on
    // after a fault.
    if (fault && fault->empty()) *fault = "ZORV_DRIVES: " + text + std::string(kExpected);
  };
  DriveMap map;
  map.roots['C'] = "/";
  map.roots['Z'] = "/";
  std::string given;  // the letters named so far
  while (!zorv_drives.empty()) {
    const std::size_t end = zorv_drives.find(';');
    std::string_view entry = zorv_drives.substr(0, end);
    // The last entry needs its own case: npos plus one wraps to zero, and the parse would start
    // again on the same text without end.
    zorv_drives = end == std::string_view::npos ? std::string_view() : zorv_drives.substr(end + 1);
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.remove_prefix(1);
    if (entry.empty()) continue;
    // "X=path"; "X:=path" is read the same. Anything else is not an entry.
    const char letter = AsciiUpper(entry[0]);
    // In "D:=/mnt" `at` moves from 1 to 2 and lands on '='. For "D" or "D:" it reaches the end,
    // which the size test catches before the entry is indexed.
    std::size_t at = 1;
    if (at < entry.size() && entry[at] == ':') ++at;
    if (letter < 'A' || letter > 'Z' || at >= entry.size() || entry[at] != '=') {
      note("\"" + std::string(entry) + "\" is not a drive mapping");
      continue;
    }
    // A repeated letter is noted but still applied, so the last entry wins: "D=/a;D=/b" leaves D
    // at /b.
    if (given.find(letter) != std::string::npos) note("drive " + std::string(1, letter) + ": is given twice");
    given += letter;
    const std::string_view root = entry.substr(at + 1);
    if (root.empty()) {
      // "D=" takes a letter away, so a board can hide the host behind C: and Z:.
      map.roots.erase(letter);
      continue;
    }
    if (root.front() != '/')
      note("drive " + std::string(1, letter) + ": maps to the relative path \"" + std::string(root) + "\"");
    // Normalising works on the text and asks nothing of the disk: "/srv/./bbs/" becomes
    // "/srv/bbs/". The trailing slash leaves an empty filename, so the parent, "/srv/bbs", is
    // taken. The root "/" is spared that step.
    std::filesystem::path path = std::filesystem::path(root).lexically_normal();
    if (path.has_filename() == false && path != path.root_path()) path = path.parent_path();
    map.roots[letter] = path;
  }
  return map;
}

// A new kind of fault needs its own test here, or a seam that holds nothing else would pass for
// empty.
bool FaultSeam::empty() const {
  return not_ready.empty() && write_protected.empty() && !bytes_left && io_faults.empty() && !free_space &&
         !counted_fault && !stop_at_change && !renamed;
}

std::string_view OpKindName(OpKind kind) {
  // Names are found by enumerator value, so their order must follow OpKind. A name missing at the
  // end would still compile and come out empty.
  static constexpr std::array<std::string_view, kOpKinds> kNames = {
      "open", "read", "write", "flush", "close", "rename", "delete", "mkdir", "rmdir", "set attributes", "set time"};
  const auto i = static_cast<std::size_t>(kind);
  return i < kNames.size() ? kNames[i] : "?";
}

}  // namespace platform::dos
