/*
 * Small text helpers that keep no state between calls. Positions passed in or out count from 1,
 * which leaves 0 free to mean none, while the code inside indexes from 0. SplitPath builds on the
 * others: it upper-cases, strips trailing backslashes and finds the last backslash through them.
 */
#include "listward/common.h"

#include "platform/console/console.h"
#include "platform/text.h"

namespace listward {

void TrimBoth(std::string& text) { platform::TrimBlanksInPlace(text); }

std::string Trimmed(std::string_view text) {
  std::string copy(text);
  TrimBoth(copy);
  return copy;
}

void StripTrailing(std::string& text, char c) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == c) --end;
  text.resize(end);
}

std::string Upper(std::string_view text) {
  std::string out(text);
  // Bytes above 127 stay as they are, whatever the locale.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

void SplitPath(std::string& spec, std::string& directory, std::string& name, std::string& extension,
               bool normalise) {
  // The three results must not be the same string as spec, because clearing them would empty it.
  spec = Upper(spec);
  StripTrailing(spec, '\\');
  directory.clear();
  name.clear();
  extension.clear();
  if (spec.empty()) return;

  int last = 0;
  int count = 0;
  CountOccurrences(spec, "\\", last, count);
  std::size_t name_start = 0;  // from 0
  if (count == 0) {
    if (spec.size() >= 2 && spec[1] == ':') {
      directory = spec.substr(0, 1);
      name_start = 2;
    }
  } else {
    // The position counts from 1, so it is also the index just behind the backslash:
    // C:\FILES\ARJ.EXE gives 9, thus eight characters of directory and a name from index 9.
    directory = spec.substr(0, static_cast<std::size_t>(last - 1));
    name_start = static_cast<std::size_t>(last);
    // C:\X.ZIP lies in C:\ and \X.ZIP in \, not in "C:" and "".
    if (count == 1) directory += '\\';
  }

  const std::string_view file(std::string_view(spec).substr(name_start));
  // The first dot parts the name: README.HTML gives README and HTM, A.B.C gives A and B.C.
  const std::size_t dot = file.find('.');
  if (dot == std::string_view::npos) {
    name = std::string(file);
  } else {
    name = std::string(file.substr(0, dot));
    if (dot + 1 < file.size()) extension = std::string(file.substr(dot + 1, 3));
  }

  if (normalise) {
    // One character other than a backslash can only be the drive taken in the branch without
    // backslashes.
    if (directory.size() == 1 && directory != "\\") directory += ':';
    if (directory.find('\\') != std::string::npos && directory.back() != '\\') directory += '\\';
    if (!extension.empty()) extension = "." + extension;
  }
}

void CountOccurrences(std::string_view text, std::string_view pattern, int& last_position, int& count) {
  last_position = 0;
  count = 0;
  if (pattern.empty()) return;
  // Moves on by one, not by the pattern's length, to catch overlaps: AA in AAA gives 2
  // occurrences, the last at 2.
  for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, at + 1)) {
    ++count;
    last_position = static_cast<int>(at) + 1;
  }
}

int SkipCharacters(std::string_view text, int start, std::string_view set) {
  if (start < 1) start = 1;
  for (std::size_t i = static_cast<std::size_t>(start) - 1; i < text.size(); ++i)
    if (set.find(text[i]) == std::string_view::npos) return static_cast<int>(i) + 1;
  return 0;
}

void PrintBlankLines(platform::console::Console& console, int count) {
  for (int i = 0; i < count; ++i) console.PrintLine("");
}

std::string CountText(long long n) {
  std::string text = std::to_string(n);
  // Zero counts as unsigned here: 0 becomes " 0 ", while -5 becomes "-5 ".
  if (n >= 0) text = " " + text;
  text += ' ';
  return text;
}

}  // namespace listward
