// The comma-and-quote item reader of BASIC's INPUT #: items separated by commas or line ends,
// a leading quote groups up to the closing quote. The per-file differences are options.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct ItemOptions {
  // Filled in by the first user; each reader's rules (what ends an unquoted item, blanks after
  // a number, Ctrl-Z, empty lines) are options here, never a copy of the reader.
};

class ItemReader {
 public:
  ItemReader(std::string_view bytes, ItemOptions options = {});
  // The next item as text; false at the end of the input.
  bool Next(std::string& item);
  bool at_end() const;

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
  ItemOptions options_;
};

}  // namespace platform
