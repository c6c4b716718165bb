// SUMMALOG's screen services while it writes the list: the whole text screen saved and put
// back, the progress window with its percentage bar, and the bar itself.
#pragma once

#include <string>

#include "dirscreen/screen.h"
#include "platform/console/console.h"

namespace summalog {

// The 80 x 25 screen's 4000 bytes, at B000h when the BIOS reports video mode 7, else at B800h.
std::string SaveScreen(platform::console::Console& console);
void RestoreScreen(platform::console::Console& console, const std::string& saved);

// The scale shown above the bar.
inline constexpr std::string_view kScale = "0%       20%       40%       60%       80%    100%";

// Shows the scale at (row, column) and the bar below it filled to `percent` (0-100): 50 cells,
// each 2 per cent, "▌" half full, "█" full. The scale and an empty bar are drawn first when the
// scale is not shown yet or the percent is 0; the bar only grows between calls.
void ProgressBar(dirscreen::Screen& screen, int percent, int row, int column, int bar_attribute,
                 int scale_attribute);

// The percent after category k of n: 100 / n x k rounded, an exact half to the even neighbour.
int CategoryPercent(int k, int n);

// The progress window over the saved screen: opened at construction, the screen put back by
// Close (after half a second when fewer than 4 categories went by, so the full bar is seen) or,
// on a failure, at destruction.
class ProgressWindow {
 public:
  ProgressWindow(dirscreen::Screen& screen, std::string output_name, int categories);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // Category k (from 1) of n is being written.
  void Category(int k);
  void Close();

 private:
  dirscreen::Screen& screen_;
  std::string output_name_;
  int categories_;
  std::string saved_;
  int saved_row_ = 0, saved_column_ = 0;
  bool open_ = false;
};

}  // namespace summalog
