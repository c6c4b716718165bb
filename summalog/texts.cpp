/*
 * Formats dates, numbers and labels for a fixed-width listing and removes macro codes from its
 * text. Date work shares one layout: SystemDate prints MM-DD-YYYY, WeekdayName lays the given
 * digits over it with Put, and Mid and ReadNumber read the fields back by position. ReadNumber
 * turns unreadable text into 0 instead of failing, so its callers judge the value, not the parse.
 * StripMacros takes its patterns from SplitText through a table built on first use and then kept;
 * MonthName and StripMacros also change the caller's string.
 */
#include "summalog/texts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "hostfiles/macro_codes.h"
#include "platform/text.h"

namespace summalog {

namespace {

// The whole option is compared, not its first letter: "y" and "U" count, "Yes" does not.
bool UpperOption(std::string_view option) {
  const std::string o = platform::AsciiUpper(option);
  return o == "Y" || o == "U";
}

// Replaces the characters of `work` from position `at` (from 1) with `part`.
void Put(std::string& work, std::size_t at, std::string_view part) {
  // Characters that would land behind the end are dropped, so `work` keeps its length and its
  // field positions stay valid.
  for (std::size_t i = 0; i < part.size(); ++i)
    if (at - 1 + i < work.size()) work[at - 1 + i] = part[i];
}

std::string_view Mid(std::string_view s, std::size_t from1, std::size_t n) {
  // substr throws when the start lies behind the end; a short text gives an empty field instead,
  // which ReadNumber reads as 0.
  if (from1 - 1 >= s.size()) return {};
  return s.substr(from1 - 1, n);
}

std::string RightAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// StripMacros' code table: the first 149 codes of the host's table split at their blanks, and
// the empty element behind the last, which takes every "{" that is left.
const std::vector<std::string>& StripTable() {
  static const std::vector<std::string> table = [] {
    // Each code takes three characters with its blank, so the cut ends on a blank and the split
    // adds the empty last element. That element must stay last: run earlier, it would take the "{"
    // from the codes behind it and leave their letters in the text.
    const std::string_view text =
        quillet::kMacroTableText.substr(0, static_cast<std::size_t>(quillet::kMacroCountWithoutUserCodes) * 3);
    return SplitText(text, ' ', 2).elements;
  }();
  return table;
}

}  // namespace

std::string SystemDate(const platform::DateTime& now) {
  char buf[16];
  // The remainders hold the fields to two, two and four digits, because the callers address them
  // by fixed position.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", now.month % 100, now.day % 100, now.year % 10000);
  return buf;
}

std::string WeekdayName(std::string_view date_text, std::string_view option, const platform::DateTime& now) {
  static constexpr std::array<std::string_view, 7> kNames = {"Saturday", "Sunday",   "Monday", "Tuesday",
                                                             "Wednesday", "Thursday", "Friday"};
  const std::string today = SystemDate(now);
  std::string date = date_text.empty() ? today : std::string(date_text);
  std::string work = today;
  if (date.size() == 1) date.insert(0, "0");
  // The length alone picks the form. With 12-26-1994 as today, "0101" overwrites month and day and
  // gives 01-01-1994.
  switch (date.size()) {
    case 2: Put(work, 4, date); break;
    case 4:
      Put(work, 1, date.substr(0, 2));
      Put(work, 4, date.substr(2, 2));
      break;
    case 6:
      Put(work, 1, date.substr(0, 2));
      Put(work, 4, date.substr(2, 2));
      Put(work, 9, date.substr(4, 2));
      break;
    case 8:
      if (date.find_first_of(" /-") != std::string::npos) {
        Put(work, 1, date.substr(0, 2));
        Put(work, 4, date.substr(3, 2));
        Put(work, 9, date.substr(6, 2));
      } else {
        Put(work, 1, date.substr(0, 2));
        Put(work, 4, date.substr(2, 2));
        Put(work, 7, date.substr(4, 4));
      }
      break;
    case 10: work = date; break;
    default: work.clear(); break;
  }
  std::int64_t m = ReadNumber(Mid(work, 1, 2));
  const std::int64_t d = ReadNumber(Mid(work, 4, 2));
  // After an unknown length `work` is empty, so all three fields read as 0 and the sum test below
  // answers "Error".
  std::int64_t y = work.size() >= 4 ? ReadNumber(std::string_view(work).substr(work.size() - 4)) : ReadNumber(work);
  if (m + d + y <= 0) return "Error";
  if (y < 100) y += 1900;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (m < 3) {
    m += 12;
    y -= 1;
  }
  // Zeller's congruence with Saturday as 0: 12-26-1994 gives 24 + 26 + 7 + 1994 + 498 - 19 + 4 + 2
  // = 2536, remainder 2, Monday.
  const std::int64_t n = 2 * m + d + (3 * (m + 1)) / 5 + y + y / 4 - y / 100 + y / 400 + 2;
  // % keeps the sign of its left side and ReadNumber accepts a minus, so the added 7 keeps the
  // index within 0..6.
  const std::string name(kNames[static_cast<std::size_t>(((n % 7) + 7) % 7)]);
  return UpperOption(option) ? platform::AsciiUpper(name) : name;
}

std::string MonthName(std::string& month_text, std::string_view option, const platform::DateTime& now) {
  static constexpr std::array<std::string_view, 12> kNames = {"January", "Febuary", "March",     "April",
                                                              "May",     "June",    "July",      "August",
                                                              "September", "October", "November", "December"};
  if (month_text.empty()) month_text = SystemDate(now).substr(0, 2);
  const std::int64_t m = ReadNumber(month_text);
  // This "Error" passes through the option and can become "ERROR"; WeekdayName returns its own
  // before looking at the option.
  const std::string name = m >= 1 && m <= 12 ? std::string(kNames[static_cast<std::size_t>(m - 1)]) : "Error";
  return UpperOption(option) ? platform::AsciiUpper(name) : name;
}

void StripMacros(std::string& text) {
  if (text.find('{') == std::string::npos) return;
  for (const std::string& code : StripTable()) {
    const std::string pattern = "{" + code;
    std::size_t at = 0;
    while ((at = text.find(pattern, at)) != std::string::npos) text.erase(at, pattern.size());
  }
}

Split SplitText(std::string_view text, char delimiter, int mode) {
  Split out;
  const auto count = static_cast<std::size_t>(std::count(text.begin(), text.end(), delimiter));
  if (count == 0) {
    out.elements.assign(1, "");
    return out;
  }
  out.first = 1;
  if (mode == 2) {
    // Presetting the elements covers a delimiter at the very end: "CS PB " fills two, the loop
    // stops on the empty rest, and the third stays "".
    out.elements.assign(count + 1, "");
    std::size_t i = 0;
    while (!text.empty()) {
      const std::size_t at = text.find(delimiter);
      if (at == std::string_view::npos) {
        out.elements[i] = std::string(text);
        break;
      }
      out.elements[i++] = std::string(text.substr(0, at));
      text.remove_prefix(at + 1);
    }
  } else if (mode == 1) {
    out.elements.assign(count, "");
    // Starting at the first delimiter drops whatever stands before it: "X\A\B" gives "A" and "B".
    std::size_t at = text.find(delimiter);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t next = text.find(delimiter, at + 1);
      out.elements[i] = std::string(text.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
      at = next;
    }
  } else {
    out.elements.assign(1, std::string(text));
  }
  return out;
}

std::int64_t ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr std::int64_t kCap = std::int64_t{1} << 62;
  std::int64_t value = 0;
  // The test against kCap / 10 comes before the multiplication, so the product cannot overflow;
  // once at the cap the value stays there while the remaining digits are passed over.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value >= kCap / 10 ? kCap : std::min<std::int64_t>(kCap, value * 10 + (text[i] - '0'));
  return negative ? -value : value;
}

