/*
 * Runs DrawFrame and DrawShadow against an in-memory 25 x 80 grid and compares the characters and
 * attributes left there. The grid starts out as dots in attribute 0x07, so a cell that no write
 * reached can be told from a drawn one. The target also checks the bounds of the runs it receives,
 * which lets the clipping cases catch a run that crosses an edge as well as a wrong picture. Tests
 * build a fresh target per case, so no cell or write count carries over.
 */
#include "dirscreen/frame_core.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace dirscreen {
namespace {

// A screen of cells that records every write, and refuses any run that leaves the screen.
class RecordingTarget : public FrameTarget {
 public:
  // The defaults mark an untouched cell. The dot appears in no frame set or title used here, but
  // 0x07 is also Frame's default attribute, so a frame drawn in that colour shows up by its
  // characters only.
  struct CellState {
    std::uint8_t ch = '.';
    std::uint8_t attr = 0x07;
  };
  RecordingTarget() : cells_(kScreenRows * kScreenColumns) {}

  void PutText(int row, int column, std::string_view text, std::uint8_t attribute) override {
    Check(row, column, static_cast<int>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
      CellState& c = At(row, column + static_cast<int>(i));
      c.ch = static_cast<std::uint8_t>(text[i]);
      c.attr = attribute;
    }
    // Counts calls, not cells, so a count of 0 shows that the core asked for no output whatever,
    // not even a repaint with the same values.
    ++writes;
  }
  void PaintCells(int row, int column, int count, std::uint8_t attribute) override {
    Check(row, column, count);
    // Leaves ch alone, as FrameTarget demands; the shadow test relies on this to tell a recoloured
    // cell from an overwritten one.
    for (int i = 0; i < count; ++i) At(row, column + i).attr = attribute;
    ++writes;
  }

  std::string Row(int row) const {
    std::string s;
    for (int c = 1; c <= kScreenColumns; ++c) s += static_cast<char>(cells_[Index(row, c)].ch);
    return s;
  }
  std::uint8_t Attr(int row, int column) const { return cells_[Index(row, column)].attr; }
  std::uint8_t Char(int row, int column) const { return cells_[Index(row, column)].ch; }
  int writes = 0;

 private:
  // Turns 1-based coordinates into a row-major index: row 25, column 80 gives 24 * 80 + 79 = 1999,
  // the last of the 2000 cells.
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
  }
  CellState& At(int row, int column) { return cells_[Index(row, column)]; }
  void Check(int row, int column, int count) {
    ASSERT_GE(row, 1);
    ASSERT_LE(row, kScreenRows);
    ASSERT_GE(column, 1);
    // An empty run counts as a failure too, so the core must drop a run that clipping leaves with
    // no cells.
    ASSERT_GE(count, 1);
    ASSERT_LE(column + count - 1, kScreenColumns);
  }
  std::vector<CellState> cells_;
};

TEST(DirscreenFrameCore, DrawsFrameInteriorAndTitleInTheirAttributes) {
  RecordingTarget t;
  Frame f;
  f.interior = {3, 5, 4, 12};  // 2 rows, 8 columns: a top line of 10
  f.chars = kDoubleLines;
  f.attribute = 0x1F;
  f.title = "Title";
  f.title_attribute = 0x1E;
  DrawFrame(t, f);
  // The frame's left side is column 4, which is index 3 in the row string. The five letters fit
  // within 10 - 4 = 6, so one line character remains before the corner.
  EXPECT_EQ(t.Row(2).substr(3, 10), platform::cp437<"╔[Title]═╗">().str());
  EXPECT_EQ(t.Row(3).substr(3, 10), platform::cp437<"║        ║">().str());
  EXPECT_EQ(t.Row(4).substr(3, 10), platform::cp437<"║        ║">().str());
  EXPECT_EQ(t.Row(5).substr(3, 10), platform::cp437<"╚════════╝">().str());
  EXPECT_EQ(t.Row(6), std::string(80, '.'));
  EXPECT_EQ(t.Attr(2, 5), 0x1F);  // "["
  // The letters start at l + 1 = 6 and end at 10; the brackets on either side, at 5 and 11, must
  // keep the window attribute.
  for (int c = 6; c <= 10; ++c) EXPECT_EQ(t.Attr(2, c), 0x1E) << c;
  EXPECT_EQ(t.Attr(2, 11), 0x1F);  // "]"
  EXPECT_EQ(t.Attr(3, 8), 0x1F);
  // The frame spans columns 4-13, so 3 and 14 are the nearest cells it must leave alone.
  EXPECT_EQ(t.Char(2, 3), '.');
  EXPECT_EQ(t.Char(2, 14), '.');
}

