// FMS list lines built field by field, for the tests of the programs that read and write the
// lists. Included by tests only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fms::testing {

// A file entry line: name (13), size (9), date (11), the description padded to `width`, then
// `count` (none for a list without the field) and the category.
inline std::string Entry(std::string_view name, std::string_view size, std::string_view description,
                         std::string_view count, std::string_view category = "001", int width = 46) {
  std::string line(name);
  line.resize(13, ' ');
  std::string size_field(size);
  while (size_field.size() < 8) size_field.insert(size_field.begin(), ' ');
  line += size_field + " ";
  line += " 03-15-94  ";
  std::string text(description);
  text.resize(static_cast<std::size_t>(width), ' ');
  line += text;
  line += count;
  line += category;
  return line;
}

// A header or extended description line: `text` padded to 33 + width, then the marks.
inline std::string Marked(std::string_view text, bool with_count, int width = 46) {
  std::string line(text);
  line.resize(33 + static_cast<std::size_t>(width), ' ');
  if (with_count) line += "    .";
  line += "  .";
  return line;
}

}  // namespace fms::testing
