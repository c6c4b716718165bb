#include "hostfiles/count_list.h"

namespace tally {

platform::ItemOptions PairItemOptions() {
  platform::ItemOptions options;
  options.delimiters = ",";
  options.quotes = true;
  options.ctrl_z_ends = true;
  // Empty lines never reach the reader (WithoutEmptyLines), so every line end it sees closes an
  // item, the empty one behind a trailing comma included.
  options.empty_line_is_item = true;
  return options;
}

std::string WithoutEmptyLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::string text;
  text.reserve(bytes.size() + 1);
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  while (at < size) {
    // The lines are short: one look at each byte finds the line's end and whether it is blank.
    std::size_t end = at;
    bool blank = true;
    for (; end < size && bytes[end] != '\r' && bytes[end] != '\n'; ++end) blank = blank && bytes[end] == ' ';
    if (!blank) {
      text += bytes.substr(at, end - at);
      text += '\n';
    }
    // CR LF, LF and a lone CR each end a line.
    at = end;
    if (at < size && bytes[at] == '\r') ++at;
    if (at < size && bytes[at] == '\n') ++at;
  }
  return text;
}

PairReader::PairReader(std::string_view bytes)
    : text_(WithoutEmptyLines(bytes)), items_(text_, PairItemOptions()) {}

PairReader::Result PairReader::Next(std::string& first, std::string& second) {
  if (!items_.NextText(first)) return Result::kEnd;
  if (!items_.NextText(second)) return Result::kUnpaired;
  ++pairs_;
  return Result::kPair;
}

std::string CountRecordLine(std::string_view name, std::string_view count) {
  std::string line;
  line.reserve(name.size() + count.size() + 3);
  line += name;
  line += ',';
  line += count;
  line += "\r\n";
  return line;
}

bool ReadsBack(std::string_view name) {
  if (name.find_first_of(",\r\n\x1A") != std::string_view::npos) return false;
  const std::size_t first = name.find_first_not_of(' ');
  return first == std::string_view::npos || name[first] != '"';
}

CountListWriter::CountListWriter(platform::dos::Dos& dos, std::string_view name) : file_(dos, name) {}

void CountListWriter::Write(std::string_view name, std::string_view count) {
  file_.Write(CountRecordLine(name, count));
  ++records_;
}

}  // namespace tally
