/*
 * Converts the index records between structs and fixed-width bytes. Writers pad or cut each text
 * field to its width, so a record's length depends on the layout alone, while readers take missing
 * bytes as blanks, so a short line still parses. Writer and reader must be given the same layout,
 * because nothing in the bytes tells which optional fields are present. The tab table is gathered
 * apart from this, in full-width record numbers that are narrowed to 16 bits only at the end.
 */
#include "listward/ffs_records.h"

#include <algorithm>

#include "listward/config.h"

namespace listward {

namespace {

// The bytes of `text` from `at`, `count` of them at most; none when the text ends before `at`.
std::string_view Part(std::string_view text, std::size_t at, std::size_t count) {
  // substr throws when `at` lies beyond the end, as it can with a short record; the test gives an
  // empty view instead.
  return at < text.size() ? text.substr(at, count) : std::string_view{};
}

// The bytes Part gives, without the blanks that end them, set into `field`.
void SetUnpadded(std::string& field, std::string_view text, std::size_t at, std::size_t count) {
  const std::string_view part = Part(text, at, count);
  // For a part that is all blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // field becomes empty.
  field.assign(part.substr(0, part.find_last_not_of(' ') + 1));
}

// The bytes Part gives, blank-filled to `count` where the text ends first, set into `field`.
void SetField(std::string& field, std::string_view text, std::size_t at, std::size_t count) {
  field.assign(Part(text, at, count));
  // Part gives at most `count` bytes, so this can only add blanks, never cut.
  field.resize(count, ' ');
}

// The same as a new string.
std::string Field(std::string_view text, std::size_t at, std::size_t count) {
  std::string field;
  SetField(field, text, at, count);
  return field;
}

// Left-aligned in `width` characters, cut when longer, added to `out`.
void AppendLeftAligned(std::string& out, std::string_view text, std::size_t width) {
  const std::string_view part = text.substr(0, width);
  out.append(part);
  out.append(width - part.size(), ' ');
}

// The same as a new string.
std::string LeftAligned(std::string_view text, std::size_t width) {
  std::string field;
  AppendLeftAligned(field, text, width);
  return field;
}

// Codes over 127, such as 200 for the year 2148, keep their bit pattern even where char is signed.
char Code(int value) { return static_cast<char>(static_cast<unsigned char>(value)); }

}  // namespace

FfsLayout FfsLayout::Of(const Settings& settings) { return FfsLayout{settings.make_qdx, settings.cdrom}; }

std::string NameField(std::string_view name) { return LeftAligned(name, kFfsNameWidth); }

std::string_view DisplayName(std::string_view name_field) {
  const std::size_t end = name_field.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : name_field.substr(0, end + 1);
}

std::string SizeText(std::uint64_t size) { return std::to_string(std::min(size, kMaxFieldSize)); }

std::string EncodeDateAdded(int year, int month, int day) {
  // 1 March 1994 becomes the codes 46, 34 and 32. Each part is held to its range by itself: the
  // day is not compared with the length of the month.
  year = std::clamp(year, 1948, 1948 + 255);
  month = std::clamp(month, 1, 12);
  day = std::clamp(day, 1, 31);
  return {Code(year - 1948), Code(month + 31), Code(day + 31)};
}

bool DecodeDateAdded(std::string_view bytes, int& year, int& month, int& day) {
  // A blank is code 32, so without the test for blanks a record written undated would read as 1
  // January 1980.
  if (bytes.size() != kFfsDateAddedWidth || bytes == "   ") return false;
  const int y = static_cast<unsigned char>(bytes[0]);
  const int m = static_cast<unsigned char>(bytes[1]) - 31;
  const int d = static_cast<unsigned char>(bytes[2]) - 31;
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  // The results are set only after the checks, so a false return leaves the caller's values as
  // they were.
  year = y + 1948;
  month = m;
  day = d;
  return true;
}

std::string LocationField(int location) {
  std::string field;
  AppendLocationField(field, location);
  return field;
}

void AppendLocationField(std::string& out, int location) {
  // Numbers the field cannot hold become blanks, just as 0 does. This also keeps the padding count
  // below from wrapping, which five digits would cause. 37 gives two blanks and "37".
  if (location <= 0 || location > kMaxLocationNumber) {
    out.append(kFfsLocationWidth, ' ');
    return;
  }
  const std::string digits = std::to_string(location);
  out.append(kFfsLocationWidth - digits.size(), ' ');
  out += digits;
}

// Blanks are dropped at both ends but not inside: " 37 " gives 37, "3 7" gives 0.
int ParseLocation(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  const std::size_t last = field.find_last_not_of(' ');
  const std::string_view digits = field.substr(first, last - first + 1);
  // At most four digits reach the loop, so the value stays within 9999 and cannot overflow.
  if (digits.size() > kFfsLocationWidth) return 0;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

namespace {

// A name record's bytes added to `out`.
void AppendNameRecord(std::string& out, std::string_view name, int location, std::string_view date_added, char cd_flag,
                      const FfsLayout& layout) {
  // NameRecord::Write and WorkRecord::AppendNameRecordTo both come through here, so equal fields
  // give equal bytes.
  AppendLeftAligned(out, name, kFfsNameWidth);
  AppendLocationField(out, location);
  if (layout.dated) AppendLeftAligned(out, date_added, kFfsDateAddedWidth);
  if (layout.cd) out += cd_flag;
  out += "\r\n";
}

}  // namespace

std::string NameRecord::Write(const FfsLayout& layout) const {
  std::string record;
  AppendNameRecord(record, name, location, date_added, cd_flag, layout);
  return record;
}

NameRecord NameRecord::Read(std::string_view bytes, const FfsLayout& layout) {
  NameRecord record;
  std::size_t at = 0;
  record.name = Field(bytes, at, kFfsNameWidth);
  at += kFfsNameWidth;
  record.location = ParseLocation(Field(bytes, at, kFfsLocationWidth));
  at += kFfsLocationWidth;
  // `at` passes an optional field only when the layout has it: the CD flag is at offset 16 without
  // the date-added bytes and at 19 with them.
  if (layout.dated) {
    record.date_added = Field(bytes, at, kFfsDateAddedWidth);
    at += kFfsDateAddedWidth;
  }
  // Field fills up to one character, so [0] exists even when the record ends early; the flag is
  // then a blank, not the default 'F'.
  if (layout.cd) record.cd_flag = Field(bytes, at, 1)[0];
  return record;
}

bool WorkRecord::on_disk() const {
  // One field with text is enough. Empty strings, which Read leaves for blank fields, count as
  // blank.
  return size.find_first_not_of(' ') != std::string::npos ||
         file_date.find_first_not_of(' ') != std::string::npos;
}

void WorkRecord::AppendNameRecordTo(std::string& out, const FfsLayout& layout) const {
  AppendNameRecord(out, name, location, date_added, cd_flag, layout);
}

NameRecord WorkRecord::ToNameRecord() const {
  NameRecord record;
  record.name = NameField(name);
  record.location = location;
  record.date_added = date_added;
  record.cd_flag = cd_flag;
  return record;
}

std::string WorkRecord::Write(const FfsLayout& layout) const {
  std::string record = NameField(name) + LocationField(location);
  if (layout.dated) record += LeftAligned(date_added, kFfsDateAddedWidth);
  record += LeftAligned(size, kFfsSizeWidth);
  record += LeftAligned(file_date, kFfsFileDateWidth);
  if (layout.cd) record += cd_flag;
  record += LeftAligned(list_number, kFfsListNumberWidth);
  record += "\r\n";
  return record;
}

WorkRecord WorkRecord::Read(std::string_view bytes, const FfsLayout& layout) {
  WorkRecord record;
  SetField(record.name, bytes, 0, kFfsNameWidth);
  // The location's blanks, a short record's missing bytes among them, are passed over.
  record.location = ParseLocation(Part(bytes, kFfsNameWidth, kFfsLocationWidth));
  if (layout.dated) SetField(record.date_added, bytes, kFfsNameWidth + kFfsLocationWidth, kFfsDateAddedWidth);
  SetUnpadded(record.size, bytes, layout.work_size_offset(), kFfsSizeWidth);
  SetUnpadded(record.file_date, bytes, layout.work_file_date_offset(), kFfsFileDateWidth);
  if (layout.cd) record.cd_flag = Field(bytes, layout.work_cd_offset(), 1)[0];
  // A record that ends before this field gets an empty list number, not the default "001".
  SetUnpadded(record.list_number, bytes, layout.work_list_number_offset(), kFfsListNumberWidth);
  return record;
}

std::string LocationRecord::Write() const {
  return LeftAligned(directory, kDirectoryWidth) + ".\r\n";
}

LocationRecord LocationRecord::Read(std::string_view bytes) {
  // Cutting at 63 characters comes before the trim, since the "." behind the padding would
  // otherwise stop it and end up in the directory.
  std::string_view text = bytes.substr(0, kDirectoryWidth);
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return LocationRecord{std::string(text.substr(first, last - first + 1))};
}

// Lower-case letters give -1 too, so names are expected in upper case. 'A' gives 10 and 'Z' 35.
int TabRecord::IndexOf(char first) {
  if (first >= '0' && first <= '9') return first - '0';
  if (first >= 'A' && first <= 'Z') return 10 + (first - 'A');
  return -1;
}

std::string TabRecord::Write() const {
  std::string bytes;
  bytes.reserve(kLength);
  for (std::int16_t entry : entries) {
    // Low byte first: 300 is written as the bytes 44 and 1.
    const auto value = static_cast<std::uint16_t>(entry);
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
  }
  return bytes;
}

bool TabRecord::Read(std::string_view bytes, TabRecord& record) {
  // Cleared before the length test, so a failed read leaves no entries from an earlier one.
  record.entries.fill(0);
  if (bytes.size() != kLength) return false;
  for (std::size_t k = 0; k < kEntries; ++k) {
    // Without unsigned char, a low byte over 127 could be sign-extended and spoil the high byte.
    const auto low = static_cast<unsigned char>(bytes[2 * k]);
    const auto high = static_cast<unsigned char>(bytes[2 * k + 1]);
    record.entries[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
  }
  return true;
}

void TabTableBuilder::Note(char first, std::uint32_t record_number) {
  const int k = TabRecord::IndexOf(first);
  // 0 marks an unused character in first_, so it cannot serve as a record number.
  if (k < 0 || record_number == 0) return;
  std::uint32_t& entry = first_[static_cast<std::size_t>(k)];
  // The first number noted for a character stays, so records must be noted in ascending order.
  if (entry == 0) entry = record_number;
}

// Works on a copy, so first_ keeps its zeros and later notes still count in another Finish. With
// 'A' noted at 1 and 'C' at 40, the digits take 1, 'B' takes 40 and 'D' to 'Z' take 1.
TabRecord TabTableBuilder::Finish() {
  std::array<std::uint32_t, TabRecord::kEntries> table = first_;
  // Characters before the first one used take 1.
  for (std::uint32_t& entry : table) {
    // When no character was noted, this loop never breaks and the whole table is 1.
    if (entry != 0) break;
    entry = 1;
  }
  // From the last character back: an unused one takes the entry of the next character, or 1
  // behind the last one used.
  std::uint32_t next = 0;
  for (std::size_t k = TabRecord::kEntries; k-- > 0;) {
    // `next` is 0 only at the last entry; a 1 set there is then handed down to the other unused
    // entries behind the last used one.
    if (table[k] == 0) table[k] = next == 0 ? 1 : next;
    next = table[k];
  }
  TabRecord record;
  clamped_ = false;
  for (std::size_t k = 0; k < TabRecord::kEntries; ++k) {
    // Comes after the filling, so entries copied from a large neighbour are held as well.
    // Unclamped, 40000 would turn into -25536 in the signed 16-bit entry.
    if (table[k] > TabRecord::kMaxRecord) {
      table[k] = TabRecord::kMaxRecord;
      clamped_ = true;
    }
    record.entries[k] = static_cast<std::int16_t>(table[k]);
  }
  return record;
}

}  // namespace listward
