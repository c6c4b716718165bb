// Date, time and elapsed-time texts written and read at fixed positions.
#include "dosserv/text_fields.h"

#include <algorithm>
#include <array>

#include "dosserv/internal.h"

namespace dosserv {

using internal::PutTwoDigits;

int ReadDigits(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  // The & 0xFF on the running value limits what four digits can give: "2559" goes 2, 25, 255,
  // 2559, but "2560" goes 2, 25, 256 and then 0 * 10 + 0 = 0.
  for (std::size_t i = from; i < from + count && i < text.size(); ++i)
    value = (value & 0xFF) * 10 + (static_cast<unsigned char>(text[i]) - '0');
  return value;
}

void DateText(int month, int day, int year, std::string& text) {
  // Both forms write characters 0 to 7, so this length must be known before the first write.
  if (text.size() < 8) return;
  PutTwoDigits(month, &text[0]);
  text[2] = '/';
  PutTwoDigits(day, &text[3]);
  text[5] = '/';
  if (text.size() >= 10) {
    // Year 5 becomes 1905 and 100 becomes 2000, while 101 stays and is written as 0101. The short
    // form needs no such step, since adding 1900 leaves the last two digits alone.
    if (year <= 100) year += 1900;
    PutTwoDigits(year / 100, &text[6]);
    PutTwoDigits(year % 100, &text[8]);
  } else {
    PutTwoDigits(year % 100, &text[6]);
  }
}

void ParseDate(int& month, int& day, int& year, std::string_view text) {
  month = ReadDigits(text, 0, 2);
  day = ReadDigits(text, 3, 2);
  year = ReadDigits(text, 6, text.size() == 10 ? 4 : 2);
  if (year <= 1900) year += 1900;
}

void TimeText(int hour, int minute, int second, std::string& text) {
  if (text.size() < 5) return;
  PutTwoDigits(hour, &text[0]);
  text[2] = ':';
  PutTwoDigits(minute, &text[3]);
  // Hour and minute are already written here, so a text of 5 to 7 characters keeps them and its
  // remaining characters.
  if (text.size() < 8) return;
  text[5] = ':';
  PutTwoDigits(second, &text[6]);
}

void ParseTime(int& hour, int& minute, int& second, std::string_view text) {
  hour = ReadDigits(text, 0, 2);
  minute = ReadDigits(text, 3, 2);
  second = text.size() >= 8 ? ReadDigits(text, 6, 2) : 0;
}

void ReplaceChar(std::string& text, std::string_view old_char, std::string_view new_char) {
  if (old_char.empty() || new_char.empty()) return;
  std::replace(text.begin(), text.end(), old_char[0], new_char[0]);
}

void ElapsedTime(std::string_view start, std::string_view end, std::string& result) {
  if (start.size() < 8 || end.size() < 8 || result.size() < 8) {
    std::fill_n(result.begin(), std::min<std::size_t>(result.size(), 8), '?');
    return;
  }
  // All fields are read into numbers before the result is written, so the result may be the same
  // text that start or end views.
  int seconds = ReadDigits(end, 6, 2) - ReadDigits(start, 6, 2);
  int minutes = ReadDigits(end, 3, 2) - ReadDigits(start, 3, 2);
  int hours = ReadDigits(end, 0, 2) - ReadDigits(start, 0, 2);
  // Borrowing must run from seconds to hours, because each borrow can push the next field below
  // zero. From 10:59:58 to 11:00:03 the seconds go from -55 to 5, the minutes from -59 to -60 and
  // then 0, and the hours from 1 to 0.
  if (seconds < 0) {
    seconds += 60;
    --minutes;
  }
  if (minutes < 0) {
    minutes += 60;
    --hours;
  }
  if (hours < 0) hours += 24;  // an end before the start is on the next day
  PutTwoDigits(hours, &result[0]);
  result[2] = ':';
  PutTwoDigits(minutes, &result[3]);
  result[5] = ':';
  PutTwoDigits(seconds, &result[6]);
}

std::string MonthAbbrev(int month) {
  static constexpr std::array<std::string_view, 16> kMonths{
      "???", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
      "Aug", "Sep", "Oct", "Nov", "Dec", "???", "???", "???"};
  return std::string(kMonths[static_cast<unsigned>(month) & 15]);
}

}  // namespace dosserv
