#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp437, EveryByteComesBackFromItsGlyph) {
  // NUL shows blank, as on the PC, so it comes back as a blank; every other byte is its own.
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string back = Utf8ToCp437(Cp437ToUtf8(byte));
    EXPECT_EQ(back, b == 0 ? std::string(" ") : byte) << "byte " << b;
    EXPECT_EQ(Cp437FromUnicode(Cp437Glyph(static_cast<std::uint8_t>(b))), b == 0 ? 0x20 : b) << b;
  }
}

TEST(Cp437, EveryByteComesBackWithControlsPassedThrough) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all, false)), all);
}

TEST(Cp437, ControlCodesAreThePcGlyphsNeverControls) {
  const std::string glyphs = Cp437ToUtf8(std::string("\x01\x07\x0A\x0D\x1B\x7F", 6));
  EXPECT_EQ(glyphs, "☺•◙♪←⌂");
  std::string low;
  for (int b = 1; b < 32; ++b) low += static_cast<char>(b);
  EXPECT_EQ(Cp437ToUtf8(low), "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
  for (char c : Cp437ToUtf8(low + "\x7f")) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20);
  EXPECT_EQ(Cp437ToUtf8(std::string("a\x0D\x0A", 3), false), "a\r\n");
}

TEST(Cp437, HighHalfAndLiterals) {
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB\xB0\xE1\xF0\xFE"), "╔═╗░ß≡■");
  EXPECT_EQ(Utf8ToCp437("╔═╗ Zürich ≡"), "\xC9\xCD\xBB Z\x81rich \xF0");
  constexpr auto text = cp437<"≡ZORV≡ ☺">();
  EXPECT_EQ(text.view(), std::string_view("\xF0ZORV\xF0 \x01"));
}

TEST(Cp437, Utf8WithoutACp437FormOrNotUtf8) {
  EXPECT_EQ(Utf8ToCp437("a€b"), "a?b");          // no CP437 form
  EXPECT_EQ(Utf8ToCp437("\x82\xC9x"), "\x82\xC9x");  // not UTF-8: CP437 bytes already
  EXPECT_EQ(Utf8ToCp437("\xC0\xAF"), "\xC0\xAF");    // overlong form: bytes as they are
  EXPECT_EQ(Utf8ToCp437("\xED\xA0\x80"), "\xED\xA0\x80");  // a surrogate
  EXPECT_EQ(Cp437FromUnicode(0x03B2), 0xE1);         // beta and sharp s share a glyph
  EXPECT_EQ(Cp437FromUnicode(0x20AC), -1);
}

}  // namespace
}  // namespace platform
