#include "dirscreen/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirscreen/test_support.h"
#include "platform/cp437.h"

namespace dirscreen {
namespace {

using platform::cp437;
using platform::console::Console;

class DirscreenWindow : public testing::HeadlessScreenTest {
 protected:
  DirscreenWindow() {
    // A screen of dots in grey on black, so every written cell shows.
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) console_->SetCell(r, c, {'.', 0x07});
  }
  std::string Row(int row, int first, int last) const {
    return console_->row_text(row - 1).substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
  }
  std::uint8_t Char(int row, int column) const { return console_->cell(row - 1, column - 1).ch; }
};

TEST(DirscreenOpening, SummalogsWindowOpensInThreeDraws) {
  EXPECT_EQ(OpeningSteps({10, 15, 14, 67}),
            (std::vector<Interior>{{11, 30, 13, 52}, {10, 19, 14, 63}, {10, 15, 14, 67}}));
}

TEST(DirscreenOpening, StepsFollowTheProportions) {
  // 10 rows by 40 columns: 1 row at top and bottom and 4 columns at each side a step.
  const std::vector<Interior> wide = OpeningSteps({6, 21, 15, 60});
  ASSERT_EQ(wide.size(), 5u);
  for (std::size_t i = 1; i < wide.size(); ++i) {
    EXPECT_EQ(wide[i - 1].top - wide[i].top, 1);
    EXPECT_EQ(wide[i].bottom - wide[i - 1].bottom, 1);
    EXPECT_EQ(wide[i - 1].left - wide[i].left, 4);
    EXPECT_EQ(wide[i].right - wide[i - 1].right, 4);
  }
  EXPECT_EQ(wide.back(), (Interior{6, 21, 15, 60}));
  // Taller than wide: 1 column a step, rows by the rounded proportion (3 columns, 9 rows: 3).
  const std::vector<Interior> tall = OpeningSteps({2, 10, 10, 12});
  EXPECT_EQ(tall, (std::vector<Interior>{{3, 10, 9, 12}, {2, 10, 10, 12}}));
  // One cell: one draw.
  EXPECT_EQ(OpeningSteps({5, 5, 5, 5}), (std::vector<Interior>{{5, 5, 5, 5}}));
  EXPECT_TRUE(OpeningSteps({5, 5, 4, 5}).empty());
  EXPECT_TRUE(OpeningSteps({5, 6, 5, 5}).empty());
}

TEST_F(DirscreenWindow, SummalogsProgressWindowFrameAndShadowCells) {
  const std::int64_t before = clock_.MonotonicMicros();
  WindowFrame(screen_, 10, 15, 14, 67, 2, MakeColor(15, 1), -1, -3, 14, "");
  EXPECT_EQ(clock_.MonotonicMicros(), before);  // a negative opening does not pause
  EXPECT_EQ(Row(9, 14, 68), cp437<"╔">().str() + std::string(53, '\xCD') + cp437<"╗">().str());
  for (int r = 10; r <= 14; ++r) EXPECT_EQ(Row(r, 14, 68), "\xBA" + std::string(53, ' ') + "\xBA") << r;
  EXPECT_EQ(Row(15, 14, 68), cp437<"╚">().str() + std::string(53, '\xCD') + cp437<"╝">().str());
  for (int r = 9; r <= 15; ++r)
    for (int c = 14; c <= 68; ++c) ASSERT_EQ(Attr(r, c), 0x1F) << r << "," << c;
  // The shadow: attribute 8 on rows 10-15 of columns 69-70 and on row 16, columns 16-70; the
  // characters under it stay.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const bool frame = r >= 9 && r <= 15 && c >= 14 && c <= 68;
      if (frame) continue;
      const bool shadow = (r >= 10 && r <= 15 && (c == 69 || c == 70)) || (r == 16 && c >= 16 && c <= 70);
      EXPECT_EQ(Attr(r, c), shadow ? 0x08 : 0x07) << r << "," << c;
      EXPECT_EQ(Char(r, c), '.') << r << "," << c;
    }
}

TEST_F(DirscreenWindow, ShadowOnTheLeft) {
  WindowFrame(screen_, 10, 15, 14, 67, 2, 0x1F, 0, -2, 14, "");
  for (int r = 10; r <= 15; ++r) {
    EXPECT_EQ(Attr(r, 12), 0x08);
    EXPECT_EQ(Attr(r, 13), 0x08);
    EXPECT_EQ(Attr(r, 11), 0x07);
  }
  EXPECT_EQ(Attr(16, 12), 0x08);
  EXPECT_EQ(Attr(16, 66), 0x08);
  EXPECT_EQ(Attr(16, 67), 0x07);
  EXPECT_EQ(Attr(9, 12), 0x07);
}

