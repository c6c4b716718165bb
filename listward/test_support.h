// Small builders shared by LISTWARD's list tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console/console.h"
#include "platform/testing/board.h"

namespace listward::test_support {

// A text cut or blank-padded to a width.
inline std::string Pad(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// A file's date, at ten in the morning.
constexpr platform::DateTime Day(int year, int month, int day) { return {year, month, day, 10, 0, 0, 0, 0}; }

// The CR LF lines of a file's bytes.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Every line a run showed: those scrolled away, then the screen as it was left, without
// trailing blanks or the empty rows below the last line.
inline std::vector<std::string> ScreenLines(platform::testing::TestBoard& board) {
  std::vector<std::string> lines = board.screen().scrolled_lines();
  auto& console = board.machine().console();
  int last = platform::console::Console::kRows - 1;
  auto row = [&](int r) {
    std::string text = console.row_text(r);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  while (last >= 0 && row(last).empty()) --last;
  for (int r = 0; r <= last; ++r) lines.push_back(row(r));
  return lines;
}

}  // namespace listward::test_support
