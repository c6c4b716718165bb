// One line of an FMS directory list, the host's list of the files of one file area: a text line
// of fixed length (name, size, date, description, an optional download count field, the
// category field) ending in CR LF. Every program that reads or writes such lines takes the
// layout from here: LISTWARD writes whole lists, TALLYUP and TALLYDN put the download count
// field in and take it out, DIRAPPND appends prepared lines, SUMMALOG reads lists.
//
// Columns are counted from 0 in this module (column 1 of the host's documentation is offset 0).
// Only the line is here; what a program does with a whole list (verification, sorting, the
// place of extended description lines) stays with that program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace fms {

// The three fields in front of the description never change their widths.
inline constexpr std::size_t kNameWidth = 13;  // 8.3 name (at most 12) and the blank behind it
inline constexpr std::size_t kSizeWidth = 9;
inline constexpr std::size_t kDateWidth = 11;
inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kSizeOffset = kNameOffset + kNameWidth;         // 13
inline constexpr std::size_t kDateOffset = kSizeOffset + kSizeWidth;         // 22
inline constexpr std::size_t kDescriptionOffset = kDateOffset + kDateWidth;  // 33
// The part of an entry name that names the file (the 13th column is the blank behind it).
inline constexpr std::size_t kEntryNameWidth = 12;

// The host's standard layout: FMSDESCLEN 46, a 5-digit download count, a 3-character category.
inline constexpr int kStandardDescription = 46;
inline constexpr int kStandardCount = 5;
inline constexpr int kStandardCategory = 3;
// LISTWARD's defaults write no download count field (FMSEXTRA 0).
inline constexpr int kDefaultCount = 0;

// The first four characters of the header line.
inline constexpr std::string_view kHeaderTag = "\\FMS";
// Header words that keep a list in file-name order.
inline constexpr std::string_view kTopWord = " TOP ";
inline constexpr std::string_view kNoSortWord = " NOSORT";
// The chain mark in a header: "CH(" + the name of the next list + ")".
inline constexpr std::string_view kChainOpen = "CH(";
inline constexpr char kChainClose = ')';
// The last character of a non-file mark.
inline constexpr char kMarkChar = '.';

// The variable widths of one list: D (FMSDESCLEN), E (FMSEXTRA; 0 = no download count field)
// and C (FMSCATLEN). Every line of a list, its header included, has line_length() characters.
struct Widths {
  int description = kStandardDescription;  // D
  int count = kDefaultCount;               // E
  int category = kStandardCategory;        // C

  static constexpr Widths Standard() { return {kStandardDescription, kStandardCount, kStandardCategory}; }

  // Every width at or above 0.
  constexpr bool valid() const { return description >= 0 && count >= 0 && category >= 0; }
  constexpr std::size_t line_length() const {
    return kDescriptionOffset + static_cast<std::size_t>(description) + static_cast<std::size_t>(count) +
           static_cast<std::size_t>(category);
  }
  constexpr std::size_t count_offset() const {
    return kDescriptionOffset + static_cast<std::size_t>(description);
  }
  constexpr std::size_t category_offset() const { return count_offset() + static_cast<std::size_t>(count); }
  // The columns in front of the download count field: name, size, date and description.
  constexpr std::size_t fixed_length() const { return count_offset(); }
  // The same widths with another description width (a list read at the width it really has).
  constexpr Widths WithDescription(int d) const { return {d, count, category}; }

  friend constexpr bool operator==(const Widths&, const Widths&) = default;
};

// The description width D' of a list whose first line has `length` characters (without CR LF),
// given the download count and category widths; none when the line is too short to hold them.
std::optional<int> DescriptionWidthOf(std::size_t length, int count, int category);

// --- Kinds of line.
enum class Kind {
  kHeader,    // the first line of a list, beginning "\FMS": the host's words for the list
  kExtended,  // begins with a blank: continues the description of a file entry
  kFile,      // every other line: one file
};

// Whether the line begins "\FMS" (wherever it stands in a list).
bool BeginsHeader(std::string_view line);
// LISTWARD's classification: "\FMS" makes a header only in the first line; a second "\FMS"
// line further down is a file entry line (of a file nobody has).
Kind KindOf(std::string_view line, bool first_line);

