// The node definition file's items as HANDOVER and DESCCONV read them (text, integer and single
// items by the read plan), and the PCBOARD.DAT lines HANDOVER writes from them.
#include "fuzz/fuzz_support.h"
#include "nodedef/definition.h"
#include "nodedef/pcboard_dat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zorv_fuzz::Guarded([&] {
    const nodedef::DefinitionItems items = nodedef::ParseDefinitionItems(zorv_fuzz::Bytes(data, size), "ZORV-PC.DEF");
    (void)handover::PcboardDatLines(items, "1");
  });
}
