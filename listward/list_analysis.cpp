#include "listward/list_analysis.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "hostfiles/fms_line.h"
#include "listward/common.h"
#include "listward/list_describe.h"
#include "listward/list_extended.h"
#include "listward/list_work.h"
#include "listward/run_state.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace dos = platform::dos;

namespace {

constexpr int kCountColumn = 50;
// The longest first line taken for a list's line length; a longer one is no list of ours.
constexpr std::size_t kMaxLineLength = 32767;

void Heading(RunState& run, std::string_view word, std::string_view object) {
  auto& console = run.console;
  console.Color(6, 0);
  console.Print(word);
  console.Color(11, 0);
  console.Print(object);
}

// A list whose lines the rebuild cannot lay out: said on the screen and in the log whatever
// LOGLEVEL is, and the run ends with 255, leaving the list (not replaced yet) and the listing as
// they were and removing the work files; the index built this run stays.
[[noreturn]] void Malformed(RunState& run, std::uint32_t line_number, std::size_t length) {
  const std::string text =
      "Line #" + std::to_string(line_number) + " not " + std::to_string(length) + " characters long!  Aborting...";
  run.log.Write('!', text);
  auto& console = run.console;
  PrintBlankLines(console, 2);
  console.Color(15, 0);
  console.Print(text);
  console.Color(7, 0);
  throw RunAborted{RunAborted::kMalformedList};
}

// The pass over the old list's lines: entries to the entry sort file, each with the extended
// lines it owns handed to the extended line file.
class Pass {
 public:
  Pass(RunState& run, const fms::Widths& widths, const std::string& entry_sort, const std::string& extended)
      : run_(run),
        widths_(widths),
        text_length_(widths.line_length()),
        drive_(DriveOf(run, entry_sort)),
        sort_file_(run.dos, entry_sort),
        extended_(run, extended, widths),
        above_(run.lists.list.kind == fms::ListKind::kDateSorted),
        row_(run),
        describer_(run, widths, extended_, row_) {}

  void First(const std::string& line) {
    switch (fms::KindOf(line, true)) {
      case fms::Kind::kHeader:
        break;
      case fms::Kind::kExtended:
        Hold(line);
        break;
      case fms::Kind::kFile:
        // An entry in the first line owns no lines above it; in a name-ordered list the lines
        // below it are its own, as for every other entry, so they are not lost on each run.
        Count(line);
        if (above_) {
          Handle(line, {}, true);
        } else {
          pending_ = line;
          pending_first_ = true;
        }
        break;
    }
  }

  void Next(const std::string& line, std::uint32_t line_number) {
    if (line.size() != text_length_) Malformed(run_, line_number, text_length_);
    if (fms::KindOf(line, false) == fms::Kind::kExtended) {
      Hold(line);
      return;
    }
    Count(line);
    if (above_) {
      // The lines above the entry, the one directly above it first.
      std::vector<std::string> owned(table_.rbegin(), table_.rend());
      table_.clear();
      Handle(line, owned, false);
      return;
    }
    if (pending_) Handle(*pending_, Owned(), pending_first_);
    table_.clear();
    pending_ = line;
    pending_first_ = false;
  }

  void End() {
    if (!above_ && pending_) Handle(*pending_, Owned(), pending_first_);
    pending_.reset();
    table_.clear();
    sort_file_.Close();
    extended_.Close();
  }

  std::uint32_t analysed() const { return analysed_; }
  FileRow& row() { return row_; }

 private:
  // An extended line waits for the entry it belongs to. The table keeps the lines that can be
  // written: in a date-sorted list the ones nearest the entry below them, in a name-ordered
  // list the first ones below their entry.
  void Hold(const std::string& line) {
    if (above_) {
      table_.push_back(line);
      if (table_.size() > kExtendedTable) table_.pop_front();
    } else if (pending_ && table_.size() < kExtendedTable) {
      table_.push_back(line);
    }
  }

  std::vector<std::string> Owned() const { return {table_.begin(), table_.end()}; }

  void Count(const std::string& line) {
    ++analysed_;
    row_.Show(line, analysed_);
  }

  // An entry with the lines it owns, then its description from its picture or archive: not
  // for the list's first line (`first`), nor, with KEEPEXTENDED set, for an entry that kept
  // lines of its own.
  void Handle(const std::string& line, const std::vector<std::string>& owned, bool first) {
    std::uint32_t count = TakeOverLines(run_, extended_, line, owned);
    const bool kept = run_.settings.keep_extended && !owned.empty();
    if (first || kept) {
      WriteEntry(line, count);
      return;
    }
    std::string entry = line;
    describer_.Describe(entry, count, analysed_);
    WriteEntry(entry, count);
  }

