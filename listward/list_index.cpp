/*
 * Reads a finished list back in chunks of whole lines, turns its entry lines into fixed-length
 * records of name and line number, and has the resulting file sorted by name. WriteListIndex
 * drives this and relies on the list standing at the configured widths, since it finds lines by
 * their length and not by looking for line ends. AppendListIndexRecord sets the record layout,
 * which must agree with the record and key lengths passed to SortWorkFile. Records are written in
 * list order, so the index must be committed and closed before the sort.
 */
#include "listward/list_index.h"

#include <algorithm>
#include <optional>
#include <string>

#include "hostfiles/fms_line.h"
#include "listward/common.h"
#include "listward/list_work.h"
#include "listward/run_state.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace dos = platform::dos;

namespace {

// Name, number and CR LF make up kIndexRecordLength: 12 + 6 + 2 = 20. A change here also moves the
// limit below.
constexpr std::size_t kLineNumberWidth = 6;
constexpr std::uint32_t kMaxLineNumber = 999'999;

void Heading(RunState& run, std::string_view word, std::string_view object) {
  auto& console = run.console;
  console.Color(6, 0);
  console.Print(word);
  console.Color(11, 0);
  console.Print(object);
}

}  // namespace

std::string ListIndexName(std::string list) {
  std::string directory, name, extension;
  SplitPath(list, directory, name, extension, true);
  return directory + name + ".IDX";
}

std::string ListIndexRecord(std::string_view line, std::uint32_t line_number) {
  std::string record;
  AppendListIndexRecord(record, line, line_number);
  return record;
}

// A longer name is cut to 12 characters first, so the padding count cannot wrap below zero. The
// line number must fit six digits, which WriteListIndex checks beforehand.
void AppendListIndexRecord(std::string& out, std::string_view line, std::uint32_t line_number) {
  const std::string_view name = line.substr(0, std::min(line.size(), kIndexNameWidth));
  out.append(name);
  out.append(kIndexNameWidth - name.size(), ' ');
  AppendZeroPadded(out, line_number, kLineNumberWidth);
  out += "\r\n";
}

void WriteListIndex(RunState& run, std::size_t) {
  const Settings& s = run.settings;
  if (!s.fms_index || run.lists.list.skipped) return;
  const std::string& list = run.current_list;
  const std::string index_name = ListIndexName(list);

  auto& console = run.console;
  run.log.Write('+', "Indexing " + list, LogClass::kDetail);
  if (console.Pos() > 1) PrintBlankLines(console, 1);
  Heading(run, "Indexing ", list);
  PrintBlankLines(console, 1);
  Heading(run, "Indexing ", "FILE");
  console.Color(14, 0);
  FileRow row(run);

  // The list as it was just written: every line at the configured widths.
  const fms::Widths widths{s.fms_desc_len, s.fms_extra, s.fms_cat_len};
  const std::size_t length = widths.line_length() + 2;
  // Read and written a chunk of whole lines at a time: a list of 300,000 entries is never held.
  std::optional<dos::File> in;
  try {
    in.emplace(dos::File::Open(run.dos, list));
  } catch (const dos::DosFailure& failure) {
    throw dos::DosFailure("Reading the list for its index", list, failure.code());
  }
  // Lines of 82 characters take 84 bytes, so a chunk is 3,120 lines or 262,080 bytes. The lower
  // bound of one line keeps the buffer from being empty.
  std::string bytes(std::max<std::size_t>((1u << 18) / length, 1) * length, '\0');
  std::optional<dos::ReplaceFile> index;
  std::string records;
  std::uint32_t indexed = 0;
  std::uint32_t number = 0;
  bool full = false;
  for (std::size_t kept = 0; !full;) {
    std::size_t got = kept;
    try {
      // A read may give less than asked for, so the chunk is filled until a read gives nothing; a
      // chunk still short after that means the end of the list.
      while (got < bytes.size()) {
        const std::size_t n = in->Read(bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        got += n;
      }
    } catch (const dos::DosFailure& failure) {
      throw dos::DosFailure("Reading the list for its index", list, failure.code());
    }
    std::size_t at = 0;
    for (; at + length <= got; at += length) {
      PollAbortKey(run);
      const std::string_view line = std::string_view(bytes).substr(at, length - 2);
      if (++number > kMaxLineNumber) {
        run.log.Write('!', "Lines of " + list + " past line " + std::to_string(kMaxLineNumber) +
                               " are not in its index: the line number has six digits");
        full = true;
        break;
      }
      if (line.front() == ' ' || fms::BeginsHeader(line)) continue;
      row.Show(line.substr(0, fms::kEntryNameWidth), ++indexed);
      AppendListIndexRecord(records, line, number);
    }
    // Opened after the first chunk is through, so a read failure there leaves the index untouched;
    // a list without entries still gets an empty one.
    if (!index) index.emplace(run.dos, index_name);
    index->Write(records);
    records.clear();
    if (got < bytes.size()) break;
    // A line cut by the chunk's end begins the next chunk.
    kept = got - at;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(got),
              bytes.begin());
  }
  in.reset();
  if (!index) index.emplace(run.dos, index_name);
  index->Commit();
  index.reset();
  row.Draw(indexed);
  console.Color(15, 0);
  console.Print("Files Indexed");
  run.log.Write(':', std::to_string(indexed) + " Files Indexed", LogClass::kDetail);

  run.log.Write('+', "Sorting " + index_name, LogClass::kDetail);
  PrintBlankLines(console, 1);
  Heading(run, "Sorting ", index_name);
  console.Color(7, 0);
  PrintBlankLines(console, 1);
  // The key is the first 12 bytes of each 20-byte record, the name alone.
  SortWorkFile(run, index_name, s.alpha_sort, kIndexRecordLength, kIndexNameWidth, Sorted::kKept);
  PrintBlankLines(console, 2);
}

}  // namespace listward
