// The QSORT stand-in: its command-line keys and the sort of a file's records, run as the
// program runs on the board's file.
//
// Input: the key words (blank-separated, each "/..." a key) on the first line, then the file.
#include "fuzz/fuzz_support.h"
#include "standins/qsort.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::string_view bytes = zorv_fuzz::Bytes(data, size);
  const std::size_t end = std::min(bytes.find('\n'), bytes.size());
  std::vector<std::string> args = zorv_fuzz::Words(bytes.substr(0, end));
  args.insert(args.begin(), "C:\\ZORV\\SORT.WRK");
  board.Write("C:\\ZORV\\SORT.WRK", bytes.substr(std::min(end + 1, bytes.size())));
  return zorv_fuzz::Guarded([&] {
    std::string error;
    standins::qsort::Run(args, board.dos(), error);
  });
}
