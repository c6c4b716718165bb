/*
 * Reads and writes a list of name and count pairs as comma-separated text. PairReader draws two
 * items at a time from one item stream, so a pair may cross a line end; CountListWriter puts out
 * one record per line, and ReadsBack tells beforehand whether a name would survive the return
 * trip.
 */
#include "tally/count_list.h"

namespace tally {

platform::ItemOptions PairItemOptions() {
  platform::ItemOptions options;
  options.delimiters = ",";
  options.quotes = true;
  options.ctrl_z_ends = true;
  options.empty_line_is_item = false;
  return options;
}

PairReader::PairReader(std::string_view bytes) : items_(bytes, PairItemOptions()) {}

PairReader::Result PairReader::Next(std::string& first, std::string& second) {
  if (!items_.NextText(first)) return Result::kEnd;
  // The stream ended between name and count: `first` already holds the lone name, and the pair is
  // not counted.
  if (!items_.NextText(second)) return Result::kUnpaired;
  ++pairs_;
  return Result::kPair;
}

std::string CountRecordLine(std::string_view name, std::string_view count) {
  std::string line;
  // The 3 are the comma, CR and LF.
  line.reserve(name.size() + count.size() + 3);
  line += name;
  line += ',';
  line += count;
  line += "\r\n";
  return line;
}

bool ReadsBack(std::string_view name) {
  // Each of these would end the item, or the whole text, in the middle of the name.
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
