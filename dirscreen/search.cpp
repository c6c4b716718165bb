/*
 * Runs DOS find-first and find-next on a fixed-size record copied out of the caller's search text,
 * and copies the record back only when the call answers 0. After a failure the text therefore
 * still holds the entry found before, along with its search state. The getters share nothing with
 * the searches but the byte offsets, so they decode whatever text they are given and cannot tell
 * whether a search succeeded.
 */
#include "dirscreen/search.h"

#include <algorithm>
#include <cstdio>

namespace dirscreen {

namespace dos = platform::dos;

namespace {

// The disk-error trap around one DOS call: a critical error met during the call wins over what
// the call itself answered, and the trap is always taken down again.
class DiskErrorTrap {
 public:
  explicit DiskErrorTrap(dos::Dos& d) : dos_(d) { dos_.ArmCriticalTrap(); }
  ~DiskErrorTrap() { dos_.DisarmCriticalTrap(); }
  DiskErrorTrap(const DiskErrorTrap&) = delete;
  DiskErrorTrap& operator=(const DiskErrorTrap&) = delete;
  // Must run while the trap is still armed. The DOS call is written as the argument, so it has
  // finished before the recorded error is read here.
  int Code(dos::Error answered) const {
    const dos::Error recorded = dos_.RecordedCriticalError();
    return recorded != 0 ? recorded : answered;
  }

 private:
  dos::Dos& dos_;
};

std::uint8_t ByteAt(std::string_view text, std::size_t i) {
  return i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
}
unsigned WordAt(std::string_view text, std::size_t i) {
  return ByteAt(text, i) | static_cast<unsigned>(ByteAt(text, i + 1)) << 8;
}

dos::FindRecord RecordOf(std::string& search_text) {
  // This lengthens the caller's own string, so a short text stays longer even when the search then
  // fails.
  if (search_text.size() < kSearchTextUsed) search_text.resize(kSearchTextUsed, ' ');
  dos::FindRecord record;
  std::copy_n(search_text.begin(), kSearchTextUsed, record.bytes.begin());
  return record;
}

void StoreRecord(const dos::FindRecord& record, std::string& search_text) {
  // No length is checked here: RecordOf must have run on the same text first.
  std::copy(record.bytes.begin(), record.bytes.end(), search_text.begin());
}

// The remainders keep each field at two digits. A four-digit last field is printed in halves: 2000
// gives 20 and 00.
std::string TwoDigitFields(unsigned a, unsigned b, unsigned c, char sep, bool four_digit_last) {
  char buf[24];
  if (four_digit_last)
    std::snprintf(buf, sizeof buf, "%02u%c%02u%c%02u%02u", a % 100, sep, b % 100, sep, c / 100 % 100, c % 100);
  else
    std::snprintf(buf, sizeof buf, "%02u%c%02u%c%02u", a % 100, sep, b % 100, sep, c % 100);
  return buf;
}

}  // namespace

int FindFirstEntry(dos::Dos& d, std::string& search_text, std::string_view specification, int attribute,
                   int& error) {
  DiskErrorTrap trap(d);
  // Returning before RecordOf leaves even a short text at its old length.
  if (specification.empty()) return error = dos::kFileNotFound;
  std::string_view spec = specification.substr(0, std::min(specification.size(), kMaxSpecification));
  // Without a zero byte, find gives npos and the minimum keeps the whole length.
  spec = spec.substr(0, std::min(spec.size(), spec.find('\0')));
  dos::FindRecord record = RecordOf(search_text);
  error = trap.Code(d.FindFirst(spec, static_cast<std::uint8_t>(attribute & 0xFF), record));
  if (error == dos::kOk) StoreRecord(record, search_text);
  return error;
}

int FindNextEntry(dos::Dos& d, std::string& search_text, int& error) {
  DiskErrorTrap trap(d);
  dos::FindRecord record = RecordOf(search_text);
  error = trap.Code(d.FindNext(record));
  if (error == dos::kOk) StoreRecord(record, search_text);
  return error;
}

int EntryAttribute(std::string_view search_text) {
  return static_cast<std::int8_t>(ByteAt(search_text, 21));
}

std::string EntryDateText(std::string_view search_text) {
  const unsigned date = WordAt(search_text, 24);
  // For example 299Fh gives month 12, day 31 and 1980 + 20, so 12-31-2000.
  return TwoDigitFields((date >> 5) & 15, date & 31, 1980 + (date >> 9), '-', true);
}

std::string EntryTimeText(std::string_view search_text) {
  const unsigned time = WordAt(search_text, 22);
  return TwoDigitFields(time >> 11, (time >> 5) & 63, (time & 31) * 2, ':', false);
}

std::string EntryName(std::string_view search_text) {
  std::string name;
  for (std::size_t i = 30; i < 43; ++i) {
    const std::uint8_t b = ByteAt(search_text, i);
    if (b == 0 || i >= search_text.size()) break;
    name.push_back(static_cast<char>(b));
  }
  return name;
}

std::uint32_t EntrySize(std::string_view search_text) {
  // The high word is widened before the shift; 70000 is stored as low word 1170h and high word 1.
  return WordAt(search_text, 26) | static_cast<std::uint32_t>(WordAt(search_text, 28)) << 16;
}

}  // namespace dirscreen
