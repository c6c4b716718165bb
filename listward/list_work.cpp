/*
 * Turns list entries into fixed-length records and back, reads such files in whole-record chunks,
 * and runs the outside sort program over them. The sort is a black box here: the file is surveyed
 * before and after it, and the two surveys must agree in size and in an order-free digest before
 * the order of the names is judged. A sort that does not pass leaves through a thrown RunAborted,
 * so code behind SortWorkFile runs only when the checks held. The digit helpers fix the number
 * fields that the record writers and readers share.
 */
#include "listward/list_work.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "listward/common.h"
#include "listward/config.h"
#include "listward/external.h"
#include "listward/run_state.h"
#include "platform/machine.h"

namespace listward {

namespace dos = platform::dos;

namespace {

// An order-free digest of a file's records: a sort may move records, never change one.
struct Digest {
  // Both sums wrap modulo 2^64, which does no harm as they are only compared. Two equal records
  // add up here, where an exclusive-or would cancel them and hide the loss of the pair.
  std::uint64_t sum = 0;
  std::uint64_t mix = 0;
  friend bool operator==(const Digest&, const Digest&) = default;
};

// A record's hash, eight bytes at a time.
std::uint64_t RecordHash(std::string_view record) {
  // Words are loaded in the machine's own byte order, so a hash may be compared within a run but
  // not kept for another machine.
  std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ record.size();
  std::size_t at = 0;
  for (; at + 8 <= record.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, record.data() + at, 8);
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9ULL;
    hash ^= hash >> 31;
  }
  // The last 0 to 7 bytes go in one by one: a 63-byte record takes seven words, then seven bytes.
  for (; at < record.size(); ++at) hash = (hash ^ static_cast<unsigned char>(record[at])) * 0x100000001B3ULL;
  hash ^= hash >> 29;
  hash *= 0x94D049BB133111EBULL;
  return hash ^ (hash >> 32);
}

// What a sort is checked by, read from the file front to back a chunk at a time: its size, the
// digest of its whole records and, with a name width, the first record whose name sorts below
// the one before it (0: none).
struct Survey {
  std::uint64_t size = 0;
  Digest digest;
  std::uint64_t out_of_order = 0;
};

// `length` must not be 0, as it divides the chunk size. A tail shorter than a record counts in the
// size but not in the digest: 130 bytes at 63 a record give size 130 and two hashed records.
Survey SurveyOf(RunState& run, const std::string& path, std::size_t length, std::size_t name_width) {
  constexpr std::size_t kChunk = 1 << 20;
  Survey survey;
  try {
    dos::File file = dos::File::Open(run.dos, path);
    // Room the reads fill, never cleared first.
    const std::size_t room = std::max(kChunk / length, std::size_t{1}) * length;
    // The room is a whole number of records, so none is split between two rounds: at 63 bytes a
    // record it holds 16644 of them, 1048572 bytes.
    const std::unique_ptr<char[]> buffer(new char[room]);
    std::string previous;
    std::uint64_t number = 0;
    for (;;) {
      std::size_t got = 0;
      // A read may bring fewer bytes than asked, and only a read of 0 ends the file. Hashing after
      // a partial read would shift the record boundaries of the next round.
      while (got < room) {
        const std::size_t n = file.Read(buffer.get() + got, room - got);
        if (n == 0) break;
        got += n;
      }
      survey.size += got;
      for (std::size_t at = 0; at + length <= got; at += length) {
        const std::string_view record(buffer.get() + at, length);
        const std::uint64_t h = RecordHash(record);
        survey.digest.sum += h;
        survey.digest.mix += h * h + (h >> 7);
        ++number;
        if (name_width == 0) continue;
        const std::string_view name = record.substr(0, name_width);
        // The comparison takes bytes as unsigned, and equal names pass, so the order among records
        // of one name is not checked. `number` counts from 1, which leaves 0 free for "none".
        if (number > 1 && survey.out_of_order == 0 && std::string_view(previous) > name) survey.out_of_order = number;
        previous.assign(name);
      }
      if (got < room) break;
    }
  } catch (const dos::DosFailure& failure) {
    throw dos::DosFailure("Reading the sorted work file", path, failure.code());
  }
  return survey;
}

[[noreturn]] void SortFailed(RunState& run, const std::string& path, const std::string& reason,
                             const std::string& cause = {}) {
  const std::string text = "Sorting " + path + " failed: " + reason;
  ShowFault(run, text.substr(0, 79), text, cause);
  throw RunAborted{RunAborted::kFailed};
}

// What lay behind a sort that left its file wrong: how the sort program ended, and a full disk
// when the file's drive has no room left for the sorted copy it writes beside the file.
std::string SortCause(RunState& run, const std::string& path, const platform::exec::CommandResult& result,
                      std::uint64_t size) {
  std::string cause;
  if (result.exit_code != 0) cause = run.settings.sorter + " ended with code " + std::to_string(result.exit_code);
  std::int64_t free_bytes = 0;
  run.services.FreeBytes(DriveOf(run, path), free_bytes);
  // The sign is tested before the cast, since a negative count would become a huge unsigned one.
  // `size` is the file's length before the sort, the room a sorted copy needs.
  if (free_bytes >= 0 && static_cast<std::uint64_t>(free_bytes) < size)
    cause += (cause.empty() ? "" : ", ") + DiskFullCause(path);
  return cause;
}

}  // namespace

