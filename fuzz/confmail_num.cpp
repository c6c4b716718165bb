// CONFMAIL.NUM as CONFBLD reads it: number, users file, message file and description records,
// then the run itself on the board with the sysop's answers typed: the six questions of each
// conference (an answer that would break the line asked again), the review taken with Enter or
// asked again with Esc, and CONFMAIL.NEW written. The run ends where the typed keys do.
//
// Input: CONFMAIL.NUM, kPartMark, the keys typed behind its name (CR is Enter, 27 Esc).
#include "conference/confbld.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::vector<std::string> parts = zorv_fuzz::Parts(zorv_fuzz::Bytes(data, size), 2);
  board.Write("C:\\ZORV\\CONFMAIL.NUM", parts[0]);
  return zorv_fuzz::Guarded([&] {
    try {
      (void)confbld::ReadNumberFile(parts[0], "CONFMAIL.NUM");
    } catch (const std::runtime_error&) {
    }
    board.screen().ScriptText("CONFMAIL.NUM\r" + parts[1]);
    (void)confbld::run({}, board.machine());
  });
}
