// The occurrences of a pattern in a text, counted as HANDOVER's path split counts them.
#pragma once

#include <cstddef>
#include <string_view>

namespace nodedef {

struct Occurrences {
  std::size_t last = 0;   // position of the last occurrence, counted from 1; 0 when none
  std::size_t count = 0;
};
// Each search starts one character behind the previous find, so overlapping occurrences count.
Occurrences CountOccurrences(std::string_view text, std::string_view pattern);

}  // namespace nodedef
