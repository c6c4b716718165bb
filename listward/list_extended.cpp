#include "listward/list_extended.h"

#include <algorithm>
#include <cmath>

#include "listward/common.h"
#include "listward/run_state.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace {

// The quote end of a line, counted from 1: from the third character when it is ">", else from
// the first, the position of the first character that is not ">"; 0 when the line ends first.
// `at(p)` gives the character at position p of a line of `length` characters.
template <typename At>
std::size_t QuoteEnd(std::size_t length, At at) {
  std::size_t p = length >= 3 && at(3) == '>' ? 3 : 1;
  while (p <= length && at(p) == '>') ++p;
  return p <= length ? p : 0;
}

std::size_t QuoteEndOf(std::string_view line) {
  return QuoteEnd(line.size(), [line](std::size_t p) { return line[p - 1]; });
}

// The same for a line held back to front.
std::size_t QuoteEndOfReversed(std::string_view reversed) {
  const std::size_t n = reversed.size();
  return QuoteEnd(n, [reversed, n](std::size_t p) { return reversed[n - p]; });
}

void AppendReversed(std::string& to, std::string_view text) { to.append(text.rbegin(), text.rend()); }

}  // namespace

void FilterChars(std::string& text, int lo, int hi) {
  std::erase_if(text, [lo, hi](char c) {
    const int code = static_cast<unsigned char>(c);
    return code <= lo || code >= hi;
  });
}

// A long line gives its words away one by one from its end, each to the front of the next line.
// The next line is held back to front while that goes on, so each word costs its own length
// (and the prefix's) and not the length of all the next line holds.
void WrapExtended(int w, std::vector<std::string>& table) {
  if (w < 2) return;
  const auto width = static_cast<std::size_t>(w);
  const auto least = static_cast<std::size_t>(std::lround(0.4 * w + 1));
  for (std::size_t i = 0; i < table.size() && table.size() < kExtendedTable; ++i) {
    std::string line = std::move(table[i]);
    std::string next;  // line i + 1, back to front
    bool have_next = false;
    bool full = false;
    std::size_t q = 0;        // the quote end of the line
    std::size_t q_known = 0;  // the line's length when q was taken (0: not yet)
    for (;;) {
      StripTrailing(line, ' ');
      if (line.size() <= width) break;
      if (!have_next) {
        // The place behind the last line takes the last line's overflow as a line of its own.
        if (i + 1 == table.size()) table.emplace_back();
        AppendReversed(next, table[i + 1]);
        have_next = true;
      }
      const std::size_t blank = line.rfind(' ');
      const std::size_t last_blank = blank == std::string::npos ? 0 : blank + 1;
      // Words leave from the end, so the quote end stays as long as the line reaches past it.
      if (q_known == 0 || line.size() < q) {
        q = QuoteEndOf(line);
        if (q >= width) q = 1;
        q_known = line.size();
      }
      const std::size_t q2 = QuoteEndOfReversed(next);
      const bool indented = next.size() >= 2 && next[next.size() - 1] == ' ' && next[next.size() - 2] == ' ';
      if (indented || (q2 > 0 && q2 != q)) {
        if (table.size() >= kExtendedTable) {
          full = true;
          break;
        }
        table[i + 1].assign(next.rbegin(), next.rend());
        table.insert(table.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::string());
        next.clear();
      }
      std::size_t from = q;
      if (from > 1 && line[from - 1] == ' ') ++from;
      const std::size_t prefix = from >= 2 ? from - 1 : 0;
      const bool separate = !next.empty();
      // Line i + 1 from position `from` on: its own copy of the prefix goes, ours comes back.
      next.resize(next.size() - std::min(next.size(), prefix));
      if (separate) next += ' ';
      if (last_blank < least) {
        AppendReversed(next, std::string_view(line).substr(width - 1));
        AppendReversed(next, std::string_view(line).substr(0, prefix));
        line.resize(width - 1);
        line += '-';
      } else {
        AppendReversed(next, std::string_view(line).substr(last_blank));
        AppendReversed(next, std::string_view(line).substr(0, prefix));
        line.resize(last_blank - 1);
      }
    }
    table[i] = std::move(line);
    if (have_next) table[i + 1].assign(next.rbegin(), next.rend());
    if (full) break;
  }
}

std::vector<std::string> MemberLines(std::span<const std::string> lines, int w) {
  std::vector<std::string> table;
  const auto join_below = static_cast<std::size_t>(std::max(w - 10, 0));
  for (const std::string& raw : lines) {
    std::string line = raw;
    FilterChars(line, 31, 127);
    TrimBoth(line);
    // A short line takes in the next; an empty line so taken in leaves a trailing blank.
    if (!table.empty() && table.back().size() < join_below) {
      table.back() += ' ';
      table.back() += line;
      continue;
    }
    // One place stays for the last line's overflow.
    if (table.size() + 1 >= kExtendedTable) break;
    table.push_back(std::move(line));
  }
  table.emplace_back();
  WrapExtended(w, table);
  std::erase_if(table, [](const std::string& line) { return line.empty(); });
  return table;
}

