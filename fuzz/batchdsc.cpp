// BATCHDSC run on the board: the upload description file and the batch list it turns into a
// .DOZ file.
//
// Input: UDSC1.LST, kPartMark, BTUP1.LST.
#include "desctools/batchdsc.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::vector<std::string> parts = zorv_fuzz::Parts(zorv_fuzz::Bytes(data, size), 2);
  board.Write("C:\\ZORV\\DOOR\\UDSC1.LST", parts[0]);
  board.Write("C:\\ZORV\\DOOR\\BTUP1.LST", parts[1]);
  board.MakeDir("C:\\FILES\\UP");
  return zorv_fuzz::Guarded([&] {
    const std::vector<std::string> args = {"C:\\ZORV\\DOOR\\UDSC1.LST", "C:\\ZORV\\DOOR\\BTUP1.LST",
                                           "C:\\FILES\\UP\\NODE1.DOZ"};
    batchdsc::run(args, board.machine());
  });
}
