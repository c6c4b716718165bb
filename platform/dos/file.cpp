/*
 * Wraps DOS handles in owning objects that turn error codes into DosFailure, and builds text
 * reading and file replacement on them. Text is read line by line through a refilled buffer or
 * split from bytes in memory, with the same rules for line ends and Ctrl-Z. A replacement gathers
 * bytes, sends them to a temporary file, closes it and then has it renamed over the target; one
 * destroyed before its commit discards that file. The objects keep a pointer to their Dos, which
 * must outlive them.
 */
#include "platform/dos/file.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::dos {

namespace {

constexpr std::size_t kTextBuffer = 64 * 1024;
constexpr std::size_t kReplaceBuffer = 64 * 1024;
constexpr std::size_t kWritebackEvery = 1024 * 1024;
constexpr char kCtrlZ = '\x1A';

// "cannot open", "A.TXT" and code 2 give "cannot open: A.TXT: DOS error 2 (File not found)".
std::string FailureText(const std::string& what_failed, const std::string& file, Error code) {
  std::string text = what_failed;
  if (!file.empty()) text += ": " + file;
  text += ": DOS error " + std::to_string(code);
  const std::string_view meaning = ErrorText(code);
  if (!meaning.empty()) {
    text += " (";
    text += meaning;
    text += ")";
  }
  return text;
}

}  // namespace

DosFailure::DosFailure(std::string what_failed, std::string file, Error code)
    : std::runtime_error(FailureText(what_failed, file, code)), file_(std::move(file)), code_(code) {}

DosFailure::DosFailure(Line line, std::string file, Error code)
    : std::runtime_error(std::move(line.text)), file_(std::move(file)), code_(code) {}

// A normal return means just that no refusal was given, so callers holding an error code must
// still throw their own failure afterwards.
void CheckReplaceable(Dos& dos, std::string_view target, std::string_view model) {
  std::string refusal = dos.ReplaceRefusal(target, model);
  if (!refusal.empty()) throw DosFailure(DosFailure::Line{std::move(refusal)}, std::string(target), kAccessDenied);
}

// --- File.

File File::Open(Dos& dos, std::string_view path, std::uint8_t mode) {
  File file;
  file.path_ = std::string(path);
  if (Error e = dos.Open(path, mode, file.handle_)) throw DosFailure("cannot open", file.path_, e);
  // `dos_` is set after the open has succeeded; until then the destructor sees null and closes
  // nothing.
  file.dos_ = &dos;
  return file;
}

File File::Create(Dos& dos, std::string_view path) {
  File file;
  file.path_ = std::string(path);
  if (Error e = dos.Create(path, 0, file.handle_)) throw DosFailure("cannot create", file.path_, e);
  file.dos_ = &dos;
  return file;
}

File::File(File&& other) noexcept
    : dos_(std::exchange(other.dos_, nullptr)),
      handle_(std::exchange(other.handle_, -1)),
      path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (dos_) dos_->Close(handle_);
    dos_ = std::exchange(other.dos_, nullptr);
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

File::~File() {
  // A close that fails here has no one to tell; Close() reports it.
  if (dos_) dos_->Close(handle_);
}

std::size_t File::Read(void* buffer, std::size_t count) {
  if (!dos_) throw DosFailure("cannot read", path_, kInvalidHandle);
  std::size_t read = 0;
  if (Error e = dos_->Read(handle_, buffer, count, read)) throw DosFailure("cannot read", path_, e);
  return read;
}

void File::Write(std::string_view bytes) {
  if (!dos_) throw DosFailure("cannot write", path_, kInvalidHandle);
  if (bytes.empty()) return;  // DOS would cut the file here; an empty text writes nothing
  std::size_t written = 0;
  if (Error e = dos_->Write(handle_, bytes.data(), bytes.size(), written)) throw DosFailure("cannot write", path_, e);
  // A full disk shows as a short count without an error code, so the count needs its own check.
  // The bytes that fitted have been written by then.
  if (written < bytes.size()) throw DosFailure("cannot write", path_, kDiskFull);
}

std::uint32_t File::Seek(std::int64_t offset, int whence) {
  if (!dos_) throw DosFailure("cannot seek in", path_, kInvalidHandle);
  std::uint32_t position = 0;
  if (Error e = dos_->Seek(handle_, offset, whence, position)) throw DosFailure("cannot seek in", path_, e);
  return position;
}

std::uint32_t File::Size() {
  if (!dos_) throw DosFailure("cannot read the size of", path_, kInvalidHandle);
  std::uint32_t size = 0;
  if (Error e = dos_->FileSize(handle_, size)) throw DosFailure("cannot read the size of", path_, e);
  return size;
}

