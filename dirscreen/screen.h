// Fast text output straight into video memory, with an optional wait for the display's retrace
// before each cell (old colour adapters showed snow otherwise); colour attributes packed and
// unpacked in the suite's colour numbers (0-15 foreground, 16 added for blink, 0-7 background);
// and a pause counted in display retrace cycles, which times the window module's openings.
//
// Rows and columns count from 1. The video segment is chosen on every call from the BIOS byte
// at 0040:0063 (the CRTC port's low byte): FillRect and the PrintAt routines write B000h when it
// is B4h and B800h otherwise; SaveRect and RestoreRect use B800h when it is D4h and B000h
// otherwise. Display page 0 throughout.
//
// Every cell is bounds-checked: FillRect, SaveRect and RestoreRect clip rows outside 1-25 and
// columns outside 1-80 (a rectangle never wraps into the next row), and a rectangle with top
// below bottom or left right of right touches nothing; PrintAt runs on into the next row at the
// right edge and stops at the end of row 25. SaveRect never writes past the end of its text,
// nor RestoreRect read past it.
//
// Usage:
//   dirscreen::Screen screen(machine.console());
//   screen.FillRect(1, 1, 25, 80, dirscreen::MakeColor(15, 1));
//   screen.PrintAt("Hello", 12, 38, dirscreen::MakeColor(14, 1));
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace dirscreen {

// attribute = ((foreground AND 16) x 8) OR ((background AND 15) x 16) OR (foreground AND 15): a
// background of 8-15 also sets the blink bit.
int MakeColor(int foreground, int background);
// foreground = (attribute AND 15), + 16 when bit 7 is set; background = (attribute >> 4) AND 7.
// MakeColor of the two gives the attribute back, for every attribute 0-255.
void SplitColor(int attribute, int& foreground, int& background);

// The library's one piece of state, the no-wait flag, and its reach to video memory.
class Screen {
 public:
  explicit Screen(platform::console::Console& console) : console_(console) {}

  // Waits 25 x (n + 1) retrace cycles; none for n <= 0 (0 does not touch the status port).
  void RetracePause(int n);
  // n != 0: wait for the retrace before each cell written; 0: write at once (the state at start).
  // A monochrome screen is never waited on: any routine that writes B000h turns waiting off for
  // the rest of the run.
  void SetSnowCheck(int n);
  bool snow_check() const { return !no_wait_; }

  // Sets the attribute of every cell of the rectangle; the characters stay.
  void FillRect(int top, int left, int bottom, int right, int attribute);
  // Copies the rectangle's cells (character, attribute; row by row, left to right) into the
  // text's first 2 x rows x columns bytes, as many as the text holds. The text's layout is the
  // whole rectangle's; cells that lie off the screen leave their bytes as they were.
  void SaveRect(std::string& text, int top, int left, int bottom, int right);
  // Puts a text SaveRect filled back into the same rectangle.
  void RestoreRect(std::string_view text, int top, int left, int bottom, int right);
  // Writes the characters with the attribute from (row, column) on, running on into the next
  // row at the right edge (the row length is the BIOS column count at 0040:004A).
  void PrintAt(std::string_view text, int row, int column, int attribute);
  // As PrintAt, but a blank (32) leaves its cell as it was.
  void PrintAtSkipBlanks(std::string_view text, int row, int column, int attribute);

  platform::console::Console& console() { return console_; }

 private:
  std::uint16_t WriteSegment();  // FillRect and PrintAt's choice (sets no-wait on monochrome)
  std::uint16_t RectSegment();   // SaveRect and RestoreRect's choice
  void AwaitRetrace();
  // Calls visit(segment, offset, at) for each on-screen cell of the rectangle, row by row: its
  // offset in RectSegment and the place of its (character, attribute) pair in a buffer of
  // `size` bytes that holds the whole rectangle; the walk ends where the buffer does.
  template <typename Visit>
  void WalkRect(int top, int left, int bottom, int right, std::size_t size, Visit visit);
  void Print(std::string_view text, int row, int column, int attribute, bool skip_blanks);

  platform::console::Console& console_;
  bool no_wait_ = true;
};

}  // namespace dirscreen
