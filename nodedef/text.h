// The small text routines HANDOVER and DESCCONV share: blanks trimmed, ASCII letters upper-cased,
// occurrences of a pattern counted. Blanks only: tabs and other white space are characters here,
// as they are to the host that writes the definition files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nodedef {

// Removes the blanks in front of the text and behind it.
void TrimBlanks(std::string& text);
// The text without its trailing blanks.
std::string_view TrimTrailingBlanks(std::string_view text);
// Replaces a-z by A-Z; every other byte (CP437 letters among them) stays.
void UpperInPlace(std::string& text);
std::string Upper(std::string_view text);

struct Occurrences {
  std::size_t last = 0;   // position of the last occurrence, counted from 1; 0 when none
  std::size_t count = 0;
};
// Each search starts one character behind the previous find, so overlapping occurrences count.
Occurrences CountOccurrences(std::string_view text, std::string_view pattern);

}  // namespace nodedef
