// The download count list reader: name and count pairs as TALLYUP, TALLYDN and FETCHLST read
// them, with the empty lines the readers drop.
#include "fuzz/fuzz_support.h"
#include "hostfiles/count_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zorv_fuzz::Guarded([&] {
    const std::string_view bytes = zorv_fuzz::Bytes(data, size);
    for (const std::string& text : {std::string(bytes), tally::WithoutEmptyLines(bytes)}) {
      tally::PairReader reader(text);
      std::string first, second;
      while (reader.Next(first, second) == tally::PairReader::Result::kPair) (void)tally::ReadsBack(first);
    }
  });
}
