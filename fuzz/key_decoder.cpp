// The terminal key decoder: escape sequences (CSI, SS3, a lone ESC that times out) and UTF-8, fed
// whole and in the pieces a terminal's reads may cut them into.
#include "fuzz/fuzz_support.h"
#include "platform/console/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zorv_fuzz::Guarded([&] {
    const std::string_view bytes = zorv_fuzz::Bytes(data, size);
    (void)platform::console::DecodeKeys(bytes);
    // The first byte sets the piece length; a piece that ends inside a sequence may time out.
    const std::size_t piece = bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes[0]) % 7;
    platform::console::KeyDecoder decoder;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      decoder.Feed(bytes.substr(at, piece));
      while (decoder.Next()) {
      }
      if (at % 3 == 0) decoder.Expire();
    }
    decoder.Expire();
    while (decoder.Next()) {
    }
  });
}
