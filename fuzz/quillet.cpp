// QUILLET's files as a start reads them: its configuration, the prompt text file (the record
// file built from it when the input gives none), the record file opened and read record by
// record, the prompts loaded beside it, and the text file rewritten after a save.
//
// Input: QUILLET.CFG, kPartMark, ZORV-PC.TXT, kPartMark, ZORV-PC.LNG (none when empty). The
// files are read from these names whatever the configuration names.
#include "dosserv/dosserv.h"
#include "fuzz/fuzz_support.h"
#include "quillet/config.h"
#include "quillet/prompt_files.h"
#include "quillet/video.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::vector<std::string> parts = zorv_fuzz::Parts(zorv_fuzz::Bytes(data, size), 3);
  board.Write("C:\\ZORV\\QUILLET.CFG", parts[0]);
  board.Write("C:\\ZORV\\ZORV-PC.TXT", parts[1]);
  if (!parts[2].empty()) board.Write("C:\\ZORV\\ZORV-PC.LNG", parts[2]);
  return zorv_fuzz::Guarded([&] {
    using namespace quillet;
    platform::dos::Dos& dos = board.dos();
    dosserv::DosServices services(board.machine());
    Video video(board.machine().console());
    try {
      Settings settings;
      ReadConfig(services, dos, "QUILLET.CFG", settings);
      const std::string text_file = "ZORV-PC.TXT", record_file = "ZORV-PC.LNG";
      if (!HasPromptLine(dos, text_file)) return;
      if (parts[2].empty() && CreatePromptRecords(video, dos, text_file, record_file)) return;
      PromptRecordFile records;
      records.OpenPromptRecords(dos, record_file, false);
      const std::uint32_t count = records.count();
      if (count > static_cast<std::uint32_t>(kMaxPrompts)) return;
      for (std::uint32_t n = 1; n <= count; ++n) (void)records.Read(static_cast<int>(n)).Text();
      int read = -1;
      PromptStore store = LoadPrompts(video, dos, text_file, static_cast<int>(count), read);
      records.Close();
      if (read != static_cast<int>(count) || store.count() == 0) return;
      store.Save(1, "A prompt saved by the sysop");
      RewriteTextFile(video, dos, text_file, store);
    } catch (const Stop&) {
    }
  });
}
