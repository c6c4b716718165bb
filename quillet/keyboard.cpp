#include "quillet/keyboard.h"

#include "platform/console/bios_data.h"

namespace quillet {
namespace {

namespace bios = platform::console::bios;
using bios::kAltBit;
using bios::kCapsLockBit;
using bios::kCtrlBit;
using bios::kDataSegment;
using bios::kInsertBit;
using bios::kLeftShiftBit;
using bios::kNumLockBit;
using bios::kRightShiftBit;
using bios::kRomSegment;
using bios::kScrollLockBit;

constexpr std::uint8_t kToggleBits = kInsertBit | kCapsLockBit | kNumLockBit | kScrollLockBit;

int Flag(bool on) { return on ? -1 : 0; }

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

int ClassOf(std::uint8_t ch) {
  if (ch == ' ') return kBlank;
  if (ch < 32 || ch == 127) return kControls;
  if (ch >= 128) return kHighCodes;
  if (IsDigit(ch)) return kDigits;
  if (IsLetter(static_cast<char>(ch))) return kLetters;
  return kOtherPrintable;
}

int SpanClass(std::string_view text, int class_mask) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((ClassOf(static_cast<std::uint8_t>(text[i])) & class_mask) != 0) return static_cast<int>(i) + 1;
  return 0;
}

void ProperCase(std::string& text) {
  bool in_word = false;
  for (char& c : text) {
    if (!IsLetter(c)) {
      in_word = false;
      continue;
    }
    const bool upper = c <= 'Z';
    if (!in_word && !upper) c = static_cast<char>(c - 'a' + 'A');
    if (in_word && upper) c = static_cast<char>(c - 'A' + 'a');
    in_word = true;
  }
}

CursorShape CursorInfo(const platform::console::Console& console) {
  // This PC's VGA emulates the CGA's 8-line cursor scale while bit 0 of the EGA information
  // byte is clear (as at start-up): the cursor's scan lines count in that scale, else in the
  // BIOS character height.
  const bool emulated = (console.PeekByte(kDataSegment, bios::kEgaInfo) & 1) == 0;
  int height = emulated ? 8 : console.PeekByte(kDataSegment, bios::kCellHeight);
  if (height <= 0) height = 8;
  CursorShape shape;
  shape.bottom_line = height - 1;
  int start = 0, stop = 0;
  console.GetCursorShape(start, stop);
  shape.start_line = start & 0x1F;
  shape.visible = (start & 0x20) == 0 ? 1 : 0;
  shape.stop_line = stop;
  if (shape.stop_line > shape.bottom_line) shape.bottom_line = shape.stop_line;
  return shape;
}

// --- Keys.

KeyPress Keyboard::GetKey(int /*reader_value*/) {
  if (kind_ == 1) InitKeyboardKind();
  // No mouse driver answers on this PC, so there are never presses to poll for, even with
  // polling on: the wait is for a key alone, and it blocks (a stdin that has ended ends the
  // run rather than waiting for ever).
  const platform::console::Key key = console_.ReadKey();
  KeyPress press;
  press.scan = key.scan;
  press.ascii = key.ch == 0xE0 && key.scan != 0 ? 0 : key.ch;
  return press;
}

void Keyboard::FlushKeyboard() { console_.FlushKeys(); }

bool IsEnhancedKeyboard(std::uint8_t model, std::uint8_t year_tens, std::uint8_t year_ones,
                        std::uint8_t keyboard_type) {
  if (model < 0xE6) return false;
  if (!IsDigit(year_tens) || !IsDigit(year_ones)) return false;
  const int year = (year_tens - '0') * 10 + (year_ones - '0');
  if (year >= 10 && year <= 82) return false;
  return (keyboard_type & 0x10) != 0;
}

void Keyboard::InitKeyboardKind() {
  const bool enhanced =
      IsEnhancedKeyboard(console_.PeekByte(kRomSegment, bios::kModelByte), console_.PeekByte(kRomSegment, bios::kRomYear),
                         console_.PeekByte(kRomSegment, bios::kRomYear + 1),
                         console_.PeekByte(kDataSegment, bios::kKeyboardType));
  kind_ = enhanced ? 0xFF : 0;
}

int Keyboard::KeyboardKind() {
  if (kind_ == 1) InitKeyboardKind();
  return kind_ == 0xFF ? -1 : 0;
}

KeyboardToggleState Keyboard::KeyboardToggles() const {
  const std::uint8_t flags = console_.ShiftFlags();
  return {Flag(flags & kInsertBit), Flag(flags & kCapsLockBit), Flag(flags & kNumLockBit), Flag(flags & kScrollLockBit)};
}

ShiftKeyState Keyboard::ShiftKeys() const {
  const std::uint8_t flags = console_.ShiftFlags();
  return {Flag(flags & kLeftShiftBit), Flag(flags & kRightShiftBit), Flag(flags & kCtrlBit), Flag(flags & kAltBit)};
}

void Keyboard::SetKeyboardToggles(int insert, int caps_lock, int num_lock, int scroll_lock) {
  std::uint8_t flags = console_.ShiftFlags() & static_cast<std::uint8_t>(~kToggleBits);
  if (insert != 0) flags |= kInsertBit;
  if (caps_lock != 0) flags |= kCapsLockBit;
  if (num_lock != 0) flags |= kNumLockBit;
  if (scroll_lock != 0) flags |= kScrollLockBit;
  console_.PokeByte(kDataSegment, bios::kShiftFlags, flags);
}

// --- The mouse.

std::uint32_t Keyboard::MouseVector() const {
  // The interrupt vector table at 0000:0000; entry 33h.
  const std::uint16_t offset = console_.PeekWord(0, 0x33 * 4);
  const std::uint16_t segment = console_.PeekWord(0, 0x33 * 4 + 2);
  return static_cast<std::uint32_t>(segment) << 16 | offset;
}

void Keyboard::MousePresent() {
  // A set vector would lead to the driver's reset (function 0), which no driver answers on
  // this PC: polling stays off either way.
  mouse_polling_ = 0;
}

int Keyboard::MouseReset() {
  MousePresent();
  return mouse_polling_;
}

void Keyboard::MouseDriverPresent() {
  mouse_polling_ = 0;
  const std::uint32_t vector = MouseVector();
  if (vector == 0) return;
  const std::uint8_t first = console_.PeekByte(static_cast<std::uint16_t>(vector >> 16), static_cast<std::uint16_t>(vector));
  if (first != 0xCF) mouse_polling_ = 0xFF;
}

}  // namespace quillet
