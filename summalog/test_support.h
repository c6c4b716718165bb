// Test helpers of SUMMALOG: FMS list lines (built by the FMS line's test support), the list's
// boxes, the screen's lines, and the names stored in a ZIP archive. Included by tests only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostfiles/fms_test_support.h"
#include "platform/cp437.h"
#include "platform/testing/board.h"

namespace summalog::testing {

using platform::cp437;

// An FMS file entry line with the count and the category code apart.
inline std::string Fms(std::string_view name, std::string_view size, std::string_view date, std::string_view description,
                       std::string_view count, std::string_view code, int width = 46) {
  return fms::testing::Entry(name, size, date, description, std::string(count) + std::string(code), width);
}

// A header or extended description line; SUMMALOG's lists mostly carry the count field.
inline std::string Marked(std::string_view text, bool with_count = true, int width = 46) {
  return fms::testing::Marked(text, with_count, width);
}

inline std::string Repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// The list's boxes.
inline std::string DoubleTop() { return cp437<"╔">().str() + Repeat(cp437<"═">(), 77) + cp437<"╗">().str(); }
inline std::string DoubleBottom() { return cp437<"╚">().str() + Repeat(cp437<"═">(), 77) + cp437<"╝">().str(); }
// A row of a double box: `left` blanks, the text, blanks to 77.
inline std::string Row(int left, std::string_view text) {
  std::string inner = std::string(static_cast<std::size_t>(left), ' ') + std::string(text);
  inner.resize(77, ' ');
  return cp437<"║">().str() + inner + cp437<"║">().str();
}
inline std::vector<std::string> ColumnBox(bool with_count) {
  return {cp437<"┌">().str() + Repeat(cp437<"─">(), 77) + cp437<"┐">().str(),
          with_count ? cp437<"│ Filename     Size   Date           Description                   Times DL'd │">().str()
                     : cp437<"│ Filename     Size   Date               Description                          │">().str(),
          cp437<"└">().str() + Repeat(cp437<"─">(), 77) + cp437<"┘">().str()};
}

// An entry line of the list: name (13), size column, date and blank (9), the description
// padded to `width`, the count column.
inline std::string Out(std::string_view name, std::string_view size_column, std::string_view date,
                       std::string_view description, std::string_view count = "", int width = 46) {
  std::string line(name);
  line.resize(13, ' ');
  std::string d(description);
  d.resize(static_cast<std::size_t>(width), ' ');
  return line + std::string(size_column) + std::string(date) + " " + d + std::string(count);
}

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  return bytes;
}

// Every line the console showed: those that scrolled off, then the screen's rows down to the
// last one with text, trailing blanks removed.
inline std::vector<std::string> ScreenLines(platform::testing::TestBoard& board) {
  std::vector<std::string> lines = board.screen().scrolled_lines();
  std::vector<std::string> rows;
  for (int r = 0; r < 25; ++r) {
    std::string row = board.machine().console().row_text(r);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  lines.insert(lines.end(), rows.begin(), rows.end());
  return lines;
}

// The member names of a ZIP archive's central directory, in order.
inline std::vector<std::string> ZipNames(std::string_view zip) {
  std::vector<std::string> names;
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8);
  };
  for (std::size_t at = zip.find("PK\x01\x02"); at != std::string_view::npos && at + 46 <= zip.size();
       at = zip.find("PK\x01\x02", at + 46)) {
    const std::size_t n = u16(at + 28);
    names.emplace_back(zip.substr(at + 46, n));
  }
  return names;
}

}  // namespace summalog::testing
