/*
 * Converts text between code page 437 bytes and UTF-8 at run time. Going out, each byte is turned
 * into its glyph's code point and then encoded; coming in, each well-formed character is decoded
 * and looked up in a reverse table sorted at compile time. That table is built from the same glyph
 * arrays the outward direction reads, so a change there reaches both. ASCII skips the table on the
 * way in, and input that does not decode is kept byte by byte, so neither conversion reports an
 * error.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

using detail::kHouse;
using detail::kLow;

struct Reverse {
  char32_t code;
  std::uint8_t byte;
};

// Every glyph back to its byte, plus the look-alikes other code pages and fonts use for the same
// shapes (German sharp s for beta, the ohm sign, the micro sign, the empty set, element-of).
constexpr auto kReverse = [] {
  // The size must equal the number of entries filled in below: a spare slot would stay zero and
  // sort to the front as code 0.
  std::array<Reverse, 31 + 1 + 128 + 5> table{};
  std::size_t n = 0;
  // Starts at 1 because kLow[0] is a plain space, which Cp437FromUnicode answers as 0x20 before it
  // searches.
  for (int i = 1; i < 32; ++i) table[n++] = {kLow[i], static_cast<std::uint8_t>(i)};
  table[n++] = {kHouse, 0x7F};
  for (int i = 0; i < 128; ++i) table[n++] = {detail::kHigh[i], static_cast<std::uint8_t>(128 + i)};
  table[n++] = {0x03B2, 0xE1};
  table[n++] = {0x2126, 0xEA};
  table[n++] = {0x03BC, 0xE6};
  table[n++] = {0x2205, 0xED};
  table[n++] = {0x2208, 0xEE};
  // Cp437FromUnicode's binary search relies on this order.
  std::sort(table.begin(), table.end(),
            [](const Reverse& a, const Reverse& b) { return a.code < b.code; });
  return table;
}();

// One well-formed UTF-8 character at the front of `s` (no overlongs, no surrogates), its length
// in `length`; 0 when the bytes are not one.
char32_t DecodeOne(std::string_view s, std::size_t& length) {
  // A length of 0 is the failure signal, so it is set only once every check has passed. `s` must
  // not be empty.
  length = 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  int len;
  char32_t c;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; c = b0 & 0x1F; min = 0x80; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; c = b0 & 0x0F; min = 0x800; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; c = b0 & 0x07; min = 0x10000; }
  else return 0;
  if (s.size() < static_cast<std::size_t>(len)) return 0;
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // `min` catches overlong forms the lead byte lets through: E0 80 AF decodes to 0x2F, below
  // 0x800.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  length = static_cast<std::size_t>(len);
  return c;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // For example 0x2554 becomes E2 95 94.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t Cp437Glyph(std::uint8_t byte) {
  if (byte < 32) return kLow[byte];
  if (byte == 0x7F) return kHouse;
  if (byte < 0x80) return byte;
  return detail::kHigh[byte - 128];
}

std::string Cp437ToUtf8(std::string_view bytes, bool controls_as_glyphs) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b >= 0x20 && b < 0x7F) {
      out += ch;
    } else if ((b < 0x20 || b == 0x7F) && !controls_as_glyphs) {
      out += ch;
    } else {
      AppendUtf8(out, Cp437Glyph(b));
    }
  }
  return out;
}

int Cp437FromUnicode(char32_t c) {
  // Control codes return as themselves, so both 0x0A and its glyph 0x25D9 give byte 0x0A.
  if (c < 0x80) return static_cast<int>(c);
  const auto* it = std::lower_bound(kReverse.begin(), kReverse.end(), c,
                                    [](const Reverse& r, char32_t v) { return r.code < v; });
  if (it != kReverse.end() && it->code == c) return it->byte;
  return -1;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    std::size_t length;
    const char32_t c = DecodeOne(utf8.substr(i), length);
    if (length == 0) {
      out += static_cast<char>(b);  // not UTF-8: a CP437 byte already
      // Moves on a single byte, so a valid character starting right after a stray byte is still
      // decoded.
      ++i;
      continue;
    }
    const int byte = Cp437FromUnicode(c);
    out += byte < 0 ? '?' : static_cast<char>(byte);
    i += length;
  }
  return out;
}

}  // namespace platform
