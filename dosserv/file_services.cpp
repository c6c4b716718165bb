// Directory search on the library's search record, its getters, CopyFile and DeleteFile.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dosserv/dosserv.h"
#include "dosserv/internal.h"
#include "platform/text.h"

namespace dosserv {

namespace dos = platform::dos;
using internal::AsciizName;
using internal::CriticalTrap;

static_assert(DosServices::kMaxName + 1 == internal::kNameBuffer);

DosServices::DosServices(platform::Machine& machine) : machine_(machine), dos_(machine.dos()) {}

DosServices::~DosServices() { CloseArchive(); }

void DosServices::FindFirst(std::string_view spec, int attribute, int& error) {
  CriticalTrap trap(dos_);
  if (spec.empty()) {
    error = dos::kPathNotFound;
    return;
  }
  // The search runs on a copy so that a failed search leaves the entry found before in place.
  dos::FindRecord record = search_;
  error = trap.Code(
      dos_.FindFirst(AsciizName(spec, path_), static_cast<std::uint8_t>(attribute), record));
  if (error == dos::kOk) search_ = record;
}

void DosServices::FindNext(int& error) {
  CriticalTrap trap(dos_);
  dos::FindRecord record = search_;
  error = trap.Code(dos_.FindNext(record));
  if (error == dos::kOk) search_ = record;
}

void DosServices::DtaAttribute(int& attribute) const { attribute = search_.attribute(); }

void DosServices::DtaName(std::string& text, int& length) const {
  if (text.size() < 12) return;
  const std::string name = search_.name();
  std::copy(name.begin(), name.end(), text.begin());
  length = static_cast<int>(name.size());
}

void DosServices::DtaSizeWords(int& low, int& high) const {
  low = static_cast<int>(search_.size() & 0xFFFF);
  high = static_cast<int>(search_.size() >> 16);
}

void DosServices::DtaSize(std::uint32_t& size) const { size = search_.size(); }

void DosServices::DtaTime(int& hour, int& minute, int& second) const {
  const unsigned time = search_.time();
  hour = static_cast<int>(time >> 11);
  minute = static_cast<int>((time >> 5) & 63);
  second = static_cast<int>((time & 31) * 2);
}

void DosServices::DtaDate(int& month, int& day, int& year) const {
  const unsigned date = search_.date();
  day = static_cast<int>(date & 31);
  month = static_cast<int>((date >> 5) & 15);
  year = static_cast<int>((date >> 9) + 1980);
}

namespace {

// A DOS handle closed on every way out.
class ScopedHandle {
 public:
  explicit ScopedHandle(dos::Dos& dos) : dos_(dos) {}
  ~ScopedHandle() { Close(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  dos::Handle get() const { return handle_; }
  // A handle is kept only when DOS says it opened one.
  dos::Error Open(std::string_view path, std::uint8_t mode) {
    const dos::Error code = dos_.Open(path, mode, handle_);
    if (code != dos::kOk) handle_ = -1;
    return code;
  }
  dos::Error CreateReplacement(std::string_view target, std::string& temp_path, std::string_view model) {
    const dos::Error code = dos_.CreateReplacement(target, handle_, temp_path, model);
    if (code != dos::kOk) handle_ = -1;
    return code;
  }
  dos::Error Close() {
    if (handle_ < 0) return dos::kOk;
    const dos::Error code = dos_.Close(handle_);
    handle_ = -1;
    return code;
  }

 private:
  dos::Dos& dos_;
  dos::Handle handle_ = -1;
};

// The copy's new target, written beside its place: removed unless it was renamed in.
class PendingTarget {
 public:
  explicit PendingTarget(dos::Dos& dos) : dos_(dos), handle_(dos) {}
  ~PendingTarget() {
    handle_.Close();
    if (!temp_path_.empty()) dos_.DiscardReplacement(temp_path_);
  }
  PendingTarget(const PendingTarget&) = delete;
  PendingTarget& operator=(const PendingTarget&) = delete;

  // The copy takes its source's group and mode.
  dos::Error Create(std::string_view target, std::string_view source) {
    const dos::Error code = handle_.CreateReplacement(target, temp_path_, source);
    if (code != dos::kOk) temp_path_.clear();
    return code;
  }
  dos::Handle handle() const { return handle_.get(); }
  dos::Error Close() { return handle_.Close(); }
  dos::Error RenameOver(std::string_view target) {
    const dos::Error code = dos_.CommitReplacements({{temp_path_, std::string(target)}});
    if (code == dos::kOk) temp_path_.clear();
    return code;
  }

 private:
  dos::Dos& dos_;
  ScopedHandle handle_;
  std::string temp_path_;
};

// The target's name, its last part spelt as the source's host name when the copy keeps the
// file's name (FILE.ZIP copied as FILE.ZIP stays file.zip on the host, as a move keeps it).
std::string KeepHostSpelling(dos::Dos& dos, std::string_view source, std::string_view target) {
  std::string name(target);
  const std::size_t cut = target.find_last_of("\\/:");
  const std::size_t start = cut == std::string_view::npos ? 0 : cut + 1;
  std::filesystem::path host;
  if (dos.HostPath(source, host) != dos::kOk) return name;
  const std::string spelling = host.filename().string();
  if (spelling.size() != name.size() - start ||
      platform::AsciiUpper(spelling) != platform::AsciiUpper(target.substr(start)))
    return name;
  name.replace(start, std::string::npos, spelling);
  return name;
}

}  // namespace

void DosServices::CopyFile(std::string_view source, std::string_view target, int& error) {
  CriticalTrap trap(dos_);
  if (source.empty()) {
    error = -2;
    return;
  }
  if (target.empty()) {
    error = -3;
    return;
  }
  const std::string_view from = AsciizName(source, copy_source_);
  const std::string_view to = AsciizName(target, copy_target_);

  // Deny-write: nobody changes the source while it is copied.
  ScopedHandle in(dos_);
  dos::Error code = trap.Code(in.Open(from, dos::kOpenRead | dos::kShareDenyWrite));
  if (code != dos::kOk) {
    error = code;
    return;
  }
  // Copying a file onto itself would empty it before it was read.
  if (dos_.SameFile(from, to)) {
    error = dos::kAccessDenied;
    return;
  }
  dos::PackedDateTime when;
  code = trap.Code(dos_.GetFileTime(in.get(), when));
  if (code != dos::kOk) {
    error = code;
    return;
  }

  // Callers delete the source when the copy reports 0, so the target takes its place only once
  // every byte is written, flushed and closed; until then an old target stays as it was.
  const std::string target_name = KeepHostSpelling(dos_, from, to);
  PendingTarget out(dos_);
  code = trap.Code(out.Create(target_name, from));
  if (code != dos::kOk) {
    error = code;
    return;
  }
  for (;;) {
    std::size_t got = 0;
    code = trap.Code(dos_.Read(in.get(), transfer_.data(), transfer_.size(), got));
    if (code != dos::kOk) {
      error = code;
      return;
    }
    if (got == 0) break;
    std::size_t put = 0;
    code = trap.Code(dos_.Write(out.handle(), transfer_.data(), got, put));
    if (code != dos::kOk) {
      error = code;
      return;
    }
    if (put < got) {
      error = -1;  // the disk is full
      return;
    }
    if (got < transfer_.size()) break;
  }
  in.Close();
  code = trap.Code(dos_.SetFileTime(out.handle(), when));
  if (code == dos::kOk) code = trap.Code(dos_.Commit(out.handle()));
  if (code == dos::kOk) code = trap.Code(out.Close());
  if (code == dos::kOk) code = trap.Code(out.RenameOver(target_name));
  error = code;
}

void DosServices::DeleteFile(std::string_view name, int& error) {
  CriticalTrap trap(dos_);
  // An empty name goes to DOS as it is; DOS refuses the empty path.
  error = trap.Code(dos_.Delete(AsciizName(name, path_)));
}

int DosServices::ShareInstalled() const { return -1; }

void DosServices::ShareInstalled(int& flag) const { flag = ShareInstalled(); }

}  // namespace dosserv
