// DOS names: a path resolved to its full name on the board, a host name made a short name, and
// wildcard patterns matched as the find-first matches them, through the board's DOS; each line
// also read as an extended attribute's DOS bits and its first four bytes as a packed time.
//
// Input: lines; each is resolved and searched for, and matched as a pattern against the others.
#include "fuzz/fuzz_support.h"
#include "platform/dos/file.h"
#include "platform/dos/names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  board.Write("C:\\ZORV\\README.TXT", "");
  board.Write("C:\\ZORV\\DIR\\FMS.DIR", "");
  board.Write("C:\\FILES\\GAMES\\CHESS.ZIP", "");
  return zorv_fuzz::Guarded([&] {
    namespace dos = platform::dos;
    std::vector<std::string> lines = dos::SplitTextLines(zorv_fuzz::Bytes(data, size));
    if (lines.size() > 64) lines.resize(64);
    for (const std::string& line : lines) {
      std::string full;
      (void)board.dos().FullName(line, full);
      dos::FindRecord found{};
      for (dos::Error e = board.dos().FindFirst(line, 0x16, found); e == dos::kOk; e = board.dos().FindNext(found)) {
      }
      (void)dos::HasWildcards(line);
      (void)dos::DeviceOf(line);
      const std::optional<dos::ShortName> name = dos::ToShortName(line);
      if (name) (void)dos::DisplayName(*name);
      const dos::ShortName pattern = dos::SearchTemplate(line);
      for (const std::string& other : lines)
        if (const std::optional<dos::ShortName> candidate = dos::ToShortName(other))
          (void)dos::TemplateMatches(pattern, *candidate);
      if (const std::optional<std::uint8_t> attribute = dos::ParseDosAttrib(line))
        (void)dos::FormatDosAttrib(*attribute);
      if (line.size() >= 4) {
        const auto byte = [&line](std::size_t i) { return static_cast<std::uint16_t>(static_cast<unsigned char>(line[i])); };
        const dos::PackedDateTime when{static_cast<std::uint16_t>(byte(0) | byte(1) << 8),
                                       static_cast<std::uint16_t>(byte(2) | byte(3) << 8)};
        (void)dos::PackTime(dos::UnpackTime(when));
      }
    }
  });
}
