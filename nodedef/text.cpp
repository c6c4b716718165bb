#include "nodedef/text.h"

namespace nodedef {

void TrimBlanks(std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, first);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void UpperInPlace(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  UpperInPlace(upper);
  return upper;
}

Occurrences CountOccurrences(std::string_view text, std::string_view pattern) {
  Occurrences found;
  if (pattern.empty()) return found;
  for (std::size_t at = text.find(pattern); at != std::string_view::npos;
       at = text.find(pattern, at + 1)) {
    found.last = at + 1;
    ++found.count;
  }
  return found;
}

}  // namespace nodedef
