// CONFMAIL.DEF as FORUMIST reads it at start: the checking pass (ten fields a line), then the
// loader that fills the conference table (the pass shown up to the first line's fields and
// quit with Esc), and the save that writes the table back (asked and
// answered "Y") with its backup. What a save writes must load again into a table that saves
// the same text: a line it wrote that the next load reads otherwise would lose a conference.
#include "conference/checking_pass.h"
#include "conference/control_file.h"
#include "conference/session.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  constexpr std::string_view kControl = "C:\\ZORV\\CONFMAIL.DEF";
  board.Write(kControl, zorv_fuzz::Bytes(data, size));
  return zorv_fuzz::Guarded([&] {
    forumist::Session session(board.machine());
    session.noisy = false;
    // Esc at the first line's fields: the rest are checked without a stop.
    board.screen().ScriptText("\x1b");
    if (!forumist::CheckingPass(session).passed) return;
    forumist::Load(session);
    (void)forumist::SharedNumbers(session.table);
    (void)forumist::DroppedLine(session.table);
    const std::string text = forumist::SavedText(session.table);

    session.changed = true;
    board.screen().ScriptText("Y\r ");
    if (forumist::Save(session) != forumist::SaveOutcome::kDone) return;
    const std::string saved = board.Read(kControl);
    if (saved != text) zorv_fuzz::Crash("the save", "wrote other lines than the table's");
    forumist::ConferenceTable again;
    forumist::LoadRecords(saved, again);
    if (forumist::SavedText(again) != saved) zorv_fuzz::Crash("a saved control file", "loads into another table");
  });
}
