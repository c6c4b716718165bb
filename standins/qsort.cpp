#include "standins/qsort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/dos/file.h"

namespace standins::qsort {

namespace {

constexpr char kCtrlZ = '\x1A';
// Beyond any line a text file of ours holds, and far from overflowing the arithmetic below.
constexpr std::size_t kMaxNumber = 999'999'999;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the decimal number at `pos`; false when there is none or it is out of range.
bool Number(std::string_view text, std::size_t& pos, std::size_t& value) {
  const std::size_t start = pos;
  value = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    value = value * 10 + static_cast<std::size_t>(text[pos] - '0');
    if (value > kMaxNumber) return false;
    ++pos;
  }
  return pos > start;
}

int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (n != 0) {
    if (const int c = std::memcmp(a.data(), b.data(), n); c != 0) return c;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// A key's field as it orders: a two-digit year gets its century ('1' for 80-99, '2' for 00-79)
// in front, so the order stays one total order even beside fields that hold no year.
struct Field {
  std::string_view bytes;
  char century = 0;  // 0: none
  std::size_t size() const { return bytes.size() + (century ? 1 : 0); }
  unsigned char at(std::size_t i) const {
    if (century) return static_cast<unsigned char>(i == 0 ? century : bytes[i - 1]);
    return static_cast<unsigned char>(bytes[i]);
  }
};

Field FieldOf(std::string_view line, const SortKey& key) {
  Field field;
  const std::size_t start = std::min(key.column - 1, line.size());
  field.bytes = line.substr(start, key.length == 0 ? std::string_view::npos : key.length);
  if (key.year && field.bytes.size() >= 2 && IsDigit(field.bytes[0]) && IsDigit(field.bytes[1]))
    field.century = field.bytes[0] >= '8' ? '1' : '2';
  return field;
}

int CompareFields(const Field& a, const Field& b) {
  if (!a.century && !b.century) return CompareBytes(a.bytes, b.bytes);
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = a.at(i);
    const unsigned char y = b.at(i);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

bool ParseKey(std::string_view text, SortKey& key) {
  SortKey parsed;
  std::size_t pos = 0;
  if (pos >= text.size() || text[pos] != '/') return false;
  ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    parsed.descending = text[pos] == '-';
    ++pos;
  }
  if (!Number(text, pos, parsed.column) || parsed.column == 0) return false;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    if (!Number(text, pos, parsed.length) || parsed.length == 0) return false;
  }
  if (pos < text.size() && (text[pos] == 'Y' || text[pos] == 'y')) {
    parsed.year = true;
    ++pos;
  }
  if (pos != text.size()) return false;
  key = parsed;
  return true;
}

Records SplitRecords(std::string_view bytes) {
  Records records;
  // Nothing after the first Ctrl-Z is text; it stays behind the records as it was.
  const std::string_view text = bytes.substr(0, bytes.find(kCtrlZ));
  std::size_t pos = 0;
  for (;;) {
    const std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) break;
    records.lines.push_back(bytes.substr(pos, end + 1 - pos));
    pos = end + 1;
  }
  records.tail = bytes.substr(pos);
  return records;
}

std::string_view Content(std::string_view record) {
  if (!record.empty() && record.back() == '\n') record.remove_suffix(1);
  if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
  return record;
}

