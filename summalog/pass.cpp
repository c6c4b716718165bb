#include "summalog/pass.h"

#include <algorithm>
#include <optional>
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

// A category's code as the lookup keys it: its length and up to three bytes; longer codes match
// no line's last three characters and get none.
std::optional<std::uint32_t> CodeKey(std::string_view code) {
  if (code.size() > 3) return std::nullopt;
  std::uint32_t key = static_cast<std::uint32_t>(code.size()) << 24;
  for (std::size_t i = 0; i < code.size(); ++i) key |= static_cast<std::uint32_t>(static_cast<unsigned char>(code[i])) << (8 * i);
  return key;
}

// `text` cut or blank-padded to `width`, behind `out`.
void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
  out.append(text.substr(0, width));
  out.append(width - std::min(width, text.size()), ' ');
}

// An entry's work lines are written as they are made: its marker line and entry line at once,
// the extended description lines of a name-ordered list as they follow it, those a date-sorted
// list gathered above it behind it, last gathered first.
class Pass {
 public:
  Pass(platform::dos::Dos& dos, const Settings& s, std::vector<Category>& table, const std::string& work_file,
       const std::function<void(std::int64_t)>& on_entry)
      : s_(s), table_(table), out_(dos, work_file), on_entry_(on_entry) {
    // The first category of a code decides, as a scan of the table in order would.
    for (std::size_t i = 0; i < table_.size(); ++i)
      if (const std::optional<std::uint32_t> key = CodeKey(table_[i].code)) by_code_.try_emplace(*key, i);
    continuation_length_ = kDescriptionAt + static_cast<std::size_t>(s_.description_width());
    offline_marker_ = OfflineMarker(s_.off_info);
    offline_size_ = OfflineSizeColumn();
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
        if (!name_ordered_) Gather(line);
        else if (open_) WriteContinuation(line);
        continue;
      }
      open_ = false;
      Entry(line);
    }
    out_.Close();
    return totals_;
  }

 private:
  void Gather(std::string_view line) {
    gathered_.append(line);
    gathered_ends_.push_back(gathered_.size());
  }

  void Entry(std::string_view line) {
    const std::string_view code = line.substr(line.size() < 3 ? 0 : line.size() - 3);
    const std::optional<std::uint32_t> key = CodeKey(code);
    const auto found = key ? by_code_.find(*key) : by_code_.end();
    if (found == by_code_.end()) {
      ForgetGathered();
      return;
    }
    Category& category = table_[found->second];
    const std::int64_t size = std::max<std::int64_t>(0, ReadNumber(Field(line, kSizeAt, kSizeLength)));
    category.bytes += size;
    if (size > 0 || s_.offline) ++category.files;

    if (size > 0) {
      totals_.bytes += size;
    } else if (!s_.offline) {
      ForgetGathered();
      return;
    }
    ++totals_.files;
    if (on_entry_) on_entry_(totals_.files);

    const std::string_view name = Field(line, kNameAt, kNameLength);
    const std::string_view date = Field(line, kDateAt, kDateLength);
    prefix_.clear();
    const std::string index = std::to_string(found->second + 1);
    prefix_.append(index.size() < 3 ? 3 - index.size() : 0, ' ');
    prefix_.append(index);
    AppendPadded(prefix_, name, kNameLength);
    if (s_.date_sort) AppendPadded(prefix_, date, kDateLength);

    if (size == 0) WriteLine(prefix_, offline_marker_);
    text_.clear();
    text_.append(name);
    if (size > 0) {
      text_.append(KilobyteText(static_cast<std::uint64_t>(size)));
      text_.append("k ");
    } else {
      text_.append(offline_size_);
    }
    text_.append(date);
    text_.append(Field(line, kDescriptionAt, static_cast<std::size_t>(s_.description_width())));
    if (s_.has_count())
      text_.append(CountText(ReadNumber(
          Field(line, kDescriptionAt + static_cast<std::size_t>(s_.description_width()),
                static_cast<std::size_t>(s_.count_width())))));
    WriteLine(prefix_, text_);

    if (name_ordered_) {
      open_ = true;
      return;
    }
    // A date-sorted list holds the lines above their entry, last line first.
    for (std::size_t i = gathered_ends_.size(); i-- > 0;) {
      const std::size_t begin = i == 0 ? 0 : gathered_ends_[i - 1];
      WriteContinuation(std::string_view(gathered_).substr(begin, gathered_ends_[i] - begin));
    }
    ForgetGathered();
  }

  void ForgetGathered() {
    gathered_.clear();
    gathered_ends_.clear();
  }

  void WriteContinuation(std::string_view line) {
    WriteLine(prefix_, line.substr(0, std::min(line.size(), continuation_length_)));
  }

  void WriteLine(std::string_view prefix, std::string_view rest) {
    out_.Write(prefix);
    out_.WriteLine(rest);
    ++totals_.work_lines;
  }

  const Settings& s_;
  std::vector<Category>& table_;
  platform::dos::WorkFileWriter out_;
  const std::function<void(std::int64_t)>& on_entry_;
  std::unordered_map<std::uint32_t, std::size_t> by_code_;
  std::size_t continuation_length_ = 0;
  std::string offline_marker_;
  std::string offline_size_;
  bool name_ordered_ = false;
  bool open_ = false;  // a name-ordered list's extended lines belong to the entry just written
  std::string prefix_;
  std::string text_;
  std::string gathered_;  // a date-sorted list's lines above the coming entry, one after another
  std::vector<std::size_t> gathered_ends_;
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
