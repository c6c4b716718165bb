/*
 * Cuts an input into the pieces a target writes to files or passes as arguments, and keeps the
 * board they go to. The pieces are copies, independent of the input's bytes. The board outlives
 * each call, so every target takes it afresh before writing its files.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace zorv_fuzz {

std::vector<std::string> Parts(std::string_view bytes, std::size_t count) {
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    const std::size_t mark = bytes.find(kPartMark);
    if (mark == std::string_view::npos) break;
    parts.emplace_back(bytes.substr(0, mark));
    bytes.remove_prefix(mark + kPartMark.size());
  }
  parts.emplace_back(bytes);
  // Pads with empty strings, so callers index up to count - 1 unchecked: "a", a mark and "b" with
  // count 3 give "a", "b", "".
  parts.resize(count);
  return parts;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    // Without a further blank, npos is clipped to the size, so the last word ends with the text.
    const std::size_t blank = std::min(text.find(' ', at), text.size());
    if (blank > at) words.emplace_back(text.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

platform::testing::TestBoard& FreshBoard() {
  // No stand-in folder: a target never starts a program.
  static std::unique_ptr<platform::testing::TestBoard> board;
  if (!board) {
    // Nor a host drive: nothing an input names can reach the host's files.
    platform::testing::BoardOptions options = platform::testing::InZorv();
    options.host_drive = false;
    board = std::make_unique<platform::testing::TestBoard>(options, "");
  } else {
    board->Reset();
  }
  return *board;
}

void Crash(std::string_view what, std::string_view detail) {
  // The precisions bound the printing, as a string_view need not end in a null.
  std::fprintf(stderr, "==fuzz== %.*s escaped: %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

}  // namespace zorv_fuzz
