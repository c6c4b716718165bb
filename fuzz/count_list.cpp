// The download count list reader: name and count pairs as TALLYUP, TALLYDN and FETCHLST read
// them, with the empty lines the readers drop. The pairs read are written back as the writers
// write them (name, comma, count), and that list must read back as the same pairs: a name that
// would not read back is one ReadsBack refuses, never one that shifts the pairs behind it.
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "hostfiles/count_list.h"

namespace {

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
      for (auto& [name, count] : Pairs(text))
        if (tally::ReadsBack(name)) kept.emplace_back(std::move(name), std::move(count));
      std::string written;
      for (const auto& [name, count] : kept) written += tally::CountRecordLine(name, count);
      if (Pairs(written) != kept) zorv_fuzz::Crash("a written count list", "does not read back as its pairs");
    }
  });
}
