// The FMS list pass: an old list analysed as a LISTWARD run analyses it, its first line giving
// the line length and the header, then each entry with the extended lines it owns written to the
// entry sort and extended line files. The pass ends where the run hands the entry sort file to
// the sort program (none is on the board: the run stops there).
//
// Input: configuration lines (the list's widths, format, KEEPEXTENDED ...), kPartMark, the list.
#include "fuzz/listward_run.h"
#include "listward/config.h"
#include "listward/list_analysis.h"
#include "listward/list_verify.h"
#include "listward/run_state.h"
#include "platform/dos/file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::vector<std::string> parts = zorv_fuzz::Parts(zorv_fuzz::Bytes(data, size), 2);
  board.Write("C:\\ZORV\\DIR\\FMS.DIR", parts[1]);
  return zorv_fuzz::GuardedListwardRun(board, [&](listward::RunState& run) {
    for (const std::string& line : platform::dos::SplitTextLines(parts[0])) listward::ApplyConfigLine(run, line);
    if (!listward::RefusedSetting(run.settings).empty()) return;
    listward::ApplyAfterReading(run);
    run.settings.fms_files = {"C:\\ZORV\\DIR\\FMS.DIR"};
    listward::BackUpList(run, 0);
    listward::AnalyseList(run, 0);
  });
}