  void WriteEntry(const std::string& line, std::uint32_t count) {
    CheckDriveSpace(run_, drive_, sort_file_.path(), static_cast<std::int64_t>(line.size() + 12));
    std::string& record = record_;
    record.assign(line);
    record.resize(text_length_, ' ');
    AppendZeroPadded(record, count, kExtendedCountWidth);
    AppendZeroPadded(record, run_.lists.list.extended_records - count, kExtendedPositionWidth);
    record += "\r\n";
    sort_file_.Append(record);
  }

  RunState& run_;
  fms::Widths widths_;
  std::size_t text_length_;
  std::string drive_;
  RecordWriter sort_file_;
  ExtendedLineWriter extended_;
  bool above_;
  std::deque<std::string> table_;
  std::optional<std::string> pending_;  // a name-ordered list's entry, waiting for its lines
  bool pending_first_ = false;          // that entry is the list's first line
  std::uint32_t analysed_ = 0;
  std::string record_;  // the room of each entry's record
  FileRow row_;
  Describer describer_;
};

}  // namespace

void AnalyseList(RunState& run, std::size_t) {
  CurrentList& lists = run.lists.list;
  if (lists.skipped) return;
  const Settings& s = run.settings;
  const fms::Widths configured{s.fms_desc_len, s.fms_extra, s.fms_cat_len};
  lists.old_widths = configured;
  lists.kind = fms::KindOfList(run.lists.format_word);

  // A list of 2 bytes or fewer holds no line to take the line length from: it is a new list.
  std::uint32_t size = 0;
  if (lists.old_list.empty() || !FindFile(run, lists.old_list, size) || size <= 2) return;
  std::optional<dos::TextReader> reader;
  reader.emplace(run.dos, lists.old_list);
  std::string first;
  if (!reader->ReadLine(first)) return;

  auto& console = run.console;
  run.log.Write('+', "Analyzing Files", LogClass::kDetail);
  PrintBlankLines(console, 1);
  Heading(run, "Analyzing ", "FILE");
  console.Color(14, 0);

  const std::optional<int> width = fms::DescriptionWidthOf(first.size(), s.fms_extra, s.fms_cat_len);
  if (!width || first.size() > kMaxLineLength) Malformed(run, 1, configured.line_length());
  std::string& format_word = run.lists.format_word;
  format_word = fms::NextFormatWord(first, format_word);
  lists.kind = fms::KindOfList(format_word);
  lists.old_widths = configured.WithDescription(*width);
  if (fms::KindOf(first, true) == fms::Kind::kHeader) {
    lists.has_header = true;
    lists.header = first;
  }
  lists.had_old_file = true;

  const std::string& entry_sort = run.list_work_files[0];
  Pass pass(run, lists.old_widths, entry_sort, run.list_work_files[2]);
  pass.First(first);
  std::string line;
  std::uint32_t number = 1;
  while (reader->ReadLine(line)) {
    PollAbortKey(run);
    pass.Next(line, ++number);
  }
  pass.End();
  reader.reset();

  pass.row().Draw(pass.analysed());
  const int analysed_column = console.Pos();
  console.Color(15, 0);
  console.Print("Files Analyzed");
  run.log.Write(':', std::to_string(pass.analysed()) + " Files Analyzed", LogClass::kDetail);
  if (lists.entries_extended != 0) {
    run.log.Write(':', std::to_string(lists.entries_extended) + " Files Extended", LogClass::kDetail);
    PrintBlankLines(console, 1);
    console.Locate(console.CsrLin(), kCountColumn);
    console.Color(14, 0);
    console.Print(CountText(lists.entries_extended));
    console.Locate(console.CsrLin(), analysed_column);
    console.Color(15, 0);
    console.Print("Files Extended");
  }

  run.log.Write('+', "Sorting " + run.current_list, LogClass::kDetail);
  PrintBlankLines(console, 1);
  Heading(run, "Sorting ", run.current_list);
  console.Color(7, 0);
  PrintBlankLines(console, 1);
  SortWorkFile(run, entry_sort, s.alpha_sort, ListWorkRecord::Length(lists.old_widths), fms::kNameWidth,
               Sorted::kWorkFile);
  PrintBlankLines(console, 1);
}

}  // namespace listward
