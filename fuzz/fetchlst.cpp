// FETCHLST run whole on the board: its command tail, the request log, the magic name file and
// the count list it writes.
//
// Input: the command tail, kPartMark, C:\ZORV\REQUESTS.LOG, kPartMark, C:\ZORV\MAGIC.DAT. The
// seeds' tail names these files.
#include "fetchlst/fetchlst.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::vector<std::string> parts = zorv_fuzz::Parts(zorv_fuzz::Bytes(data, size), 3);
  board.Write("C:\\ZORV\\REQUESTS.LOG", parts[1]);
  board.Write("C:\\ZORV\\MAGIC.DAT", parts[2]);
  return zorv_fuzz::Guarded([&] {
    (void)fetchlst::MagicNames::Parse(parts[2], "MAGIC.DAT");
    fetchlst::run(zorv_fuzz::Words(parts[0]), board.machine());
  });
}
