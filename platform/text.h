// Text as the DOS programs handled it: upper case is ASCII only (a-z; CP437 letters and every
// other byte stay), and blanks are code 32 only (a tab is a character of the text, as it is to
// the host that writes the files).
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string AsciiUpper(std::string_view text);
inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The text without the blanks in front of it and behind it.
std::string_view TrimBlanks(std::string_view text);
void TrimBlanksInPlace(std::string& text);
// The text without its trailing blanks.
std::string_view TrimTrailingBlanks(std::string_view text);

}  // namespace platform
