#include "summalog/pass.h"

#include <algorithm>
#include <unordered_map>

#include "hostfiles/fms_line.h"
#include "platform/cp437.h"
#include "platform/dos/file.h"
#include "summalog/texts.h"

namespace summalog {

namespace {

std::string_view Field(std::string_view line, std::size_t at, std::size_t length) {
  return at < line.size() ? line.substr(at, length) : std::string_view();
}

std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text);
  out.resize(width, ' ');
  return out;
}

std::string Index3(std::size_t index) {
  std::string text = std::to_string(index);
  return std::string(text.size() < 3 ? 3 - text.size() : 0, ' ') + text;
}

// One entry's work lines: its marker line and entry line, then its extended description lines.
struct HeldEntry {
  std::string prefix;
  std::vector<std::string> lines;  // already prefixed
  std::vector<std::string> continuations;  // FMS lines, in the order they are written
  bool held = false;
};

class Pass {
 public:
  Pass(platform::dos::Dos& dos, const Settings& s, std::vector<Category>& table, const std::string& work_file,
       const std::function<void(std::int64_t)>& on_entry)
      : s_(s), table_(table), out_(dos, work_file), on_entry_(on_entry) {
    // The first category of a code decides, as a scan of the table in order would.
    for (std::size_t i = 0; i < table_.size(); ++i) by_code_.try_emplace(table_[i].code, i);
    continuation_length_ = kDescriptionAt + static_cast<std::size_t>(s_.description_width());
  }

  PassTotals Run(platform::dos::Dos& dos) {
    platform::dos::TextReader in(dos, s_.fms_list);
    std::string line;
    bool first = true;
    while (in.ReadLine(line)) {
      if (first) name_ordered_ = fms::KeepsOrder(line);
      first = false;
      if (!line.empty() && line.front() == '\\') continue;
      if (!line.empty() && line.back() == fms::kMarkChar) {
        if (!name_ordered_) gathered_.push_back(line);
        else if (held_.held) held_.continuations.push_back(line);
        continue;
      }
      if (name_ordered_) WriteHeld();
      Entry(line);
    }
    if (name_ordered_) WriteHeld();
    out_.Commit();
    return totals_;
  }

 private:
  void Entry(std::string_view line) {
    const std::string_view code = line.substr(line.size() < 3 ? 0 : line.size() - 3);
    const auto found = by_code_.find(std::string(code));
    if (found == by_code_.end()) {
      gathered_.clear();
      return;
    }
    Category& category = table_[found->second];
    const std::int64_t size = std::max<std::int64_t>(0, ReadNumber(Field(line, kSizeAt, kSizeLength)));
    category.bytes += size;
    if (size > 0 || s_.offline) ++category.files;

    std::string size_column;
    if (size > 0) {
      size_column = KilobyteText(static_cast<std::uint64_t>(size)) + "k ";
      totals_.bytes += size;
    } else if (!s_.offline) {
      gathered_.clear();
      return;
    } else {
      size_column = OfflineSizeColumn();
    }
    ++totals_.files;
    if (on_entry_) on_entry_(totals_.files);

    const std::string_view name = Field(line, kNameAt, kNameLength);
    const std::string_view date = Field(line, kDateAt, kDateLength);
    std::string count_column;
    if (s_.has_count())
      count_column = CountText(ReadNumber(
          Field(line, kDescriptionAt + static_cast<std::size_t>(s_.description_width()),
                static_cast<std::size_t>(s_.count_width()))));

    HeldEntry entry;
    entry.prefix = Index3(found->second + 1) + Padded(name, kNameLength);
    if (s_.date_sort) entry.prefix += Padded(date, kDateLength);
    if (size == 0) entry.lines.push_back(entry.prefix + OfflineMarker(s_.off_info));
    std::string text = entry.prefix;
    text += name;
    text += size_column;
    text += date;
    text += Field(line, kDescriptionAt, static_cast<std::size_t>(s_.description_width()));
    text += count_column;
    entry.lines.push_back(std::move(text));

    if (name_ordered_) {
      entry.held = true;
      held_ = std::move(entry);
      return;
    }
    // A date-sorted list holds the lines above their entry, last line first.
    entry.continuations.assign(gathered_.rbegin(), gathered_.rend());
    gathered_.clear();
    Write(entry);
  }

  void WriteHeld() {
    if (!held_.held) return;
    Write(held_);
    held_ = HeldEntry{};
  }

  void Write(const HeldEntry& entry) {
    for (const std::string& l : entry.lines) WriteLine(l);
    for (const std::string& c : entry.continuations)
      WriteLine(entry.prefix + std::string(c.substr(0, std::min(c.size(), continuation_length_))));
  }

  void WriteLine(std::string_view l) {
    out_.WriteLine(l);
    ++totals_.work_lines;
  }

  const Settings& s_;
  std::vector<Category>& table_;
  platform::dos::ReplaceFile out_;
  const std::function<void(std::int64_t)>& on_entry_;
  std::unordered_map<std::string, std::size_t> by_code_;
  std::size_t continuation_length_ = 0;
  bool name_ordered_ = false;
  std::vector<std::string> gathered_;
  HeldEntry held_;
  PassTotals totals_;
};

}  // namespace

std::string OfflineSizeColumn() { return platform::cp437<"«──┘  ">().str(); }

std::string OfflineMarker(std::string_view off_info) {
  return std::string(16, ' ') + platform::cp437<"┌───« ">().str() + std::string(off_info);
}

PassTotals RunPass(platform::dos::Dos& dos, const Settings& settings, std::vector<Category>& table,
                   const std::string& work_file, const std::function<void(std::int64_t)>& on_entry) {
  Pass pass(dos, settings, table, work_file, on_entry);
  return pass.Run(dos);
}

}  // namespace summalog
