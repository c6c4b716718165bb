/*
 * Checks the bar, the percent rounding and the window on a headless screen by comparing characters
 * and attributes cell by cell. The console's row_text and cell count from 0 while ProgressBar
 * counts from 1, so a scale drawn at row 11, column 17 is read at row 10, column 16. Elapsed time
 * is taken from the fixture's clock, which tells a Close with its pause from a plain destruction.
 */
#include "summalog/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirscreen/test_support.h"
#include "dirscreen/window.h"
#include "platform/cp437.h"

namespace summalog {
namespace {

using platform::cp437;

class SummalogProgress : public dirscreen::testing::HeadlessScreenTest {
 protected:
  // The bar lies one row below the scale, on screen row 12, columns 17 to 66.
  std::string Bar() const { return console_->row_text(11).substr(16, 50); }
};

TEST_F(SummalogProgress, BarGrowsByHalfCells) {
  const int bar = dirscreen::MakeColor(4, 0), scale = dirscreen::MakeColor(14, 1);
  ProgressBar(screen_, 33, 11, 17, bar, scale);
  EXPECT_EQ(console_->row_text(10).substr(16, 50), kScale);
  EXPECT_EQ(console_->cell(10, 16).attr, 0x1E);
  // 33 per cent is 16 full cells for the first 32, one half cell, and 33 blanks.
  EXPECT_EQ(Bar(), std::string(16, '\xDB') + "\xDD" + std::string(33, ' '));
  EXPECT_EQ(console_->cell(11, 16).attr, 0x04);
  // The last cell is still blank, so this shows that the empty bar was drawn in the bar's colour
  // too.
  EXPECT_EQ(console_->cell(11, 65).attr, 0x04);
  ProgressBar(screen_, 67, 11, 17, bar, scale);
  EXPECT_EQ(Bar(), std::string(33, '\xDB') + "\xDD" + std::string(16, ' '));
  ProgressBar(screen_, 100, 11, 17, bar, scale);
  EXPECT_EQ(Bar(), std::string(50, '\xDB'));
  // 0 starts afresh.
  ProgressBar(screen_, 0, 11, 17, bar, scale);
  EXPECT_EQ(Bar(), std::string(50, ' '));
  // Out-of-range percents neither run past the bar nor below it.
  ProgressBar(screen_, 250, 11, 17, bar, scale);
  EXPECT_EQ(Bar(), std::string(50, '\xDB'));
  // Column 66 is the first one past the 50 cells, which end at 65.
  EXPECT_EQ(console_->row_text(11).substr(66, 1), " ");
}

TEST(SummalogProgressPercent, RoundedToTheEvenNeighbour) {
  EXPECT_EQ(CategoryPercent(1, 3), 33);
  EXPECT_EQ(CategoryPercent(2, 3), 67);
  EXPECT_EQ(CategoryPercent(3, 3), 100);
  EXPECT_EQ(CategoryPercent(1, 8), 12);  // 12.5
  EXPECT_EQ(CategoryPercent(3, 8), 38);  // 37.5
  EXPECT_EQ(CategoryPercent(1, 40), 2);  // 2.5
  for (int k = 1; k <= 100; ++k) EXPECT_EQ(CategoryPercent(k, 100), k);
  EXPECT_EQ(CategoryPercent(1, 0), 0);
}

TEST_F(SummalogProgress, WindowOverTheSavedScreenAndBackAgain) {
  // A different letter on each row makes a row restored to the wrong place show up.
  for (int r = 0; r < 25; ++r) console_->WriteAt(r, 0, std::string(80, static_cast<char>('A' + r)), 0x07);
  const std::string before = SaveScreen(*console_);
  const std::int64_t started = clock_.MonotonicMicros();
  {
    ProgressWindow window(screen_, "C:\\ZORV\\ALLFILES.TXT", 3);
    window.Category(1);
    EXPECT_EQ(console_->row_text(8).substr(13, 55),
              cp437<"╔">().str() + std::string(53, '\xCD') + cp437<"╗">().str());
    EXPECT_EQ(console_->row_text(9).substr(15, 42), " Adding Categories to C:\\ZORV\\ALLFILES.TXT");  // from column 16
    EXPECT_EQ(console_->cell(9, 20).attr, 0x1F);
    EXPECT_EQ(console_->row_text(10).substr(16, 50), kScale);
    EXPECT_EQ(console_->cell(15, 69).attr, 0x08);  // the shadow on the right, below
    window.Category(2);
    window.Category(3);
    EXPECT_EQ(Bar(), std::string(50, '\xDB'));
    window.Close();
  }
  EXPECT_EQ(SaveScreen(*console_), before);
  // Fewer than 4 categories: the full bar stays for half a second.
  EXPECT_GE(clock_.MonotonicMicros() - started, 500000);

  // A failure on the way puts the screen back too, without the wait.
  const std::int64_t again = clock_.MonotonicMicros();
  {
    ProgressWindow window(screen_, "X", 10);
    window.Category(1);
  }
  EXPECT_EQ(SaveScreen(*console_), before);
  EXPECT_LT(clock_.MonotonicMicros() - again, 500000);
}

}  // namespace
}  // namespace summalog