std::string Thousands(std::int64_t value) {
  const bool negative = value < 0;
  // The sign is cut from the text instead of negating the value, since the lowest 64-bit number
  // has no positive counterpart.
  std::string digits = std::to_string(value);
  if (negative) digits.erase(0, 1);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string Centre77(std::string_view text) {
  std::string t(text);
  if (t.size() % 2 == 1) t += ' ';
  // The lengths are unsigned, so without the test a text over 76 characters would wrap to a huge
  // padding.
  const std::size_t side = t.size() < 76 ? (76 - t.size()) / 2 : 0;
  std::string out(side, ' ');
  out += t;
  out.append(side, ' ');
  if (out.size() < 77) out.append(77 - out.size(), ' ');
  return out;
}

std::string DotLeader(std::string_view label) {
  return std::string(label.size() < 45 ? 45 - label.size() : 0, '.') + " ";
}

int DayNumber(std::string_view date_text) {
  while (!date_text.empty() && date_text.front() == ' ') date_text.remove_prefix(1);
  while (!date_text.empty() && date_text.back() == ' ') date_text.remove_suffix(1);
  const std::string_view year_text = Mid(date_text, 7, 2);
  std::int64_t year = ReadNumber(year_text);
  // Two-digit years: 80-99 are the 1900s, 00-79 the 2000s.
  const bool two_digits = year_text.size() == 2 && std::isdigit(static_cast<unsigned char>(year_text[0])) &&
                          std::isdigit(static_cast<unsigned char>(year_text[1]));
  if (two_digits && year < 80) year += 100;
  // Every month counts as 30 days, so this is no calendar count: 12-31-94 gives 34310 + 360 + 31 =
  // 34701.
  const std::int64_t day = 365 * year + 30 * ReadNumber(Mid(date_text, 1, 2)) + ReadNumber(Mid(date_text, 4, 2));
  return static_cast<int>(std::clamp<std::int64_t>(day, -1'000'000, 1'000'000));
}

std::string KilobyteText(std::uint64_t bytes) {
  std::uint64_t kb = bytes / 1024;
  const std::uint64_t rest = bytes % 1024;
  // A half moves only an odd count: 1536 bytes (1.5) becomes 2, and 2560 bytes (2.5) stays 2.
  if (rest > 512 || (rest == 512 && kb % 2 == 1)) ++kb;
  return RightAligned(std::to_string(kb), 5);
}

std::string CountText(std::int64_t count) {
  return RightAligned(std::to_string(std::clamp<std::int64_t>(count, -999, 9999)), 4);
}

}  // namespace summalog
