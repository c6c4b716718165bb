// Code page 437: the byte form of every text the programs read, write and show.
// Text is bytes; these helpers convert only at the edges (terminal, UTF-8 source literals).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode glyph of each CP437 byte, 0-31 and 127 as the PC drew them (never as controls).
char32_t Cp437Glyph(std::uint8_t byte);

// The UTF-8 bytes of a Unicode character, appended.
void AppendUtf8(std::string& out, char32_t c);

// CP437 bytes to UTF-8. With controls_as_glyphs false, bytes 0-31 pass through as themselves.
std::string Cp437ToUtf8(std::string_view bytes, bool controls_as_glyphs = true);

// UTF-8 to CP437; a character with no CP437 form becomes '?'. Bytes that are not valid UTF-8
// are taken as CP437 bytes already.
std::string Utf8ToCp437(std::string_view utf8);

// The CP437 byte of a Unicode character, or -1.
int Cp437FromUnicode(char32_t c);

namespace detail {
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The PC's glyphs for the control codes 1-31 and 127 (a NUL cell shows blank).
constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kHouse = 0x2302;

// The byte of a non-ASCII character: the high half first, then the glyphs of the control codes.
constexpr int HighByteOf(char32_t c) {
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == c) return 128 + i;
  for (int i = 1; i < 32; ++i)
    if (kLow[i] == c) return i;
  if (c == kHouse) return 0x7F;
  return -1;
}

// Decodes the UTF-8 literal S into CP437 bytes at compile time; ASCII stays as it is.
template <std::size_t N>
struct Utf8Literal {
  char chars[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
  }
};

template <Utf8Literal S>
consteval std::size_t Cp437Length() {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < sizeof(S.chars);) {
    auto b = static_cast<unsigned char>(S.chars[i]);
    i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    ++n;
  }
  return n;
}
}  // namespace detail

// A CP437 text made at compile time; converts to std::string_view.
template <std::size_t N>
struct Cp437Text {
  std::array<char, N> bytes{};
  constexpr std::string_view view() const { return {bytes.data(), N}; }
  constexpr operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
};

// cp437<"≡ZORV≡">() gives the CP437 bytes F0 'Z' 'O' 'R' 'V' F0; the PC's glyphs of the
// control codes give those codes (cp437<"☺">() is 01); a character with no CP437 form does not
// compile.
template <detail::Utf8Literal S>
consteval auto cp437() {
  constexpr std::size_t n = detail::Cp437Length<S>();
  Cp437Text<n> out{};
  std::size_t o = 0;
  for (std::size_t i = 0; i + 1 < sizeof(S.chars);) {
    auto b = static_cast<unsigned char>(S.chars[i]);
    char32_t c;
    int len;
    if (b < 0x80) { c = b; len = 1; }
    else if (b < 0xE0) { c = b & 0x1F; len = 2; }
    else if (b < 0xF0) { c = b & 0x0F; len = 3; }
    else { c = b & 0x07; len = 4; }
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(S.chars[i + k]) & 0x3F);
    i += len;
    int byte = c < 0x80 ? static_cast<int>(c) : detail::HighByteOf(c);
    if (byte < 0) throw "character has no CP437 form";
    out.bytes[o++] = static_cast<char>(byte);
  }
  return out;
}

}  // namespace platform