TEST_F(DirscreenWindow, Styles) {
  struct Case {
    int style;
    std::string top, middle, bottom;
  };
  const std::vector<Case> cases = {
      {1, cp437<"┌──┐">().str(), cp437<"│  │">().str(), cp437<"└──┘">().str()},
      {2, cp437<"╔══╗">().str(), cp437<"║  ║">().str(), cp437<"╚══╝">().str()},
      {3, cp437<"╓──╖">().str(), cp437<"║  ║">().str(), cp437<"╙──╜">().str()},
      {4, cp437<"╒══╕">().str(), cp437<"│  │">().str(), cp437<"╘══╛">().str()},
      {5, cp437<"▄▄▄▄">().str(), cp437<"▌  ▐">().str(), cp437<"▀▀▀▀">().str()},
      {0, "    ", "    ", "    "},
      {7, "    ", "    ", "    "},
      {-1, "    ", "    ", "    "},
  };
  for (const Case& c : cases) {
    WindowFrame(screen_, 3, 3, 3, 4, c.style, 0x2E, 0, 0, 15, "");
    EXPECT_EQ(Row(2, 2, 5), c.top) << c.style;
    EXPECT_EQ(Row(3, 2, 5), c.middle) << c.style;
    EXPECT_EQ(Row(4, 2, 5), c.bottom) << c.style;
    EXPECT_EQ(Attr(2, 2), 0x2E);
    EXPECT_EQ(Row(1, 1, 6), "......");
    EXPECT_EQ(Row(5, 1, 6), "......");
  }
}

TEST_F(DirscreenWindow, TitleCutToTheInteriorAndColouredOnTheWindowBackground) {
  // Interior 8 wide: a top line of 10 holds "[" + 6 characters + "]".
  WindowFrame(screen_, 5, 11, 6, 18, 1, MakeColor(7, 4), 0, 0, 30, "Progress");
  EXPECT_EQ(Row(4, 10, 19), cp437<"┌[Progre]┐">().str());
  EXPECT_EQ(Attr(4, 11), 0x47);  // the bracket keeps the window colour
  for (int c = 12; c <= 17; ++c) EXPECT_EQ(Attr(4, c), MakeColor(30, 4)) << c;  // blinking yellow on red
  EXPECT_EQ(Attr(4, 18), 0x47);

  // An interior one column wide has a top line of 3 and no title.
  WindowFrame(screen_, 12, 40, 12, 40, 2, 0x1F, 0, 0, 14, "Title");
  EXPECT_EQ(Row(11, 39, 41), cp437<"╔═╗">().str());
  // Two columns wide: the brackets alone.
  WindowFrame(screen_, 20, 40, 20, 41, 2, 0x1F, 0, 0, 14, "Title");
  EXPECT_EQ(Row(19, 39, 42), cp437<"╔[]╗">().str());
}

TEST_F(DirscreenWindow, PositiveOpeningPausesAfterEveryDraw) {
  const std::int64_t before = clock_.MonotonicMicros();
  WindowFrame(screen_, 10, 15, 14, 67, 2, 0x1F, 1, 0, 14, "T");
  // Three draws, RetracePause(1) = 50 cycles after each.
  EXPECT_NEAR(static_cast<double>(clock_.MonotonicMicros() - before), 150 * Console::kRetraceSeconds * 1e6, 3);
  EXPECT_EQ(Row(9, 14, 17), cp437<"╔[T]">().str());
}

TEST_F(DirscreenWindow, ClippedAtTheEdgesAndNothingForAnEmptyWindow) {
  // A window at the right edge with its shadow to the right: nothing wraps into the next row.
  WindowFrame(screen_, 3, 70, 4, 79, 1, 0x1F, -1, -3, 14, "Edge");
  EXPECT_EQ(Row(2, 69, 80), cp437<"┌[Edge]────┐">().str());
  EXPECT_EQ(Row(3, 1, 5), ".....");
  EXPECT_EQ(Attr(3, 1), 0x07);
  EXPECT_EQ(Attr(4, 1), 0x07);
  EXPECT_EQ(Attr(6, 80), 0x08);  // row b + 2, columns l + 1 .. 80
  EXPECT_EQ(Attr(6, 71), 0x08);
  EXPECT_EQ(Attr(7, 1), 0x07);

  // Far past the screen: drawn only where it is on the screen.
  WindowFrame(screen_, 24, -5, 30, 3, 2, 0x4F, 0, 5, 14, "");
  EXPECT_EQ(Row(23, 1, 5), cp437<"═══╗.">().str());
  EXPECT_EQ(Row(24, 1, 5), cp437<"   ║.">().str());

  // Top below bottom, or left right of right: no cell changes.
  std::vector<std::string> rows;
  for (int r = 0; r < 25; ++r) rows.push_back(console_->row_text(r));
  WindowFrame(screen_, 8, 10, 7, 20, 2, 0x70, -1, 3, 14, "X");
  WindowFrame(screen_, 8, 21, 9, 20, 2, 0x70, 1, -3, 14, "X");
  for (int r = 0; r < 25; ++r) EXPECT_EQ(console_->row_text(r), rows[static_cast<std::size_t>(r)]);
  EXPECT_EQ(Attr(8, 10), 0x07);
}

}  // namespace
}  // namespace dirscreen
