// A package's VENDINFO.DIZ: the text portion up to its first Ctrl-Z, the ZIP archive behind it,
// and the VENDDATA record that archive holds, with the sizes and CRC-32 checksums that vouch for
// both portions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace venddesc {

inline constexpr std::size_t kRecordSize = 9116;
inline constexpr std::size_t kContinuationSize = 342;
inline constexpr std::size_t kBlockSize = 2048;

inline constexpr std::string_view kTempZipName = "VI_TEMP.ZIP";
inline constexpr std::string_view kVendDataName = "VENDDATA";

// The first VENDDATA record, held as its 9116 bytes; numbers are little-endian.
struct VendRecord {
  static constexpr std::size_t kMagic = 0;         // "VENDINFO"
  static constexpr std::size_t kTag = 8;           // 06h 03h 04h 05h
  static constexpr std::size_t kVersion = 12;      // 16-bit format version
  static constexpr std::size_t kTextSize = 17;     // length of the text portion, Ctrl-Z counted
  static constexpr std::size_t kTextCrc = 21;
  static constexpr std::size_t kWordA = 25;
  static constexpr std::size_t kDataCrc = 29;
  static constexpr std::size_t kAuthorKey = 33;    // 0: no key
  static constexpr std::size_t kWordB = 37;
  static constexpr std::size_t kWordC = 41;
  static constexpr std::size_t kContinued = 9115;  // nonzero: a continuation record follows

  // Product descriptions 1 (shortest field) to 6 (longest): offset and field size.
  struct Field {
    std::size_t offset;
    std::size_t size;
  };
  static constexpr std::array<Field, 6> kDescriptions{
      {{564, 61}, {625, 121}, {746, 251}, {997, 451}, {1448, 751}, {2199, 1501}}};

  std::array<std::uint8_t, kRecordSize> bytes{};

  std::uint16_t U16(std::size_t at) const;
  std::uint32_t U32(std::size_t at) const;
  void SetU16(std::size_t at, std::uint16_t value);
  void SetU32(std::size_t at, std::uint32_t value);

  bool magic_ok() const;  // the magic and the tag bytes
  std::uint16_t version() const { return U16(kVersion); }
  bool continued() const { return bytes[kContinued] != 0; }

  // The text of a field: its bytes up to the first 00h or 1Ah, never past the field's end.
  std::string_view Text(std::size_t offset, std::size_t size) const;
  // Description 1-6 as Text gives it; empty for any other number.
  std::string_view description(int number) const;
};
static_assert(sizeof(VendRecord) == kRecordSize);

// CRC-32 with the reflected polynomial EDB88320h on a register that is complemented at the end
// (the stored checksum is ~register). A count of 0 leaves the register as it is.
std::uint32_t Crc32Update(const void* bytes, std::size_t count, std::uint32_t crc_register);

// The directory, a "\" unless it already ends with one, and the name; no directory: the name.
std::string JoinPath(std::optional<std::string_view> directory, std::string_view name);

// The header words as the writer of VENDDATA records held them while it summed the data CRC.
// Every real VENDINFO.DIZ of format version 100 checks with these: word A replaced by C343E07Ah,
// the data CRC and words B and C by 0, the author key summed as stored. CRC-32 is affine, so
// this set gives every record the same checksum as the writer's own values.
struct HeaderReplacement {
  std::size_t offset;
  std::uint32_t value;
};
inline constexpr std::array<HeaderReplacement, 4> kDataCrcReplacements{{
    {VendRecord::kWordA, 0xC343E07Au},
    {VendRecord::kDataCrc, 0},
    {VendRecord::kWordB, 0},
    {VendRecord::kWordC, 0},
}};

// ReadDiz's results.
inline constexpr int kDizOk = 0;
inline constexpr int kDizUnreadable = 2;     // the DIZ file cannot be opened or read
inline constexpr int kDizTempFailed = 3;     // VI_TEMP.ZIP cannot be created or written
inline constexpr int kDizNotVendinfo = 4;    // no Ctrl-Z, or one before byte 65

// Results of ReadVendData and ValidateHeader.
inline constexpr int kVendOk = 0;
inline constexpr int kVendMissing = 1;       // VENDDATA cannot be opened
inline constexpr int kVendNotVendinfo = 2;   // magic, tag, version below 95, or a short record
inline constexpr int kVendLaterVersion = 3;
inline constexpr int kVendTextWrong = 4;     // text size or text CRC
inline constexpr int kVendDataWrong = 5;     // data CRC
inline constexpr int kVendNoAuthorKey = 6;
inline constexpr int kVendContinued = 8;     // a continuation record follows

inline constexpr std::uint16_t kFirstVersion = 95;
inline constexpr std::uint16_t kLastVersion = 100;
inline constexpr std::uint16_t kReaderVersionLimit = 120;  // the reader refuses from here on

// Splits a VENDINFO.DIZ and reads its VENDDATA record, keeping the sizes and checksum registers
// from the split to the check.
class VendReader {
 public:
  explicit VendReader(platform::dos::Dos& dos) : dos_(dos) {}
  ~VendReader();
  VendReader(const VendReader&) = delete;
  VendReader& operator=(const VendReader&) = delete;

  // Writes everything behind the first Ctrl-Z of `diz_name` to VI_TEMP.ZIP (in `temp_dir`, else
  // the current directory), counting the text portion and summing its checksum.
  int ReadDiz(std::string_view diz_name, std::optional<std::string_view> temp_dir = std::nullopt);

  // The first record from VENDDATA (in `directory`, else the current directory). 8 means a
  // continuation record follows and VENDDATA stays open; every other result closes it.
  int ReadVendData(std::optional<std::string_view> directory, VendRecord& record);
  // The next continuation record, into `work` (at least 342 bytes); its bytes only carry the
  // data checksum on. After the last record, ValidateHeader's result.
  int ReadVendData(std::span<std::uint8_t> work);

  int ValidateHeader(const VendRecord& record) const;

  std::uint64_t text_size() const { return text_size_; }
  std::uint32_t text_register() const { return text_register_; }
  std::uint32_t data_register() const { return data_register_; }

 private:
  int EndOfRecord(bool complete, bool continued);
  void CloseVendData();

  platform::dos::Dos& dos_;
  std::uint64_t text_size_ = 0;
  std::uint32_t text_register_ = 0xFFFFFFFFu;
  std::uint32_t data_register_ = 0xFFFFFFFFu;
  platform::dos::Handle vend_data_ = -1;
  const VendRecord* record_ = nullptr;
};

}  // namespace venddesc
