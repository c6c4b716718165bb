/*
 * Upper-cases ASCII letters and cuts blanks, code 32 alone, from the ends of a text. The trimming
 * functions that return a view point into the caller's text, so the result is valid only as long
 * as that text.
 */
#include "platform/text.h"

namespace platform {

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void TrimBlanksInPlace(std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  // The tail goes first, while positions still count from the old start; `first` stays valid
  // because it lies before the part removed.
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, first);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace platform
