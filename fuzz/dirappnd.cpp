// DIRAPPND run on the board: the waiting lines of APPEND.FMS classified (file entries, other
// lines) and appended to FMS.DIR.
//
// Input: APPEND.FMS, kPartMark, FMS.DIR.
#include "desctools/dirappnd.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::vector<std::string> parts = zorv_fuzz::Parts(zorv_fuzz::Bytes(data, size), 2);
  board.Write(dirappnd::kAppendPath, parts[0]);
  board.Write(dirappnd::kListPath, parts[1]);
  return zorv_fuzz::Guarded([&] { dirappnd::run({}, board.machine()); });
}