std::string ListWorkRecord::Write(const fms::Widths& widths) const {
  std::string out;
  out.reserve(Length(widths));
  AppendTo(out, widths);
  return out;
}

void ListWorkRecord::AppendTo(std::string& out, const fms::Widths& widths) const {
  // The line's fields, which always take the widths' length, without what stood behind them.
  const std::size_t at = out.size();
  line.WriteTo(out, widths);
  // Cutting back to `at` plus the line length puts the digits at the offset where Read looks for
  // them, and leaves what `out` held before untouched.
  out.resize(at + widths.line_length());
  // A number with more digits than its field is written whole and would lengthen the record, so
  // the count must stay within 9999 and the position within kMaxExtendedPosition.
  AppendZeroPadded(out, extended_count, kExtendedCountWidth);
  AppendZeroPadded(out, extended_position, kExtendedPositionWidth);
  out += "\r\n";
}

ListWorkRecord ListWorkRecord::Read(std::string_view bytes, const fms::Widths& widths) {
  ListWorkRecord record;
  Read(bytes, widths, record);
  return record;
}

void ListWorkRecord::Read(std::string_view bytes, const fms::Widths& widths, ListWorkRecord& record) {
  const std::size_t text = widths.line_length();
  fms::Line::Read(bytes.substr(0, std::min(text, bytes.size())), widths, record.line);
  // substr throws when it starts past the end, hence the size test. A record that ends within its
  // line gives 0 for both numbers.
  const std::string_view numbers = bytes.size() > text ? bytes.substr(text) : std::string_view{};
  record.extended_count = DigitsValue(numbers.substr(0, std::min(kExtendedCountWidth, numbers.size())));
  record.extended_position = 0;
  if (numbers.size() > kExtendedCountWidth)
    record.extended_position = DigitsValue(numbers.substr(kExtendedCountWidth, kExtendedPositionWidth));
}

std::string ExtendedRecord::Write(std::string_view text, std::uint32_t number, const fms::Widths& widths) {
  std::string out(text.substr(0, widths.line_length()));
  out.resize(widths.line_length(), ' ');
  out += ZeroPadded(number, kExtendedPositionWidth);
  out += "\r\n";
  return out;
}

std::string_view ExtendedRecord::Text(std::string_view record, const fms::Widths& widths) {
  return record.substr(0, std::min(widths.line_length(), record.size()));
}

WorkRecordReader::WorkRecordReader(dos::Dos& dos, const std::string& path, const fms::Widths& widths)
    : widths_(widths), length_(ListWorkRecord::Length(widths)) {
  try {
    file_ = dos::File::Open(dos, path);
    // The division drops a short tail. Next stops at this count, so records added to the file
    // later are not read.
    count_ = static_cast<std::uint32_t>(file_.Size() / length_);
  } catch (const dos::DosFailure& failure) {
    throw dos::DosFailure("Reading the list work file", path, failure.code());
  }
}

bool WorkRecordReader::Next(ListWorkRecord& record) {
  if (read_ >= count_) return false;
  if (at_ + length_ > buffer_.size()) {
    constexpr std::size_t kChunk = 1 << 18;
    buffer_.erase(0, at_);
    at_ = 0;
    const std::size_t kept = buffer_.size();
    // Room grows by whole records, at least one; at 63 bytes a record that is 4161 at a time.
    buffer_.resize(kept + std::max(kChunk / length_, std::size_t{1}) * length_);
    std::size_t got = kept;
    while (got < buffer_.size()) {
      const std::size_t n = file_.Read(buffer_.data() + got, buffer_.size() - got);
      if (n == 0) break;
      got += n;
    }
    buffer_.resize(got);
    // If the file has shrunk since it was counted, reading ends early instead of parsing part of a
    // record.
    if (got < length_) return false;
  }
  ListWorkRecord::Read(std::string_view(buffer_).substr(at_, length_), widths_, record);
  at_ += length_;
  ++read_;
  return true;
}

