// Directory searches whose whole state lives in a text the caller owns, the search text, so the
// library keeps no search state and a caller may hold several searches at once; and the fields of
// the entry found, read out of that text. Every call runs inside the DOS critical-error trap, so
// a drive that is not ready or a read fault comes back as its code (19-31) instead of a question.
//
// The search text (callers make it as 64 blanks) holds, counted from byte 0:
//   0-20   the search state, carried from FindFirstEntry to FindNextEntry (never read here)
//   21     attribute of the entry found
//   22-23  file time, little-endian: hours bits 11-15, minutes 5-10, seconds / 2 in 0-4
//   24-25  file date, little-endian: year - 1980 bits 9-15, month 5-8, day 0-4
//   26-29  file size, little-endian
//   30-42  file name, ended by a zero byte
// A search writes bytes 0-42; a text shorter than 43 bytes is first lengthened with blanks, so
// nothing is ever written past it. The getters read missing bytes as zeros.
//
// Usage:
//   std::string text(64, ' ');
//   int error = 0;
//   for (FindFirstEntry(dos, text, "C:\\ZORV\\*.DIR", 0, error); error == 0; FindNextEntry(dos, text, error))
//     use(EntryName(text), EntrySize(text));
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace dirscreen {

inline constexpr std::size_t kSearchTextLength = 64;
// The bytes a search writes: the state and the entry found.
inline constexpr std::size_t kSearchTextUsed = 43;
// A specification is handed to DOS as at most this many characters.
inline constexpr std::size_t kMaxSpecification = 79;

// A fresh search text: 64 blanks.
inline std::string NewSearchText() { return std::string(kSearchTextLength, ' '); }

// Starts a search for `specification` (cut at 79 characters or at a zero byte) with `attribute`
// handed to DOS as its search attribute (0 normal files; 10h adds directories, 02h hidden, 04h
// system, 08h the volume label). The error code, also returned: 0 an entry was found and
// stands in the text; 2 an empty specification (no search is made and the text stays as it
// was), else DOS's code (2, 3, 18) or a critical error's (19-31).
int FindFirstEntry(platform::dos::Dos& dos, std::string& search_text, std::string_view specification,
                   int attribute, int& error);
// Continues the search the text holds: 0 the next entry stands in it, 18 when none is left.
int FindNextEntry(platform::dos::Dos& dos, std::string& search_text, int& error);

// The fields of the entry a search left in the text.
int EntryAttribute(std::string_view search_text);      // byte 21, sign-extended
std::string EntryDateText(std::string_view search_text);  // MM-DD-YYYY
std::string EntryTimeText(std::string_view search_text);  // HH:MM:SS
std::string EntryName(std::string_view search_text);      // up to the zero byte, at most 13
std::uint32_t EntrySize(std::string_view search_text);

}  // namespace dirscreen
