// CONFMAIL.NUM as CONFBLD reads it: number, users file, message file and description records.
#include "conference/confbld.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zorv_fuzz::Guarded([&] { (void)confbld::ReadNumberFile(zorv_fuzz::Bytes(data, size), "CONFMAIL.NUM"); });
}
