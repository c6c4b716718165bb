// DrawWindow on the headless console: styles, titles, shadows, the opening from the centre and
// what the call leaves in the caller's variables.
#include "quillet/window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/board.h"

namespace quillet {
namespace {

using platform::testing::TestBoard;

// Every text write as it was asked for, passed on to video memory.
class RecordingVideo : public Video {
 public:
  using Video::Video;
  // One call's arguments. The text is copied into a string because the view passed to PutText need
  // not outlive the call.
  struct Put {
    std::string text;
    int row, column, attribute, page, no_wait;
  };
  // Records first, then calls the base class, so a test can check both the order of writes and the
  // cells they leave. Attribute-only writes go through PaintRect, which is not recorded here.
  void PutText(std::string_view text, int row, int column, int attribute, int page, int no_wait) override {
    puts.push_back(Put{std::string(text), row, column, attribute, page, no_wait});
    Video::PutText(text, row, column, attribute, page, no_wait);
  }
  std::vector<Put> puts;
};

class QuilletWindow : public ::testing::Test {
 protected:
  platform::console::Console& console() { return board_.machine().console(); }
  // Row and column from 1.
  platform::console::Cell At(int row, int column) { return console().cell(row - 1, column - 1); }
  // Both ends are included: Row(4, 9, 14) takes 6 characters from offset 8 of the console's row 3.
  std::string Row(int row, int from, int to) {
    return console().row_text(row - 1).substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  }
  // The search window: interior rows 11-13, columns 4-77, double frame in 14 on 0.
  static Window Search() {
    Window w;
    w.top = 11;
    w.left = 4;
    w.bottom = 13;
    w.right = 77;
    w.style = kDoubleFrame;
    w.foreground = 14;
    w.background = 0;
    w.title_colour = 15;
    // 21 characters. The interior is 74 wide and a title may take 74 - 3 = 71, so it fits once the
    // window is fully open.
    w.title = " Enter Search String ";
    return w;
  }
  // The top lines written, one per draw: the writes at the frame's row that begin with a corner.
  std::vector<RecordingVideo::Put> TopLines(int row, char corner) {
    std::vector<RecordingVideo::Put> lines;
    for (const auto& p : video_.puts)
      if (p.row == row && !p.text.empty() && p.text[0] == corner) lines.push_back(p);
    return lines;
  }

