#include "desctools/dirappnd.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/dos/file.h"

namespace dirappnd {

namespace {

using platform::dos::Dos;
using platform::dos::DosFailure;
using platform::dos::Error;
using platform::dos::File;
using platform::dos::ReplaceFile;
namespace dos = platform::dos;

constexpr char kCtrlZ = '\x1A';
constexpr std::size_t kTailChunk = 512;

[[noreturn]] void Fail(std::string what_failed, std::string_view file, Error code) {
  throw DosFailure(std::move(what_failed), std::string(file), code);
}

std::string ReadAll(File& file) {
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const std::size_t read = file.Read(buffer, sizeof buffer);
    if (read == 0) break;
    bytes.append(buffer, read);
  }
  return bytes;
}

void Flush(Dos& dos, const File& file) {
  if (Error e = dos.Commit(file.handle())) throw DosFailure("cannot flush", file.path(), e);
}

// DOS cuts a file with a write of nothing at the place it is to end.
void CutHere(Dos& dos, const File& file) {
  std::size_t written = 0;
  if (Error e = dos.Write(file.handle(), "", 0, written)) throw DosFailure("cannot cut", file.path(), e);
}

bool Exists(Dos& dos, std::string_view path) {
  std::uint8_t attribute = 0;
  return dos.GetAttributes(path, attribute) == dos::kOk;
}

// One run: which of its steps are done decides what a failure has to undo.
class Appender {
 public:
  Appender(Dos& dos, const Seams& seams) : dos_(dos), seams_(seams) {}

  void Run() {
    // FMS.DIR is never created: a missing list or directory stops the run before anything is
    // touched. Denying writes keeps a second DIRAPPND out while this one appends.
    File list = File::Open(dos_, kListPath, dos::kOpenReadWrite | dos::kShareDenyWrite);
    // The waiting list (emptied through its moved-aside self) and the scratch file are replaced
    // whole: where that would take the host's access away, nothing is begun.
    platform::dos::CheckReplaceable(dos_, kAppendPath);
    platform::dos::CheckReplaceable(dos_, kScratchPath);
    ClearLeftover();
    // A host that records uploads with sharing modes cannot be half-way through a line while
    // the list is taken away.
    File waiting = File::Open(dos_, kAppendPath, dos::kOpenRead | dos::kShareDenyWrite);
    if (Error e = dos_.Rename(kAppendPath, kAsidePath)) Fail("cannot move aside", kAppendPath, e);
    if (seams_.after_move) seams_.after_move();

    try {
      const std::string bytes = ReadAll(waiting);
      waiting.Close();
      lines_ = platform::dos::SplitTextLines(bytes);
      lines_read_ = true;

      std::string block;
      block.reserve(lines_.size() * (kLineBuffer + 2));
      for (const std::string& line : lines_) {
        block += AppendedLine(line);
        block += "\r\n";
      }
      WriteScratch();
      if (!block.empty()) Append(list, block);
    } catch (const DosFailure&) {
      waiting = File();
      PutBack();
      throw;
    }
    // The appended lines are on the disk: a close that fails now has nothing left to lose.
    list = File();
    Finish();
  }

 private:
  // A moved-aside list that outlived its run. An empty one is the last step of an ending that
  // was cut short and is finished here; one with lines may or may not have been appended, and
  // appending it again or dropping it would be a guess.
  void ClearLeftover() {
    std::uint8_t attribute = 0;
    const Error found = dos_.GetAttributes(kAsidePath, attribute);
    if (found == dos::kFileNotFound) return;
    if (found) Fail("cannot check", kAsidePath, found);
    File aside = File::Open(dos_, kAsidePath);
    const std::uint32_t size = aside.Size();
    aside.Close();
    if (size != 0)
      Fail("lines of a stopped run wait (compare them with the end of FMS.DIR, then put them back "
                       "in APPEND.FMS or delete the file)", kAsidePath, dos::kFileExists);
    GiveBackName();
  }

  // READTEMP.TXT keeps the last line taken from APPEND.FMS as it was read (cut to the buffer),
  // or nothing when there was none.
  void WriteScratch() {
    ReplaceFile scratch(dos_, kScratchPath);
    if (!lines_.empty()) scratch.WriteLine(std::string_view(lines_.back()).substr(0, kLineBuffer));
    scratch.Commit();
  }