void File::Close() {
  if (!dos_) return;
  // Ownership is given up before the close, so the destructor does not repeat a close that failed,
  // and a second call returns at once.
  Dos* dos = std::exchange(dos_, nullptr);
  const Handle handle = std::exchange(handle_, -1);
  if (Error e = dos->Close(handle)) throw DosFailure("cannot close", path_, e);
}

Error ReadWholeFile(Dos& dos, std::string_view path, std::string& bytes) {
  bytes.clear();
  Handle handle = -1;
  if (Error e = dos.Open(path, kOpenRead, handle)) return e;
  std::uint32_t size = 0;
  // The size is a hint for the reservation. If the query fails or gives 1 GiB or more, the loop
  // still reads until a count of zero.
  if (dos.FileSize(handle, size) == kOk && size < (1u << 30)) bytes.reserve(size);
  char buffer[kTextBuffer];
  Error result = kOk;
  for (;;) {
    std::size_t read = 0;
    if (Error e = dos.Read(handle, buffer, sizeof buffer, read)) {
      result = e;
      break;
    }
    if (read == 0) break;
    bytes.append(buffer, read);
  }
  const Error closed = dos.Close(handle);
  // A read error outranks a close error, and `bytes` then keeps what was read before it.
  return result ? result : closed;
}

// The views point into the caller's bytes, which must outlive them. "a\r\n\r\nb" gives "a", "" and
// "b"; a final line feed adds no empty line, and a carriage return is cut just where a line feed
// follows it.
std::vector<std::string_view> SplitTextLineViews(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(kCtrlZ));
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) {
      lines.push_back(bytes);
      break;
    }
    std::string_view line = bytes.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    bytes.remove_prefix(lf + 1);
  }
  return lines;
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  const std::vector<std::string_view> views = SplitTextLineViews(bytes);
  return std::vector<std::string>(views.begin(), views.end());
}

// --- TextReader.

TextReader::TextReader(Dos& dos, std::string_view path) : file_(File::Open(dos, path)) {}

bool TextReader::Fill() {
  if (eof_) return false;
  // The unread tail stays in front of the new bytes, so a line split across two reads comes out
  // whole.
  buffer_.erase(0, pos_);
  pos_ = 0;
  const std::size_t had = buffer_.size();
  buffer_.resize(had + kTextBuffer);
  const std::size_t read = file_.Read(buffer_.data() + had, kTextBuffer);
  buffer_.resize(had + read);
  if (read == 0) {
    eof_ = true;
    return false;
  }
  return true;
}

namespace {

// Where the line from `from` ends: its line feed, or a Ctrl-Z before it; npos when the buffer
// holds neither. Two plain searches, not find_first_of, which searches its set at every byte.
std::size_t LineEnd(const std::string& buffer, std::size_t from) {
  if (from >= buffer.size()) return std::string::npos;
  const char* begin = buffer.data() + from;
  const std::size_t length = buffer.size() - from;
  const auto* feed = static_cast<const char*>(std::memchr(begin, '\n', length));
  // The Ctrl-Z search stops at the feed: in "ab\nc" followed by Ctrl-Z, the first call returns 2
  // and the Ctrl-Z waits for the next line.
  const std::size_t before = feed == nullptr ? length : static_cast<std::size_t>(feed - begin);
  if (const auto* ctrl_z = static_cast<const char*>(std::memchr(begin, '\x1A', before)); ctrl_z != nullptr)
    return from + static_cast<std::size_t>(ctrl_z - begin);
  return feed == nullptr ? std::string::npos : from + before;
}

}  // namespace

// A blank line ended by a line feed returns true; nothing left before Ctrl-Z or the end of the
// file returns false. `consumed_` counts line ends but not the Ctrl-Z, so "ab\r\n" adds 4.
bool TextReader::ReadLine(std::string& line) {
  line.clear();
  if (ctrl_z_) return false;
  std::size_t scanned = pos_;
  for (;;) {
    const std::size_t end = LineEnd(buffer_, scanned);
    if (end != std::string::npos) {
      if (buffer_[end] == '\n') {
        std::size_t stop = end;
        if (stop > pos_ && buffer_[stop - 1] == '\r') --stop;
        line.assign(buffer_, pos_, stop - pos_);
        consumed_ += end + 1 - pos_;
        pos_ = end + 1;
        return true;
      }
      // Ctrl-Z ends the text; what stands before it on its line is the last line.
      ctrl_z_ = true;
      line.assign(buffer_, pos_, end - pos_);
      consumed_ += end - pos_;
      pos_ = end;
      return !line.empty();
    }
    // With ten bytes buffered and `pos_` at 4, the search resumes at 6, so a long line is not
    // searched again from its start.
    scanned = buffer_.size() - pos_;  // Fill moves the unread bytes to the front
    if (!Fill()) {
      line.assign(buffer_, pos_, std::string::npos);
      consumed_ += buffer_.size() - pos_;
      pos_ = buffer_.size();
      ctrl_z_ = true;
      return !line.empty();
    }
  }
}

