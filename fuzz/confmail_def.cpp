// CONFMAIL.DEF as FORUMIST reads it at start: the checking pass (ten fields a line), then the
// loader that fills the conference table, and the text a save would write back.
#include "conference/checking_pass.h"
#include "conference/control_file.h"
#include "conference/session.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  board.Write("C:\\ZORV\\CONFMAIL.DEF", zorv_fuzz::Bytes(data, size));
  return zorv_fuzz::Guarded([&] {
    forumist::Session session(board.machine());
    session.noisy = false;
    if (!forumist::CheckingPass(session).passed) return;
    forumist::Load(session);
    (void)forumist::SharedNumbers(session.table);
    (void)forumist::DroppedLine(session.table);
    (void)forumist::SavedText(session.table);
  });
}