ExtendedLineWriter::ExtendedLineWriter(RunState& run, const std::string& path, const fms::Widths& widths)
    : run_(run), widths_(widths), drive_(DriveOf(run, path)), file_(run.dos, path) {}

std::uint32_t ExtendedLineWriter::Write(std::string_view entry_line, const std::vector<std::string>& lines) {
  CurrentList& lists = run_.lists.list;
  // The six digits of an entry's position number at most 999,999 records.
  if (lines.empty() || lists.extended_records + 1 + lines.size() > kMaxExtendedPosition) return 0;
  const auto length = static_cast<std::int64_t>(ExtendedRecord::Length(widths_));
  CheckDriveSpace(run_, drive_, file_.path(), length);
  ++lists.extended_records;
  file_.Append(ExtendedRecord::Write(entry_line, lists.extended_records, widths_));
  for (const std::string& line : lines) {
    CheckDriveSpace(run_, drive_, file_.path(), length);
    ++lists.extended_records;
    file_.Append(ExtendedRecord::Write(line, 0, widths_));
  }
  return static_cast<std::uint32_t>(lines.size());
}

std::uint32_t TakeOverLines(RunState& run, ExtendedLineWriter& writer, std::string_view entry_line,
                            const std::vector<std::string>& lines) {
  const std::uint32_t written = writer.Write(entry_line, lines);
  if (written > 0) ++run.lists.list.entries_extended;
  return written;
}

void ExtendFiles(RunState& run, platform::dos::ReplaceFile& list, WorkRecordReader& entries, std::string_view image,
                 const fms::Widths& from, const fms::Widths& to) {
  auto& console = run.console;
  run.log.Write('+', "Extending Files", LogClass::kDetail);
  if (console.Pos() > 1) PrintBlankLines(console, 1);
  console.Color(6, 0);
  console.Print("Extending ");
  console.Color(11, 0);
  console.Print(run.current_list);
  PrintBlankLines(console, 1);
  console.Color(6, 0);
  console.Print("Extending ");
  console.Color(11, 0);
  console.Print("FILE");
  console.Color(14, 0);
  FileRow row(run);

  const std::size_t length = ExtendedRecord::Length(from);
  const auto records = static_cast<std::uint32_t>(image.size() / length);
  auto record = [&](std::uint32_t n) { return image.substr(static_cast<std::size_t>(n - 1) * length, length); };
  const bool above = run.lists.list.kind == fms::ListKind::kDateSorted;
  const auto most = static_cast<std::size_t>(std::max(run.settings.max_extended_lines, 0));

  std::uint32_t extended = 0;
  std::vector<std::string_view> table;
  std::string out;
  for (ListWorkRecord entry; entries.Next(entry);) {
    PollAbortKey(run);
    table.clear();
    if (entry.extended_count > 0) {
      std::string name = entry.line.name.substr(0, fms::kNameWidth);
      name.resize(fms::kNameWidth, ' ');
      std::uint32_t found = 0;
      for (std::uint32_t n = std::max<std::uint32_t>(entry.extended_position, 1); n <= records && found == 0; ++n)
        if (record(n).substr(0, fms::kNameWidth) == name) found = n;
      if (found != 0) {
        ++extended;
        for (std::uint32_t n = found + 1; n <= records && table.size() < kExtendedTable; ++n) {
          const std::string_view line = ExtendedRecord::Text(record(n), from);
          if (line.empty() || line.front() != ' ') break;
          table.push_back(line);
        }
      }
    }
    // The first line in reading order stands next to the entry: directly above it in a
    // date-sorted list, directly below it in a name-ordered one.
    const std::size_t shown = std::min(table.size(), most);
    if (above)
      for (std::size_t place = shown; place >= 1; --place)
        out += fms::Relayout(table[place - 1], fms::Kind::kExtended, from, to) + "\r\n";
    entry.line.WriteTo(out, to);
    out += "\r\n";
    if (!above)
      for (std::size_t place = 1; place <= shown; ++place)
        out += fms::Relayout(table[place - 1], fms::Kind::kExtended, from, to) + "\r\n";
    if (out.size() >= 64 * 1024) {
      list.Write(out);
      out.clear();
    }
    row.Show(entry.line.name, extended);
  }
  list.Write(out);
  row.Draw(extended);
  console.Color(15, 0);
  console.Print("Files Extended");
  run.log.Write(':', std::to_string(extended) + " Files Extended", LogClass::kDetail);
}

}  // namespace listward
