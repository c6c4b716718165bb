#include "listward/list_extended.h"

#include <algorithm>

#include "listward/common.h"
#include "listward/run.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

ExtendedLineWriter::ExtendedLineWriter(RunState& run, const std::string& path, const fms::Widths& widths)
    : run_(run), widths_(widths), drive_(DriveOf(run, path)), file_(run.dos, path) {}

std::uint32_t ExtendedLineWriter::Write(std::string_view entry_line, const std::vector<std::string>& lines) {
  CurrentList& lists = run_.lists.list;
  // The six digits of an entry's position number at most 999,999 records.
  if (lines.empty() || lists.extended_records + 1 + lines.size() > kMaxExtendedPosition) return 0;
  const auto length = static_cast<std::int64_t>(ExtendedRecord::Length(widths_));
  CheckDriveSpace(run_, drive_, length);
  ++lists.extended_records;
  file_.Append(ExtendedRecord::Write(entry_line, lists.extended_records, widths_));
  for (const std::string& line : lines) {
    CheckDriveSpace(run_, drive_, length);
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

void ExtendFiles(RunState& run, platform::dos::ReplaceFile& list, const std::vector<ListWorkRecord>& entries,
                 std::string_view image, const fms::Widths& from, const fms::Widths& to) {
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
  for (const ListWorkRecord& entry : entries) {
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
    out.clear();
    if (above)
      for (std::size_t place = shown; place >= 1; --place)
        out += fms::Relayout(table[place - 1], fms::Kind::kExtended, from, to) + "\r\n";
    entry.line.WriteTo(out, to);
    out += "\r\n";
    if (!above)
      for (std::size_t place = 1; place <= shown; ++place)
        out += fms::Relayout(table[place - 1], fms::Kind::kExtended, from, to) + "\r\n";
    list.Write(out);
    row.Show(entry.line.name, extended);
  }
  row.Draw(extended);
  console.Color(15, 0);
  console.Print("Files Extended");
  run.log.Write(':', std::to_string(extended) + " Files Extended", LogClass::kDetail);
}

}  // namespace listward