TEST(DirscreenFrameCore, TitleNeverCoversACorner) {
  struct Case {
    int right;
    std::string title;
    std::string top;
  };
  // Interior from column 2: top line length = right - 2 + 3.
  const std::vector<Case> cases = {
      {2, "Long", platform::cp437<"┌─┐">().str()},            // line of 3: no title
      {3, "Long", platform::cp437<"┌[]┐">().str()},           // line of 4: empty brackets
      {5, "Long", platform::cp437<"┌[Lo]┐">().str()},         // cut to length - 4
      {8, "Long", platform::cp437<"┌[Long]─┐">().str()},
  };
  for (const Case& c : cases) {
    RecordingTarget t;
    Frame f;
    f.interior = {2, 2, 2, c.right};
    f.chars = kSingleLines;
    f.title = c.title;
    DrawFrame(t, f);
    EXPECT_EQ(t.Row(1).substr(0, c.top.size()), c.top) << c.right;
    // The frame starts at column 1 and a CP437 string holds one byte per character, so size + 1 is
    // the first column past the top right corner. A dot there proves that the line is not too
    // long.
    EXPECT_EQ(t.Char(1, static_cast<int>(c.top.size()) + 1), '.') << c.right;
  }
}

TEST(DirscreenFrameCore, ShadowCellsByArgument) {
  struct Case {
    int shadow;
    std::uint8_t attr;
    bool keeps_chars;
    std::vector<std::pair<int, int>> cells;  // (row, first..last column) ranges below as rows
  };
  // Interior rows 10-14, columns 15-67: frame rows 9-15, columns 14-68.
  const Interior in{10, 15, 14, 67};
  // Checks one run of shadow cells. No frame is drawn in this test, so a kept character is still
  // the dot and an overwritten one must be kShadowChar.
  auto expect_shadow = [&](const RecordingTarget& t, int row, int first, int last, std::uint8_t attr, bool ch_kept) {
    for (int c = first; c <= last; ++c) {
      EXPECT_EQ(t.Attr(row, c), attr) << row << "," << c;
      EXPECT_EQ(t.Char(row, c), ch_kept ? '.' : kShadowChar) << row << "," << c;
    }
  };
  {
    RecordingTarget t;
    DrawShadow(t, in, -2);
    for (int row = 10; row <= 15; ++row) expect_shadow(t, row, 12, 13, 0x08, true);
    // The row below the frame is b + 2 = 16 and takes r - l + 3 = 55 cells from column 12, hence
    // 12-66. Column 67 must stay untouched.
    expect_shadow(t, 16, 12, 66, 0x08, true);
    EXPECT_EQ(t.Attr(16, 67), 0x07);
    // The side shadow starts at row t = 10, one row lower than the frame's top line on row 9.
    EXPECT_EQ(t.Attr(9, 12), 0x07);
  }
  {
    RecordingTarget t;
    DrawShadow(t, in, -1);
    for (int row = 10; row <= 15; ++row) expect_shadow(t, row, 12, 13, 0x00, true);
    expect_shadow(t, 16, 12, 66, 0x00, true);
  }
  {
    RecordingTarget t;
    DrawShadow(t, in, -3);
    for (int row = 10; row <= 15; ++row) expect_shadow(t, row, 69, 70, 0x08, true);
    // The right-hand shadow's bottom row runs from l + 1 = 16 to the second column past the frame,
    // 70; the cells just outside both ends are checked next.
    expect_shadow(t, 16, 16, 70, 0x08, true);
    EXPECT_EQ(t.Attr(16, 15), 0x07);
    EXPECT_EQ(t.Attr(16, 71), 0x07);
    EXPECT_EQ(t.Attr(9, 69), 0x07);
  }
  {
    RecordingTarget t;
    DrawShadow(t, in, 0x70);
    for (int row = 10; row <= 15; ++row) expect_shadow(t, row, 12, 13, 0x70, false);
    expect_shadow(t, 16, 12, 66, 0x70, false);
    EXPECT_EQ(t.Char(16, 67), '.');
  }
  {
    RecordingTarget t;
    DrawShadow(t, in, 0);
    EXPECT_EQ(t.writes, 0);
  }
}