  // Appends the block in one write behind the list's text: a Ctrl-Z that ends the list is
  // written over, or the host would never read the new lines, and a last line left without its
  // line end gets one, or it and the first new line would be one line of neither's length. A
  // write that fails or falls short cuts the list back to what it was, its Ctrl-Z included.
  void Append(File& list, const std::string& block) {
    const std::uint32_t size = list.Size();
    std::uint32_t end = size;
    char last = '\n';  // the list's last character in front of its end marks
    char chunk[kTailChunk];
    while (end > 0) {
      const std::uint32_t n = std::min<std::uint32_t>(end, kTailChunk);
      list.Seek(end - n);
      if (list.Read(chunk, n) != n) Fail("cannot read", kListPath, dos::kReadFault);
      std::uint32_t text = n;
      while (text > 0 && chunk[text - 1] == kCtrlZ) --text;
      end -= n - text;
      if (text > 0) {
        last = chunk[text - 1];
        break;
      }
    }
    const std::string end_marks(size - end, kCtrlZ);
    const std::string_view line_end = last == '\n' ? "" : last == '\r' ? "\n" : "\r\n";

    list.Seek(end);
    try {
      list.Write(std::string(line_end) + block);
      Flush(dos_, list);
    } catch (const DosFailure&) {
      try {
        list.Seek(end);
        CutHere(dos_, list);
      } catch (const DosFailure&) {
        // Some of the lines may stand in FMS.DIR now: they stay aside for the sysop, never
        // put back to be appended twice.
        keep_aside_ = true;
        throw;
      }
      // Cut first, so the space the lines took is free again for the end mark. Without it the
      // list still holds its text alone, so the lines may go back all the same.
      try {
        list.Write(end_marks);
        Flush(dos_, list);
      } catch (const DosFailure&) {
      }
      throw;
    }
  }

  // After a failure: the lines go back to APPEND.FMS, ahead of any the host added meanwhile.
  // Whatever fails here leaves them in the moved-aside file, where the next run stops on them.
  void PutBack() noexcept {
    if (keep_aside_) return;
    if (dos_.Rename(kAsidePath, kAppendPath) == dos::kOk) return;
    if (!lines_read_ || !Exists(dos_, kAppendPath)) return;
    try {
      File arrived = File::Open(dos_, kAppendPath, dos::kOpenRead | dos::kShareDenyWrite);
      const std::string later = ReadAll(arrived);
      ReplaceFile merged(dos_, kAppendPath);
      for (const std::string& line : lines_) merged.WriteLine(line);
      merged.Write(later);
      merged.Commit();
      arrived = File();
      dos_.Delete(kAsidePath);
    } catch (const DosFailure&) {
    }
  }

  // The lines are appended: the moved-aside file is emptied in place of being deleted, so the
  // new APPEND.FMS it becomes keeps the owner and mode the host gave the old one.
  void Finish() {
    try {
      ReplaceFile empty(dos_, kAsidePath);
      empty.Commit();
    } catch (const DosFailure&) {
      // A plain new file is the next best; what must not stay is a file of appended lines.
      if (Error e = dos_.Delete(kAsidePath)) Fail("cannot delete", kAsidePath, e);
      if (!Exists(dos_, kAppendPath)) {
        dos::Handle handle = -1;
        const Error e = dos_.CreateNew(kAppendPath, 0, handle);
        if (e == dos::kOk) dos_.Close(handle);
        if (e != dos::kOk && e != dos::kFileExists) Fail("cannot create", kAppendPath, e);
      }
      return;
    }
    GiveBackName();
  }

  // The empty moved-aside file becomes APPEND.FMS again, unless the host has begun a new one.
  void GiveBackName() {
    const Error e = dos_.Rename(kAsidePath, kAppendPath);
    if (e == dos::kOk) return;
    if (!Exists(dos_, kAppendPath)) Fail("cannot rename", kAsidePath, e);
    if (Error d = dos_.Delete(kAsidePath)) Fail("cannot delete", kAsidePath, d);
  }

  Dos& dos_;
  const Seams& seams_;
  std::vector<std::string> lines_;
  bool lines_read_ = false;
  bool keep_aside_ = false;
};

}  // namespace

bool IsFileEntry(std::string_view line) {
  if (line.size() == kWaitingFileEntry) return true;
  if (line.size() == kWaitingOtherLine) return false;
  return !line.empty() && line.front() != ' ' && line.front() != '\\';
}

std::string AppendedLine(std::string_view line) {
  const std::string_view buffer = line.substr(0, kLineBuffer);
  fms::Line fields;
  if (IsFileEntry(line)) {
    fields = fms::Line::Read(buffer, {kWidths.description, 0, kWidths.category});
    fields.count = fms::ZeroCount(kWidths.count);
  } else {
    fields = fms::Line::Read(buffer, {kWidths.description, 0, 0});
    fields.count = fms::CountMark(kWidths.count);
    fields.category = fms::CategoryMark(kWidths.category);
  }
  std::string text = fields.Write(kWidths);
  text.resize(kWidths.line_length());
  return text;
}

void AppendWaitingLines(Dos& dos, const Seams& seams) { Appender(dos, seams).Run(); }

int run(std::span<const std::string> /*args*/, platform::Machine& machine) {
  try {
    AppendWaitingLines(machine.dos());
  } catch (const DosFailure& failure) {
    machine.SetExitCode(failure.code());
    throw;
  }
  return 0;
}

}  // namespace dirappnd
