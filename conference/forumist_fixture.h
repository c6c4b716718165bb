// Shared pieces of FORUMIST's tests: conference lines, key scripts and screen reading on a
// temporary board with a headless console.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conference/session.h"
#include "platform/console/console.h"
#include "platform/testing/board.h"

namespace forumist::testing {

namespace keys = platform::console::keys;
using platform::console::Key;
using platform::testing::TestBoard;

// A conference line of ten fields (without its line end).
inline std::string Line(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  return line;
}

// A well-formed conference whose users and message files lie in C:\ZORV\MAIL.
inline std::string Conference(int number, const std::string& name, const std::string& description) {
  const std::string n = std::to_string(number);
  return Line({n, name, "", "10", "10", "U", "N", "C:\\ZORV\\MAIL\\C" + n + "U.DAT", "C:\\ZORV\\MAIL\\C" + n + "M.DAT",
               description});
}

// A screen row of the console as it stands, from 1, without its trailing blanks.
inline std::string Row(TestBoard& board, int row) {
  std::string text = board.machine().console().row_text(row - 1);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The attribute of the cell at (row, column), both from 1.
inline int Attr(TestBoard& board, int row, int column) {
  return board.machine().console().cell(row - 1, column - 1).attr;
}
inline char Char(TestBoard& board, int row, int column) {
  return static_cast<char>(board.machine().console().cell(row - 1, column - 1).ch);
}

// The last snapshot taken at a key wait.
inline const std::vector<std::string>& LastSnapshot(TestBoard& board) {
  const auto& all = board.screen().snapshots();
  static const std::vector<std::string> none(25);
  return all.empty() ? none : all.back();
}

// Whether some snapshot shows `text` on `row` (from 1) exactly.
inline bool Shown(TestBoard& board, int row, const std::string& text) {
  for (const auto& snapshot : board.screen().snapshots())
    if (snapshot[static_cast<std::size_t>(row - 1)] == text) return true;
  return false;
}

}  // namespace forumist::testing