  // Must stay declared before video_, which is built from this board's console.
  TestBoard board_;
  RecordingVideo video_{board_.machine().console()};
};

TEST_F(QuilletWindow, DrawsTheFrameAroundTheInteriorInEachStyle) {
  struct Case {
    int style;
    std::string top, middle, bottom;
  };
  const std::vector<Case> cases = {
      {0, "      ", "      ", "      "},
      {1, "\xDA\xC4\xC4\xC4\xC4\xBF", "\xB3    \xB3", "\xC0\xC4\xC4\xC4\xC4\xD9"},
      {2, "\xC9\xCD\xCD\xCD\xCD\xBB", "\xBA    \xBA", "\xC8\xCD\xCD\xCD\xCD\xBC"},
      {3, "\xD6\xC4\xC4\xC4\xC4\xB7", "\xBA    \xBA", "\xD3\xC4\xC4\xC4\xC4\xBD"},
      {4, "\xD5\xCD\xCD\xCD\xCD\xB8", "\xB3    \xB3", "\xD4\xCD\xCD\xCD\xCD\xBE"},
  };
  for (const Case& c : cases) {
    // Fills the screen with x, so that the blank style has to write its spaces to pass and row 8,
    // just under the frame, shows that nothing was drawn beyond it.
    for (int r = 1; r <= 25; ++r) video_.PutText(std::string(80, 'x'), r, 1, 0x07, 0, -1);
    Window w;
    w.top = 5;
    w.left = 10;
    w.bottom = 6;
    w.right = 13;
    w.style = c.style;
    w.foreground = 14;
    w.background = 1;
    DrawWindow(video_, w);
    EXPECT_EQ(Row(4, 9, 14), c.top) << c.style;
    EXPECT_EQ(Row(5, 9, 14), c.middle) << c.style;
    EXPECT_EQ(Row(6, 9, 14), c.middle) << c.style;
    EXPECT_EQ(Row(7, 9, 14), c.bottom) << c.style;
    EXPECT_EQ(Row(8, 9, 14), "xxxxxx");
    // Foreground 14 on background 1 is 1 * 16 + 14 = 0x1E, checked on an interior cell.
    EXPECT_EQ(At(5, 11).attr, 0x1E);
    EXPECT_EQ(w.style, c.style);
  }
  // The cursor is switched off.
  int start = 0, end = 0;
  console().GetCursorShape(start, end);
  // Bit 5 of the cursor's start line is the VGA's cursor-off bit.
  EXPECT_NE(start & 0x20, 0);
}

TEST_F(QuilletWindow, AStyleOutOfRangeDrawsABlankFrameAndBecomes0) {
  // -1 and 5 lie just outside the valid range 0-4. The corrected style must come back in the
  // caller's variable, not just in what is drawn.
  for (int style : {7, -1, 5}) {
    Window w;
    w.top = 3;
    w.left = 3;
    w.bottom = 3;
    w.right = 5;
    w.style = style;
    DrawWindow(video_, w);
    EXPECT_EQ(w.style, 0) << style;
    EXPECT_EQ(Row(2, 2, 6), "     ");
  }
}

TEST_F(QuilletWindow, TheOpeningGrowsFromTheCentre3ColumnsAnd1RowAStep) {
  Window w = Search();
  w.opening = 5;
  const std::int64_t start = board_.clock().MonotonicMicros();
  DrawWindow(video_, w);
  // The interior is 3 rows high, so the first step already opens it from row 12 to rows 11-13. The
  // top line is therefore at row 10 in each draw, and looking at that one row finds them all.
  const auto tops = TopLines(10, '\xC9');
  // The interior is drawn 6 wide first and gains 6 columns a step: 6, 12, and so on to 72, then a
  // last step cut short at 74. That makes 13 draws.
  ASSERT_EQ(tops.size(), 13u);
  // First draw: interior columns 38-43 (frame 37-44), rows 11-13 (the top row moved from 12).
  EXPECT_EQ(tops[0].column, 37);
  EXPECT_EQ(tops[0].text.size(), 8u);
  for (std::size_t i = 1; i < 12; ++i) {
    // The start is left = 4 + 37 = 41 and right = 77 - 37 = 40, one column inside out. The first
    // step gives 38 and 43, and each later one moves both sides by 3. The frame stands one column
    // further left than the interior.
    EXPECT_EQ(tops[i].column, 37 - 3 * static_cast<int>(i)) << i;
    EXPECT_EQ(tops[i].text.size(), 8u + 6 * i) << i;
  }
  EXPECT_EQ(tops[12].column, 3);  // clamped at the interior's columns 4 and 77
  EXPECT_EQ(tops[12].text.size(), 76u);
  // Each draw pauses 5 retrace cycles.
  EXPECT_NEAR(static_cast<double>(board_.clock().MonotonicMicros() - start), 13 * 5 * 1e6 / 31469, 20);
  // The interior's 74 columns hold 2 brackets, 21 title characters and 51 line characters.
  EXPECT_EQ(Row(10, 3, 78), "\xC9[ Enter Search String ]" + std::string(51, '\xCD') + "\xBB");
  EXPECT_EQ(w.opening, 0);
  EXPECT_TRUE(w.title.empty());

  // A negative opening grows the same way without pausing.
  video_.puts.clear();
  // Has to be set up afresh, since the first draw emptied the title and set the opening to 0.
  w = Search();
  w.opening = -1;
  const std::int64_t again = board_.clock().MonotonicMicros();
  DrawWindow(video_, w);
  EXPECT_EQ(TopLines(10, '\xC9').size(), 13u);
  // A negative opening becomes a pause of 0 cycles, so the board's clock must not move at all.
  EXPECT_EQ(board_.clock().MonotonicMicros(), again);
}

TEST_F(QuilletWindow, ATitleShowsOnlyOnceItFitsWhole) {
  Window w = Search();
  w.opening = -1;
  w.title = "0123456789";
  DrawWindow(video_, w);
  const auto tops = TopLines(10, '\xC9');
  ASSERT_EQ(tops.size(), 13u);
  for (const auto& top : tops) {
    // Less the two corners, this is the interior's width in that draw.
    const std::size_t width = top.text.size() - 2;
    const bool shown = top.text.find("[0123456789]") == 1;
    // Ten characters need a width of 10 + 3 = 13. The opening passes through 6, 12 and 18, so the
    // title first appears in the third draw.
    EXPECT_EQ(shown, width >= 13) << width;
    if (!shown) {
      EXPECT_EQ(top.text.find('['), std::string::npos);
    }
  }
  // Widths 6 and 12 show none; from 18 on it stands.
  EXPECT_EQ(tops[1].text.find('['), std::string::npos);
  EXPECT_EQ(tops[2].text.find("[0123456789]"), 1u);

  // At exactly width - 3 it fits; one more and it is not shown at all.
  for (int length : {10, 11}) {
    Window fit;
    fit.top = 2;
    fit.left = 20;
    fit.bottom = 2;
    fit.right = 32;  // 13 wide
    fit.style = kSingleFrame;
    fit.title = std::string(static_cast<std::size_t>(length), 'T');
    for (int c = 19; c <= 33; ++c) video_.PutText(" ", 1, c, 0x07, 0, -1);
    DrawWindow(video_, fit);
    // With 10 letters the 13 columns hold 12 cells of bracketed title and one line character. With
    // 11 letters this text must not appear.
    EXPECT_EQ(Row(1, 19, 33) == "\xDA[" + std::string(10, 'T') + "]\xC4\xBF", length == 10) << length;
    if (length == 11) {
      EXPECT_EQ(Row(1, 19, 33), "\xDA" + std::string(13, '\xC4') + "\xBF");
    }
  }
}

TEST_F(QuilletWindow, TitleColours) {
  struct Case {
    int title_colour;
    int letters;
  };
  // Values below 32 are a foreground on background 1: 30 is 14 with blink, giving 128 + 16 + 14 =
  // 158, and 15 gives 0x1F. 78 is taken as the whole attribute, and -1 leaves the frame's own
  // 0x1E.
  for (const Case& c : {Case{30, 158}, Case{78, 78}, Case{-1, 0x1E}, Case{15, 0x1F}}) {
    Window w;
    w.top = 5;
    w.left = 5;
    w.bottom = 6;
    w.right = 30;
    w.style = kDoubleFrame;
    w.foreground = 14;
    w.background = 1;
    w.title_colour = c.title_colour;
    w.title = "Help";
    DrawWindow(video_, w);
    // The title begins right after the corner at column 4: bracket at 5, letters at 6-9, bracket
    // at 10.
    EXPECT_EQ(Row(4, 5, 10), "[Help]");
    EXPECT_EQ(At(4, 5).attr, 0x1E) << c.title_colour;  // the brackets keep the window colour
    EXPECT_EQ(At(4, 10).attr, 0x1E) << c.title_colour;
    for (int col = 6; col <= 9; ++col) EXPECT_EQ(At(4, col).attr, c.letters) << c.title_colour;
  }
}

TEST_F(QuilletWindow, ASecondCallWithTheSameVariablesDrawsNoTitleOpeningOrShadow) {
  Window w = Search();
  w.opening = 2;
  w.shadow = 0x70;
  DrawWindow(video_, w);
  EXPECT_TRUE(w.title.empty());
  EXPECT_EQ(w.opening, 0);
  EXPECT_EQ(w.shadow, 0);
  // Style, position and title colour are left as the caller set them; just the title, opening and
  // shadow are used up.
  EXPECT_EQ(w.style, kDoubleFrame);
  EXPECT_EQ(w.top, 11);
  EXPECT_EQ(w.right, 77);
  EXPECT_EQ(w.title_colour, 15);

  // Wipes the first window and its shadow, so whatever is found afterwards comes from the second
  // call.
  for (int r = 1; r <= 25; ++r) video_.PutText(std::string(80, ' '), r, 1, 0x07, 0, -1);
  video_.puts.clear();
  DrawWindow(video_, w);
  const auto tops = TopLines(10, '\xC9');
  // One top line means one draw: with the opening at 0 the window is not grown.
  ASSERT_EQ(tops.size(), 1u);
  EXPECT_EQ(tops[0].text, "\xC9" + std::string(74, '\xCD') + "\xBB");
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) EXPECT_NE(At(r, c).ch, 0xB0) << r << "," << c;
}

// The cells of each shadow kind, as (row, column) from 1, for an interior of rows t..b and
// columns l..r.
std::set<std::pair<int, int>> LeftShadow(int t, int l, int b, int r) {
  // The frame covers rows t-1 to b+1 and columns l-1 to r+1. The shadow is two columns wide beside
  // it and one row high below, starting one row under the frame's top and stopping two columns
  // short of its right edge. For the test's 8, 10, 12, 40 that is columns 7-8 in rows 8-13 and row
  // 14 from column 7 to 39.
  std::set<std::pair<int, int>> cells;
  for (int row = t; row <= b + 1; ++row) cells.insert({row, l - 3}), cells.insert({row, l - 2});
  for (int col = l - 3; col <= r - 1; ++col) cells.insert({b + 2, col});
  return cells;
}
std::set<std::pair<int, int>> RightShadow(int t, int l, int b, int r) {
  // The mirror image: columns 42-43 in rows 8-14, and row 14 from column 11 to 42, for the same
  // interior. Cell (14, 42) is in both parts and the set keeps it once.
  std::set<std::pair<int, int>> cells;
  for (int row = t; row <= b + 2; ++row) cells.insert({row, r + 2}), cells.insert({row, r + 3});
  for (int col = l + 1; col <= r + 2; ++col) cells.insert({b + 2, col});
  return cells;
}

TEST_F(QuilletWindow, ShadowCellSets) {
  const int t = 8, l = 10, b = 12, r = 40;
  struct Case {
    int shadow;
    std::set<std::pair<int, int>> cells;
    int attribute;
    bool characters;  // ░ written, else the characters stay
  };
  const std::vector<Case> cases = {
      {0x70, LeftShadow(t, l, b, r), 0x70, true},
      {-1, LeftShadow(t, l, b, r), 0x00, false},
      {-2, LeftShadow(t, l, b, r), 0x08, false},
      {-3, RightShadow(t, l, b, r), 0x08, false},
      {-9, RightShadow(t, l, b, r), 0x08, false},
  };
  for (const Case& c : cases) {
    // 0x4F differs from the window's 0x1F and from the shadow attributes, so a stray write outside
    // the expected cells shows up.
    for (int row = 1; row <= 25; ++row) video_.PutText(std::string(80, 'x'), row, 1, 0x4F, 0, -1);
    // Built anew for each case, because DrawWindow sets the shadow back to 0.
    Window w;
    w.top = t;
    w.left = l;
    w.bottom = b;
    w.right = r;
    w.style = kSingleFrame;
    w.foreground = 15;
    w.background = 1;
    w.shadow = c.shadow;
    DrawWindow(video_, w);
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const bool frame = row >= t - 1 && row <= b + 1 && col >= l - 1 && col <= r + 1;
        if (frame) continue;
        const platform::console::Cell cell = At(row, col);
        if (c.cells.count({row, col})) {
          EXPECT_EQ(cell.attr, c.attribute) << c.shadow << " " << row << "," << col;
          // A positive shadow writes character 0xB0. The negative kinds repaint the attribute
          // alone, so the x beneath must survive.
          EXPECT_EQ(cell.ch, c.characters ? 0xB0 : 'x') << c.shadow << " " << row << "," << col;
        } else {
          EXPECT_EQ(cell.attr, 0x4F) << c.shadow << " " << row << "," << col;
          EXPECT_EQ(cell.ch, 'x') << c.shadow << " " << row << "," << col;
        }
      }
    }
  }
}

TEST_F(QuilletWindow, PageAndRetraceSettingReachEveryWrite) {
  Window w;
  w.top = 3;
  w.left = 3;
  w.bottom = 4;
  w.right = 9;
  w.style = kDoubleFrame;
  w.page = 2;
  // Differs from the default -1, so a write that lost the setting would be noticed.
  w.no_wait = 0;
  w.title = "ab";
  w.title_colour = 15;
  DrawWindow(video_, w);
  // Without a recorded write the loop below would pass without checking anything.
  ASSERT_FALSE(video_.puts.empty());
  for (const auto& p : video_.puts) {
    EXPECT_EQ(p.page, 2);
    EXPECT_EQ(p.no_wait, 0);
  }
  EXPECT_EQ(console().row_text(1).substr(2, 9), "         ");  // page 0 is not touched
  // A page is 4096 bytes and a cell 2. The corner at row 2, column 2 of page 2 is at 8192 + 81 * 2
  // = 8354.
  EXPECT_EQ(console().PeekByte(0xB800, static_cast<std::uint16_t>(2 * 4096 + (80 + 1) * 2)), 0xC9);
}

}  // namespace
}  // namespace quillet
