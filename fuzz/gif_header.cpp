// The GIF header LISTWARD reads a picture's dimensions and colours from.
#include "fuzz/fuzz_support.h"
#include "listward/list_describe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zorv_fuzz::Guarded([&] { (void)listward::GifPrefix(zorv_fuzz::Bytes(data, size)); });
}
