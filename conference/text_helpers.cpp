/*
 * Plain text routines that work on their arguments alone, plus one existence check that asks DOS.
 * InStr does the searching for FindLast, and SplitPath uses both, so its positions count from 1
 * and are turned into offsets from 0 only at the substr calls. NumericValue rebuilds the text into
 * a form the standard parser accepts before converting it. Its result may be infinite, and
 * RoundHalfEven lets that through.
 */
#include "conference/text_helpers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "dirscreen/search.h"
#include "platform/text.h"

namespace conference {

namespace {

// BASIC's INSTR from a 1-based start: the 1-based position of the pattern, 0 when absent.
int InStr(std::size_t start, std::string_view text, std::string_view pattern) {
  // An empty pattern is refused because find would match it at every position, and a start of 0
  // because start - 1 would wrap around.
  if (pattern.empty() || start < 1 || start > text.size()) return 0;
  const std::size_t at = text.find(pattern, start - 1);
  return at == std::string_view::npos ? 0 : static_cast<int>(at + 1);
}

// Compared by hand because std::isdigit is undefined for a negative char, which a byte above 127
// can be.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void TrimBoth(std::string& text) { platform::TrimBlanksInPlace(text); }

std::string Trimmed(std::string_view text) { return std::string(platform::TrimBlanks(text)); }

std::string PadRight(std::string_view text, int width) {
  std::string padded(text);
  // The sign of the width is tested before the cast, as a negative one would turn into an enormous
  // size.
  if (width > 0 && padded.size() < static_cast<std::size_t>(width)) padded.resize(static_cast<std::size_t>(width), ' ');
  return padded;
}

std::vector<std::string> SplitFields(std::string_view text, char delimiter) {
  std::vector<std::string> fields;
  // Without this return the loop below would give an undivided text back as one field.
  if (text.find(delimiter) == std::string_view::npos) return fields;
  for (;;) {
    const std::size_t at = text.find(delimiter);
    if (at == std::string_view::npos) {
      // The rest after the last delimiter is a field even when empty: "a,b," ends with "".
      fields.emplace_back(text);
      return fields;
    }
    fields.emplace_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
}

void FindLast(std::string_view text, std::string_view pattern, int& position, int& count) {
  position = InStr(1, text, pattern);
  count = position > 0 ? 1 : 0;
  while (position > 0) {
    // The search resumes one character after the last hit, not behind it, so overlaps count: in
    // "aaa" the pattern "aa" is found at 1, then at 2, and the start at 3 finds nothing.
    const int next = InStr(static_cast<std::size_t>(position) + 1, text, pattern);
    if (next == 0) break;
    ++count;
    position = next;
  }
}

PathParts SplitPath(std::string_view specification, int keep) {
  PathParts parts;
  const std::string s = platform::AsciiUpper(specification);
  if (s.empty()) return parts;
  int last = 0;
  int backslashes = 0;
  FindLast(s, "\\", last, backslashes);
  std::size_t start = 1;  // where the name begins, from 1
  if (backslashes == 0) {
    if (s.size() >= 2 && s[1] == ':') {
      parts.path = s.substr(0, 2);
      start = 3;
    }
  } else {
    parts.path = s.substr(0, static_cast<std::size_t>(last));
    start = static_cast<std::size_t>(last) + 1;
  }
  // The first dot of the name; one past the end when it has none, so a directory's dot is
  // never taken for the extension's.
  const std::size_t dot = static_cast<std::size_t>(InStr(start, s + ".", "."));
  // A dot that closes the text gives no extension: in "CONF." it stands at 5, the size is 5, and 5
  // < 5 fails.
  if (dot < s.size()) parts.extension = s.substr(dot - 1);
  // A specification that ends with its drive or directory has no name: for "C:" start is 3, past
  // the size of 2.
  if (start <= s.size() && start <= dot) parts.name = s.substr(start - 1, dot - start);
  if (keep != 0) return parts;
  // A single backslash stays, since "C:\" without it would be "C:", the drive's current directory.
  if (backslashes > 1) parts.path.pop_back();
  if (!parts.extension.empty()) parts.extension.erase(0, 1);
  return parts;
}

bool FileFound(platform::dos::Dos& dos, std::string_view name) {
  std::string search_text = dirscreen::NewSearchText();
  int error = 0;
  dirscreen::FindFirstEntry(dos, search_text, name, 0, error);
  // Any error of the search counts as not found, whatever its cause.
  return error == 0;
}

double NumericValue(std::string_view text) {
  // Blanks go first so that they cannot end the number: "1 2" is read as 12.
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;
  std::string number;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') number += '-';
    // A plus is skipped and not copied, because from_chars accepts no leading plus.
    ++i;
  }
  std::size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += s[i];
  }
  // A lone sign or point has no digits and ends here as 0.
  if (digits == 0) return 0.0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    // D is written as e, the only exponent letter from_chars takes besides E. An exponent without
    // digits is dropped, so "1E" is 1.
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    std::size_t exponent_digits = 0;
    for (; j < s.size() && IsDigit(s[j]); ++j, ++exponent_digits) exponent += s[j];
    if (exponent_digits > 0) number += exponent;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    // Only the huge side matters here: a tiny magnitude is as good as 0 for a slot number.
    const bool negative = number.front() == '-';
    const std::size_t e = number.find('e');
    // Reading the character after the e stays in range, as an exponent is appended only with at
    // least one digit.
    const bool tiny = e != std::string::npos && number[e + 1] == '-';
    if (tiny) return 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (ec != std::errc()) return 0.0;
  return value;
}

double RoundHalfEven(double value) {
  // An infinity would make the fraction below a NaN, so it is returned at once.
  if (!std::isfinite(value)) return value;
  const double floor = std::floor(value);
  const double fraction = value - floor;
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  // Exact halves end here: 12.5 has the even floor 12 and keeps it, 13.5 goes from 13 to 14, and
  // -1.5 has the floor -2 and stays there.
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1;
}

}  // namespace conference
