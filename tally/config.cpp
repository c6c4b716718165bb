/*
 * Loads the first lines of a configuration file and turns number fields into values by BASIC's
 * rules. ReadConfigLines takes the bytes from ReadWhole, splits them and keeps the lines asked
 * for, or reports that there are too few. Val answers 0 for text it cannot read, while Cint has a
 * separate answer for a number out of range, so the two are checked differently.
 */
#include "tally/config.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/dos/file.h"
#include "platform/text.h"

namespace tally {

// The number's extent is scanned by hand and only that part goes to strtod, which would otherwise
// also accept forms such as "inf" or "0x10"; the latter reads as 0 here.
double Val(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::size_t start = i;
  auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (digit(i)) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  if (digits == 0) return 0;
  std::size_t end = i;
  // The exponent counts only with a digit behind it: "1E" stays 1, and "1D2" is 100.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (digit(j)) {
      while (digit(j)) ++j;
      end = j;
    }
  }
  std::string number(text.substr(start, end - start));
  // strtod does not know the D exponent, so it is respelt as E.
  for (char& c : number)
    if (c == 'D' || c == 'd') c = 'E';
  const double value = std::strtod(number.c_str(), nullptr);
  // Too large a number such as 1e400 comes back as infinity and is turned into 0.
  return std::isfinite(value) ? value : 0;
}

std::optional<int> Cint(double value) {
  const double rounded = std::nearbyint(value);  // the default rounding: to nearest, ties to even
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
  // The range applies after rounding: 32767.4 passes, 32767.5 becomes 32768 and does not.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
  return static_cast<int>(rounded);
}

bool IsNone(std::string_view line) { return platform::AsciiUpper(platform::TrimBlanks(line)) == "NONE"; }

std::string ReadWhole(platform::dos::Dos& dos, std::string_view name, std::uint8_t mode) {
  platform::dos::File file = platform::dos::File::Open(dos, name, mode);
  std::string bytes;
  // Read straight into the text, sized for the file as it is now; a file that grows meanwhile
  // is read to its end all the same.
  std::size_t had = 0;
  // The spare byte leaves room for the final read that returns 0, so a file of unchanged size
  // needs no growing.
  bytes.resize(std::max<std::size_t>(file.Size(), 1) + 1);
  for (;;) {
    // Growing comes before the read so that at least one byte is asked for; a result of 0 is taken
    // as the end.
    if (had == bytes.size()) bytes.resize(bytes.size() * 2);
    const std::size_t n = file.Read(bytes.data() + had, bytes.size() - had);
    if (n == 0) break;
    had += n;
  }
  bytes.resize(had);
  file.Close();
  return bytes;
}

std::optional<std::vector<std::string>> ReadConfigLines(platform::dos::Dos& dos, std::string_view name,
                                                        std::uint8_t mode, std::size_t count) {
  const std::string bytes = ReadWhole(dos, name, mode);
  std::vector<std::string> lines = platform::dos::SplitTextLines(bytes);
  // This must precede the resize, which would pad a short file with empty lines and hide the
  // missing ones.
  if (lines.size() < count) return std::nullopt;
  lines.resize(count);
  return lines;
}

}  // namespace tally