// --- Non-file marks: E-1 blanks and "." in the download count field ("" when E = 0), C-1
// blanks and "." in the category field. They stand in header lines and in the extended
// description lines LISTWARD creates.
std::string CountMark(int count_width);
std::string CategoryMark(int category_width);
// Both marks as they follow the description of a non-file line ("    .  ." at E = 5, C = 3).
std::string NonFileMarks(const Widths& widths);
// Whether a field holds a non-file mark: blanks, then "." as its last character.
bool IsNonFileMark(std::string_view field);

// --- The download count field of a file entry: the count right-aligned, zero-padded to E.
// A new entry's field reads all zeros ("00000").
std::string ZeroCount(int count_width);
// The field text of a count, or none when it needs more than `count_width` digits.
std::optional<std::string> CountField(std::uint32_t count, int count_width);
// The count a field holds when it is all digits (at least one); none otherwise.
std::optional<std::uint32_t> CountValue(std::string_view field);

// --- The size field: a size text (the decimal size with no blanks, or the missing label) laid
// out in 9 columns: up to 7 characters end in column 21 (offset 20) with one blank behind,
// 8 characters are followed by one blank, 9 fill the field. A longer text is cut to 9.
std::string SizeField(std::string_view size_text);
std::string SizeField(std::uint64_t size);
// The missing label: the first 9 characters of FMSMISSING (empty: such entries are removed).
std::string MissingLabel(std::string_view fmsmissing);

// --- The date field: a blank, month, separator, day, separator, two-digit year, two blanks.
std::string DateField(int month, int day, int year, char separator);
// From the day's date: the system date read as mm-dd-yyyy with each "-" replaced by the first
// character of DATESEPARATOR (left as "-" when the setting is empty), its first 6 and last 2
// characters.
std::string DateFieldOfToday(const platform::DateTime& today, std::string_view date_separator);
// From a file's date as the FFS index writes it (mm/dd/yy): each "/" replaced by the first
// character of DATESEPARATOR (left as "/" when the setting is empty).
std::string DateFieldOfIndexDate(std::string_view index_date, std::string_view date_separator);

// --- The entry name: columns 1-12 of a file entry line with blanks removed at both ends.
std::string EntryName(std::string_view line);

// --- Format word and list kind. A list is date-sorted while the format word is empty and
// name-ordered otherwise; the word carries over from one list to the next, starting as
// FMSFORMAT.
enum class ListKind { kDateSorted, kNameOrdered };
ListKind KindOfList(std::string_view format_word);
// The format word after a list's first line: "\FMS" at its start empties it; then a line that
// holds " TOP " or " NOSORT" (exact upper case) becomes the word whole. Any other first line
// leaves it as it was.
std::string NextFormatWord(std::string_view first_line, std::string_view format_word);
// Whether a line holds one of the words that keep a list's order.
bool KeepsOrder(std::string_view line);

// The list named by the chain mark of a line: the text between the first "CH(" and the next
// ")" behind it, unchanged; none when either is missing. Whether the line is a header that may
// carry one is the caller's question.
std::optional<std::string> ChainMark(std::string_view line);

// --- The fields of one line, read by position and written back at given widths.
struct Line {
  std::string name;         // 13
  std::string size;         // 9
  std::string date;         // 11
  std::string description;  // D
  std::string count;        // E
  std::string category;     // C
  std::string tail;         // whatever stands behind the category field (kept as it is)

  // The fields of `text` (a line without its CR LF) laid out at `widths`. A field that runs past
  // the end of a short line holds only the characters the line has.
  static Line Read(std::string_view text, const Widths& widths);
  // The same into `line`, whose fields' room serves line after line.
  static void Read(std::string_view text, const Widths& widths, Line& line);
  // The line at `widths`: each field blank-padded or cut to its width, then the tail. The
  // description is cut on the right; a count or category field that is too long is cut too,
  // so the line always has the length the widths give (plus the tail).
  std::string Write(const Widths& widths) const;
  void WriteTo(std::string& out, const Widths& widths) const;

  // The first 33 columns: name, size and date.
  std::string front() const { return name + size + date; }
};

// Whether a text (without CR LF) has exactly the length of a line at `widths`.
bool Fits(std::string_view text, const Widths& widths);

// A line of a list laid out at `from` (whose description width is the list's own), rewritten at
// `to`: the description is cut to the new width or blank-padded. A file entry keeps its count
// and category fields; a header gets the non-file marks afresh; an extended description line
// keeps its count and category fields as they stood.
std::string Relayout(std::string_view text, Kind kind, const Widths& from, const Widths& to);

}  // namespace fms
