// The frame-and-shadow core of the suite's framed windows. SUMMALOG's and FORUMIST's
// `WindowFrame` (dirscreen/window.h) and QUILLET's `DrawWindow` lay their windows out alike: the
// caller gives the interior, the frame lies one cell outside it, a title stands as "[" + title +
// "]" from the top line's second character, and the shadow lies one row lower and two columns to
// one side. This core draws one such window at one size; each caller keeps its own style table,
// its own rule for which title fits, its own opening steps and its own pauses, and writes the
// cells through its own video routines (a FrameTarget).
//
// Every cell is clipped to the 80 x 25 text screen (rows 1-25, columns 1-80): a frame or shadow
// that reaches past an edge is cut there, never wrapped into the next row and never written
// outside video memory. An interior with top below bottom, or left right of right, draws nothing.
//
// Usage:
//   class MyTarget : public dirscreen::FrameTarget { ... PutText / PaintCells ... };
//   dirscreen::Frame f;
//   f.interior = {10, 15, 14, 67};
//   f.chars = dirscreen::kDoubleLines;
//   f.attribute = 0x1F;
//   f.title = "Help";              // already cut by the caller's own rule
//   f.title_attribute = 0x1E;      // the title's letters again in this attribute (brackets keep 0x1F)
//   f.shadow = -3;                 // attribute 8 on the right and below
//   dirscreen::DrawFrame(target, f);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dirscreen {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// The eight frame characters (code page 437) in the order top-left corner, top line, top-right
// corner, left side, right side, bottom-left corner, bottom line, bottom-right corner.
struct FrameChars {
  std::array<std::uint8_t, 8> c{};
  constexpr std::uint8_t top_left() const { return c[0]; }
  constexpr std::uint8_t top() const { return c[1]; }
  constexpr std::uint8_t top_right() const { return c[2]; }
  constexpr std::uint8_t left() const { return c[3]; }
  constexpr std::uint8_t right() const { return c[4]; }
  constexpr std::uint8_t bottom_left() const { return c[5]; }
  constexpr std::uint8_t bottom() const { return c[6]; }
  constexpr std::uint8_t bottom_right() const { return c[7]; }
};

// The frame characters both window routines know; which style number names which set is each
// routine's own table.
inline constexpr FrameChars kBlankFrame{{0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}};
inline constexpr FrameChars kSingleLines{{0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9}};   // ┌─┐││└─┘
inline constexpr FrameChars kDoubleLines{{0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC}};   // ╔═╗║║╚═╝
inline constexpr FrameChars kDoubleSides{{0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD}};   // ╓─╖║║╙─╜
inline constexpr FrameChars kDoubleTops{{0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE}};    // ╒═╕││╘═╛
inline constexpr FrameChars kHalfBlocks{{0xDC, 0xDC, 0xDC, 0xDD, 0xDE, 0xDF, 0xDF, 0xDF}};    // ▄▄▄▌▐▀▀▀

// The shadow character of a positive shadow argument.
inline constexpr std::uint8_t kShadowChar = 0xB0;  // ░

// A window's interior: rows and columns counted from 1, as the window routines take them. The
// values are the callers' 16-bit integers; the core computes in a wider type, so no edge
// arithmetic wraps.
struct Interior {
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;
  constexpr bool empty() const { return top > bottom || left > right; }
  friend constexpr bool operator==(const Interior&, const Interior&) = default;
};

// Where the core's cells go: the caller's own video writes. The core calls these only with runs
// that lie wholly on the screen and within one row (row 1-25, columns 1-80).
class FrameTarget {
 public:
  virtual ~FrameTarget() = default;
  // Writes the characters with the attribute from (row, column) on.
  virtual void PutText(int row, int column, std::string_view cp437, std::uint8_t attribute) = 0;
  // Sets the attribute of `count` cells from (row, column) on; their characters stay.
  virtual void PaintCells(int row, int column, int count, std::uint8_t attribute) = 0;
};

// The shadow argument both window routines take:
//   0       none;
//   s > 0   ░░ at the two columns left of the frame on the rows t..b+1 and a row of ░ below
//           the frame from the same column (r - l + 3 cells), in attribute s (its low byte);
//   -1, -2  the same cells keep their characters and get attribute 0 (for -1) or 8 (for -2);
//   <= -3   the cells two columns right of the frame on rows t..b+2 and the row below the frame
//           from column l+1 keep their characters and get attribute 8.
void DrawShadow(FrameTarget& target, const Interior& interior, int shadow);

struct Frame {
  Interior interior;
  FrameChars chars = kBlankFrame;
  std::uint8_t attribute = 0x07;  // frame, interior blanks and the title's brackets
  // Set into the top line as "[" + title + "]" from its second character when not empty. The
  // caller's own rule decides what fits; the core only makes sure the brackets never cover a
  // corner: a title is cut to the top line's length less 4 (a top line of 4 shows "[]"), and a
  // top line shorter than 4 gets none.
  std::string_view title;
  // The title's letters written again in this attribute at column l + 1, so the brackets keep
  // the window's colour; none leaves the title in the window attribute.
  std::optional<std::uint8_t> title_attribute;
  int shadow = 0;  // see DrawShadow
};

// Draws the window at its interior: the top line (with the title), the middle line on every
// interior row (frame sides around blanks), the bottom line, then the shadow, each cell clipped
// to the screen. Nothing when the interior is empty.
void DrawFrame(FrameTarget& target, const Frame& frame);

// The title as the core sets it into a top line of `top_line_length` characters: cut to
// top_line_length - 4; none for an empty title or a line shorter than 4.
std::optional<std::string_view> FittedTitle(std::string_view title, long long top_line_length);

}  // namespace dirscreen