int Compare(std::string_view a, std::string_view b, std::span<const SortKey> keys) {
  if (keys.empty()) return CompareBytes(a, b);
  for (const SortKey& key : keys) {
    int c = CompareFields(FieldOf(a, key), FieldOf(b, key));
    if (key.descending) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

namespace {

// The records of `bytes` and the order they sort in.
struct Sorting {
  Records records;
  std::vector<std::uint32_t> order;
};

// A record's keys as one string of bytes that orders as Compare orders the records, cut to its
// first 16 bytes. Each field's bytes (a year's century in front) stand as they are, a NUL as
// 00 FF; a field cut short by the line's end, or one running to it, ends in 00 00, so it sorts
// before any longer field it begins; a descending field's bytes are inverted. No field's string
// begins another's, so a cut string orders records as the whole one does wherever the two cuts
// differ, and two records whose whole strings fit in the cut and are equal compare equal.
struct SortItem {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::uint32_t record = 0;
  bool whole = false;  // the key string fits in the 16 bytes
};

class KeyString {
 public:
  void Add(const Field& field, bool descending, bool ends) {
    invert_ = descending ? 0xFF : 0x00;
    const std::size_t n = field.size();
    for (std::size_t i = 0; i < n && size_ <= 16; ++i) {
      const unsigned char byte = field.at(i);
      Put(byte);
      if (byte == 0) Put(0xFF);
    }
    if (ends) {
      Put(0);
      Put(0);
    }
  }
  // Past the cut: the keys still to come change nothing.
  bool cut() const { return size_ > 16; }
  SortItem Done(std::uint32_t record) {
    item_.record = record;
    item_.whole = !cut();
    return item_;
  }

 private:
  void Put(unsigned char byte) {
    if (size_ < 16) {
      std::uint64_t& word = size_ < 8 ? item_.high : item_.low;
      word |= static_cast<std::uint64_t>(byte ^ invert_) << (8 * (7 - size_ % 8));
    }
    ++size_;
  }

  SortItem item_;
  std::size_t size_ = 0;
  unsigned char invert_ = 0;
};

SortItem ItemOf(std::string_view content, std::span<const SortKey> keys, std::uint32_t record) {
  KeyString key;
  if (keys.empty()) key.Add(Field{content}, false, true);
  for (const SortKey& k : keys) {
    if (key.cut()) break;
    const Field field = FieldOf(content, k);
    key.Add(field, k.descending, k.length == 0 || field.bytes.size() < k.length);
  }
  return key.Done(record);
}

Sorting Order(std::string_view bytes, std::span<const SortKey> keys) {
  Sorting sorting{SplitRecords(bytes), {}};
  const std::vector<std::string_view>& lines = sorting.records.lines;
  const std::size_t count = lines.size();
  std::vector<SortItem> items(count);
  for (std::size_t r = 0; r < count; ++r)
    items[r] = ItemOf(Content(lines[r]), keys, static_cast<std::uint32_t>(r));

  // Equal keys keep the records' own order, so the order is total and a plain sort is stable.
  std::sort(items.begin(), items.end(), [&](const SortItem& a, const SortItem& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    if (!a.whole || !b.whole) {
      if (const int c = Compare(Content(lines[a.record]), Content(lines[b.record]), keys); c != 0) return c < 0;
    }
    return a.record < b.record;
  });
  sorting.order.resize(count);
  for (std::size_t i = 0; i < count; ++i) sorting.order[i] = items[i].record;
  return sorting;
}

}  // namespace

std::string Sort(std::string_view bytes, std::span<const SortKey> keys) {
  const Sorting sorting = Order(bytes, keys);
  std::string sorted;
  sorted.reserve(bytes.size());
  for (std::uint32_t i : sorting.order) sorted += sorting.records.lines[i];
  sorted += sorting.records.tail;
  return sorted;
}

int Run(std::span<const std::string> args, platform::dos::Dos& dos, std::string& error, std::string_view work_file) {
  namespace pd = platform::dos;
  std::vector<SortKey> keys;
  std::string file;
  for (const std::string& arg : args) {
    if (!arg.empty() && arg.front() == '/') {
      SortKey key;
      if (!ParseKey(arg, key)) {
        error = "bad sort key " + arg + " (keys are /[+|-]column[:length][Y])";
        return kBadCommand;
      }
      keys.push_back(key);
    } else if (file.empty()) {
      file = arg;
    } else {
      error = "one file only: " + arg;
      return kBadCommand;
    }
  }
  if (file.empty()) {
    error = "usage: QSORT file [/[+|-]column[:length][Y] ...]";
    return kBadCommand;
  }

  std::string bytes;
  if (const pd::Error e = pd::ReadWholeFile(dos, file, bytes); e != pd::kOk) {
    error = "cannot read " + file + ": DOS error " + std::to_string(e) + " (" +
            std::string(pd::ErrorText(e)) + ")";
    return kFileFailed;
  }
  if (bytes.size() > UINT32_MAX) {
    error = file + " is too large to sort";
    return kFileFailed;
  }
  const Sorting sorting = Order(bytes, keys);
  // Already in order: nothing to rewrite (and a device such as NUL is never replaced). The sort
  // is stable and a record ends at its only line feed, so the bytes change exactly when a record
  // moves.
  if (std::is_sorted(sorting.order.begin(), sorting.order.end())) return kSorted;
  try {
    // Written a chunk at a time, so the file is held once, not twice.
    const auto write = [&sorting](auto& out) {
      std::string chunk;
      for (std::uint32_t i : sorting.order) {
        chunk += sorting.records.lines[i];
        if (chunk.size() >= (1u << 20)) {
          out.Write(chunk);
          chunk.clear();
        }
      }
      chunk += sorting.records.tail;
      out.Write(chunk);
    };
    if (!work_file.empty() && dos.SameFile(work_file, file)) {
      // The same bytes in another order, unflushed: nothing reads it after a crash but the
      // caller's next run, which writes it anew. Its last byte is cut first, and only the last
      // write puts it back, so that a sort stopped before then (a failing disk, a kill) leaves
      // the file short, which its caller sees, never its length holding records of both orders,
      // some twice and some not at all.
      pd::File out = pd::File::Open(dos, file, pd::kOpenReadWrite);
      out.Seek(static_cast<std::int64_t>(bytes.size()) - 1);
      std::size_t none = 0;
      if (const pd::Error e = dos.Write(out.handle(), "", 0, none); e != pd::kOk)
        throw pd::DosFailure("cannot write", file, e);
      out.Seek(0);
      write(out);
      out.Close();
    } else {
      pd::ReplaceFile out(dos, file);
      write(out);
      out.Commit();
    }
  } catch (const pd::DosFailure& failure) {
    // The failure's text already names the step, the file and the DOS error.
    error = failure.what();
    return kFileFailed;
  }
  return kSorted;
}

}  // namespace standins::qsort
