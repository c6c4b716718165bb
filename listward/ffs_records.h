// The records of the FFS index, the one place their layouts are built and parsed: the name file
// (FIDX.DEF), the location file (LIDX.DEF), the tab file (FIDXT.DEF), the date-added bytes, and
// the FFS index work file that the scan writes and the index build and the list phases read.
//
// Two settings change the name record: MAKEQDX adds the three date-added bytes behind the
// location number, CDROMDRIVE adds the CD flag behind them. The work record is the name record
// without its CD flag and line end, then the size, the file date, the CD flag, the list number
// and CR LF, so the outside sort orders it by name like a text file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace listward {

struct Settings;

// Field widths.
inline constexpr std::size_t kFfsNameWidth = 12;       // README.TXT, blank-padded
inline constexpr std::size_t kFfsLocationWidth = 4;    // right-aligned decimal
inline constexpr std::size_t kFfsDateAddedWidth = 3;   // MAKEQDX
inline constexpr std::size_t kFfsCdFlagWidth = 1;      // CDROMDRIVE
inline constexpr std::size_t kFfsSizeWidth = 9;        // left-aligned decimal
inline constexpr std::size_t kFfsFileDateWidth = 8;    // mm/dd/yy
inline constexpr std::size_t kFfsListNumberWidth = 3;  // "001"
inline constexpr std::size_t kLineEndWidth = 2;        // CR LF

// The largest size the 9-character size field holds; larger files are written as it.
inline constexpr std::uint64_t kMaxFieldSize = 999'999'999;
// The largest location number the 4-character field holds.
inline constexpr int kMaxLocationNumber = 9999;

// Which optional fields a run's name and work records carry.
struct FfsLayout {
  bool dated = false;  // MAKEQDX: the date-added bytes
  bool cd = false;     // CDROMDRIVE: the CD flag

  static FfsLayout Of(const Settings& settings);

  // R: 18, 19 with the CD flag, 21 with the date-added bytes, 22 with both.
  constexpr std::size_t name_record_length() const {
    return kFfsNameWidth + kFfsLocationWidth + (dated ? kFfsDateAddedWidth : 0) +
           (cd ? kFfsCdFlagWidth : 0) + kLineEndWidth;
  }
  // R + 20.
  constexpr std::size_t work_record_length() const {
    return kFfsNameWidth + kFfsLocationWidth + (dated ? kFfsDateAddedWidth : 0) + kFfsSizeWidth +
           kFfsFileDateWidth + (cd ? kFfsCdFlagWidth : 0) + kFfsListNumberWidth + kLineEndWidth;
  }
  // Where the fields of a work record begin (from 0).
  constexpr std::size_t work_size_offset() const {
    return kFfsNameWidth + kFfsLocationWidth + (dated ? kFfsDateAddedWidth : 0);
  }
  constexpr std::size_t work_file_date_offset() const { return work_size_offset() + kFfsSizeWidth; }
  constexpr std::size_t work_cd_offset() const { return work_file_date_offset() + kFfsFileDateWidth; }
  constexpr std::size_t work_list_number_offset() const {
    return work_cd_offset() + (cd ? kFfsCdFlagWidth : 0);
  }
};

static_assert(FfsLayout{false, false}.name_record_length() == 18);
static_assert(FfsLayout{false, true}.name_record_length() == 19);
static_assert(FfsLayout{true, false}.name_record_length() == 21);
static_assert(FfsLayout{true, true}.name_record_length() == 22);
static_assert(FfsLayout{false, false}.work_record_length() == 38);
static_assert(FfsLayout{true, true}.work_record_length() == 42);
static_assert(FfsLayout{true, true}.work_list_number_offset() + kFfsListNumberWidth + kLineEndWidth ==
              FfsLayout{true, true}.work_record_length());

// A 12-character name field: the name blank-padded, or cut, to 12 characters.
std::string NameField(std::string_view name);
// The name without its padding.
std::string_view DisplayName(std::string_view name_field);

// The size field's text: the size in decimal, 999999999 for sizes that do not fit.
std::string SizeText(std::uint64_t size);

// The date-added bytes: year - 1948, month + 31, day + 31, one character each. Years outside
// 1948-2203 are held to those ends, months to 1-12 and days to 1-31, so every byte stays the
// character the host expects in its place.
std::string EncodeDateAdded(int year, int month, int day);
// The date the three bytes stand for; false when there are not three bytes, when they are the
// three blanks of a record written without a date, or when a month or day code is out of its
// range (32-43, 32-62).
bool DecodeDateAdded(std::string_view bytes, int& year, int& month, int& day);

