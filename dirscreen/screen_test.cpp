#include "dirscreen/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirscreen/test_support.h"
#include "platform/cp437.h"

namespace dirscreen {
namespace {

using platform::console::Console;

// A headless console with the library on it, and the colour page's bytes for comparisons.
class DirscreenScreen : public testing::HeadlessScreenTest {
 protected:
  // The 4000 bytes of page 0 of a segment.
  std::string Page(std::uint16_t segment = 0xB800) const {
    std::string bytes(4000, '\0');
    for (std::uint16_t i = 0; i < 4000; ++i) bytes[i] = static_cast<char>(console_->PeekByte(segment, i));
    return bytes;
  }
  // The byte offsets where two pages differ.
  static std::vector<int> Changed(const std::string& before, const std::string& after) {
    std::vector<int> at;
    for (std::size_t i = 0; i < before.size(); ++i)
      if (before[i] != after[i]) at.push_back(static_cast<int>(i));
    return at;
  }
  static int AttrOffset(int row, int column) { return ((row - 1) * 80 + (column - 1)) * 2 + 1; }
  // Fills the colour page with a pattern so that every write shows.
  void Pattern() {
    for (std::uint16_t i = 0; i < 4000; i += 2) {
      console_->PokeByte(0xB800, i, static_cast<std::uint8_t>('a' + i / 2 % 26));
      console_->PokeByte(0xB800, static_cast<std::uint16_t>(i + 1), 0x07);
    }
  }
  std::string Row(int row) const { return console_->row_text(row - 1); }
};

TEST(DirscreenColor, MakeAndSplitRoundTripEveryAttribute) {
  for (int a = 0; a < 256; ++a) {
    int fg = -1, bg = -1;
    SplitColor(a, fg, bg);
    EXPECT_GE(fg, 0);
    EXPECT_LE(fg, 31);
    EXPECT_GE(bg, 0);
    EXPECT_LE(bg, 7);
    EXPECT_EQ(MakeColor(fg, bg), a) << a;
  }
}

TEST(DirscreenColor, KnownValues) {
  struct Case {
    int fg, bg, attribute;
  };
  for (const Case& c : std::vector<Case>{{15, 1, 0x1F}, {14, 1, 30}, {4, 0, 4}, {31, 0, 0x8F}, {7, 9, 0x97}}) {
    EXPECT_EQ(MakeColor(c.fg, c.bg), c.attribute) << c.fg << "," << c.bg;
  }
  int fg = 0, bg = 0;
  SplitColor(143, fg, bg);
  EXPECT_EQ(fg, 31);
  EXPECT_EQ(bg, 0);
  SplitColor(30, fg, bg);
  EXPECT_EQ(fg, 14);
  EXPECT_EQ(bg, 1);
}

TEST_F(DirscreenScreen, RetracePauseWaits25CyclesTimesNPlusOne) {
  struct Case {
    int n;
    double cycles;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {-3, 0}, {1, 50}, {2, 75}, {9, 250}}) {
    const std::int64_t before = clock_.MonotonicMicros();
    screen_.RetracePause(c.n);
    const double expected = c.cycles * Console::kRetraceSeconds * 1e6;
    EXPECT_NEAR(static_cast<double>(clock_.MonotonicMicros() - before), expected, 1.0) << c.n;
  }
}

TEST_F(DirscreenScreen, PrintAtRunsOnIntoTheNextRowAndStopsAtTheEndOfTheScreen) {
  Pattern();
  std::string text;
  for (int i = 0; i < 85; ++i) text += static_cast<char>('0' + i % 10);
  screen_.PrintAt(text, 1, 1, 0x1E);
  EXPECT_EQ(Row(1), text.substr(0, 80));
  EXPECT_EQ(Row(2).substr(0, 6), "01234h");  // column 6 keeps its pattern letter
  EXPECT_EQ(Attr(2, 5), 0x1E);
  EXPECT_EQ(Attr(2, 6), 0x07);

  // At the bottom right the text stops: nothing lands beyond row 25 in video memory.
  const std::string before = Page();
  const std::uint8_t past = console_->PeekByte(0xB800, 4000);
  screen_.PrintAt("ABCDE", 25, 78, 0x4F);
  EXPECT_EQ(Row(25).substr(77), "ABC");
  EXPECT_EQ(Changed(before, Page()).size(), 6u);
  EXPECT_EQ(console_->PeekByte(0xB800, 4000), past);

  // A start before the screen's first cell writes only what lands on the screen.
  screen_.PrintAt("XYZ", 1, 0, 0x70);  // X would be the cell before row 1 column 1
  EXPECT_EQ(Row(1).substr(0, 3), "YZ2");
  screen_.PrintAt("", 5, 5, 0x70);
  EXPECT_EQ(Attr(5, 5), 0x07);
}

TEST_F(DirscreenScreen, PrintAtSkipBlanksLeavesTheBlanksCells) {
  screen_.FillRect(3, 1, 3, 80, 0x2A);
  screen_.PrintAt(std::string(80, '#'), 3, 1, 0x2A);
  screen_.PrintAtSkipBlanks("A B", 3, 10, 0x1F);
  EXPECT_EQ(Row(3).substr(9, 3), "A#B");
  EXPECT_EQ(Attr(3, 10), 0x1F);
  EXPECT_EQ(Attr(3, 11), 0x2A);
  EXPECT_EQ(Attr(3, 12), 0x1F);
}

TEST_F(DirscreenScreen, FillRectChangesExactlyItsCells) {
  Pattern();
  struct Case {
    int top, left, bottom, right;
    std::vector<std::pair<int, int>> cells;  // (row, column) whose attribute changes
  };
  auto span = [](int top, int left, int bottom, int right) {
    std::vector<std::pair<int, int>> v;
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) v.emplace_back(r, c);
    return v;
  };
  const std::vector<Case> cases = {
      {7, 9, 7, 9, span(7, 9, 7, 9)},            // one cell: one attribute byte
      {2, 5, 4, 8, span(2, 5, 4, 8)},
      {24, 78, 27, 83, span(24, 78, 25, 80)},    // clipped at the right and bottom, not wrapped
      {-2, -5, 1, 2, span(1, 1, 1, 2)},          // clipped at the top and left
      {5, 5, 4, 9, {}},                          // top below bottom: nothing
      {5, 9, 6, 5, {}},                          // left right of right: nothing
      {30, 1, 40, 80, {}},                       // wholly off the screen
  };
  int attribute = 0x10;
  for (const Case& c : cases) {
    const std::string before = Page();
    screen_.FillRect(c.top, c.left, c.bottom, c.right, ++attribute);
    std::vector<int> expected;
    for (auto [r, col] : c.cells) expected.push_back(AttrOffset(r, col));
    EXPECT_EQ(Changed(before, Page()), expected) << c.top << "," << c.left << "," << c.bottom << "," << c.right;
  }
}

