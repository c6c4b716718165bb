/*
 * Checks upper-casing and the three trimming functions on edge cases: empty text, blanks alone,
 * tabs, bytes above 127 and a NUL. One table serves all three, so the view and the in-place form
 * must agree.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Text, AsciiUpperLeavesEveryOtherByte) {
  // The characters next to the letter range, "`" before a and "{" after z, must stay.
  EXPECT_EQ(AsciiUpper("az AZ 09 {`}"), "AZ AZ 09 {`}");
  EXPECT_EQ(AsciiUpper("\x84\x94\x81 \xE1"), "\x84\x94\x81 \xE1");  // CP437 letters stay
  EXPECT_EQ(AsciiUpper('q'), 'Q');
  EXPECT_EQ(AsciiUpper('\xE4'), '\xE4');
}

TEST(Text, BlanksAreTrimmedTabsAreNot) {
  struct Case {
    std::string text, both, trailing;
  } cases[] = {
      {"", "", ""},
      {"   ", "", ""},
      {"  a b  ", "a b", "  a b"},
      {"\tx\t ", "\tx\t", "\tx\t"},
      {"x", "x", "x"},
      {std::string(" \0 ", 3), std::string("\0", 1), std::string(" \0", 2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimBlanks(c.text), c.both) << c.text;
    EXPECT_EQ(TrimTrailingBlanks(c.text), c.trailing) << c.text;
    std::string in_place = c.text;
    TrimBlanksInPlace(in_place);
    EXPECT_EQ(in_place, c.both) << c.text;
  }
}

}  // namespace
}  // namespace platform
