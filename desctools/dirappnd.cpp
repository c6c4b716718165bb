#include "desctools/dirappnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/board_lock.h"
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

constexpr std::string_view kJournalTag = "DIRAPPND";
// Lines that keep arriving while they are appended are followed this many rounds, then left for
// the next run.
constexpr int kRounds = 64;

// One run: what the journal says is done decides what a failure or the next run has to undo.
class Appender {
 public:
  Appender(Dos& dos, const Seams& seams) : dos_(dos), seams_(seams) {}

  void Run() {
    // FMS.DIR is never created: a missing list or directory stops the run before anything is
    // touched. Denying writes keeps the suite's other opens for writing out while this one
    // appends.
    File list = File::Open(dos_, kListPath, dos::kOpenReadWrite | dos::kShareDenyWrite);
    // The scratch file and the journal are replaced whole, the waiting list emptied: where
    // that cannot be done as the host's own rewrite would, nothing is begun.
    platform::dos::CheckReplaceable(dos_, kAppendPath);
    platform::dos::CheckReplaceable(dos_, kScratchPath);
    platform::dos::CheckReplaceable(dos_, kJournalPath);
    const std::optional<Journal> journal = ReadJournal();
    // A host that records uploads with sharing modes cannot be half-way through a line while
    // the lines are read.
    File waiting = File::Open(dos_, kAppendPath, dos::kOpenRead | dos::kShareDenyWrite);
    if (journal) Recover(*journal, list, waiting);

    bool scratch_written = false;
    for (int round = 0; round < kRounds; ++round) {
      const std::uint32_t size = waiting.Size();
      if (size < taken_) break;  // cut by another since it was read: the next run sees to it
      std::string bytes;
      if (size > taken_) {
        waiting.Seek(static_cast<std::int64_t>(taken_));
        bytes = ReadAll(waiting);
      }
      waiting.Close();
      AppendRound(list, bytes, scratch_written);
      dos::EmptyOutcome outcome = dos::EmptyOutcome::kChanged;
      if (Error e = dos_.EmptyIfUnchanged(kAppendPath, static_cast<std::uint32_t>(taken_), outcome))
        Fail("cannot empty", kAppendPath, e);
      if (outcome == dos::EmptyOutcome::kEmptied) {
        At(Step::kEmptied);
        if (journal_written_) {
          if (Error e = dos_.Delete(kJournalPath)) Fail("cannot delete", kJournalPath, e);
        }
        return;
      }
      // A writer still holds it open: what was taken stays recorded, and the next run begins
      // behind it.
      if (outcome == dos::EmptyOutcome::kHeldOpen) return;
      waiting = File::Open(dos_, kAppendPath, dos::kOpenRead | dos::kShareDenyWrite);
    }
  }

 private:
  void At(Step step) {
    if (seams_.at) seams_.at(step);
  }

  // The journal a run left, if any. An empty file of the older form is the last step of a run
  // cut short and is finished here; one with lines is the sysop's to compare.
  std::optional<Journal> ReadJournal() {
    std::uint8_t attribute = 0;
    const Error found = dos_.GetAttributes(kJournalPath, attribute);
    if (found == dos::kFileNotFound) return std::nullopt;
    if (found) Fail("cannot check", kJournalPath, found);
    std::string text;
    if (Error e = dos::ReadWholeFile(dos_, kJournalPath, text)) Fail("cannot read", kJournalPath, e);
    const std::vector<std::string> lines = dos::SplitTextLines(text);
    if (lines.size() == 1) {
      if (std::optional<Journal> journal = Journal::Read(lines.front())) {
        journal_written_ = true;
        return journal;
      }
    }
    if (!text.empty())
      Fail("lines of a stopped run wait (compare them with the end of FMS.DIR, then put them back "
           "in APPEND.FMS or delete the file)", kJournalPath, dos::kFileExists);
    GiveBackName();
    return std::nullopt;
  }

