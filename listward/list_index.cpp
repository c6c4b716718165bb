#include "listward/list_index.h"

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
  std::string record(line.substr(0, std::min(line.size(), kIndexNameWidth)));
  record.resize(kIndexNameWidth, ' ');
  return record + ZeroPadded(line_number, kLineNumberWidth) + "\r\n";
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
  std::string bytes;
  if (const dos::Error error = dos::ReadWholeFile(run.dos, list, bytes); error != 0)
    throw dos::DosFailure("Reading the list for its index", list, error);

  std::string records;
  std::uint32_t indexed = 0;
  std::uint32_t number = 0;
  for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
    PollAbortKey(run);
    const std::string_view line = std::string_view(bytes).substr(at, length - 2);
    if (++number > kMaxLineNumber) {
      run.log.Write('!', "Lines of " + list + " past line " + std::to_string(kMaxLineNumber) +
                             " are not in its index: the line number has six digits");
      break;
    }
    if (line.front() == ' ' || fms::BeginsHeader(line)) continue;
    row.Show(line.substr(0, fms::kEntryNameWidth), ++indexed);
    records += ListIndexRecord(line, number);
  }
  bytes.clear();
  {
    dos::ReplaceFile index(run.dos, index_name);
    index.Write(records);
    index.Commit();
  }
  row.Draw(indexed);
  console.Color(15, 0);
  console.Print("Files Indexed");
  run.log.Write(':', std::to_string(indexed) + " Files Indexed", LogClass::kDetail);

  run.log.Write('+', "Sorting " + index_name, LogClass::kDetail);
  PrintBlankLines(console, 1);
  Heading(run, "Sorting ", index_name);
  console.Color(7, 0);
  PrintBlankLines(console, 1);
  SortWorkFile(run, index_name, s.alpha_sort, kIndexRecordLength, kIndexNameWidth);
  PrintBlankLines(console, 2);
}

}  // namespace listward
