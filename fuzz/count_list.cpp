// The download count list reader: name and count pairs as TALLYUP, TALLYDN and FETCHLST read
// them, with the empty lines the readers drop. The names read are written back as the writers
// write them (name, comma, the count they worked out), and that list must read back as the same
// pairs (each name without the blanks around it, which only quotes keep): a name that would
// not read back is one ReadsBack refuses, never one that shifts the pairs behind it. (A count as
// read is never written back: a quoted one may hold a comma.)
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "hostfiles/count_list.h"

namespace {

// A quoted name keeps the blanks around it; written unquoted it reads back without them.
std::string Unblanked(std::string_view name) {
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(name.substr(first, name.find_last_not_of(' ') - first + 1));
}

std::vector<std::pair<std::string, std::string>> Pairs(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  tally::PairReader reader(text);
  std::string first, second;
  while (reader.Next(first, second) == tally::PairReader::Result::kPair) pairs.emplace_back(first, second);
  return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zorv_fuzz::Guarded([&] {
    const std::string_view bytes = zorv_fuzz::Bytes(data, size);
    for (const std::string& text : {std::string(bytes), tally::WithoutEmptyLines(bytes)}) {
      std::vector<std::pair<std::string, std::string>> kept;
      std::string written;
      for (const auto& pair : Pairs(text)) {
        const std::string& name = pair.first;
        if (!tally::ReadsBack(name)) continue;
        const std::string count = std::to_string(kept.size() + 1);
        written += tally::CountRecordLine(name, count);
        kept.emplace_back(Unblanked(name), count);
      }
      if (Pairs(written) != kept) zorv_fuzz::Crash("a written count list", "does not read back as its pairs");
    }
  });
}
