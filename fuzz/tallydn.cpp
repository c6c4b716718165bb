// TALLYDN run whole on the board: its configuration (read from the command tail's file), the
// FMS list it takes the download counts out of, and the count list.
//
// Input: TALLYDN.CFG, kPartMark, C:\ZORV\FMS.DIR, kPartMark, C:\ZORV\DL.LST. The
// configuration names its files: the seeds name these.
#include "fuzz/fuzz_support.h"
#include "tally/tallydn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::vector<std::string> parts = zorv_fuzz::Parts(zorv_fuzz::Bytes(data, size), 3);
  board.Write("C:\\ZORV\\TALLYDN.CFG", parts[0]);
  board.Write("C:\\ZORV\\FMS.DIR", parts[1]);
  board.Write("C:\\ZORV\\DL.LST", parts[2]);
  return zorv_fuzz::Guarded([&] {
    const std::vector<std::string> args = {"C:\\ZORV\\TALLYDN.CFG"};
    tallydn::run(args, board.machine());
  });
}
