// The rebuild of an FMS list after the sort: the old list analysed as a LISTWARD run analyses it
// (its pictures and archives described on the way), its entry sort file sorted as the sort
// program sorts it, then the list rebuilt from the index and the old entries (new entries, date
// sorting, extended lines written or wrapped at the configured widths) and its index written.
// The analysis stops where the run starts the sort program (none is on the board); the target
// runs the QSORT stand-in's own sort on the file in its place, as that program would have.
// Every entry's name is in the FFS index, in C:\FILES\, with one new file the list lacks; a
// picture holds the GIF bytes, and an archive is a ZIP whose FILE_ID.DIZ the extractor is taken
// to have left as the member text (the run keeps what an extractor gave for each archive).
//
// Input: configuration lines, kPartMark, the list, kPartMark, the GIF bytes, kPartMark, the
// member text.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/listward_run.h"
#include "hostfiles/fms_line.h"
#include "listward/config.h"
#include "listward/common.h"
#include "listward/ffs_records.h"
#include "listward/index_backup.h"
#include "listward/list_analysis.h"
#include "listward/list_entries.h"
#include "listward/list_index.h"
#include "listward/list_verify.h"
#include "listward/run_state.h"
#include "listward/scan.h"
#include "platform/dos/file.h"
#include "platform/testing/archive_fixtures.h"
#include "standins/qsort.h"

namespace {

constexpr std::string_view kList = "C:\\ZORV\\DIR\\FMS.DIR";
constexpr std::string_view kFiles = "C:\\FILES\\";

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The index work file a scan of C:\FILES\ would leave, sorted: one record for each entry name
// of the list (the first is read as the header line only when it is one) and one for NEWFILE.ZIP.
std::string IndexOf(const listward::RunState& run, const std::vector<std::string>& lines, int location) {
  using namespace listward;
  const FfsLayout layout = FfsLayout::Of(run.settings);
  std::vector<std::string> names = {"NEWFILE.ZIP"};
  for (const std::string& line : lines) {
    if (line.empty() || line.front() == ' ' || fms::BeginsHeader(line)) continue;
    names.push_back(NameField(std::string_view(line).substr(0, std::min(line.size(), fms::kEntryNameWidth))));
  }
  std::vector<std::string> records;
  for (const std::string& name : names) {
    WorkRecord record;
    record.name = NameField(name);
    record.location = location;
    record.size = "1234";
    record.file_date = "04/02/94";
    records.push_back(record.Write(layout));
  }
  std::sort(records.begin(), records.end(),
            [](const std::string& a, const std::string& b) { return a.substr(0, kFfsNameWidth) < b.substr(0, kFfsNameWidth); });
  std::string bytes;
  for (const std::string& record : records) bytes += record;
  return bytes;
}

// The files the index names on the board, and what the extractor would give for each archive.
void PlaceFiles(platform::testing::TestBoard& board, listward::RunState& run, const std::vector<std::string>& lines,
                const std::string& gif, const std::string& member) {
  namespace t = platform::testing;
  const std::string zip = t::Zip({{"FILE_ID.DIZ", member}, {"PROGRAM.EXE", "MZ"}});
  for (const std::string& line : lines) {
    if (line.empty() || line.front() == ' ') continue;
    const std::string name = listward::Trimmed(std::string_view(line).substr(0, std::min(line.size(), fms::kEntryNameWidth)));
    if (!listward::IsDosFileName(name)) continue;
    const std::string path = std::string(kFiles) + Upper(name);
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : Upper(name.substr(dot + 1));
    if (extension == "GIF") {
      board.Write(path, gif);
    } else if (extension == "ZIP" || extension == "ARC" || extension == "PAK") {
      board.Write(path, zip);
      run.lists.members.emplace(path, member);
    }
  }
}

bool SortOfEntriesFailed(platform::testing::TestBoard& board, const std::string& entry_sort) {
  if (entry_sort.empty()) return false;
  const std::string fault = "Sorting " + entry_sort + " failed";
  for (int row = 0; row < 25; ++row)
    if (board.machine().console().row_text(row).find(fault) != std::string::npos) return true;
  for (const std::string& line : board.screen().scrolled_lines())
    if (line.find(fault) != std::string::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::vector<std::string> parts = zorv_fuzz::Parts(zorv_fuzz::Bytes(data, size), 4);
  board.Write(kList, parts[1]);
  board.MakeDir(kFiles);
  return zorv_fuzz::GuardedListwardRun(board, [&](listward::RunState& run) {
    using namespace listward;
    for (const std::string& line : platform::dos::SplitTextLines(parts[0])) ApplyConfigLine(run, line);
    if (!RefusedSetting(run.settings).empty()) return;
    ApplyAfterReading(run);
    run.settings.fms_files = {std::string(kList)};
    run.work_file = WorkFileName(run.settings);

    const std::vector<std::string> lines = platform::dos::SplitTextLines(parts[1]);
    bool added = false, in_file = false;
    const int location = run.scan.locations.Add(kFiles, added, in_file);
    board.Write(run.work_file, IndexOf(run, lines, location));
    PlaceFiles(board, run, lines, parts[2], parts[3]);

    BackUpList(run, 0);
    const std::string entry_sort = run.list_work_files[0];
    try {
      AnalyseList(run, 0);
    } catch (const RunAborted&) {
      if (!SortOfEntriesFailed(board, entry_sort)) throw;
      std::vector<std::string> args = zorv_fuzz::Words(run.settings.alpha_sort);
      args.insert(args.begin(), entry_sort);
      std::string error;
      if (standins::qsort::Run(args, board.dos(), error) != 0) return;
    }
    RebuildList(run, 0);
    WriteListIndex(run, 0);
  });
}
