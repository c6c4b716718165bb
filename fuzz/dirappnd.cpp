// DIRAPPND run on the board: the waiting lines of APPEND.FMS classified (file entries, other
// lines) and appended to FMS.DIR. A run may first be stopped dead at one of its steps, with the
// list, the waiting lines or the journal then changed as a crash or the host would change them,
// so that the next run finishes what the journal says was under way.
//
// Input: APPEND.FMS, kPartMark, FMS.DIR, kPartMark, a control byte and its bytes. The control
// byte's low three bits are the step a first run stops at (1 read, 2 journaled, 3 appended,
// 4 taken, 5 emptied; 0: no first run); 8 adds the bytes to FMS.DIR after the stop (a torn
// write), 16 adds them to APPEND.FMS (lines the host wrote meanwhile), 32 writes them as the
// journal in place of the one the stopped run left.
#include "desctools/dirappnd.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos/file.h"

namespace {

struct StoppedDead {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::vector<std::string> parts = zorv_fuzz::Parts(zorv_fuzz::Bytes(data, size), 3);
  board.Write(dirappnd::kAppendPath, parts[0]);
  board.Write(dirappnd::kListPath, parts[1]);
  const unsigned control = parts[2].empty() ? 0 : static_cast<unsigned char>(parts[2][0]);
  const std::string bytes = parts[2].empty() ? std::string() : parts[2].substr(1);
  return zorv_fuzz::Guarded([&] {
    if (const unsigned stop = control & 7; stop >= 1 && stop <= 5) {
      const auto step = static_cast<dirappnd::Step>(stop - 1);
      const dirappnd::Seams seams{[step](dirappnd::Step at) {
        if (at == step) throw StoppedDead{};
      }};
      try {
        dirappnd::AppendWaitingLines(board.dos(), seams);
      } catch (const StoppedDead&) {
      } catch (const platform::dos::DosFailure&) {
      }
      // What the stopped process held is gone; the next run starts as a new process.
      board.Restart();
      if (control & 8) board.Write(dirappnd::kListPath, board.Read(dirappnd::kListPath) + bytes);
      if (control & 16) board.Write(dirappnd::kAppendPath, board.Read(dirappnd::kAppendPath) + bytes);
      if (control & 32) board.Write(dirappnd::kJournalPath, bytes);
    }
    dirappnd::run({}, board.machine());
  });
}