TEST(DirscreenFrameCore, ClipsAtEveryEdgeAndDrawsNothingForAnEmptyInterior) {
  {
    // Frame from column 0 to 81 and row 0 to 26: only the screen's part is drawn.
    RecordingTarget t;
    Frame f;
    f.interior = {1, 1, 25, 80};
    f.chars = kSingleLines;
    f.attribute = 0x17;
    f.shadow = 0x70;
    DrawFrame(t, f);
    // The frame sides and the shadow fall outside the screen, so only interior blanks remain. A
    // frame or shadow character here would mean that a cell was moved inward instead of cut.
    EXPECT_EQ(t.Row(1), std::string(80, ' '));
    EXPECT_EQ(t.Row(25), std::string(80, ' '));
  }
  {
    // Right edge: the top line stops at column 80 and does not wrap into row 2.
    RecordingTarget t;
    Frame f;
    f.interior = {1, 75, 1, 90};
    f.chars = kDoubleLines;
    f.title = "ABCDEFGHIJ";
    f.title_attribute = 0x4E;
    f.shadow = -3;
    DrawFrame(t, f);
    // The top line (with the title) is on row 0, off the screen.
    EXPECT_EQ(t.Row(1).substr(73), platform::cp437<"║      ">().str());
    EXPECT_EQ(t.Row(2).substr(73), platform::cp437<"╚══════">().str());
    EXPECT_EQ(t.Row(2).substr(0, 73), std::string(73, '.'));
    // Row returns characters only, and a shadow of -3 changes attributes only, so this comparison
    // looks for stray frame characters.
    EXPECT_EQ(t.Row(3), std::string(80, '.'));  // nothing wrapped, and the shadow is off screen
  }
  {
    // A title that runs off the left edge keeps its visible letters in the title colour.
    RecordingTarget t;
    Frame f;
    f.interior = {5, -2, 6, 10};
    f.chars = kSingleLines;
    f.attribute = 0x07;
    f.title = "ABCDEFGH";
    f.title_attribute = 0x0E;
    DrawFrame(t, f);
    // The top line starts at column -3: "┌" -3, "[" -2, A -1, B 0, C 1 ...
    EXPECT_EQ(t.Row(4).substr(0, 7), "CDEFGH]");
    EXPECT_EQ(t.Attr(4, 1), 0x0E);
    // Column 7 holds the closing bracket, which keeps the window attribute even though the title's
    // start was cut off.
    EXPECT_EQ(t.Attr(4, 7), 0x07);
  }
  // One interior has top below bottom, the other left right of right. DrawShadow is also called
  // directly, because it has to reject an empty interior without DrawFrame's help.
  for (Interior in : {Interior{5, 5, 4, 10}, Interior{5, 10, 6, 9}}) {
    RecordingTarget t;
    Frame f;
    f.interior = in;
    f.shadow = 5;
    DrawFrame(t, f);
    DrawShadow(t, in, -3);
    EXPECT_EQ(t.writes, 0);
  }
  {
    // Far-off coordinates neither wrap nor write.
    RecordingTarget t;
    Frame f;
    // The width is 32767 + 32768 + 1 = 65536, which would become 0 in 16 bits, so this case
    // depends on the wider arithmetic. The visible screen lies wholly inside the interior and
    // reads as blanks.
    f.interior = {-32768, -32768, 32767, 32767};
    f.chars = kHalfBlocks;
    f.shadow = 1;
    DrawFrame(t, f);
    EXPECT_EQ(t.Row(1), std::string(80, ' '));
  }
}

// The half-block set is the one set whose left and right side characters differ, so swapping the
// two sides would show here and pass unnoticed with the others.
TEST(DirscreenFrameCore, HalfBlocksHaveDistinctSides) {
  RecordingTarget t;
  Frame f;
  f.interior = {2, 2, 2, 3};
  f.chars = kHalfBlocks;
  DrawFrame(t, f);
  EXPECT_EQ(t.Row(1).substr(0, 4), platform::cp437<"▄▄▄▄">().str());
  EXPECT_EQ(t.Row(2).substr(0, 4), platform::cp437<"▌  ▐">().str());
  EXPECT_EQ(t.Row(3).substr(0, 4), platform::cp437<"▀▀▀▀">().str());
}

}  // namespace
}  // namespace dirscreen
