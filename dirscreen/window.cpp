/*
 * Draws a framed window by handing a Frame to the shared frame core, which writes its cells back
 * through a small adapter over the Screen. An opening is the same drawing repeated: OpeningSteps
 * lists growing interiors and WindowFrame draws a whole frame for each. The last step is the full
 * interior, so an opened window ends at the same place as one drawn at once.
 */
#include "dirscreen/window.h"

#include <algorithm>

namespace dirscreen {

namespace {

// The frame core's cells through the library's own writes (so the snow setting holds for them).
class ScreenTarget : public FrameTarget {
 public:
  explicit ScreenTarget(Screen& screen) : screen_(screen) {}
  void PutText(int row, int column, std::string_view text, std::uint8_t attribute) override {
    screen_.PrintAt(text, row, column, attribute);
  }
  void PaintCells(int row, int column, int count, std::uint8_t attribute) override {
    // FillRect takes inclusive corners, hence the less 1.
    screen_.FillRect(row, column, row, column + count - 1, attribute);
  }

 private:
  Screen& screen_;
};

}  // namespace

const FrameChars& WindowStyle(int style) {
  switch (style) {
    case 1: return kSingleLines;
    case 2: return kDoubleLines;
    case 3: return kDoubleSides;
    case 4: return kDoubleTops;
    case 5: return kHalfBlocks;
    default: return kBlankFrame;
  }
}

std::vector<Interior> OpeningSteps(const Interior& full) {
  std::vector<Interior> steps;
  if (full.empty()) return steps;
  // The wider type keeps the differences and steps from overflowing for extreme int edges.
  const long long T = full.top, L = full.left, B = full.bottom, R = full.right;
  const long long rows = B - T + 1, columns = R - L + 1;
  // An even count starts with the edges crossed: rows 6 to 15 give t = 11 and b = 10, and the
  // first step makes them 10 and 11.
  long long t = T + rows / 2, l = L + columns / 2, b = B - rows / 2, r = R - columns / 2;
  long long row_step = 1, column_step = 1;
  if (columns < rows) row_step = (columns / 2 + rows) / columns;
  else column_step = (rows / 2 + columns) / rows;
  row_step = std::max(row_step, 1LL);
  column_step = std::max(column_step, 1LL);
  // The edges stop at their limits and each step is at least 1, so the loop ends; even a single
  // cell gets one draw.
  do {
    t = std::max(t - row_step, T);
    l = std::max(l - column_step, L);
    b = std::min(b + row_step, B);
    r = std::min(r + column_step, R);
    steps.push_back({static_cast<int>(t), static_cast<int>(l), static_cast<int>(b), static_cast<int>(r)});
  } while (t != T || l != L || b != B || r != R);
  return steps;
}

void WindowFrame(Screen& screen, int top, int left, int bottom, int right, int style, int attribute,
                 int opening, int shadow, int title_colour, std::string_view title) {
  const Interior full{top, left, bottom, right};
  if (full.empty()) return;
  int foreground = 0, background = 0;
  // Only the background is used, to put the title on the window's own colour.
  SplitColor(attribute, foreground, background);

  ScreenTarget target(screen);
  Frame frame;
  frame.chars = WindowStyle(style);
  frame.attribute = static_cast<std::uint8_t>(attribute);
  frame.title = title;  // the core cuts it to the top line's length less 4
  frame.title_attribute = static_cast<std::uint8_t>(MakeColor(title_colour, background));
  frame.shadow = shadow;

  if (opening == 0) {
    frame.interior = full;
    DrawFrame(target, frame);
    return;
  }
  for (const Interior& step : OpeningSteps(full)) {
    frame.interior = step;
    DrawFrame(target, frame);
    if (opening > 0) screen.RetracePause(opening);
  }
}

}  // namespace dirscreen
