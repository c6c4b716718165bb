/*
 * Cuts fixed-column list lines into fields and puts them together again, with helpers that build
 * or parse single fields. Reading goes by offset through Part and writing field by field through
 * PutField; both take their widths from a Widths value, so a line that fills the layout comes back
 * unchanged at equal widths. Relayout joins the two at different widths. No state is kept between
 * calls: the format word is handed in and returned. Widths must be 0 or more before they reach
 * Line, which casts them to std::size_t.
 */
#include "hostfiles/fms_line.h"

#include <algorithm>

namespace fms {

namespace {

std::string_view Part(std::string_view text, std::size_t offset, std::size_t width) {
  // substr throws when the offset lies past the end, so a short line gives an empty view here; a
  // width that runs past the end is cut by substr itself. The view points into the caller's text.
  if (offset >= text.size()) return {};
  return text.substr(offset, width);
}

void PutField(std::string& out, std::string_view field, std::size_t width) {
  // As n is at most width, width - n cannot wrap, and exactly width characters are appended.
  const std::size_t n = std::min(field.size(), width);
  out.append(field.data(), n);
  out.append(width - n, ' ');
}

std::string Marks(int width) {
  // At width 0 the cast of width - 1 below would ask for a huge string. Width 1 gives the mark
  // alone, width 5 four blanks and the mark.
  if (width <= 0) return {};
  std::string mark(static_cast<std::size_t>(width - 1), ' ');
  mark += kMarkChar;
  return mark;
}

std::string TwoDigits(int value) {
  char buffer[3];
  // % keeps the sign of its left operand, so the second round brings negative values into 0 to 99
  // too: 1994 gives 94, 2005 gives "05", -1 gives 99.
  const int v = ((value % 100) + 100) % 100;
  buffer[0] = static_cast<char>('0' + v / 10);
  buffer[1] = static_cast<char>('0' + v % 10);
  buffer[2] = '\0';
  return buffer;
}

}  // namespace

std::optional<int> DescriptionWidthOf(std::size_t length, int count, int category) {
  // Reckoned in long long, because an unsigned subtraction would turn a short line into a huge
  // width. Length 87 with 5 and 3 leaves 87 - 41 = 46; length 35 with 0 and 3 leaves -1, so none.
  const long long fixed = static_cast<long long>(kDescriptionOffset) + count + category;
  const long long width = static_cast<long long>(length) - fixed;
  if (count < 0 || category < 0 || width < 0) return std::nullopt;
  return static_cast<int>(width);
}

bool BeginsHeader(std::string_view line) { return line.starts_with(kHeaderTag); }

Kind KindOf(std::string_view line, bool first_line) {
  if (first_line && BeginsHeader(line)) return Kind::kHeader;
  // front() needs a non-empty line; an empty one counts as a file line.
  if (!line.empty() && line.front() == ' ') return Kind::kExtended;
  return Kind::kFile;
}

std::string CountMark(int count_width) { return Marks(count_width); }
std::string CategoryMark(int category_width) { return Marks(category_width); }
std::string NonFileMarks(const Widths& widths) {
  return CountMark(widths.count) + CategoryMark(widths.category);
}

bool IsNonFileMark(std::string_view field) {
  if (field.empty() || field.back() != kMarkChar) return false;
  // The first non-blank must also be the last character: in "  . ." it stands at 2, not at 4, so
  // that is no mark.
  return field.find_first_not_of(' ') == field.size() - 1;
}

std::string ZeroCount(int count_width) {
  // A negative width counts as 0; cast directly, it would become a huge length.
  return std::string(static_cast<std::size_t>(std::max(count_width, 0)), '0');
}

std::optional<std::string> CountField(std::uint32_t count, int count_width) {
  const std::string digits = std::to_string(count);
  // The digits are never cut: 100000 at width 5 gives none. Past this test the subtraction below
  // cannot wrap.
  if (count_width <= 0 || digits.size() > static_cast<std::size_t>(count_width)) return std::nullopt;
  std::string field(static_cast<std::size_t>(count_width) - digits.size(), '0');
  return field + digits;
}

std::optional<std::uint32_t> CountValue(std::string_view field) {
  // Nine digits reach at most 999999999, so the sum below stays within 32 bits. Ten or more
  // characters give none, even if all are zeros.
  if (field.empty() || field.size() > 9) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

std::string SizeField(std::string_view size_text) {
  // Cut first, so the last branch sees exactly nine characters and each branch returns kSizeWidth
  // of them. "4096" gets 8 - 4 = 4 blanks in front and one behind; an empty text becomes nine
  // blanks.
  const std::string_view t = size_text.substr(0, kSizeWidth);
  std::string field;
  field.reserve(kSizeWidth);
  if (t.size() <= 7) {
    field.append(8 - t.size(), ' ');
    field += t;
    field += ' ';
  } else if (t.size() == 8) {
    field += t;
    field += ' ';
  } else {
    field += t;
  }
  return field;
}

std::string SizeField(std::uint64_t size) { return SizeField(std::to_string(size)); }

std::string MissingLabel(std::string_view fmsmissing) {
  // Only cut, not padded, so an empty setting stays empty and can be told from a label; SizeField
  // does the padding.
  return std::string(fmsmissing.substr(0, kSizeWidth));
}

// One blank, eight characters of date and two blanks make up kDateWidth, as TwoDigits gives two
// characters for any number.
std::string DateField(int month, int day, int year, char separator) {
  std::string field = " ";
  field += TwoDigits(month);
  field += separator;
  field += TwoDigits(day);
  field += separator;
  field += TwoDigits(year);
  field += "  ";
  return field;
}

std::string DateFieldOfToday(const platform::DateTime& today, std::string_view date_separator) {
  // The system date as DOS's DATE$ gives it, mm-dd-yyyy: its first 6 and last 2 characters.
  const char separator = date_separator.empty() ? '-' : date_separator.front();
  return DateField(today.month, today.day, today.year, separator);
}

std::string DateFieldOfIndexDate(std::string_view index_date, std::string_view date_separator) {
  std::string text(index_date);
  if (!date_separator.empty()) std::replace(text.begin(), text.end(), '/', date_separator.front());
  // The date text is neither parsed nor padded, so the field has its 11 columns only when
  // index_date has 8 characters.
  return " " + text + "  ";
}

std::string EntryName(std::string_view line) {
  std::string_view name = Part(line, kNameOffset, kEntryNameWidth);
  const std::size_t first = name.find_first_not_of(' ');
  // Without this return an all-blank name would pass npos to substr, which throws. Past it, last
  // is certain to be found.
  if (first == std::string_view::npos) return {};
  const std::size_t last = name.find_last_not_of(' ');
  return std::string(name.substr(first, last - first + 1));
}

ListKind KindOfList(std::string_view format_word) {
  return format_word.empty() ? ListKind::kDateSorted : ListKind::kNameOrdered;
}

bool KeepsOrder(std::string_view line) {
  // " TOP " needs a blank on both sides, " NOSORT" only one in front, so a line that ends in "TOP"
  // does not count.
  return line.find(kTopWord) != std::string_view::npos || line.find(kNoSortWord) != std::string_view::npos;
}

std::string NextFormatWord(std::string_view first_line, std::string_view format_word) {
  std::string word(format_word);
  // The order matters: a header is emptied first and may then become the word itself. The other
  // way round, "\FMS TOP NOSORT" would be stored and lost again.
  if (BeginsHeader(first_line)) word.clear();
  if (KeepsOrder(first_line)) word = std::string(first_line);
  return word;
}

std::optional<std::string> ChainMark(std::string_view line) {
  const std::size_t open = line.find(kChainOpen);
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t start = open + kChainOpen.size();
  // Searching from behind the opening mark passes over an earlier ")". "CH()" gives an empty name,
  // which is not the same as none.
  const std::size_t close = line.find(kChainClose, start);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(start, close - start));
}

Line Line::Read(std::string_view text, const Widths& widths) {
  Line line;
  Read(text, widths, line);
  return line;
}

void Line::Read(std::string_view text, const Widths& widths, Line& line) {
  line.name = Part(text, kNameOffset, kNameWidth);
  line.size = Part(text, kSizeOffset, kSizeWidth);
  line.date = Part(text, kDateOffset, kDateWidth);
  line.description = Part(text, kDescriptionOffset, static_cast<std::size_t>(widths.description));
  line.count = Part(text, widths.count_offset(), static_cast<std::size_t>(widths.count));
  line.category = Part(text, widths.category_offset(), static_cast<std::size_t>(widths.category));
  // A reused Line may still hold the tail of the line before, so it is cleared when this one has
  // none.
  if (text.size() > widths.line_length()) line.tail = text.substr(widths.line_length());
  else line.tail.clear();
}

void Line::WriteTo(std::string& out, const Widths& widths) const {
  // The line is appended to what out already holds, and no line end is added.
  out.reserve(out.size() + widths.line_length() + tail.size());
  PutField(out, name, kNameWidth);
  PutField(out, size, kSizeWidth);
  PutField(out, date, kDateWidth);
  PutField(out, description, static_cast<std::size_t>(widths.description));
  PutField(out, count, static_cast<std::size_t>(widths.count));
  PutField(out, category, static_cast<std::size_t>(widths.category));
  out += tail;
}

std::string Line::Write(const Widths& widths) const {
  std::string out;
  WriteTo(out, widths);
  return out;
}

bool Fits(std::string_view text, const Widths& widths) { return text.size() == widths.line_length(); }

std::string Relayout(std::string_view text, Kind kind, const Widths& from, const Widths& to) {
  Line line = Line::Read(text, from);
  if (kind == Kind::kHeader) {
    // The marks are built at the new widths because cutting an old one would lose its last
    // character: "    ." cut to 3 is all blanks.
    line.count = CountMark(to.count);
    line.category = CategoryMark(to.category);
  }
  return line.Write(to);
}

}  // namespace fms
