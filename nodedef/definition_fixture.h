// Test fixtures shared by the node definition tests: a full definition file whose kept items
// show their PCBOARD.DAT lines, written one item per line or all on one line, and the screen's
// text lines.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "nodedef/definition.h"
#include "platform/testing/board.h"

namespace nodedef::testing {

class DefinitionFixture {
 public:
  DefinitionFixture() {
    for (int k = 1; k <= kPlanItems; ++k)
      items_[static_cast<std::size_t>(k)] =
          PlanType(k) == ItemType::kText ? "T" + std::to_string(k) : std::to_string(k);
    const std::pair<int, const char*> kept[] = {
        {5, "  Ann  "},  // blanks around an unquoted text go
        {6, "\"de la Moor\""},
        {7, "0"},
        {25, "C:\\ZORV\\USERS"},
        {30, "9600"},
        {35, "c:\\zorv\\zorv.bat"},
        {37, "C:\\ZORV\\MSGS\\MAIN"},
        {38, "c:\\zorv\\main\\users"},
        {39, "C:\\ZORV\\MAIN\\USERS.INF"},
        {41, "C"},
        {43, "C:\\ZORV\\CNAMES"},
        {44, "YES"},
        {64, "3"},
        {65, "-1"},
        {69, "8"},
        {71, " 20 "},  // blanks around a number go
        {76, "21"},
        {77, "+22"},
        {78, "23"},
        {80, "24"},
        {82, "25"},
        {72, "C:\\ZORV\\HELP\\"},
        {84, "C:\\ZORV\\GEN\\"},
        {100, ""},  // an empty integer reads 0
        {102, "9"},
        {109, "125"},
        {134, "1.5"},
        {137, "\"Quiet Harbor, bbs\""},
        {141, "C:\\ZORV\\PWRD"},
        {153, "C:\\ZORV\\MAIN\\"},
        {154, "DAT"},
        {171, "C:\\ZORV\\NEWASK"},
        {193, "0"},
        {221, "DOOR.SYS"},
        {222, "5"},
        {226, "C:\\ZORV\\NEWUSER.TXT"},
        {238, "1"},
        {239, "0"},
        {257, "300"},
        {261, ""},
        {264, "PCBH1"},
        {265, "C:\\ZORV\\DOORS\\"},
        {276, "8"},
        {280, "C:\\ZORV\\SCRIPT"},
        {291, "0"},
        {306, "C:\\ZORV\\BLT.LST"},
        {308, "1"},
    };
    for (const auto& [k, text] : kept) Set(k, text);
  }

  // Item k as it stands in the file (quotes included).
  void Set(int k, std::string file_text) { items_[static_cast<std::size_t>(k)] = std::move(file_text); }

  // The first `count` items, each on a line of its own.
  std::string OnePerLine(int count = kPlanItems) const {
    std::string bytes;
    for (int k = 1; k <= count; ++k) bytes += items_[static_cast<std::size_t>(k)] + "\r\n";
    return bytes;
  }
  // All items on one line, joined by commas.
  std::string OneLine() const {
    std::string bytes;
    for (int k = 1; k <= kPlanItems; ++k) {
      if (k > 1) bytes += ',';
      bytes += items_[static_cast<std::size_t>(k)];
    }
    return bytes + "\r\n";
  }

 private:
  std::array<std::string, kPlanItems + 1> items_;
};

inline std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// What the screen showed: the lines scrolled away, then the rows of the screen, trailing blanks
// and empty rows at the end removed.
inline std::vector<std::string> ScreenLines(platform::testing::TestBoard& board) {
  std::vector<std::string> lines;
  for (const std::string& line : board.screen().scrolled_lines()) lines.push_back(TrimRight(line));
  for (int row = 0; row < platform::console::Console::kRows; ++row)
    lines.push_back(TrimRight(board.machine().console().row_text(row)));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace nodedef::testing
