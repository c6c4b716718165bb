// LISTWARD's configuration reader: the lines of LISTWARD.CFG read from the board as the start-up
// reads them, each applied in turn, then the refusals, the after-reading rules and the settings
// screen. The board holds a few folders, so FILESPEC walks and WORKDIR checks find something.
#include "fuzz/listward_run.h"
#include "listward/config.h"
#include "listward/run_state.h"
#include "platform/dos/file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  board.MakeDir("C:\\FILES\\UTIL\\OLD");
  board.MakeDir("C:\\OFFLINE");
  board.Write("C:\\FILES\\UTIL\\TOOL.ZIP", "PK");
  board.Write("C:\\ZORV\\LISTWARD.CFG", zorv_fuzz::Bytes(data, size));
  return zorv_fuzz::GuardedListwardRun(board, [&](listward::RunState& run) {
    platform::dos::TextReader reader(run.dos, "LISTWARD.CFG");
    std::string line;
    while (reader.ReadLine(line)) listward::ApplyConfigLine(run, line);
    if (!listward::RefusedSetting(run.settings).empty()) return;
    listward::ApplyAfterReading(run);
    listward::ShowSettings(run);
  });
}
