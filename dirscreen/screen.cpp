/*
 * Turns 1-based rows and columns into byte offsets in text video memory and reads or writes the
 * cells through the console. The rectangle routines clip their coordinates first, while Print
 * counts cells linearly and so runs on from row to row. The segment must be chosen before the
 * first cell is written, because that choice can also switch retrace waiting off. Saving and
 * restoring share WalkRect, so both agree on where a cell sits in the buffer.
 */
#include "dirscreen/screen.h"

#include <algorithm>

#include "dirscreen/frame_core.h"
#include "platform/console/bios_data.h"

namespace dirscreen {

namespace {

namespace bios = platform::console::bios;
using bios::kColourSegment;
using bios::kMonoSegment;
constexpr int kRowStride = 160;  // the rectangle routines step 80 cells a row, whatever the mode
constexpr int kPauseCycles = 25;

// The on-screen part of a rectangle; false when none of it is on the screen or it is empty.
bool Clip(int& top, int& left, int& bottom, int& right) {
  if (top > bottom || left > right) return false;
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kScreenRows);
  right = std::min(right, kScreenColumns);
  // A rectangle wholly off the screen ends up inverted and is rejected here: rows 30-40 become
  // 30-25.
  return top <= bottom && left <= right;
}

// Gives the character byte's offset; the attribute follows at + 1. Row 25, column 80 gives 24 *
// 160 + 79 * 2 = 3998.
std::uint16_t CellOffset(int row, int column) {
  return static_cast<std::uint16_t>((row - 1) * kRowStride + (column - 1) * 2);
}

}  // namespace

// Foreground 31 on background 0 gives 16 * 8 + 15 = 0x8F, blinking bright white.
int MakeColor(int foreground, int background) {
  return ((foreground & 16) * 8) | ((background & 15) * 16) | (foreground & 15);
}

// A background of 8-15 does not come back as such: 0x97, made from 7 on 9, splits into 23 on 1,
// which packs to 0x97 again.
void SplitColor(int attribute, int& foreground, int& background) {
  foreground = (attribute & 15) + ((attribute & 0x80) ? 16 : 0);
  background = (attribute >> 4) & 7;
}

void Screen::RetracePause(int n) {
  if (n <= 0) return;
  // Widening n before adding 1 keeps the largest int from overflowing.
  console_.RetraceWait(static_cast<std::uint64_t>(kPauseCycles) * (static_cast<std::uint64_t>(n) + 1));
}

void Screen::SetSnowCheck(int n) { no_wait_ = n == 0; }

std::uint16_t Screen::WriteSegment() {
  if (console_.PeekByte(bios::kDataSegment, bios::kCrtcPort) == bios::kMonoCrtcLow) {
    no_wait_ = true;
    return kMonoSegment;
  }
  return kColourSegment;
}

// Differs from WriteSegment when the port byte is neither known value: this one falls back to
// monochrome, the other to colour.
std::uint16_t Screen::RectSegment() {
  if (console_.PeekByte(bios::kDataSegment, bios::kCrtcPort) == bios::kColourCrtcLow) return kColourSegment;
  no_wait_ = true;
  return kMonoSegment;
}

void Screen::AwaitRetrace() {
  if (no_wait_) return;
  // One cell a retrace, as the snow-free adapters were written to: the status port's cycle.
  console_.RetraceWait(1);
}

void Screen::FillRect(int top, int left, int bottom, int right, int attribute) {
  if (!Clip(top, left, bottom, right)) return;
  const std::uint16_t segment = WriteSegment();
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      AwaitRetrace();
      console_.PokeByte(segment, static_cast<std::uint16_t>(CellOffset(row, column) + 1),
                        static_cast<std::uint8_t>(attribute));
    }
}

template <typename Visit>
void Screen::WalkRect(int top, int left, int bottom, int right, std::size_t size, Visit visit) {
  if (top > bottom || left > right) return;
  // Taken before clipping, since buffer positions follow the whole rectangle. With columns 0-2 the
  // width is 3, and on-screen column 1 reads the second pair, not the first.
  const long long width = static_cast<long long>(right) - left + 1;
  int ct = top, cl = left, cb = bottom, cr = right;
  if (!Clip(ct, cl, cb, cr)) return;
  const std::uint16_t segment = RectSegment();
  for (int row = ct; row <= cb; ++row)
    for (int column = cl; column <= cr; ++column) {
      const long long at = ((static_cast<long long>(row) - top) * width + (column - left)) * 2;
      // Both bytes of a pair must fit: with 5 bytes, the pair at 4 is refused. Positions only grow
      // along the walk, so it can end here.
      if (at + 1 >= static_cast<long long>(size)) return;
      visit(segment, CellOffset(row, column), static_cast<std::size_t>(at));
    }
}

// The text is never resized, so the caller must size it beforehand; an empty one receives nothing.
void Screen::SaveRect(std::string& text, int top, int left, int bottom, int right) {
  WalkRect(top, left, bottom, right, text.size(), [&](std::uint16_t segment, std::uint16_t offset, std::size_t at) {
    text[at] = static_cast<char>(console_.PeekByte(segment, offset));
    text[at + 1] = static_cast<char>(console_.PeekByte(segment, static_cast<std::uint16_t>(offset + 1)));
  });
}

void Screen::RestoreRect(std::string_view text, int top, int left, int bottom, int right) {
  WalkRect(top, left, bottom, right, text.size(), [&](std::uint16_t segment, std::uint16_t offset, std::size_t at) {
    AwaitRetrace();
    console_.PokeByte(segment, offset, static_cast<std::uint8_t>(text[at]));
    console_.PokeByte(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(text[at + 1]));
  });
}

void Screen::Print(std::string_view text, int row, int column, int attribute, bool skip_blanks) {
  if (text.empty()) return;
  const std::uint16_t segment = WriteSegment();
  int columns = console_.PeekWord(bios::kDataSegment, bios::kColumnsWord);
  // A column count outside 1-80 is replaced by 80, which keeps the end at or below cell 2000.
  if (columns < 1 || columns > kScreenColumns) columns = kScreenColumns;
  const long long end = static_cast<long long>(kScreenRows) * columns;
  // May be negative: row 1, column 0 gives -1, so the first character is dropped and the second
  // lands in cell 0.
  long long cell = (static_cast<long long>(row) - 1) * columns + (static_cast<long long>(column) - 1);
  for (char ch : text) {
    if (cell >= end) return;
    // A skipped cell costs no retrace wait but still advances the position below, so later
    // characters keep their columns.
    if (cell >= 0 && !(skip_blanks && ch == ' ')) {
      const auto offset = static_cast<std::uint16_t>(cell * 2);
      AwaitRetrace();
      console_.PokeByte(segment, offset, static_cast<std::uint8_t>(ch));
      console_.PokeByte(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(attribute));
    }
    ++cell;
  }
}

void Screen::PrintAt(std::string_view text, int row, int column, int attribute) {
  Print(text, row, column, attribute, false);
}

void Screen::PrintAtSkipBlanks(std::string_view text, int row, int column, int attribute) {
  Print(text, row, column, attribute, true);
}

}  // namespace dirscreen
