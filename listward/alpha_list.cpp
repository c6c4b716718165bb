#include "listward/alpha_list.h"

#include <algorithm>
#include <string>

#include "hostfiles/fms_line.h"
#include "listward/list_work.h"
#include "listward/progress.h"
#include "listward/run_state.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace dos = platform::dos;

std::string AlphaHeader(std::string_view text, const fms::Widths& widths) {
  // The text laid out as a header: its first 33 characters as the name, size and date fields,
  // the rest as the description, and the non-file marks.
  const int rest = text.size() > fms::kDescriptionOffset ? static_cast<int>(text.size() - fms::kDescriptionOffset) : 0;
  fms::Line line = fms::Line::Read(text, fms::Widths{rest, 0, 0});
  line.count = fms::CountMark(widths.count);
  line.category = fms::CategoryMark(widths.category);
  return line.Write(widths);
}

void WriteAlphaListing(RunState& run, std::size_t) {
  const Settings& s = run.settings;
  const CurrentList& lists = run.lists.list;
  if (s.fms_alpha.empty() || lists.skipped || !lists.alpha_writable) return;
  const fms::Widths& from = lists.old_widths;
  const fms::Widths to{s.fms_desc_len, s.fms_extra, s.fms_cat_len};

  const std::size_t length = ExtendedRecord::Length(from);
  const std::string_view image = lists.extended_image;
  const auto records = static_cast<std::uint32_t>(image.size() / length);
  auto record = [&](std::uint32_t n) { return image.substr(static_cast<std::size_t>(n - 1) * length, length); };
  const auto most = static_cast<std::uint32_t>(std::max(s.max_extended_lines, 0));

  dos::ReplaceFile listing(run.dos, s.fms_alpha);
  if (!s.fms_alpha_header.empty()) listing.WriteLine(AlphaHeader(s.fms_alpha_header, to));
  std::string out;
  const std::size_t walked_length = ListWorkRecord::Length(from);
  ListWorkRecord entry;
  for (std::size_t at = 0; at + walked_length <= lists.walked.size(); at += walked_length) {
    PollAbortKey(run);
    ListWorkRecord::Read(std::string_view(lists.walked).substr(at, walked_length), from, entry);
    // An old list gives the entries that matched its lines (the rebuild kept no other); a new
    // list gives its new entries.
    if (!lists.had_old_file && !entry.line.description.starts_with(s.unknown_desc)) continue;
    entry.line.WriteTo(out, to);
    out += "\r\n";
    if (lists.had_old_file && entry.extended_count > 0) {
      std::string name = entry.line.name.substr(0, fms::kNameWidth);
      name.resize(fms::kNameWidth, ' ');
      std::uint32_t found = 0;
      for (std::uint32_t n = std::max<std::uint32_t>(entry.extended_position, 1); n <= records && found == 0; ++n)
        if (record(n).substr(0, fms::kNameWidth) == name) found = n;
      if (found != 0) {
        // Its lines in reading order, below it, at most MAXEXTENDEDLINES of them.
        const std::uint32_t last =
            std::min({found + entry.extended_count, records, found + static_cast<std::uint32_t>(kExtendedTable)});
        for (std::uint32_t n = found + 1, place = 1; n <= last && place <= most; ++n, ++place)
          out += fms::Relayout(ExtendedRecord::Text(record(n), from), fms::Kind::kExtended, from, to) + "\r\n";
      }
    }
    if (out.size() >= 64 * 1024) {
      listing.Write(out);
      out.clear();
    }
  }
  listing.Write(out);
  listing.Commit();
  // From here on an abort puts the old listing back from its backup.
  run.alpha_backup.made = lists.alpha_backup_made;
}

}  // namespace listward
