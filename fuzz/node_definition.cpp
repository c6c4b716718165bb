// The node definition file's items as HANDOVER and DESCCONV read them (text, integer and single
// items by the read plan), from the file on the board as HANDOVER opens it, and the PCBOARD.DAT
// lines HANDOVER writes from them for a one-digit and a two-digit node.
#include "fuzz/fuzz_support.h"
#include "nodedef/definition.h"
#include "nodedef/pcboard_dat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  board.Write("C:\\ZORV\\ZORV-PC.DEF", zorv_fuzz::Bytes(data, size));
  return zorv_fuzz::Guarded([&] {
    const nodedef::DefinitionItems items = nodedef::ReadDefinitionItems(board.machine(), "ZORV-PC.DEF");
    for (std::string_view node : {"1", "12"}) (void)handover::PcboardDatLines(items, node);
  });
}
