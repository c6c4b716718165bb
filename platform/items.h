// The comma-and-quote item reader of BASIC's INPUT #: the host's value files (node definitions,
// count lists, the category file, CONFMAIL.DEF, the magic file) hold items separated by commas
// and line ends, and a leading double quote groups commas and blanks into one item.
//
// One reader serves every such file; what differs between the programs that read them is an
// option of ItemOptions, never a copy of the reader. A program that needs another difference
// adds an option here, with its default keeping every earlier reader's behaviour.
//
// The rules, with the default options:
//  - An item begins behind the blanks in front of it.
//  - A line end is CR LF, LF or a lone CR; it ends an item like a comma does, and is consumed
//    with it. No item ever holds a line end.
//  - A text item that begins with a double quote is the text up to the closing quote or up to
//    the end of its line, whichever comes first; behind a closing quote everything up to the
//    next comma or line end is passed over.
//  - Any other text item runs to the next comma or line end, its trailing blanks removed.
//  - A text item longer than max_length characters is cut; the rest up to its delimiter is
//    passed over, so the items behind it keep their places.
//  - A numeric item runs to the next comma, blank or line end. The blanks behind it are passed
//    over up to a comma or line end, which is consumed, so "12 ,13" is two items; when something
//    else follows the blanks, the blank ended the number and the next item begins there.
//  - Ctrl-Z ends the input; a line end at the very end adds no empty item, but an empty line
//    before other items is an empty item.
//  - Reading past the last item gives false; the bytes are never read outside their bounds and
//    no item is limited by a fixed buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct ItemOptions {
  // Characters that end an unquoted item besides the line end (a blank ends a number anyway).
  std::string_view delimiters = ",";
  // Whether a double quote at the start of a text item groups it. Off, a quote is a character.
  bool quotes = true;
  // Longest text item kept; longer ones are cut.
  std::size_t max_length = 255;
  // Blanks behind a number are passed over up to the comma or line end that ends the item.
  // Off, only the one blank that ended the number is consumed (BASIC's own reading, where
  // "12 ,13" gives 12, an empty item and 13).
  bool skip_blanks_after_number = true;
  // Ctrl-Z (1Ah) ends the input, as it ends a DOS text file.
  bool ctrl_z_ends = true;
  // A line that is empty (or holds only blanks) is an empty item; off, such lines are passed
  // over as if they were not there.
  bool empty_line_is_item = true;
  // An unquoted text item keeps the blanks behind it (only those in front are passed over).
  bool keep_trailing_blanks = false;
  // Characters never taken into a text item, quoted or not (CONFMAIL.DEF's tabs): they are
  // passed over in front of an item like blanks and left out wherever else they stand.
  std::string_view dropped = "";
};

class ItemReader {
 public:
  // Reads from `bytes`, which must outlive the reader (a file read whole).
  explicit ItemReader(std::string_view bytes, ItemOptions options = {});

  // The next item as text; false when no item is left.
  bool NextText(std::string& item);
  // The next item as the text of a number (no blanks; empty for an empty item); false when no
  // item is left. ParseInteger and ParseReal turn the text into a value.
  bool NextNumber(std::string& text);

  // True when no item is left.
  bool at_end() const;
  // Items read so far: the position of the last item read, counted from 1.
  std::size_t items_read() const { return items_read_; }

 private:
  bool AtLineEnd(std::size_t pos) const;
  bool IsDelimiter(char c) const;
  bool IsDropped(char c) const;
  // The bytes from start to end without the dropped characters.
  std::string Kept(std::size_t start, std::size_t end) const;
  void ConsumeLineEnd();
  // Passes the blanks (and, when they are not items, the empty lines) in front of the next
  // item; false when the input ends first.
  bool BeginItem();
  // Consumes the comma or line end at the read position, if one is there.
  void EndItem();

  std::string_view bytes_;
  std::size_t pos_ = 0;
  bool line_start_ = true;
  std::size_t items_read_ = 0;
  ItemOptions options_;
  // The delimiters and the dropped characters by byte, looked up at each byte of an item.
  std::array<bool, 256> delimiter_{};
  std::array<bool, 256> dropped_{};
};

// An integer item's text: an optional sign and decimal digits, blanks around them trimmed, the
// value within [min, max] (magnitudes beyond 4.6E18 are refused whatever the range). An empty
// text is 0. Anything else gives no value.
std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t min, std::int64_t max);
inline std::optional<std::int16_t> ParseInteger16(std::string_view text) {
  auto v = ParseInteger(text, INT16_MIN, INT16_MAX);
  if (!v) return std::nullopt;
  return static_cast<std::int16_t>(*v);
}

// A real item's text: an optional sign, digits with at most one decimal point (at least one
// digit), and an optional exponent (E or D, optional sign, digits); blanks around it trimmed.
// An empty text is 0. Anything else, and a value out of the range of a double, gives no value.
std::optional<double> ParseReal(std::string_view text);

}  // namespace platform