  // Picks up where the journal's run ended: an append under way is undone to its recorded length
  // (the lines are still in APPEND.FMS and go again); lines recorded as in are not taken twice.
  void Recover(const Journal& journal, File& list, File& waiting) {
    const bool same_waiting = waiting.Size() >= journal.taken && DigestOf(waiting, journal.taken) == journal.digest;
    if (journal.appending) {
      dos::FileIdentity id;
      if (Error e = dos_.Identify(list.handle(), id)) Fail("cannot check", kListPath, e);
      if (id != journal.list || list.Size() < journal.list_length)
        Fail("FMS.DIR was replaced while lines were appended to it (remove from APPEND.FMS the lines "
             "FMS.DIR holds, then delete the file)", kJournalPath, dos::kFileExists);
      if (!same_waiting)
        Fail("APPEND.FMS was replaced while its lines were appended (compare it with the end of "
             "FMS.DIR, then delete the file)", kJournalPath, dos::kFileExists);
      list.Seek(static_cast<std::int64_t>(journal.list_length));
      CutHere(dos_, list);
      Flush(dos_, list);
    }
    // Otherwise APPEND.FMS was emptied after its lines went in (what it holds now is new), or
    // still begins with them.
    resumed_ = true;
    recorded_ = journal;
    recorded_.appending = false;
    if (same_waiting) {
      taken_ = journal.taken;
      digest_ = journal.digest;
    }
  }

  std::uint64_t DigestOf(File& file, std::uint64_t length) {
    file.Seek(0);
    std::uint64_t digest = kEmptyDigest;
    char buffer[64 * 1024];
    while (length > 0) {
      const std::size_t n = file.Read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(length, sizeof buffer)));
      if (n == 0) return ~digest;  // shorter than recorded
      digest = Digest(std::string_view(buffer, n), digest);
      length -= n;
    }
    return digest;
  }

  void WriteJournal(const Journal& journal) {
    ReplaceFile file(dos_, kJournalPath);
    file.WriteLine(journal.Write());
    file.Commit();
    journal_written_ = true;
  }

  // The lines read in one round go in behind the journal's record of an append under way, and
  // are recorded as in once flushed.
  void AppendRound(File& list, const std::string& bytes, bool& scratch_written) {
    const std::vector<std::string> lines = ended_ ? std::vector<std::string>{} : dos::SplitTextLines(bytes);
    // The text of a waiting list ends at its end mark; what follows is taken, never appended.
    if (bytes.find(kCtrlZ) != std::string::npos) ended_ = true;
    At(Step::kRead);
    // A run that finds nothing new behind a journal finishes the run that wrote it, and keeps
    // that run's last line.
    if ((!scratch_written && !resumed_) || !lines.empty()) {
      WriteScratch(lines);
      scratch_written = true;
    }
    if (bytes.empty()) return;
    std::string block;
    block.reserve(lines.size() * (kLineBuffer + 2));
    for (const std::string& line : lines) {
      block += AppendedLine(line);
      block += "\r\n";
    }
    const Journal before = recorded_;
    const std::uint64_t digest = Digest(bytes, digest_);
    if (!block.empty()) {
      Journal appending;
      appending.appending = true;
      if (Error e = dos_.Identify(list.handle(), appending.list)) Fail("cannot check", kListPath, e);
      appending.list_length = TextEnd(list);
      appending.taken = taken_;
      appending.digest = digest_;
      WriteJournal(appending);
      At(Step::kJournaled);
      Append(list, block, appending.list_length, before);
      At(Step::kAppended);
    }
    recorded_ = Journal{};
    recorded_.taken = taken_ + bytes.size();
    recorded_.digest = digest;
    WriteJournal(recorded_);
    taken_ = recorded_.taken;
    digest_ = digest;
    At(Step::kTaken);
  }

  // READTEMP.TXT keeps the last line taken from APPEND.FMS as it was read (cut to the buffer),
  // or nothing when there was none.
  void WriteScratch(const std::vector<std::string>& lines) {
    ReplaceFile scratch(dos_, kScratchPath);
    if (!lines.empty()) scratch.WriteLine(std::string_view(lines.back()).substr(0, kLineBuffer));
    scratch.Commit();
  }

  // Where the list's text ends: in front of the Ctrl-Z marks that may close it.
  std::uint32_t TextEnd(File& list) {
    std::uint32_t end = list.Size();
    char chunk[kTailChunk];
    last_ = '\n';
    while (end > 0) {
      const std::uint32_t n = std::min<std::uint32_t>(end, kTailChunk);
      list.Seek(end - n);
      if (list.Read(chunk, n) != n) Fail("cannot read", kListPath, dos::kReadFault);
      std::uint32_t text = n;
      while (text > 0 && chunk[text - 1] == kCtrlZ) --text;
      end -= n - text;
      if (text > 0) {
        last_ = chunk[text - 1];
        break;
      }
    }
    return end;
  }

  // Appends the block in one write behind the list's text: a Ctrl-Z that ends the list is
  // written over, or the host would never read the new lines, and a last line left without its
  // line end gets one, or it and the first new line would be one line of neither's length. A
  // write that fails or falls short cuts the list back to its text and the journal back to what
  // it said before; where the cut fails the journal stays, and the next run makes the cut.
  void Append(File& list, const std::string& block, std::uint32_t end, const Journal& before) {
    const std::uint32_t size = list.Size();
    const std::string end_marks(size - end, kCtrlZ);
    const std::string_view line_end = last_ == '\n' ? "" : last_ == '\r' ? "\n" : "\r\n";
    list.Seek(end);
    try {
      list.Write(std::string(line_end) + block);
      Flush(dos_, list);
    } catch (const DosFailure&) {
      list.Seek(end);
      CutHere(dos_, list);
      Flush(dos_, list);
      try {
        if (before.taken == 0) {
          dos_.Delete(kJournalPath);
        } else {
          WriteJournal(before);
        }
      } catch (const DosFailure&) {
      }
      // Cut first, so the space the lines took is free again for the end mark.
      try {
        list.Write(end_marks);
        Flush(dos_, list);
      } catch (const DosFailure&) {
      }
      throw;
    }
  }

  // The empty older-form file becomes APPEND.FMS again, unless the host has begun a new one.
  void GiveBackName() {
    const Error e = dos_.Rename(kJournalPath, kAppendPath);
    if (e == dos::kOk) return;
    if (!Exists(dos_, kAppendPath)) Fail("cannot rename", kJournalPath, e);
    if (Error d = dos_.Delete(kJournalPath)) Fail("cannot delete", kJournalPath, d);
  }

  Dos& dos_;
  const Seams& seams_;
  Journal recorded_;        // what the journal on the disk says, or would say
  bool journal_written_ = false;
  bool resumed_ = false;     // a journal was found
  std::uint64_t taken_ = 0;  // bytes of APPEND.FMS in FMS.DIR
  std::uint64_t digest_ = kEmptyDigest;
  bool ended_ = false;       // the waiting text's end mark was met
  char last_ = '\n';         // the list's last character in front of its end marks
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

