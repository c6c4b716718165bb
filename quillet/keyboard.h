// The keyboard, mouse, cursor and text-class services under QUILLET's line editor: keys read
// through the BIOS buffer (the enhanced keyboard's functions where the machine has them),
// type-ahead discarded, the toggle and shift states of the BIOS flag byte (0040:0017), the
// mouse driver's presence, the text cursor's shape and the cell's bottom scan line, the class
// of a text's characters and proper case.
//
// A key reaches the BIOS buffer only while the program blocks in the console's key wait, so a
// paste or a burst of keys is read key by key, and a flush discards only what already stands
// in the buffer. This PC has no mouse driver: the interrupt 33h vector is 0:0, so the mouse
// routines leave polling off and `GetKey` waits for keys alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace quillet {

// The character classes of a class mask.
enum CharClass : int {
  kLetters = 1,       // A-Z, a-z
  kDigits = 2,        // 0-9
  kOtherPrintable = 4,  // the rest of 33-126
  kControls = 8,      // 0-31 and 127
  kHighCodes = 16,    // 128-255
  kBlank = 32,        // 32
};

// The class bit of one character.
int ClassOf(std::uint8_t ch);
// Position (from 1) of the first character of the text that belongs to a class of the mask;
// 0 when none does or the text is empty.
int SpanClass(std::string_view text, int class_mask);
// Every run of letters gets an upper-case first letter and lower-case others; any other
// character (digits and apostrophes too) ends a word.
void ProperCase(std::string& text);

// What `GetKey` brings: a key's character and scan codes with both press counts 0, or a mouse
// press with character and scan 0.
struct KeyPress {
  int ascii = 0;
  int scan = 0;
  int left_presses = 0;
  int right_presses = 0;
};

// Logical values: -1 true, 0 false.
struct KeyboardToggleState {
  int insert = 0;
  int caps_lock = 0;
  int num_lock = 0;
  int scroll_lock = 0;
};

struct ShiftKeyState {
  int left_shift = 0;
  int right_shift = 0;
  int ctrl = 0;
  int alt = 0;
};

// The text cursor as the BIOS keeps it, and the bottom scan line of the character cell (the
// stop line when that lies lower).
struct CursorShape {
  int visible = 1;
  int start_line = 0;
  int stop_line = 0;
  int bottom_line = 0;
};
CursorShape CursorInfo(const platform::console::Console& console);

// Whether the machine has an enhanced (101/102-key) keyboard: a model byte of E6h or above, a
// BIOS year of two digits that is 83-99 or 00-09, and bit 4 of the keyboard type byte.
bool IsEnhancedKeyboard(std::uint8_t model, std::uint8_t year_tens, std::uint8_t year_ones,
                        std::uint8_t keyboard_type);

class Keyboard {
 public:
  explicit Keyboard(platform::console::Console& console) : console_(console) {}

  // Waits for a key (blocking in the console's key wait, so an idle wait costs nothing and the
  // end of input ends the run) and reports it; a grey key of the enhanced keyboard (character
  // E0h) comes as character 0, like the same key of the numeric pad. `reader_value` is not
  // used.
  KeyPress GetKey(int reader_value);
  // Discards the keys already in the BIOS buffer.
  void FlushKeyboard();

  // -1 enhanced keyboard, 0 not; decided on first use: a model byte (F000:FFFE) of E6h or
  // above, a BIOS year of 83-99 or 00-09, and bit 4 of 0040:0096.
  int KeyboardKind();
  void InitKeyboardKind();

  KeyboardToggleState KeyboardToggles() const;
  ShiftKeyState ShiftKeys() const;
  // Rewrites the four toggle bits (nonzero = on), keeping the shift-key bits.
  void SetKeyboardToggles(int insert, int caps_lock, int num_lock, int scroll_lock);

  // The mouse driver: found only where the interrupt 33h vector is set.
  void MousePresent();
  int MouseReset();  // the button count, 0 when there is no mouse
  void MouseDriverPresent();
  int mouse_polling() const { return mouse_polling_; }

 private:
  std::uint32_t MouseVector() const;

  platform::console::Console& console_;
  std::uint8_t kind_ = 1;  // 1 not yet decided, FFh enhanced, 0 not
  std::uint8_t mouse_polling_ = 0;
};

}  // namespace quillet
