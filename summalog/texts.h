// SUMMALOG's text routines: the weekday and month names of the list's end box, the removal of
// the host's macro codes from the directory text, the general splitter, and the number texts of
// the list and its counters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace summalog {

// The system date as DOS gives it: MM-DD-YYYY.
std::string SystemDate(const platform::DateTime& now);

// The weekday of a date text: 1 character is a day (a "0" goes in front), 2 a day, 4 month and
// day, 6 month, day and two-digit year, 8 "MM-DD-YY" (with a blank, "/" or "-" in it) or
// MMDDYYYY, 10 a whole MM-DD-YYYY; what is missing comes from the system date, and an empty text
// is today. "Error" for what cannot be read. Option "Y" or "U" upper-cases the result.
std::string WeekdayName(std::string_view date_text, std::string_view option, const platform::DateTime& now);
// The name of a month number (1-12; "Febuary" as the host's lists have always spelt it), "Error"
// otherwise. An empty month text is set to the current month's two digits.
std::string MonthName(std::string& month_text, std::string_view option, const platform::DateTime& now);

// Removes the host's macro codes: for each of the first 149 codes of the host's table in order,
// every "{" followed by that code (searched left to right, going on behind each removal); then
// every "{" still left. Codes compare in capitals: "{cs" keeps "cs".
void StripMacros(std::string& text);

// A split text: the elements and the number of the first.
struct Split {
  int first = 0;
  std::vector<std::string> elements;
};
// Mode 2: elements 1..(delimiters + 1), each the text before the next delimiter. Mode 1: elements
// 1..delimiters, each the text behind one delimiter up to the next. Other modes: element 1 is the
// whole text. A text without the delimiter gives one empty element numbered 0.
Split SplitText(std::string_view text, char delimiter, int mode);

// The leading decimal number of a text as BASIC's VAL reads it: blanks skipped, an optional sign,
// digits; 0 when there are none. Far-out values stop growing at +-(2^62).
std::int64_t ReadNumber(std::string_view text);

// Digits with "," between groups of three from the right: 1,234,567.
std::string Thousands(std::int64_t value);
// A text centred in 77 columns: one blank appended to an odd length, (76 - length) / 2 blanks on
// each side, blanks to 77. A text longer than that is left whole (no negative padding).
std::string Centre77(std::string_view text);
// "." repeated (45 - label length) times and one blank; only the blank for labels of 45 or more.
std::string DotLeader(std::string_view label);

// The day number of a month-day-year text (two digits each; blanks at both ends are removed):
// 365 x year + 30 x month + day, years 00-79 counting as 2000-2079 (100-179).
int DayNumber(std::string_view date_text);

// The size in kilobytes (the value / 1024, an exact half to the even neighbour), right-aligned in
// 5 columns (wider when it needs more digits).
std::string KilobyteText(std::uint64_t bytes);
// A download count, 9999 at most (-999 at least), right-aligned in 4 columns.
std::string CountText(std::int64_t count);

}  // namespace summalog
