// Date, time and elapsed-time texts of fixed layout, written into the caller's text in place.
// A caller's text keeps its length: these routines write into its first characters and leave
// a text that is too short for the layout as it was.
#pragma once

#include <string>
#include <string_view>

namespace dosserv {

// mm/dd/yy into a text of 8 or 9 characters, mm/dd/yyyy into one of 10 or more (a year of 100
// or less counts from 1900 there). A text shorter than 8 characters is left alone. Each field
// is written as two digits of its value modulo 100.
void DateText(int month, int day, int year, std::string& text);

// Month from characters 1-2, day from 4-5, year from 7-8, or from 7-10 when the text has
// exactly 10 characters; a year of 1900 or less gets 1900 added. Separators are not looked at
// and digits are not tested; a field that runs past the end of a short text reads only the
// characters the text has.
void ParseDate(int& month, int& day, int& year, std::string_view text);

// hh:mm into a text of 5 to 7 characters, hh:mm:ss into one of 8 or more; a text shorter
// than 5 characters is left alone.
void TimeText(int hour, int minute, int second, std::string& text);

// Hour from characters 1-2, minute from 4-5, second from 7-8 when the text has 8 or more
// characters, else 0.
void ParseTime(int& hour, int& minute, int& second, std::string_view text);

// Replaces every occurrence of old_char's first character by new_char's first character; an
// empty old_char or new_char changes nothing.
void ReplaceChar(std::string& text, std::string_view old_char, std::string_view new_char);

// end - start of two hh:mm:ss texts as hh:mm:ss into the result's first 8 characters; an end
// before the start is on the next day. When any of the three texts is shorter than 8
// characters, the result's first characters (at most 8) become "?".
void ElapsedTime(std::string_view start, std::string_view end, std::string& result);

// "Jan".."Dec" for 1-12, "???" for 0 and 13-15; the month's low 4 bits pick the entry.
std::string MonthAbbrev(int month);

// A run of `count` characters from `from` (0-based) read as a decimal number the way the
// date and time readers do: value = (value mod 256) * 10 + (code - '0'); characters past the
// end of the text are not read.
int ReadDigits(std::string_view text, std::size_t from, std::size_t count);

}  // namespace dosserv
