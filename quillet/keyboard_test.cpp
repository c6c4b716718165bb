// The keyboard services: keys as GetKey reports them, the flush of type-ahead, the toggles and
// shift keys of the BIOS flag byte, the keyboard kind, the absent mouse, the cursor's shape,
// and the class and case helpers of the line editor.
#include "quillet/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/board.h"

namespace quillet {
namespace {

using platform::console::Key;
namespace keys = platform::console::keys;

// The keyboard under test and the console() helper share one console, so a poked byte or pushed
// key is seen by both. board_ must stay declared before keyboard_, whose initializer uses it.
class QuilletKeyboard : public ::testing::Test {
 protected:
  platform::console::Console& console() { return board_.machine().console(); }

  platform::testing::TestBoard board_;
  Keyboard keyboard_{board_.machine().console()};
};

TEST(QuilletTextClasses, SpanClassFindsTheFirstCharacterOfAClass) {
  // Positions count from 1, so 0 is free to mean that no character matched. Mask 63 is all six
  // class bits together, and even that finds nothing in an empty text.
  struct Case {
    std::string text;
    int mask;
    int position;
  };
  const std::vector<Case> cases = {
      {"abc", kDigits, 0},
      {"ab1", kDigits, 3},
      {"\x01", 55, 0},  // letters, digits, other printable, 128-255, blank: no control
      {"", 63, 0},
      {"x y", kBlank, 2},
      {"ab\x7F", kControls, 3},
      {"ab\x80", kHighCodes, 3},
      {"ab~", kOtherPrintable, 3},
      {"12Z", kLetters, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(SpanClass(c.text, c.mask), c.position) << c.text << " " << c.mask;
}

TEST(QuilletTextClasses, ProperCaseStartsEveryRunOfLetters) {
  // The literal is split after \xFF because "b" is a hex digit and would otherwise be read as part
  // of the escape.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"hello WORLD", "Hello World"}, {"o'neil", "O'Neil"}, {"3rd", "3Rd"}, {"", ""}, {"a\xFF" "b", "A\xFF" "B"},
  };
  // Each pair is copied, not bound by reference, since ProperCase edits its argument in place and
  // the table is const.
  for (auto [text, proper] : cases) {
    ProperCase(text);
    EXPECT_EQ(text, proper);
  }
}

TEST_F(QuilletKeyboard, GetKeyReportsAGreyKeyAsTheKeypadOneAndTakesKeysOneAtATime) {
  // Character E0h is turned into 0 when a scan code comes with it. The last key has scan 0, so
  // there E0h is an ordinary character and must come through unchanged.
  board_.screen().Script({Key{0xE0, 0x48}, Key{0, 0x48}, keys::Char('a'), Key{0xE0, 0}});
  const std::vector<std::pair<int, int>> expected = {{0, 0x48}, {0, 0x48}, {'a', 0x1E}, {0xE0, 0}};
  for (const auto& [ascii, scan] : expected) {
    const KeyPress key = keyboard_.GetKey(0);
    EXPECT_EQ(key.ascii, ascii);
    EXPECT_EQ(key.scan, scan);
    EXPECT_EQ(key.left_presses, 0);
    EXPECT_EQ(key.right_presses, 0);
  }
}

TEST_F(QuilletKeyboard, AtTheEndOfTheKeysGetKeyEndsTheRunRatherThanWaitingForEver) {
  // Nothing is scripted or pushed, so the blocking read finds its input at an end and throws.
  EXPECT_THROW(keyboard_.GetKey(0), platform::console::NoMoreInput);
}

TEST_F(QuilletKeyboard, FlushKeyboardDiscardsOnlyWhatStandsInTheBuffer) {
  console().PushKey(keys::Char('x'));
  console().PushKey(keys::Char('y'));
  // A pushed key stands in the buffer at once, while a scripted one arrives during a key wait.
  // That is why "z" outlives the flush and "x" and "y" do not.
  board_.screen().Script({keys::Char('z')});
  keyboard_.FlushKeyboard();
  EXPECT_FALSE(console().KeyAvailable());
  EXPECT_EQ(keyboard_.GetKey(0).ascii, 'z');
}

TEST_F(QuilletKeyboard, TogglesAndShiftKeysComeFromTheBiosFlagByte) {
  console().PokeByte(0x40, 0x17, 0x40);  // Caps Lock
  KeyboardToggleState t = keyboard_.KeyboardToggles();
  EXPECT_EQ((std::vector<int>{t.insert, t.caps_lock, t.num_lock, t.scroll_lock}), (std::vector<int>{0, -1, 0, 0}));

  console().PokeByte(0x40, 0x17, 0xFF);
  // From FFh the four toggle bits are cleared, leaving 0Fh, and Num Lock adds 20h.
  keyboard_.SetKeyboardToggles(0, 0, -1, 0);
  EXPECT_EQ(console().ShiftFlags(), 0x2F);  // Num Lock on, the other toggles off, the shift keys kept
  const ShiftKeyState s = keyboard_.ShiftKeys();
  EXPECT_EQ((std::vector<int>{s.left_shift, s.right_shift, s.ctrl, s.alt}), (std::vector<int>{-1, -1, -1, -1}));
  console().PokeByte(0x40, 0x17, 0x0A);  // Alt and the left Shift
  const ShiftKeyState s2 = keyboard_.ShiftKeys();
  EXPECT_EQ((std::vector<int>{s2.left_shift, s2.right_shift, s2.ctrl, s2.alt}), (std::vector<int>{-1, 0, 0, -1}));
}

TEST_F(QuilletKeyboard, TheInsKeyFlipsTheInsertToggleAsItEntersTheBuffer) {
  board_.screen().Script({keys::kIns, keys::kIns});
  // Still 0 with two Ins keys scripted: the toggle flips when a key enters the buffer, which
  // happens inside each GetKey call.
  EXPECT_EQ(keyboard_.KeyboardToggles().insert, 0);
  keyboard_.GetKey(0);
  EXPECT_EQ(keyboard_.KeyboardToggles().insert, -1);
  keyboard_.GetKey(0);
  EXPECT_EQ(keyboard_.KeyboardToggles().insert, 0);
}

TEST_F(QuilletKeyboard, TheKeyboardKind) {
  // This PC: model FCh, a BIOS of 06/10/92, bit 4 of 0040:0096 set.
  EXPECT_EQ(keyboard_.KeyboardKind(), -1);
  // A second object is needed because the kind is decided once and kept: keyboard_ would go on
  // answering -1 after the poke. The poke has to come before the first question to this one.
  Keyboard other(console());
  console().PokeByte(0x40, 0x96, 0x00);
  EXPECT_EQ(other.KeyboardKind(), 0);

  struct Case {
    std::uint8_t model;
    char tens, ones;
    std::uint8_t type;
    bool enhanced;
  };
  // The rows sit on both sides of each limit: years 82 and 83, 09 and 10, and models E5h and E6h.
  // The "/" is the character just below "0", so it tests the digit check.
  const std::vector<Case> cases = {
      {0xFC, '9', '2', 0x10, true},  {0xFC, '8', '2', 0x10, false},  // a BIOS of 1982
      {0xFC, '8', '3', 0x10, true},  {0xFC, '0', '9', 0x10, true},   {0xFC, '1', '0', 0x10, false},
      {0xE5, '9', '2', 0x10, false}, {0xE6, '9', '2', 0x10, true},   {0xFC, '9', '/', 0x10, false},
      {0xFC, '9', '2', 0x00, false},
  };
  for (const Case& c : cases) {
    // The bytes are cast to int in the message so that they print as hex numbers and not as
    // characters.
    EXPECT_EQ(IsEnhancedKeyboard(c.model, static_cast<std::uint8_t>(c.tens), static_cast<std::uint8_t>(c.ones), c.type),
              c.enhanced)
        << std::hex << int(c.model) << " " << c.tens << c.ones << " " << int(c.type);
  }
}

TEST_F(QuilletKeyboard, ThereIsNoMouse) {
  keyboard_.MousePresent();
  EXPECT_EQ(keyboard_.mouse_polling(), 0);
  EXPECT_EQ(keyboard_.MouseReset(), 0);
  // With the vector at 0:0 the routine returns before it looks at the byte the vector points to,
  // so polling stays at the 0 set on entry.
  keyboard_.MouseDriverPresent();
  EXPECT_EQ(keyboard_.mouse_polling(), 0);
}

TEST_F(QuilletKeyboard, CursorInfoReadsTheShapeInTheBiosCursorScale) {
  // The start-up scale has 8 lines, counted from 0, which makes 7 the bottom line.
  CursorShape c = CursorInfo(console());
  EXPECT_EQ(c.visible, 1);
  EXPECT_EQ(c.start_line, 6);
  EXPECT_EQ(c.stop_line, 7);
  EXPECT_EQ(c.bottom_line, 7);

  console().SetCursorShape(0x20 | 3, 9);  // hidden, stopping below the 8-line cell
  c = CursorInfo(console());
  EXPECT_EQ(c.visible, 0);
  EXPECT_EQ(c.start_line, 3);
  EXPECT_EQ(c.stop_line, 9);
  EXPECT_EQ(c.bottom_line, 9);

  // Without the cursor emulation the scale is the character cell's 16 lines.
  console().PokeByte(0x40, 0x87, console().PeekByte(0x40, 0x87) | 1);
  console().SetCursorShape(13, 14);
  c = CursorInfo(console());
  EXPECT_EQ(c.bottom_line, 15);
}

}  // namespace
}  // namespace quillet
