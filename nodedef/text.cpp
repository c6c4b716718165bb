/*
 * Repeated finds walk the text; an empty pattern returns at once, as it would match at every
 * position.
 */
#include "nodedef/text.h"

namespace nodedef {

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
