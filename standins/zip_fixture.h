// Test fixtures: ZIP and ARC archives written byte by byte, members stored, with the fields a
// test wants wrong made wrong.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standins::testing {

struct ZipMember {
  std::string name;
  std::string data;
  std::uint16_t flags = 0;                  // bit 0: encrypted
  std::optional<std::uint32_t> local_crc;   // else the data's CRC-32
  std::optional<std::uint32_t> central_crc;
};

inline ZipMember Stored(std::string name, std::string data) {
  ZipMember m;
  m.name = std::move(name);
  m.data = std::move(data);
  return m;
}

inline std::uint32_t Crc32(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

inline void Le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A ZIP archive of stored members, dated 3 April 1994.
inline std::string StoredZip(const std::vector<ZipMember>& members) {
  constexpr std::uint16_t kTime = 14 << 11 | 5 << 5, kDate = 14 << 9 | 4 << 5 | 3;
  std::string out, central;
  for (const ZipMember& m : members) {
    const std::uint32_t crc = Crc32(m.data);
    const std::size_t offset = out.size();
    Le(out, 0x04034b50, 4);
    Le(out, 20, 2);
    Le(out, m.flags, 2);
    Le(out, 0, 2);
    Le(out, kTime, 2);
    Le(out, kDate, 2);
    Le(out, m.local_crc.value_or(crc), 4);
    Le(out, m.data.size(), 4);
    Le(out, m.data.size(), 4);
    Le(out, m.name.size(), 2);
    Le(out, 0, 2);
    out += m.name;
    out += m.data;

    Le(central, 0x02014b50, 4);
    Le(central, 20, 2);
    Le(central, 20, 2);
    Le(central, m.flags, 2);
    Le(central, 0, 2);
    Le(central, kTime, 2);
    Le(central, kDate, 2);
    Le(central, m.central_crc.value_or(crc), 4);
    Le(central, m.data.size(), 4);
    Le(central, m.data.size(), 4);
    Le(central, m.name.size(), 2);
    Le(central, 0, 6);  // extra and comment lengths, disk
    Le(central, 0, 6);  // internal and external attributes
    Le(central, offset, 4);
    central += m.name;
  }
  const std::size_t central_at = out.size();
  out += central;
  Le(out, 0x06054b50, 4);
  Le(out, 0, 4);
  Le(out, members.size(), 2);
  Le(out, members.size(), 2);
  Le(out, central.size(), 4);
  Le(out, central_at, 4);
  Le(out, 0, 2);
  return out;
}

struct ArcMember {
  std::string name;  // at most 12 characters
  std::string data;
  int method = 2;    // 2: stored
  std::optional<std::uint16_t> crc;
};

inline std::uint16_t Crc16(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<std::uint16_t>(crc >> 1 ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// An ARC (or PAK) archive: each member's 29-byte header and its bytes as given, then the end mark.
inline std::string Arc(const std::vector<ArcMember>& members) {
  std::string out;
  for (const ArcMember& m : members) {
    out += '\x1A';
    out += static_cast<char>(m.method);
    std::string name = m.name;
    name.resize(13, '\0');
    out += name;
    Le(out, m.data.size(), 4);
    Le(out, 14 << 9 | 4 << 5 | 3, 2);
    Le(out, 14 << 11, 2);
    Le(out, m.crc.value_or(Crc16(m.data)), 2);
    Le(out, m.data.size(), 4);
    out += m.data;
  }
  out += std::string("\x1A\0", 2);
  return out;
}

}  // namespace standins::testing
