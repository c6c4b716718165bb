// Test fixtures: VENDINFO.DIZ files built byte by byte, their checksums computed here on their
// own (zlib's CRC-32 over the bytes the format sums), not by the code under test.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/archive_fixtures.h"
#include "venddesc/vend_record.h"

namespace venddesc::testing {

inline constexpr std::string_view kCtrlZ = "\x1A";

// A text portion of `length` bytes: readable lines, the Ctrl-Z last.
inline std::string TextPortion(std::size_t length = 160) {
  std::string text;
  const std::string line = "This VENDINFO.DIZ holds the package's description record.\r\n";
  while (text.size() + 1 < length) text += line;
  text.resize(length - 1);
  return text + std::string(kCtrlZ);
}

// The text checksum as it is stored: CRC-32 of the text portion without bytes 44-51 and 57-64.
inline std::uint32_t TextCrc(const std::string& text) {
  std::string summed = text.substr(0, 44) + text.substr(52, 5) + text.substr(65);
  return platform::testing::Crc32(summed);
}

// The data checksum as it is stored, with the writer's values in the four header words.
inline std::uint32_t DataCrc(const VendRecord& record, const std::vector<std::string>& continuations) {
  VendRecord copy = record;
  copy.SetU32(25, 0xC343E07Au);
  copy.SetU32(29, 0);
  copy.SetU32(37, 0);
  copy.SetU32(41, 0);
  std::string bytes(reinterpret_cast<const char*>(copy.bytes.data()), copy.bytes.size());
  for (const std::string& c : continuations) bytes += c;
  return platform::testing::Crc32(bytes);
}

inline VendRecord BaseRecord(std::uint16_t version = 100, std::uint32_t author_key = 0x1994) {
  VendRecord record;
  std::memcpy(record.bytes.data(), "VENDINFO\x06\x03\x04\x05", 12);
  record.SetU16(VendRecord::kVersion, version);
  record.SetU32(VendRecord::kAuthorKey, author_key);
  return record;
}

inline void SetDescription(VendRecord& record, int number, std::string_view text) {
  const auto field = VendRecord::kDescriptions[number - 1];
  std::memset(record.bytes.data() + field.offset, 0, field.size);
  std::memcpy(record.bytes.data() + field.offset, text.data(), std::min(text.size(), field.size));
}

// A continuation record: 342 bytes of `fill`, its last byte the continuation byte.
inline std::string Continuation(char fill, bool more) {
  std::string c(kContinuationSize, fill);
  c.back() = more ? '\x01' : '\0';
  return c;
}

struct Package {
  std::string text = TextPortion();
  VendRecord record = BaseRecord();
  std::vector<std::string> continuations;
  std::string member = "VENDDATA";
  std::optional<std::string> archive;  // bytes in place of the ZIP that holds the record

  // Sizes, continuation bytes and checksums as the writer sets them.
  Package& Seal() {
    record.SetU32(VendRecord::kTextSize, static_cast<std::uint32_t>(text.size()));
    record.SetU32(VendRecord::kTextCrc, TextCrc(text));
    record.bytes[VendRecord::kContinued] = continuations.empty() ? 0 : 1;
    for (std::size_t i = 0; i < continuations.size(); ++i)
      continuations[i].back() = i + 1 < continuations.size() ? '\x01' : '\0';
    record.SetU32(VendRecord::kDataCrc, DataCrc(record, continuations));
    return *this;
  }

  std::string VendData() const {
    std::string bytes(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
    for (const std::string& c : continuations) bytes += c;
    return bytes;
  }

  std::string Diz() const {
    return text + (archive ? *archive : platform::testing::Zip({{member, VendData()}}));
  }
};

}  // namespace venddesc::testing
