/*
 * Turns the lines of a configuration file into a Settings object in one pass, top to bottom. Each
 * line is matched against kKeys, and what stands behind the key is trimmed, usually upper-cased,
 * and stored by the branch for that key. Line order matters: later lines overwrite plain values,
 * and FILESSINCE looks at whether DATESORT has already been met. Doubtful lines add a warning and
 * do not stop the reading.
 */
#include "summalog/config.h"

#include <algorithm>

#include "platform/text.h"
#include "summalog/texts.h"

namespace summalog {

namespace {

// Only the line's side is upper-cased, so a key in kKeys with a small letter would match no line.
bool StartsWithKey(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (platform::AsciiUpper(line[i]) != key[i]) return false;
  return true;
}

// A number setting as a 16-bit integer holds it.
int Number16(std::string_view text) {
  return static_cast<int>(std::clamp<std::int64_t>(ReadNumber(text), -32768, 32767));
}

}  // namespace

std::string TrimValue(std::string_view text) { return std::string(platform::TrimBlanks(text)); }

std::string TrimUpper(std::string_view text) { return platform::AsciiUpper(platform::TrimBlanks(text)); }

void ReadConfiguration(std::span<const std::string> lines, int today, Settings& s,
                       std::vector<std::string>* warnings) {
  int number = 0;
  for (const std::string& line : lines) {
    ++number;
    // The cast keeps bytes from 0x80 up above 'A' where char is signed; they then go to the key
    // search like other text.
    if (line.empty() || static_cast<unsigned char>(line[0]) < 'A') continue;
    std::string_view key;
    for (std::string_view k : kKeys)
      if (StartsWithKey(line, k)) {
        key = k;
        break;
      }
    const std::string word = line.substr(0, line.find(' '));
    auto warn = [&](const std::string& what) {
      if (warnings != nullptr) warnings->push_back("line " + std::to_string(number) + ": " + word + what);
    };
    if (key.empty()) {
      if (platform::IsAsciiLetter(line[0])) warn(" is not a key; the line is ignored");
      continue;
    }
    if (line.size() > key.size() && line[key.size()] != ' ') warn(" is read as " + std::string(key));
    const std::string_view value = std::string_view(line).substr(key.size());
    if (key == "WORKDIR") {
      s.work_dir = TrimUpper(value);
      // An empty value is tested first because back() needs at least one character.
      if (s.work_dir.empty() || s.work_dir.back() != '\\') s.work_dir += '\\';
    } else if (key == "CATDIR") {
      s.category_file = TrimUpper(value);
    } else if (key == "FMSDIR") {
      s.fms_list = TrimUpper(value);
    } else if (key == "INCLUDECAT") {
      s.include.push_back(TrimUpper(value));
    } else if (key == "DATESORT") {
      s.date_sort = true;
    } else if (key == "FILESSINCE") {
      // With today 34000 and a value of 30 the cutoff becomes 33970; without an earlier DATESORT
      // line both fields stay as they are.
      if (s.date_sort) {
        s.files_since = Number16(value);
        s.cutoff = today - s.files_since;
      }
    } else if (key == "HEADERFILE") {
      s.header_file = TrimUpper(value);
    } else if (key == "DIRECTORY") {
      s.directory_file = TrimUpper(value);
    } else if (key == "FMSLEN") {
      s.fms_len = Number16(TrimUpper(value));
    } else if (key == "ADTIMENUM") {
      s.ad_time_num = Number16(TrimUpper(value));
    } else if (key == "OUTPUTFILE") {
      s.output_file = TrimUpper(value);
    } else if (key == "ZIPITUP") {
      // Only YES has an effect, so a later ZIPITUP NO leaves the switch on.
      if (TrimUpper(value) == "YES") s.zip = true;
    } else if (key == "ZIPNAME") {
      s.zip_name = TrimUpper(value);
    } else if (key == "INCLUDEINZIP") {
      s.include_in_zip = TrimUpper(value);
    } else if (key == "KILLOUTPUTFILE") {
      if (TrimUpper(value) == "YES") s.kill_output = true;
    } else if (key == "OFFLINE") {
      if (TrimUpper(value) == "YES") s.offline = true;
    } else if (key == "OFFINFO") {
      s.off_info = TrimValue(value);
    }
  }
}

}  // namespace summalog
