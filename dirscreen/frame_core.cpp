/*
 * Draws a window's frame, title and shadow onto a FrameTarget from the window's interior, whose
 * coordinates count from 1. The border lies one cell outside that interior and the shadow beyond
 * the border. Positions are kept in long long and cut to the screen before they are narrowed to
 * int, so a window may hang over an edge and only its visible part reaches the target.
 */
#include "dirscreen/frame_core.h"

#include <algorithm>
#include <string>

namespace dirscreen {
namespace {

using Wide = long long;

// The on-screen part of columns [first, last] on a row, or false when none of it is visible.
bool ClipRun(Wide row, Wide& first, Wide& last) {
  // A row off the screen returns before first and last are touched; otherwise both are clamped,
  // and a run wholly to one side ends up with first > last.
  if (row < 1 || row > kScreenRows) return false;
  first = std::max<Wide>(first, 1);
  last = std::min<Wide>(last, kScreenColumns);
  return first <= last;
}

void Paint(FrameTarget& target, Wide row, Wide first, Wide last, std::uint8_t attribute) {
  if (!ClipRun(row, first, last)) return;
  target.PaintCells(static_cast<int>(row), static_cast<int>(first), static_cast<int>(last - first + 1), attribute);
}

// Clamping the rows before the loop keeps it to at most kScreenRows passes, however tall the range
// is.
void PaintRows(FrameTarget& target, Wide top, Wide bottom, Wide first, Wide last, std::uint8_t attribute) {
  for (Wide row = std::max<Wide>(top, 1); row <= std::min<Wide>(bottom, kScreenRows); ++row)
    Paint(target, row, first, last, attribute);
}

void Put(FrameTarget& target, Wide row, Wide first, Wide last, std::uint8_t ch, std::uint8_t attribute) {
  if (!ClipRun(row, first, last)) return;
  target.PutText(static_cast<int>(row), static_cast<int>(first),
                 std::string(static_cast<std::size_t>(last - first + 1), static_cast<char>(ch)), attribute);
}

// One line of the frame from column `from` to column `to` (its corners or sides at both ends,
// `fill` between), with "[" + title + "]" set in from the line's second character when a title
// is given (an empty one still shows its brackets).
void FrameLine(FrameTarget& target, Wide row, Wide from, Wide to, std::uint8_t first_char, std::uint8_t fill,
               std::uint8_t last_char, std::optional<std::string_view> title, std::uint8_t attribute) {
  // from and to stay unclipped because corners and title letters are placed relative to them. With
  // from = -1 the corner and "[" fall at columns -1 and 0, so the visible text starts with the
  // title's first letter at column 1.
  Wide first = from, last = to;
  if (!ClipRun(row, first, last)) return;
  std::string text;
  text.reserve(static_cast<std::size_t>(last - first + 1));
  const Wide title_end = title ? from + 2 + static_cast<Wide>(title->size()) : from;  // the "]"
  for (Wide col = first; col <= last; ++col) {
    std::uint8_t ch = fill;
    if (col == from) ch = first_char;
    else if (col == to) ch = last_char;
    else if (title && col == from + 1) ch = '[';
    else if (title && col == title_end) ch = ']';
    else if (title && col < title_end) ch = static_cast<std::uint8_t>((*title)[static_cast<std::size_t>(col - from - 2)]);
    text.push_back(static_cast<char>(ch));
  }
  target.PutText(static_cast<int>(row), static_cast<int>(first), text, attribute);
}

}  // namespace

// Four cells go to the two corners and two brackets: a line of 10 leaves room for 6 letters, and
// one of exactly 4 gives an empty title, not nullopt. The result is a view into the caller's
// characters.
std::optional<std::string_view> FittedTitle(std::string_view title, long long top_line_length) {
  if (title.empty() || top_line_length < 4) return std::nullopt;
  const auto room = static_cast<unsigned long long>(top_line_length - 4);
  return title.substr(0, static_cast<std::size_t>(std::min<unsigned long long>(room, title.size())));
}

// For rows 5-8 and columns 10-20, a left shadow (shadow >= -2) covers columns 7-8 on rows 5-9 and
// columns 7-19 on row 10; a right one covers columns 22-23 and 11-23. Positive values write
// kShadowChar, negative ones pass only an attribute.
void DrawShadow(FrameTarget& target, const Interior& in, int shadow) {
  if (shadow == 0 || in.empty()) return;
  const Wide t = in.top, l = in.left, b = in.bottom, r = in.right;
  if (shadow > 0) {
    const auto attribute = static_cast<std::uint8_t>(shadow & 0xFF);
    for (Wide row = std::max<Wide>(t, 1); row <= std::min<Wide>(b + 1, kScreenRows); ++row)
      Put(target, row, l - 3, l - 2, kShadowChar, attribute);
    Put(target, b + 2, l - 3, r - 1, kShadowChar, attribute);
  } else if (shadow >= -2) {
    const std::uint8_t attribute = shadow == -1 ? 0x00 : 0x08;
    PaintRows(target, t, b + 1, l - 3, l - 2, attribute);
    Paint(target, b + 2, l - 3, r - 1, attribute);
  } else {
    PaintRows(target, t, b + 1, r + 2, r + 3, 0x08);
    Paint(target, b + 2, l + 1, r + 3, 0x08);
  }
}

void DrawFrame(FrameTarget& target, const Frame& f) {
  const Interior& in = f.interior;
  if (in.empty()) return;
  const Wide t = in.top, l = in.left, b = in.bottom, r = in.right;
  const FrameChars& c = f.chars;
  const std::optional<std::string_view> title = FittedTitle(f.title, r - l + 3);

  FrameLine(target, t - 1, l - 1, r + 1, c.top_left(), c.top(), c.top_right(), title, f.attribute);
  if (title && f.title_attribute) {
    // The letters again in the title's own colour; the brackets keep the window's.
    Wide first = l + 1, last = l + static_cast<Wide>(title->size());
    // An empty fitted title gives last < first and stops here. When the left edge cuts letters
    // off, the substr offset skips as many.
    if (ClipRun(t - 1, first, last))
      target.PutText(static_cast<int>(t - 1), static_cast<int>(first),
                     title->substr(static_cast<std::size_t>(first - (l + 1)), static_cast<std::size_t>(last - first + 1)),
                     *f.title_attribute);
  }
  for (Wide row = std::max<Wide>(t, 1); row <= std::min<Wide>(b, kScreenRows); ++row)
    FrameLine(target, row, l - 1, r + 1, c.left(), ' ', c.right(), std::nullopt, f.attribute);
  FrameLine(target, b + 1, l - 1, r + 1, c.bottom_left(), c.bottom(), c.bottom_right(), std::nullopt, f.attribute);
  DrawShadow(target, in, f.shadow);
}

}  // namespace dirscreen
