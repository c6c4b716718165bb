// The FFS index files as LISTWARD reads them back: the location file a run in APPEND mode keeps
// its numbers from, the sorted index work file the name file is built from (what the sort program
// leaves), the name and location backups the date check ages files by, the backup the re-index
// merge takes each name's date added from, and the tab record.
//
// Input: a flags byte (1 a CD-ROM drive, 2 the backup counted in order, 4 no MAKEQDX) and its
// line, then by kPartMark the name backup, the location file, the sorted work file, the tab file.
#include "fuzz/listward_run.h"
#include "listward/config.h"
#include "listward/date_check.h"
#include "listward/ffs_records.h"
#include "listward/index_build.h"
#include "listward/run_state.h"

namespace {

void ReadRecords(std::string_view bytes, const listward::FfsLayout& layout) {
  using namespace listward;
  for (std::size_t at = 0; at < bytes.size(); at += layout.name_record_length())
    (void)NameRecord::Read(bytes.substr(at, layout.name_record_length()), layout);
  for (std::size_t at = 0; at < bytes.size(); at += layout.work_record_length())
    (void)WorkRecord::Read(bytes.substr(at, layout.work_record_length()), layout);
  for (std::size_t at = 0; at < bytes.size(); at += LocationRecord::kLength)
    (void)LocationRecord::Read(bytes.substr(at, LocationRecord::kLength));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::vector<std::string> parts = zorv_fuzz::Parts(zorv_fuzz::Bytes(data, size), 5);
  const unsigned flags = parts[0].empty() ? 0 : static_cast<unsigned char>(parts[0][0]);
  board.MakeDir("C:\\FILES\\UTIL");
  board.MakeDir("C:\\OFFLINE");
  board.Write("C:\\FILES\\UTIL\\OLD.ZIP", "PK");
  board.Write("C:\\ZORV\\FIDX.BAK", parts[1]);
  board.Write("C:\\ZORV\\LIDX.DEF", parts[2]);
  board.Write("C:\\ZORV\\LIDX.BAK", parts[2]);
  board.Write("C:\\ZORV\\FIDX.WRK", parts[3]);
  return zorv_fuzz::GuardedListwardRun(board, [&](listward::RunState& run) {
    using namespace listward;
    std::vector<std::string> lines = {"WRITEMODE APPEND", "FILESPEC C:\\FILES\\UTIL\\*.* C:\\OFFLINE 30",
                                      "BULLETINFILE C:\\ZORV\\OFFLINE.TXT 10"};
    if (!(flags & 4)) lines.push_back("MAKEQDX");
    if (flags & 1) lines.push_back("CDROMDRIVE D");
    for (const std::string& line : lines) ApplyConfigLine(run, line);
    ApplyAfterReading(run);
    const FfsLayout layout = FfsLayout::Of(run.settings);
    for (const std::string& part : parts) ReadRecords(part, layout);
    TabRecord tab;
    (void)TabRecord::Read(parts[4], tab);

    run.name_backup = Backup{"C:\\ZORV\\FIDX.DEF", "C:\\ZORV\\FIDX.BAK", true};
    run.location_backup = Backup{"C:\\ZORV\\LIDX.DEF", "C:\\ZORV\\LIDX.BAK", true};
    run.name_backup_dated = true;
    CheckDates(run);

    ApplyWriteMode(run);
    run.work_file = "C:\\ZORV\\FIDX.WRK";
    run.index.work_records = static_cast<std::uint32_t>(parts[3].size() / layout.work_record_length());
    run.index.backup_in_order = (flags & 2) != 0;
    BuildNameFile(run);
    WriteTabFile(run);
    if (run.settings.make_qdx) ReIndex(run);
  });
}