TEST_F(DirscreenScreen, SaveRectOrderBoundsAndRestore) {
  Pattern();
  screen_.FillRect(2, 5, 3, 6, 0x3C);
  std::string saved(8, '\0');
  screen_.SaveRect(saved, 2, 5, 3, 6);
  const auto ch = [&](int r, int c) { return static_cast<char>(console_->cell(r - 1, c - 1).ch); };
  EXPECT_EQ(saved, (std::string{ch(2, 5), '\x3C', ch(2, 6), '\x3C', ch(3, 5), '\x3C', ch(3, 6), '\x3C'}));

  // A text too short for the rectangle gets only the bytes it holds.
  std::string shorter(5, '-');
  screen_.SaveRect(shorter, 2, 5, 3, 6);
  EXPECT_EQ(shorter, (std::string{ch(2, 5), '\x3C', ch(2, 6), '\x3C', '-'}));

  // Off-screen cells keep their bytes in the text; the layout stays the whole rectangle's.
  std::string edge(8, '-');
  screen_.SaveRect(edge, 25, 80, 26, 81);
  EXPECT_EQ(edge, (std::string{ch(25, 80), '\x07', '-', '-', '-', '-', '-', '-'}));

  // Back again after a clear.
  const std::string before = Page();
  std::string whole(2 * 3 * 10, '\0');
  screen_.SaveRect(whole, 10, 30, 12, 39);
  screen_.FillRect(10, 30, 12, 39, 0x4E);
  screen_.PrintAt(std::string(10, 'Z'), 11, 30, 0x4E);
  screen_.RestoreRect(whole, 10, 30, 12, 39);
  EXPECT_EQ(Page(), before);
  // Restoring from a short text stops at its end.
  screen_.RestoreRect("Q\x5F", 1, 1, 1, 3);
  EXPECT_EQ(Row(1).substr(0, 2), "Qb");
  EXPECT_EQ(Attr(1, 1), 0x5F);
  EXPECT_EQ(Attr(1, 2), 0x07);
}

TEST_F(DirscreenScreen, SnowCheckWaitsPerCellAndMonochromeTurnsItOff) {
  EXPECT_FALSE(screen_.snow_check());
  std::int64_t before = clock_.MonotonicMicros();
  screen_.PrintAt("0123456789", 1, 1, 7);
  EXPECT_EQ(clock_.MonotonicMicros(), before);

  screen_.SetSnowCheck(1);
  EXPECT_TRUE(screen_.snow_check());
  before = clock_.MonotonicMicros();
  screen_.PrintAt(std::string(100, 'x'), 1, 1, 7);  // 100 cells, one retrace each
  EXPECT_NEAR(static_cast<double>(clock_.MonotonicMicros() - before), 100 * Console::kRetraceSeconds * 1e6, 100);

  // A monochrome adapter: PrintAt writes B000h and never waits again.
  console_->PokeByte(0x40, 0x63, 0xB4);
  console_->PokeByte(0x40, 0x64, 0x03);
  before = clock_.MonotonicMicros();
  screen_.PrintAt("MONO", 1, 1, 0x70);
  EXPECT_EQ(clock_.MonotonicMicros(), before);
  EXPECT_FALSE(screen_.snow_check());
  EXPECT_EQ(console_->PeekByte(0xB000, 0), 'M');
  EXPECT_EQ(console_->PeekByte(0xB000, 1), 0x70);
  EXPECT_EQ(console_->PeekByte(0xB800, 0), 'x');
  // SaveRect reads B000h too then.
  std::string saved(2, '\0');
  screen_.SaveRect(saved, 1, 1, 1, 1);
  EXPECT_EQ(saved, "M\x70");
}

}  // namespace
}  // namespace dirscreen
