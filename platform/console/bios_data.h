// The PC memory the programs read and write by segment and offset (Console::PeekByte and the
// rest): the BIOS data area at 0040:0000, the two text video segments and the ROM's last bytes.
// The console keeps these bytes; every program that peeks or pokes them names them from here.
#pragma once

#include <cstdint>

namespace platform::console::bios {

inline constexpr std::uint16_t kDataSegment = 0x0040;

// Offsets in the BIOS data area.
inline constexpr std::uint16_t kEquipment = 0x10;
inline constexpr std::uint16_t kMemorySize = 0x13;
inline constexpr std::uint16_t kShiftFlags = 0x17;
inline constexpr std::uint16_t kKeyHead = 0x1A;
inline constexpr std::uint16_t kKeyTail = 0x1C;
inline constexpr std::uint16_t kKeyBuffer = 0x1E;
inline constexpr std::uint16_t kVideoMode = 0x49;
inline constexpr std::uint16_t kColumnsWord = 0x4A;
inline constexpr std::uint16_t kPageLength = 0x4C;
inline constexpr std::uint16_t kPageOffset = 0x4E;
inline constexpr std::uint16_t kCursorPos = 0x50;
inline constexpr std::uint16_t kCursorEnd = 0x60;
inline constexpr std::uint16_t kCursorStart = 0x61;
inline constexpr std::uint16_t kActivePage = 0x62;
inline constexpr std::uint16_t kCrtcPort = 0x63;
inline constexpr std::uint16_t kModeSelect = 0x65;
inline constexpr std::uint16_t kPalette = 0x66;
inline constexpr std::uint16_t kTimer = 0x6C;
inline constexpr std::uint16_t kKeyBufferStart = 0x80;
inline constexpr std::uint16_t kKeyBufferEnd = 0x82;
inline constexpr std::uint16_t kRowsMinus1 = 0x84;
inline constexpr std::uint16_t kCellHeight = 0x85;
inline constexpr std::uint16_t kEgaInfo = 0x87;
inline constexpr std::uint16_t kEgaSwitches = 0x88;
inline constexpr std::uint16_t kVgaFlags = 0x89;
inline constexpr std::uint16_t kKeyboardType = 0x96;

// The bits of the shift flags byte: the four toggles, then the keys held down.
inline constexpr std::uint8_t kInsertBit = 0x80;
inline constexpr std::uint8_t kCapsLockBit = 0x40;
inline constexpr std::uint8_t kNumLockBit = 0x20;
inline constexpr std::uint8_t kScrollLockBit = 0x10;
inline constexpr std::uint8_t kAltBit = 0x08;
inline constexpr std::uint8_t kCtrlBit = 0x04;
inline constexpr std::uint8_t kLeftShiftBit = 0x02;
inline constexpr std::uint8_t kRightShiftBit = 0x01;

// The low byte of the CRTC port word: 3B4 on a monochrome adapter, 3D4 on a colour one.
inline constexpr std::uint8_t kMonoCrtcLow = 0xB4;
inline constexpr std::uint8_t kColourCrtcLow = 0xD4;
// Video mode 7 is the monochrome text mode.
inline constexpr std::uint8_t kMonoMode = 7;

// The text video segments.
inline constexpr std::uint16_t kMonoSegment = 0xB000;
inline constexpr std::uint16_t kColourSegment = 0xB800;

// The ROM's last 16 bytes, from F000:FFF0: the reset jump, the BIOS date (MM/DD/YY at F000:FFF5)
// and the model byte.
inline constexpr std::uint16_t kRomSegment = 0xF000;
inline constexpr std::uint16_t kRomTail = 0xFFF0;
inline constexpr std::uint16_t kRomYear = 0xFFFB;  // the year digits of the date
inline constexpr std::uint16_t kModelByte = 0xFFFE;

}  // namespace platform::console::bios
