// VENDINFO.DIZ as VENDDESC reads it: the text portion and its check, the record the extractor
// leaves (VENDDATA) with its continuation records, then field codes looked up in the record and
// their values formatted and wrapped.
//
// Input: the DIZ's text portion, kPartMark, VENDDATA's bytes, kPartMark, field codes, one a line
// (a code's line may end in ",width,lines" and ",extra": a date pattern or a decimal separator).
#include <array>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/dos/file.h"
#include "venddesc/field_query.h"
#include "venddesc/vend_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::vector<std::string> parts = zorv_fuzz::Parts(zorv_fuzz::Bytes(data, size), 3);
  board.Write("C:\\ZORV\\VENDINFO.DIZ", parts[0]);
  return zorv_fuzz::Guarded([&] {
    using namespace venddesc;
    VendReader reader(board.dos());
    (void)reader.ReadDiz("VENDINFO.DIZ");
    board.Write("C:\\ZORV\\VENDDATA", parts[1]);
    auto record = std::make_unique<VendRecord>();
    std::array<std::uint8_t, kBlockSize> block{};
    int result = reader.ReadVendData(std::nullopt, *record);
    while (result == kVendContinued) result = reader.ReadVendData(block);
    if (result == kVendMissing || result == kVendNotVendinfo || result == kVendLaterVersion) return;

    std::vector<std::string> codes = platform::dos::SplitTextLines(parts[2]);
    codes.insert(codes.begin(), "pd");
    for (const std::string& line : codes) {
      std::vector<std::string> fields;
      for (std::size_t at = 0;;) {
        const std::size_t comma = line.find(',', at);
        fields.push_back(line.substr(at, comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
      const int width = fields.size() > 1 ? std::atoi(fields[1].c_str()) : 60;
      const int lines = fields.size() > 2 ? std::atoi(fields[2].c_str()) : 0;
      const std::optional<std::string_view> extra =
          fields.size() > 3 ? std::optional<std::string_view>(fields[3]) : std::nullopt;
      FieldQuery query;
      int shown = 0;
      for (auto text = query.GetField(fields[0], *record, width, lines, extra); text && shown < 20000;
           text = query.GetField(std::nullopt, *record, width, lines, extra))
        ++shown;
    }
  });
}
