#include "standins/qsort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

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

Sorting Order(std::string_view bytes, std::span<const SortKey> keys) {
  Sorting sorting{SplitRecords(bytes), {}};
  const Records& records = sorting.records;
  const std::size_t count = records.lines.size();
  // Each record's fields are cut once, side by side, so a comparison touches only them.
  const std::size_t per_record = keys.empty() ? 1 : keys.size();
  std::vector<Field> fields;
  fields.reserve(count * per_record);
  for (std::string_view line : records.lines) {
    const std::string_view content = Content(line);
    if (keys.empty()) {
      fields.push_back(Field{content});
    } else {
      for (const SortKey& key : keys) fields.push_back(FieldOf(content, key));
    }
  }

  // The first eight bytes of each record's first field, big-endian and zero-filled: where two
  // differ they order the records as the whole fields do (a field that ends first is a prefix
  // of the other and fills with the least byte), so most comparisons end on one integer.
  std::vector<std::uint64_t> prefixes(count);
  for (std::size_t r = 0; r < count; ++r) {
    const Field& field = fields[r * per_record];
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) prefix = prefix << 8 | (i < field.size() ? field.at(i) : 0u);
    prefixes[r] = prefix;
  }
  const bool first_descending = !keys.empty() && keys[0].descending;

  std::vector<std::uint32_t>& order = sorting.order;
  order.resize(count);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    if (prefixes[x] != prefixes[y]) return first_descending ? prefixes[x] > prefixes[y] : prefixes[x] < prefixes[y];
    const Field* a = &fields[x * per_record];
    const Field* b = &fields[y * per_record];
    for (std::size_t k = 0; k < per_record; ++k) {
      int c = CompareFields(a[k], b[k]);
      if (!keys.empty() && keys[k].descending) c = -c;
      if (c != 0) return c < 0;
    }
    return false;
  });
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

int Run(std::span<const std::string> args, platform::dos::Dos& dos, std::string& error) {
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
    pd::ReplaceFile out(dos, file);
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
    out.Commit();
  } catch (const pd::DosFailure& failure) {
    // The failure's text already names the step, the file and the DOS error.
    error = failure.what();
    return kFileFailed;
  }
  return kSorted;
}

}  // namespace standins::qsort
