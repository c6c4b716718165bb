// FMS list lines built field by field, for the tests and benchmarks of the programs that read and
// write the lists. Included by tests and benchmarks only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fms::testing {

// The size field of an entry: a size of up to 8 characters right-aligned in 8 with a blank
// behind; a longer text (the 9-column missing label) as it is.
inline std::string SizeColumn(std::string_view size) {
  std::string field(size);
  if (field.size() < 8) field.insert(0, 8 - field.size(), ' ');
  if (field.size() == 8) field += ' ';
  return field;
}

// A file entry line without its line end: the name in 13 columns, the size field, the date
// between a blank and two, the description cut or padded to `width`, then `tail`: the download
// count (for a list with the field) and the category code.
inline std::string Entry(std::string_view name, std::string_view size, std::string_view date,
                         std::string_view description, std::string_view tail, int width = 46) {
  std::string line(name.substr(0, 13));
  line.resize(13, ' ');
  line += SizeColumn(size);
  line += ' ';
  line += date;
  line += "  ";
  std::string text(description.substr(0, static_cast<std::size_t>(width)));
  text.resize(static_cast<std::size_t>(width), ' ');
  return line + text + std::string(tail);
}

// A header or extended description line without its line end: `text` cut or padded to
// 33 + width, then the marks: a dot in the last column of the count field (`with_count`) and of
// the category field.
inline std::string Marked(std::string_view text, bool with_count, int width = 46) {
  std::string line(text.substr(0, 33 + static_cast<std::size_t>(width)));
  line.resize(33 + static_cast<std::size_t>(width), ' ');
  if (with_count) line += "    .";
  return line + "  .";
}

}  // namespace fms::testing
