// FETCHLST: turns the file requests recorded in a log ("File Request (" name ")") into a download
// count list for TALLYUP, one line name + ",1" per request, each name first translated through
// the magic name file.
//
//   FETCHLST /infile /outfile /magicfile
//
// The list is written beside its place and renamed in when the log has been read to its end; a
// failure leaves an earlier list as it was.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "platform/machine.h"

namespace fetchlst {

inline constexpr int kFailureExitCode = 1;
inline constexpr std::string_view kUsage = "FETCHLST /infile /outfile /magicfile";
inline constexpr std::string_view kRequestMark = "File Request (";

// A failure found by the program: the run ends, main reports `what()` in one line on stderr and
// exits non-zero, and the list is left as it was.
class Stop : public std::runtime_error {
 public:
  explicit Stop(const std::string& what) : std::runtime_error(what) {}
};

struct Arguments {
  std::string text;  // the command tail from its first "/"
  std::string infile;
  std::string outfile;
  std::string magicfile;
};

// The argument text and the first three arguments (the pieces between one "/" and the next,
// blanks trimmed; missing ones empty), or none when the tail holds no "/".
std::optional<Arguments> ParseTail(std::string_view tail);

// The name a request line asks for: the text behind the first "File Request (" up to the ")"
// after it. `found` is false for a line without the mark; a mark without ")" gives no name.
std::optional<std::string> RequestedName(std::string_view line, bool& found);

// The magic name file's records, applied in file order: each record whose magic name equals the
// name so far (exactly) turns it into its file name, and the records after it see the new name.
class MagicNames {
 public:
  // Throws Stop when the last record lacks its file name.
  static MagicNames Parse(std::string_view bytes, std::string_view file_name);
  std::string Translate(std::string name) const;
  std::size_t size() const { return records_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> records_;
  // For each magic name, the numbers of its records in file order: a name goes from record to
  // record of its own name only, never through the others.
  std::unordered_map<std::string, std::vector<std::size_t>> by_name_;
};

int run(std::span<const std::string> args, platform::Machine& machine);

}  // namespace fetchlst