std::uint64_t Digest(std::string_view bytes, std::uint64_t digest) {
  for (unsigned char c : bytes) {
    digest ^= c;
    digest *= 0x100000001b3ull;
  }
  return digest;
}

std::string Journal::Write() const {
  char text[160];
  std::snprintf(text, sizeof text, "%.*s %c %llu %llu %llu %llu %016llx", static_cast<int>(kJournalTag.size()),
                kJournalTag.data(), appending ? 'A' : 'T', static_cast<unsigned long long>(list.device),
                static_cast<unsigned long long>(list.inode), static_cast<unsigned long long>(list_length),
                static_cast<unsigned long long>(taken), static_cast<unsigned long long>(digest));
  return text;
}

std::optional<Journal> Journal::Read(std::string_view text) {
  const std::string line(text);
  char tag[16] = {};
  char phase = 0;
  unsigned long long device = 0, inode = 0, length = 0, taken = 0, digest = 0;
  int consumed = 0;
  if (std::sscanf(line.c_str(), "%15s %c %llu %llu %llu %llu %16llx%n", tag, &phase, &device, &inode, &length,
                  &taken, &digest, &consumed) != 7 ||
      kJournalTag != tag || (phase != 'A' && phase != 'T') || static_cast<std::size_t>(consumed) != line.size())
    return std::nullopt;
  Journal journal;
  journal.appending = phase == 'A';
  journal.list = {device, inode};
  journal.list_length = length;
  journal.taken = taken;
  journal.digest = digest;
  return journal;
}

void AppendWaitingLines(Dos& dos, const Seams& seams) { Appender(dos, seams).Run(); }

int run(std::span<const std::string> /*args*/, platform::Machine& machine) {
  const platform::BoardLocks locks =
      platform::BoardLocks::Take(machine, "DIRAPPND", {{std::string(kListPath)}, {std::string(kAppendPath)},
                                                      {std::string(kScratchPath)}, {std::string(kJournalPath)}});
  try {
    AppendWaitingLines(machine.dos());
  } catch (const DosFailure& failure) {
    machine.SetExitCode(failure.code());
    throw;
  }
  return 0;
}

}  // namespace dirappnd
