// SUMMALOG's readers: its configuration lines, the category file and the pass over the FMS list
// that files each entry under its category in the work file. The run ends there, where it hands
// the work file to the sort program.
//
// Input: SUMMALOG.CFG, kPartMark, the category file, kPartMark, the FMS list. Whatever file names
// the configuration gives, the category file and the list are read from where the input put them.
#include "fuzz/fuzz_support.h"
#include "platform/dos/file.h"
#include "summalog/categories.h"
#include "summalog/config.h"
#include "summalog/pass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::vector<std::string> parts = zorv_fuzz::Parts(zorv_fuzz::Bytes(data, size), 3);
  board.Write("C:\\ZORV\\DIR\\FMS.DIR", parts[2]);
  return zorv_fuzz::Guarded([&] {
    using namespace summalog;
    Settings settings;
    settings.work_dir = "C:\\ZORV\\";
    const std::vector<std::string> lines = platform::dos::SplitTextLines(parts[0]);
    // 1 May 1994 as the program counts days.
    ReadConfiguration(lines, 34454, settings);
    settings.category_file = "C:\\ZORV\\CATEGORY.LST";
    settings.fms_list = "C:\\ZORV\\DIR\\FMS.DIR";
    std::vector<Category> table;
    if (!SelectCategories(ReadCategoryRecords(parts[1]), settings, table)) return;
    RunPass(board.dos(), settings, table, "C:\\ZORV\\SUMMALOG.TMP", [](std::int64_t) {});
  });
}
