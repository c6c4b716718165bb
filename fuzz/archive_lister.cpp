// The archive lister behind LISTWARD's FILE_ID check and QUILLET: the members of a ZIP, ARC or
// PAK file on the board, listed as a caller lists them, with every field read back.
//
// Input: the archive. The lister takes the kind from the name: the file is named .ZIP when it
// begins "PK", else .ARC or .PAK by the input's length, so a damaged signature reaches both.
#include "dosserv/dosserv.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::string_view bytes = zorv_fuzz::Bytes(data, size);
  const char* name = bytes.starts_with("PK") ? "C:\\ZORV\\UPLOAD.ZIP"
                     : size % 2 == 0       ? "C:\\ZORV\\UPLOAD.ARC"
                                           : "C:\\ZORV\\UPLOAD.PAK";
  board.Write(name, bytes);
  return zorv_fuzz::Guarded([&] {
    dosserv::DosServices services(board.machine());
    for (const char* pattern : {"*.*", "FILE_ID.DIZ"}) {
      int result = 0;
      services.OpenArchive(name, pattern, result);
      for (int members = 0; result == 0 && members < 100000; ++members) {
        std::string text;
        int length = 0;
        services.MemberName(text, length);
        std::uint32_t unpacked = 0, packed = 0, crc = 0;
        services.MemberSizes(unpacked, packed);
        int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0, crc16 = 0;
        services.MemberDate(month, day, year);
        services.MemberTime(hour, minute, second);
        services.MemberCrc(crc);
        services.MemberCrc16(crc16);
        services.MemberMethod(text);
        services.NextArchiveMember(result);
      }
      services.CloseArchive();
    }
  });
}
