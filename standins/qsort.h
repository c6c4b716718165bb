// QSORT: sorts a text file in place by column keys. The records are the file's lines, each kept
// byte for byte with its own line end; only their order changes.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace standins::qsort {

// One key "/[+|-]column[:length][Y]": the bytes from `column` (from 1), `length` of them or to the
// end of the line; descending with "-"; Y: the field starts with a two-digit year, 80-99 being
// 19xx and ordered before 00-79 (20xx).
struct SortKey {
  std::size_t column = 1;
  std::size_t length = 0;  // 0: to the end of the line
  bool descending = false;
  bool year = false;
  friend bool operator==(const SortKey&, const SortKey&) = default;
};

// Parses one key; false for anything that is not exactly a key.
bool ParseKey(std::string_view text, SortKey& key);

// A text taken apart: the records (each with its line end) and what stays after them: an
// unterminated last line, and everything from the first Ctrl-Z on.
struct Records {
  std::vector<std::string_view> lines;
  std::string_view tail;
};
Records SplitRecords(std::string_view bytes);

// The line without its line end (CR LF or LF).
std::string_view Content(std::string_view record);

// <0, 0 or >0 as line a (without its line end) sorts before, with or after line b by the keys in
// priority order (no keys: the whole lines ascending). Bytes compare unsigned; a field cut short by the line's end sorts
// before a longer one it begins.
int Compare(std::string_view a, std::string_view b, std::span<const SortKey> keys);

// The bytes of the text sorted (stable): records in key order, the tail after them.
std::string Sort(std::string_view bytes, std::span<const SortKey> keys);

// Exit codes.
inline constexpr int kSorted = 0;
inline constexpr int kBadCommand = 1;  // no file named, or a key that is not a key
inline constexpr int kFileFailed = 2;  // the file could not be read or rewritten

// The program: args are the command line's words after the program name, the file a DOS path
// on `dos`. Returns the exit code; `error` gets one line when the run fails, and the file is
// then as it was. The sorted file is written beside the old one and renamed over it, flushed
// first, unless it is the caller's private work file, named in `work_file` (the variable
// platform::dos::kWorkFileVariable): that one is emptied and written anew in its place,
// unflushed, which a failure or a kill may leave short (the front of the sorted records) for the
// caller to remove.
int Run(std::span<const std::string> args, platform::dos::Dos& dos, std::string& error,
        std::string_view work_file = {});

}  // namespace standins::qsort
