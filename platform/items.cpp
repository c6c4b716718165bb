/*
 * Cuts a byte view into text and number items and turns an item's text into integers or doubles.
 * Each read runs BeginItem to find the start, scans to the item's end and, unless a single blank
 * closed a number, hands over to EndItem; all share pos_, which only moves forward. The byte
 * tables are filled once in the constructor, which may also shorten the view. ParseInteger and
 * ParseReal hold no state and work on any text, such as what NextNumber gives.
 */
#include "platform/items.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace platform {

namespace {

constexpr char kCtrlZ = '\x1A';

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

ItemReader::ItemReader(std::string_view bytes, ItemOptions options)
    : bytes_(bytes), options_(options) {
  // Without a Ctrl-Z, find gives npos and substr keeps the whole view.
  if (options_.ctrl_z_ends) bytes_ = bytes_.substr(0, bytes_.find(kCtrlZ));
  // The cast matters where char is signed: byte 8Eh would otherwise be a negative index.
  for (const char c : options_.delimiters) delimiter_[static_cast<unsigned char>(c)] = true;
  for (const char c : options_.dropped) dropped_[static_cast<unsigned char>(c)] = true;
}

bool ItemReader::AtLineEnd(std::size_t pos) const {
  return pos < bytes_.size() && (bytes_[pos] == '\r' || bytes_[pos] == '\n');
}

bool ItemReader::IsDelimiter(char c) const { return delimiter_[static_cast<unsigned char>(c)]; }

// Takes one line end at most: CR LF goes as a pair, but LF CR takes two calls and so counts as two
// line ends.
void ItemReader::ConsumeLineEnd() {
  if (pos_ < bytes_.size() && bytes_[pos_] == '\r') ++pos_;
  if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
}

bool ItemReader::IsDropped(char c) const { return dropped_[static_cast<unsigned char>(c)]; }

std::string ItemReader::Kept(std::size_t start, std::size_t end) const {
  std::string kept;
  for (std::size_t p = start; p < end; ++p)
    if (!IsDropped(bytes_[p])) kept += bytes_[p];
  return kept;
}

bool ItemReader::BeginItem() {
  for (;;) {
    while (pos_ < bytes_.size() && (bytes_[pos_] == ' ' || IsDropped(bytes_[pos_]))) ++pos_;
    if (pos_ >= bytes_.size()) return false;
    // True may leave pos_ on a line end; the caller then scans nothing, and its EndItem consumes
    // that line end, giving one empty item.
    if (options_.empty_line_is_item || !AtLineEnd(pos_)) return true;
    ConsumeLineEnd();
  }
}

// Takes a single delimiter, so the second comma of ",," is left to end an empty item of its own.
void ItemReader::EndItem() {
  if (pos_ >= bytes_.size()) return;
  if (IsDelimiter(bytes_[pos_]))
    ++pos_;
  else if (AtLineEnd(pos_))
    ConsumeLineEnd();
}

// Looks ahead without moving pos_. It has to skip just what BeginItem skips, or it would disagree
// with the next read.
bool ItemReader::at_end() const {
  std::size_t p = pos_;
  while (p < bytes_.size() &&
         (bytes_[p] == ' ' || IsDropped(bytes_[p]) || (!options_.empty_line_is_item && AtLineEnd(p))))
    ++p;
  return p >= bytes_.size();
}

bool ItemReader::NextText(std::string& item) {
  if (!BeginItem()) return false;
  ++items_read_;
  const std::size_t size = bytes_.size();
  auto ends_unquoted = [&](std::size_t p) { return IsDelimiter(bytes_[p]) || AtLineEnd(p); };

  if (options_.quotes && bytes_[pos_] == '"') {
    const std::size_t start = ++pos_;
    while (pos_ < size && bytes_[pos_] != '"' && !AtLineEnd(pos_)) ++pos_;
    // Dropped characters go before the cut, so max_length counts only what is kept.
    if (options_.dropped.empty())
      item.assign(bytes_.substr(start, std::min(pos_ - start, options_.max_length)));
    else
      item = Kept(start, pos_).substr(0, options_.max_length);
    if (pos_ < size && bytes_[pos_] == '"') {
      ++pos_;
      while (pos_ < size && !ends_unquoted(pos_)) ++pos_;
    }
    EndItem();
    return true;
  }

  const std::size_t start = pos_;
  while (pos_ < size && !ends_unquoted(pos_)) ++pos_;
  std::size_t end = pos_;
  if (options_.dropped.empty()) {
    // Blanks are trimmed before the cut, so a cut item can still end in one: "ab cd" at length 3
    // gives "ab ".
    if (!options_.keep_trailing_blanks)
      while (end > start && bytes_[end - 1] == ' ') --end;
    item.assign(bytes_.substr(start, std::min(end - start, options_.max_length)));
  } else {
    item = Kept(start, end);
    // For an empty item find_last_not_of gives npos, and npos + 1 wraps to 0, a valid place to
    // erase from.
    if (!options_.keep_trailing_blanks) item.erase(item.find_last_not_of(' ') + 1);
    if (item.size() > options_.max_length) item.resize(options_.max_length);
  }
  EndItem();
  return true;
}

bool ItemReader::NextNumber(std::string& text) {
  if (!BeginItem()) return false;
  ++items_read_;
  const std::size_t size = bytes_.size();
  const std::size_t start = pos_;
  // Quotes and max_length play no part here; a malformed number comes out whole for the parser to
  // refuse.
  while (pos_ < size && bytes_[pos_] != ' ' && !IsDelimiter(bytes_[pos_]) && !AtLineEnd(pos_))
    ++pos_;
  text.assign(bytes_.substr(start, pos_ - start));
  if (pos_ < size && bytes_[pos_] == ' ') {
    if (!options_.skip_blanks_after_number) {
      ++pos_;
      return true;
    }
    while (pos_ < size && bytes_[pos_] == ' ') ++pos_;
  }
  // In "12 34" pos_ now stands on the 3, so EndItem consumes nothing and 34 is the next item.
  EndItem();
  return true;
}

std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t min, std::int64_t max) {
  text = TrimBlanks(text);
  if (text.empty()) {
    // Empty text counts as 0 only if the range holds 0; with 1 to 10 it gives no value.
    if (min <= 0 && 0 <= max) return 0;
    return std::nullopt;
  }
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Far beyond any range asked for, so neither the product nor the sum can overflow.
  constexpr std::int64_t kCap = (std::int64_t{1} << 62) / 10;
  std::int64_t value = 0;
  for (char c : text) {
    // The cap is tested before multiplying, so value stays below about 4.6E18 and can be negated.
    if (!IsDigit(c) || value > kCap) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<double> ParseReal(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return 0.0;
  // from_chars accepts neither a leading '+' nor a D exponent, so the text is rebuilt: "+1.5D-1"
  // becomes "1.5e-1".
  std::string normal;
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') {
    if (text[i] == '-') normal += '-';
    ++i;
  }
  std::size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    normal += c;
  }
  // Digits on either side of the point count, so ".5" and "5." pass and "." does not.
  if (digits == 0) return std::nullopt;
  if (i < text.size()) {
    char e = text[i];
    // A second point ends the loop above and is refused here, as in "1.2.3".
    if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return std::nullopt;
    normal += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) normal += text[i++];
    std::size_t exponent_digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++exponent_digits) normal += text[i];
    if (exponent_digits == 0 || i != text.size()) return std::nullopt;
  }
  double value = 0;
  auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (ec != std::errc() || end != normal.data() + normal.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace platform
