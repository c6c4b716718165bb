// The direct-video and attribute services on the headless console's video memory.
#include "quillet/video.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/board.h"

namespace quillet {
namespace {

using platform::testing::TestBoard;

constexpr std::uint16_t kColour = 0xB800;
constexpr std::uint16_t kMono = 0xB000;

// GoogleTest builds a new fixture for each test, so each one starts with its own board and a Video
// whose blink mode is 0.
class QuilletVideo : public ::testing::Test {
 protected:
  platform::console::Console& console() { return board_.machine().console(); }
  std::uint8_t Byte(std::uint16_t segment, int offset) {
    return console().PeekByte(segment, static_cast<std::uint16_t>(offset));
  }
  // The CRTC port byte that tells a monochrome screen (B4h) from a colour one (D4h).
  void Monochrome() { console().PokeByte(0x40, 0x63, 0xB4); }

  TestBoard board_;
  // Declared after board_ because it is built from that board's console, and members are
  // initialised in declaration order.
  Video video_{board_.machine().console()};
};

TEST_F(QuilletVideo, PackAttributeFollowsTheColourNumbers) {
  struct Case {
    int foreground, background, attribute;
  };
  // 30 on 1 gives 16 | 128 | 14 = 158, and 14 on 9 gives 144 | 14 = 158 too: blink and a bright
  // background share bit 7. The last two cases show the masking: 78 has bit 4 clear and counts as
  // 14, and a background of 16 counts as 0.
  for (const Case& c : {Case{15, 1, 31}, Case{14, 1, 30}, Case{30, 1, 158}, Case{7, 0, 7}, Case{14, 9, 158},
                        Case{31, 7, 255}, Case{78, 1, 30}, Case{0, 16, 0}}) {
    int attribute = -1;
    PackAttribute(c.foreground, c.background, attribute);
    EXPECT_EQ(attribute, c.attribute) << c.foreground << " on " << c.background;
    EXPECT_EQ(AttributeValue(c.foreground, c.background), c.attribute);
  }
}

TEST_F(QuilletVideo, UnpackAttributeReadsBit7AsTheBlinkModeSays) {
  int foreground = 0, background = 0;
  EXPECT_EQ(video_.blink_mode(), 0);
  video_.UnpackAttribute(foreground, background, 158);
  EXPECT_EQ(foreground, 14);
  EXPECT_EQ(background, 9);

  video_.SetBlink(1);
  EXPECT_EQ(video_.blink_mode(), 1);
  // Now bit 7 moves over to the foreground: 9 AND 7 leaves 1, and 14 + 16 gives 30.
  video_.UnpackAttribute(foreground, background, 158);
  EXPECT_EQ(foreground, 30);
  EXPECT_EQ(background, 1);
  EXPECT_EQ(console().PeekByte(0x40, 0x65) & 0x20, 0x20);  // the mode byte's blink bit

  video_.SetBlink(0);
  EXPECT_EQ(console().PeekByte(0x40, 0x65) & 0x20, 0);
  video_.UnpackAttribute(foreground, background, 158);
  EXPECT_EQ(foreground, 14);
  EXPECT_EQ(background, 9);
}

TEST_F(QuilletVideo, PutTextRunsOnIntoTheNextRow) {
  std::string text;
  for (int i = 0; i < 85; ++i) text += static_cast<char>('A' + i % 26);
  // 85 characters fill the 80 cells of row 1 and leave 5 for row 2; cell(1, 4) counts from 0 and
  // holds the last one, so cell(1, 5) must keep its old attribute.
  video_.PutText(text, 1, 1, 0x1E, 0, -1);
  EXPECT_EQ(console().row_text(0), text.substr(0, 80));
  EXPECT_EQ(console().row_text(1).substr(0, 6), text.substr(80) + " ");
  EXPECT_EQ(console().cell(1, 4).attr, 0x1E);
  EXPECT_EQ(console().cell(1, 5).attr, 0x07);
}

TEST_F(QuilletVideo, PutTextOnPage1StartsOnePageLengthIn) {
  video_.PutText("Hi", 1, 1, 0x4F, 1, -1);
  EXPECT_EQ(Byte(kColour, 4096), 'H');
  EXPECT_EQ(Byte(kColour, 4097), 0x4F);
  EXPECT_EQ(Byte(kColour, 4098), 'i');
  EXPECT_EQ(console().row_text(0).substr(0, 2), "  ");  // page 0, the one shown, is untouched
  // Row 2, column 3 of page 2.
  video_.PutText("x", 2, 3, 0x07, 2, -1);
  EXPECT_EQ(Byte(kColour, 2 * 4096 + (80 + 2) * 2), 'x');
}

TEST_F(QuilletVideo, PutTextWaitsOneRetraceCyclePerCellUnlessTold) {
  const std::int64_t start = board_.clock().MonotonicMicros();
  video_.PutText(std::string(31469 / 100, 'x'), 1, 1, 0x07, 0, -1);
  EXPECT_EQ(board_.clock().MonotonicMicros(), start);
  // 314 cells, after the integer division, should take about 10 ms, near 31.8 microseconds a cell,
  // with 100 microseconds of slack.
  video_.PutText(std::string(31469 / 100, 'x'), 1, 1, 0x07, 0, 0);
  EXPECT_NEAR(static_cast<double>(board_.clock().MonotonicMicros() - start), 10'000.0, 100.0);
  // A monochrome screen is never waited on.
  Monochrome();
  const std::int64_t mono = board_.clock().MonotonicMicros();
  video_.PutText("abc", 1, 1, 0x07, 0, 0);
  EXPECT_EQ(board_.clock().MonotonicMicros(), mono);
}

TEST_F(QuilletVideo, MonochromeWritesGoToB000WithoutPages) {
  Monochrome();
  // Page 3 must add nothing on a monochrome screen: column 2 of row 1 stays at offset 2.
  video_.PutText("M", 1, 2, 0x70, 3, -1);
  EXPECT_EQ(Byte(kMono, 2), 'M');
  EXPECT_EQ(Byte(kMono, 3), 0x70);
  EXPECT_EQ(Byte(kColour, 2), ' ');
  video_.PaintRect(1, 1, 1, 1, 0x0F, 3, -1);
  EXPECT_EQ(Byte(kMono, 1), 0x0F);
}

TEST_F(QuilletVideo, PaintRectChangesAttributesOnly) {
  video_.PutText("ABCDEFGH", 3, 1, 0x07, 0, -1);
  video_.PutText("abcdefgh", 4, 1, 0x07, 0, -1);
  // Rows 3-4 and columns 2-4 count from 1; the cell checks below count from 0, hence rows 2-3 and
  // columns 1-3.
  video_.PaintRect(3, 2, 4, 4, 0x4E, 0, 0);
  for (int row : {2, 3}) {
    for (int column = 0; column < 8; ++column) {
      const bool inside = column >= 1 && column <= 3;
      EXPECT_EQ(console().cell(row, column).attr, inside ? 0x4E : 0x07) << row << "," << column;
    }
  }
  EXPECT_EQ(console().row_text(2).substr(0, 8), "ABCDEFGH");
  EXPECT_EQ(console().row_text(3).substr(0, 8), "abcdefgh");
  // Page 1 lies 4096 bytes further; an empty rectangle paints nothing.
  video_.PaintRect(1, 1, 1, 1, 0x5A, 1, -1);
  EXPECT_EQ(Byte(kColour, 4097), 0x5A);
  // 4 - 5 + 1 = 0 rows, so the call returns before painting; swapping the corners instead would
  // have turned row 4, column 4 to 5Ah.
  video_.PaintRect(5, 5, 4, 4, 0x5A, 0, -1);
  EXPECT_EQ(console().cell(3, 3).attr, 0x4E);
}

TEST_F(QuilletVideo, WritesStayInsideTheirSegmentsVideoMemory) {
  // Row 300 of a monochrome screen lies 47840 bytes into B000h: as a 16-bit offset that would be
  // colour memory at B800h:3AE0h. Nothing is written there.
  Monochrome();
  video_.PutText("far", 300, 1, 0x70, 0, -1);
  EXPECT_EQ(Byte(kColour, 47840 - 32768), ' ');
  EXPECT_EQ(Byte(kColour, 47840 - 32768 + 1), 0x07);
  // Before the start nothing is written either; the rest of a rectangle is.
  console().PokeByte(0x40, 0x63, 0xD4);
  // ((0 - 1) x 80 - 4) x 2 = -168, so all three cells fall below offset 0 and are dropped.
  video_.PutText("neg", 0, -3, 0x70, 0, -1);
  // 306 rows masked to 8 bits leave 50. The first attribute offset is -959, and six steps of 160
  // bytes bring a row's start to 1, the attribute of the top left cell.
  video_.PaintRect(-5, 1, 300, 255, 0x12, 0, -1);
  EXPECT_EQ(console().cell(0, 0).attr, 0x12);
  EXPECT_EQ(console().PeekByte(0x40, 0x49), 3);
}

TEST_F(QuilletVideo, ReplaceAttributeChangesEveryMatchingCellOfPage0AndWaits) {
  video_.PaintRect(1, 1, 25, 80, 0x17, 0, -1);
  video_.PaintRect(2, 2, 2, 3, 0x4F, 0, -1);
  video_.PutText("p1", 1, 1, 0x17, 1, -1);
  const std::int64_t start = board_.clock().MonotonicMicros();
  // 2000 reads plus 1998 writes make 3998 retrace edges, since the two 4Fh cells do not match and
  // are only read.
  video_.ReplaceAttribute(0x17, 0x1E);
  EXPECT_GT(board_.clock().MonotonicMicros(), start);
  EXPECT_EQ(console().cell(0, 0).attr, 0x1E);
  EXPECT_EQ(console().cell(24, 79).attr, 0x1E);
  EXPECT_EQ(console().cell(1, 1).attr, 0x4F);
  EXPECT_EQ(Byte(kColour, 4097), 0x17);  // page 1 is not touched
}

TEST_F(QuilletVideo, VideoModeAndScreenRowsFromTheBiosData) {
  int mode = 0, columns = 0, page = -1;
  video_.VideoMode(mode, columns, page);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(columns, 80);
  EXPECT_EQ(page, 0);

  int rows = 0;
  video_.ScreenRows(rows);
  EXPECT_EQ(rows, 25);
  console().PokeByte(0x40, 0x84, 49);  // a VGA in its 50-line mode
  video_.ScreenRows(rows);
  EXPECT_EQ(rows, 50);
  // The rows byte still holds 49 here; the monochrome check alone brings the answer back to 25.
  Monochrome();
  video_.ScreenRows(rows);
  EXPECT_EQ(rows, 25);
}

}  // namespace
}  // namespace quillet