std::uint32_t DigitsValue(std::string_view field) {
  // Nine digits always fit in 32 bits but ten may not, so a longer field counts as damaged.
  if (field.empty() || field.size() > 9) return 0;
  std::uint32_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

std::string ZeroPadded(std::uint32_t value, std::size_t width) {
  std::string digits;
  AppendZeroPadded(digits, value, width);
  return digits;
}

void AppendZeroPadded(std::string& out, std::uint32_t value, std::size_t width) {
  // Ten places hold the largest 32-bit value, 4294967295. The digits are filled in from the back:
  // 42 at width 5 leaves "42" at the end, and three zeros go out before it.
  char digits[10];
  std::size_t n = 0;
  do {
    digits[sizeof digits - ++n] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (n < width) out.append(width - n, '0');
  out.append(digits + sizeof digits - n, n);
}

ListWorkNames WorkNamesOf(const Settings& settings, std::string list) {
  std::string directory, name, extension;
  SplitPath(list, directory, name, extension, true);
  // With a work directory set, lists of one base name in different directories get the same work
  // file names.
  if (!settings.work_dir.empty()) directory = settings.work_dir + "\\";
  const std::string base = directory + name;
  return {base + ".SRT", base + ".WRK", base + ".EXT"};
}

RecordWriter::~RecordWriter() {
  // A writer dropped on the way out of a failure leaves its file to the cleanup; the failure
  // that brought us here is the one reported.
  try {
    // An exception leaving a destructor would end the program. A caller that must know whether the
    // last bytes were written has to call Close itself, as a failure here is swallowed.
    Close();
  } catch (...) {
  }
}

void SortWorkFile(RunState& run, const std::string& path, std::string_view options, std::size_t record_length,
                  std::size_t name_width, Sorted sorted) {
  const std::size_t width = std::min(name_width, record_length);
  // Width 0, because the file is not expected to be in order yet; only its size and digest are
  // wanted.
  const Survey before = SurveyOf(run, path, record_length, 0);
  const std::string command = run.settings.sorter + " " + path + " " + std::string(options);
  const platform::exec::CommandResult result = RunSorter(run, command, sorted == Sorted::kWorkFile ? path : "");
  if (result.error != 0)
    SortFailed(run, path, result.message.empty() ? run.settings.sorter + " did not run (error " +
                                                       std::to_string(result.error) + ")"
                                                 : result.message);

  const Survey after = SurveyOf(run, path, record_length, width);
  // Size comes first because the digest leaves out a partial last record, so a change there shows
  // only in the byte count.
  if (after.size != before.size)
    SortFailed(run, path, "it left " + std::to_string(after.size) + " bytes in place of " + std::to_string(before.size),
               SortCause(run, path, result, before.size));
  if (after.digest != before.digest)
    SortFailed(run, path, "its records are not the ones it was given", SortCause(run, path, result, before.size));
  if (after.out_of_order != 0)
    SortFailed(run, path, "it left the names out of order at record " + std::to_string(after.out_of_order),
               SortCause(run, path, result, before.size));
  // Reached only when the contents passed, so the exit code alone does not end the run.
  if (result.exit_code != 0)
    run.log.Write('!', run.settings.sorter + " ended with code " + std::to_string(result.exit_code) + " on " +
                           path + "; the file is in order");
}

std::string DriveOf(RunState& run, std::string_view path) {
  std::string full;
  if (run.dos.FullName(path, full) == 0 && !full.empty()) return full.substr(0, 1);
  return std::string(1, run.settings.work_drive);
}

bool FindFile(RunState& run, const std::string& path, std::uint32_t& size) {
  constexpr int kHiddenAndSystem = 0x06;
  int error = 0;
  run.services.FindFirst(path, kHiddenAndSystem, error);
  if (error != 0) return false;
  // The size belongs to the search just made, so no other search may come between. When nothing is
  // found, `size` keeps the caller's value.
  run.services.DtaSize(size);
  return true;
}

void RemoveFile(RunState& run, const std::string& path) {
  // An empty path stands for a work file that was never named, as BackUpList leaves them at first.
  if (path.empty()) return;
  int ignored = 0;
  run.services.DeleteFile(path, ignored);
}

void ShowFileName(RunState& run, int row, int column, std::string_view name) {
  auto& console = run.console;
  console.Locate(row, column);
  console.Color(14, 0);
  std::string shown(name.substr(0, fms::kNameWidth));
  // The blanks wipe the rest of a longer name shown before.
  shown.resize(fms::kNameWidth, ' ');
  console.Print(shown);
}

// Row and column are taken from the cursor as it stands, so the heading must be printed before the
// row is built.
FileRow::FileRow(RunState& run)
    : run_(run), row_(run.console.CsrLin()), name_column_(run.console.Pos() + 1), counter_(run, 50) {}

void FileRow::Show(std::string_view name, long long n) {
  if (counter_.Due()) Draw(name, n);
}

void FileRow::Draw(std::string_view name, long long n) {
  // The name goes first so that the cursor ends behind the count, where VerifyFirstList prints its
  // " MISSING" mark.
  ShowFileName(run_, row_, name_column_, name);
  counter_.Draw(n);
}

}  // namespace listward