// --- ReplaceFile.

ReplaceFile::ReplaceFile(Dos& dos, std::string_view target) : dos_(&dos), target_(target) {
  if (Error e = dos.CreateReplacement(target, handle_, temp_)) {
    done_ = true;
    // Throws the fuller refusal text if there is one; otherwise the general failure below is
    // thrown.
    if (e == kAccessDenied) CheckReplaceable(dos, target);
    throw DosFailure("cannot create", target_, e);
  }
}

// The source is left marked done, so its destructor does not discard the temporary file that now
// belongs to this object.
ReplaceFile::ReplaceFile(ReplaceFile&& other) noexcept
    : dos_(other.dos_),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      handle_(std::exchange(other.handle_, -1)),
      pending_(std::move(other.pending_)),
      unsent_(other.unsent_),
      done_(std::exchange(other.done_, true)) {}

ReplaceFile::~ReplaceFile() {
  if (done_) return;
  if (handle_ >= 0) dos_->Close(handle_);
  dos_->DiscardReplacement(temp_);
}

void ReplaceFile::Write(std::string_view bytes) {
  if (done_) throw DosFailure("cannot write", target_, kInvalidHandle);
  pending_.append(bytes);
  if (pending_.size() >= kReplaceBuffer) Flush();
}

void ReplaceFile::Flush() {
  if (pending_.empty()) return;
  std::size_t written = 0;
  const Error e = dos_->Write(handle_, pending_.data(), pending_.size(), written);
  if (e) throw DosFailure("cannot write", target_, e);
  if (written < pending_.size()) throw DosFailure("cannot write", target_, kDiskFull);
  // The disk begins on what is written while the rest is made, so the flush before the rename
  // waits only for the last of it.
  unsent_ += pending_.size();
  // Flushes of exactly 64 KiB reach the 1 MiB mark on the sixteenth.
  if (unsent_ >= kWritebackEvery) {
    dos_->BeginWriteback(handle_);
    unsent_ = 0;
  }
  pending_.clear();
}

// --- WorkFileWriter.

WorkFileWriter::WorkFileWriter(Dos& dos, std::string_view path) : file_(File::Create(dos, path)) {
  pending_.reserve(kBuffer + 4096);
}

void WorkFileWriter::Flush() {
  file_.Write(pending_);
  pending_.clear();
}

void WorkFileWriter::Close() {
  if (!file_.is_open()) return;
  // The flush must come first, since File::Write throws once the file is closed.
  Flush();
  file_.Close();
}

namespace {

// Writes what is pending and closes the temporary file, so that a late write failure shows
// before anything is renamed.
void Finish(Dos& dos, Handle& handle, const std::string& target) {
  if (handle < 0) return;
  // The handle is marked gone before the close, so ~ReplaceFile does not close it again after a
  // failure. Both callers run Flush beforehand.
  const Handle h = std::exchange(handle, -1);
  if (Error e = dos.Close(h)) throw DosFailure("cannot write", target, e);
}

}  // namespace

void ReplaceFile::Commit() {
  if (done_) throw DosFailure("cannot replace", target_, kInvalidHandle);
  Flush();
  Finish(*dos_, handle_, target_);
  // A failed rename leaves `done_` false: the destructor discards the temporary file, while
  // another Commit finds nothing to flush or close and goes straight to the rename.
  if (Error e = dos_->CommitReplacements({{temp_, target_}})) {
    if (e == kAccessDenied) CheckReplaceable(*dos_, target_);
    throw DosFailure("cannot replace", target_, e);
  }
  done_ = true;
}

void CommitAll(std::vector<ReplaceFile*> files) {
  if (files.empty()) return;
  std::vector<std::pair<std::string, std::string>> pairs;
  // Each file is written out and closed before the renames are asked for, so a full disk met on
  // the third file stops the call with no target replaced.
  for (ReplaceFile* file : files) {
    if (file->done_) throw DosFailure("cannot replace", file->target_, kInvalidHandle);
    file->Flush();
    Finish(*file->dos_, file->handle_, file->target_);
    pairs.emplace_back(file->temp_, file->target_);
  }
  // The first file's Dos renames them all, so the files must share one.
  Dos& dos = *files.front()->dos_;
  if (Error e = dos.CommitReplacements(pairs)) {
    if (e == kAccessDenied)
      for (ReplaceFile* file : files) CheckReplaceable(dos, file->target_);
    // The failure names the first target, whichever rename went wrong.
    throw DosFailure("cannot replace", files.front()->target_, e);
  }
  for (ReplaceFile* file : files) file->done_ = true;
}

}  // namespace platform::dos