// A location number field: right-aligned, blank-padded; 0 (no directory) is four blanks.
std::string LocationField(int location);
void AppendLocationField(std::string& out, int location);
// The number a location field holds: 0 for blanks, for anything that is not a number, and for
// numbers beyond the field.
int ParseLocation(std::string_view field);

// One record of the FFS name file.
struct NameRecord {
  std::string name = std::string(kFfsNameWidth, ' ');  // the 12-character field
  int location = 0;
  std::string date_added = std::string(kFfsDateAddedWidth, ' ');  // written with a dated layout
  char cd_flag = 'F';                                             // written with a CD layout

  // The record with its CR LF: exactly layout.name_record_length() bytes.
  std::string Write(const FfsLayout& layout) const;
  // The fields of a record as they stand; bytes beyond the text read as blanks.
  static NameRecord Read(std::string_view bytes, const FfsLayout& layout);
};

// One record of the FFS index work file.
struct WorkRecord {
  std::string name = std::string(kFfsNameWidth, ' ');  // the 12-character field
  int location = 0;  // 0: no directory (a file the list verification found missing)
  std::string date_added = std::string(kFfsDateAddedWidth, ' ');  // dated layout only
  std::string size;       // the size text, at most 9 characters; blank for a name from a list
  std::string file_date;  // mm/dd/yy; blank for a name from a list
  char cd_flag = 'F';     // CD layout only
  std::string list_number = "001";

  // A file the FILESPEC scan found on disk; names from FILEDIR lists and missing records carry
  // blank size and date fields instead.
  bool on_disk() const;
  // The name record this work record gives: name, location, date-added bytes, CD flag.
  NameRecord ToNameRecord() const;
  // Its bytes (ToNameRecord().Write) added to `out`.
  void AppendNameRecordTo(std::string& out, const FfsLayout& layout) const;

  // The record with its CR LF: exactly layout.work_record_length() bytes.
  std::string Write(const FfsLayout& layout) const;
  // The fields as they stand (size, date and list number without their blank padding); bytes
  // beyond the text read as blanks.
  static WorkRecord Read(std::string_view bytes, const FfsLayout& layout);
};

// One record of the FFS location file: the directory, blank-padded to 63 characters, ".", CR LF.
struct LocationRecord {
  static constexpr std::size_t kDirectoryWidth = 63;
  static constexpr std::size_t kLength = kDirectoryWidth + 1 + kLineEndWidth;

  std::string directory;  // with its trailing "\"

  // Whether the directory fits the record whole; a longer one would be cut and name another.
  static bool Fits(std::string_view directory) { return directory.size() <= kDirectoryWidth; }
  std::string Write() const;  // kLength bytes; a longer directory is cut to 63 characters
  // The directory of a record or of a line of the file read as text: its first 63 characters,
  // trimmed.
  static LocationRecord Read(std::string_view bytes);
};
static_assert(LocationRecord::kLength == 66);

// The FFS tab file's one record: for each character of "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ",
// the number (from 1) of the first name record that begins with it, as 16-bit signed
// little-endian integers.
struct TabRecord {
  static constexpr std::string_view kCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static constexpr std::size_t kEntries = 36;
  static constexpr std::size_t kLength = kEntries * 2;
  // Record numbers the 16-bit entries can hold.
  static constexpr std::uint32_t kMaxRecord = 32767;

  std::array<std::int16_t, kEntries> entries{};

  // The entry of a name's first character (0-35), or -1 for any other character.
  static int IndexOf(char first);
  std::string Write() const;  // kLength bytes
  // False (and all entries 0) when the text is not kLength bytes long.
  static bool Read(std::string_view bytes, TabRecord& record);
};
static_assert(TabRecord::kLength == 72);
static_assert(TabRecord::kCharacters.size() == TabRecord::kEntries);

// The tab table, built from the name records in their order: Note each record's first character,
// then Finish applies the rules for characters no name begins with (those before the first used
// and after the last used take 1, the others the entry of the next used character).
class TabTableBuilder {
 public:
  void Note(char first, std::uint32_t record_number);
  // The table; record numbers beyond 32767 are held at 32767 and clamped() says so.
  TabRecord Finish();
  bool clamped() const { return clamped_; }

 private:
  std::array<std::uint32_t, TabRecord::kEntries> first_{};
  bool clamped_ = false;
};

}  // namespace listward
