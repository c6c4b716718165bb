/*
 * Copies the text screen byte by byte between video memory and a string, and draws a percentage
 * bar that keeps no state of its own: each call reads the screen to learn what an earlier one
 * drew. The window joins the two. It saves the screen and cursor before drawing its frame, brings
 * the bar up to date for each category, and puts the saved image back once, through Close or the
 * destructor.
 */
#include "summalog/progress.h"

#include <algorithm>
#include <chrono>

#include "dirscreen/window.h"
#include "platform/console/bios_data.h"
#include "platform/cp437.h"

namespace summalog {

namespace {

namespace bios = platform::console::bios;

constexpr std::uint16_t kScreenBytes = 4000;
constexpr std::uint8_t kHalfCell = 0xDD;  // ▌
constexpr std::uint8_t kFullCell = 0xDB;  // █
constexpr int kBarCells = 50;

std::uint16_t ScreenSegment(platform::console::Console& console) {
  return console.PeekByte(bios::kDataSegment, bios::kVideoMode) == bios::kMonoMode ? bios::kMonoSegment
                                                                                    : bios::kColourSegment;
}

}  // namespace

std::string SaveScreen(platform::console::Console& console) {
  const std::uint16_t segment = ScreenSegment(console);
  std::string saved(kScreenBytes, '\0');
  for (std::uint16_t i = 0; i < kScreenBytes; ++i) saved[i] = static_cast<char>(console.PeekByte(segment, i));
  return saved;
}

void RestoreScreen(platform::console::Console& console, const std::string& saved) {
  const std::uint16_t segment = ScreenSegment(console);
  // A shorter image restores just its own leading bytes, and a longer one stops at the screen's
  // end.
  const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(saved.size(), kScreenBytes));
  for (std::uint16_t i = 0; i < n; ++i) console.PokeByte(segment, i, static_cast<std::uint8_t>(saved[i]));
}

void ProgressBar(dirscreen::Screen& screen, int percent, int row, int column, int bar_attribute,
                 int scale_attribute) {
  platform::console::Console& console = screen.console();
  percent = std::clamp(percent, 0, 100);
  const auto at = [&](int r, int c) { return console.cell(r - 1, c - 1).ch; };
  // The scale's first character marks it as already drawn; 0 forces a redraw because the loop
  // below never clears a cell.
  if (at(row, column) != '0' || percent == 0) {
    console.ShowCursor(false);
    screen.PrintAt(kScale, row, column, scale_attribute);
    screen.PrintAt(std::string(kBarCells, ' '), row + 1, column, bar_attribute);
  }
  for (int i = 1; i <= percent; ++i) {
    // An odd step puts a half block in a new cell and the next even step fills that same cell: 33
    // leaves column + 16 half full, 34 completes it.
    const int cell = i % 2 == 1 ? column + i / 2 : column + i / 2 - 1;
    if (at(row + 1, cell) == kFullCell) continue;
    console.ShowCursor(false);
    screen.PrintAt(std::string(1, static_cast<char>(i % 2 == 1 ? kHalfCell : kFullCell)), row + 1, cell,
                   bar_attribute);
  }
}

int CategoryPercent(int k, int n) {
  if (n <= 0) return 0;
  const long long scaled = 100LL * k;
  long long q = scaled / n;
  // Comparing twice the remainder with n keeps the rounding in integers: 3 of 8 gives 37 rest 4, a
  // tie on an odd 37, so 38.
  const long long twice_rest = 2 * (scaled % n);
  if (twice_rest > n || (twice_rest == n && q % 2 == 1)) ++q;
  return static_cast<int>(q);
}

ProgressWindow::ProgressWindow(dirscreen::Screen& screen, std::string output_name, int categories)
    : screen_(screen), output_name_(std::move(output_name)), categories_(categories) {
  platform::console::Console& console = screen_.console();
  saved_ = SaveScreen(console);
  saved_row_ = console.CsrLin();
  saved_column_ = console.Pos();
  open_ = true;
  dirscreen::WindowFrame(screen_, 10, 15, 14, 67, 2, dirscreen::MakeColor(15, 1), -1, -3, 14, "");
}

ProgressWindow::~ProgressWindow() {
  if (!open_) return;
  RestoreScreen(screen_.console(), saved_);
  screen_.console().Locate(saved_row_, saved_column_);
}

void ProgressWindow::Category(int k) {
  platform::console::Console& console = screen_.console();
  console.Locate(10, 16);
  console.Color(15, 1);
  console.PrintLine(" Adding Categories to " + output_name_);
  ProgressBar(screen_, CategoryPercent(k, categories_), 11, 17, dirscreen::MakeColor(4, 0),
              dirscreen::MakeColor(14, 1));
}

void ProgressWindow::Close() {
  if (!open_) return;
  if (categories_ < 4) screen_.console().Sleep(std::chrono::milliseconds(500));
  RestoreScreen(screen_.console(), saved_);
  // Keeps the destructor from restoring again over later output. Unlike the destructor, Close does
  // not move the cursor back.
  open_ = false;
}

}  // namespace summalog
