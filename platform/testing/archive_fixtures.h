// ZIP and ARC (or PAK) archives written byte by byte, for the tests and benchmarks of everything
// that lists or extracts members. A member is stored with its true sizes and CRC by default; each
// field a test wants wrong can be made wrong. Every member is dated 3 April 1994, 14:05:42.
//
//   Zip({{"FILE_ID.DIZ", "A description\r\n"}, ZipMember("PROG.EXE").Method(8).Unpacked(5000)})
//   Arc({ArcMember("OLD.TXT", "12345").Method(1).Crc(0x1234)})
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::testing {

namespace archive_detail {

inline constexpr std::uint16_t kDate = 14 << 9 | 4 << 5 | 3;    // 3 April 1994
inline constexpr std::uint16_t kTime = 14 << 11 | 5 << 5 | 21;  // 14:05:42

}  // namespace archive_detail

// Appends the low `bytes` bytes of `value`, least significant first, for headers built by hand.
inline void Le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

inline std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline std::uint16_t Crc16(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<std::uint16_t>(crc >> 1 ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// A ZIP member. The claimed_ fields give the local header lengths that are not true.
struct ZipMember {
  ZipMember(std::string n, std::string d = "") : name(std::move(n)), data(std::move(d)) {}
  ZipMember& Data(std::string d) { return data = std::move(d), *this; }
  ZipMember& Method(std::uint16_t m) { return method = m, *this; }
  ZipMember& Flags(std::uint16_t f) { return flags = f, *this; }
  ZipMember& Unpacked(std::uint32_t u) { return unpacked = u, *this; }
  ZipMember& Crc(std::uint32_t c) { return local_crc = central_crc = c, *this; }
  ZipMember& LocalCrc(std::uint32_t c) { return local_crc = c, *this; }
  ZipMember& Extra(std::string e) { return extra = std::move(e), *this; }
  ZipMember& ClaimPacked(std::uint32_t p) { return claimed_packed = p, *this; }
  ZipMember& ClaimNameLength(std::uint16_t n) { return claimed_name_length = n, *this; }
  ZipMember& ClaimExtraLength(std::uint16_t n) { return claimed_extra_length = n, *this; }
  // The bytes as archived, when they are not the data itself (a packing method's output).
  ZipMember& Packed(std::string p) { return packed = std::move(p), *this; }
  // The CRC and sizes in a data descriptor behind the data, the local header's left 0, as an
  // archiver writing to a pipe leaves them.
  ZipMember& Descriptor() { return descriptor = true, *this; }
  // A symbolic link to `target`, as a Unix archiver stores one: the target is the member's data,
  // the link's mode in the high half of the external attributes.
  ZipMember& Link(std::string target) {
    data = std::move(target);
    made_by = 3 << 8 | 20;
    external = 0120777u << 16;
    return *this;
  }

  std::string name;
  std::string data;
  std::uint16_t method = 0;                // 0: stored
  std::uint16_t flags = 0;                 // bit 0: encrypted
  std::optional<std::uint32_t> unpacked;   // else the data's size
  std::optional<std::uint32_t> local_crc;  // else the data's CRC-32
  std::optional<std::uint32_t> central_crc;
  std::string extra;  // the local header's extra field
  std::optional<std::uint32_t> claimed_packed;
  std::optional<std::uint16_t> claimed_name_length;
  std::optional<std::uint16_t> claimed_extra_length;
  std::optional<std::string> packed;
  bool descriptor = false;
  std::uint16_t made_by = 20;  // the high byte the system: 0 DOS, 3 Unix
  std::uint32_t external = 0;  // the central directory's external attributes
};

// A member imploded (method 6) the plainest way the method allows: a 4 KiB window, no literal
// tree, and every byte a literal (a 1 bit, then its 8 bits), behind the length and distance trees
// of 64 codes of 6 bits each.
inline ZipMember Imploded(std::string name, std::string data) {
  const std::string tree = "\x03\xF5\xF5\xF5\xF5";
  std::string packed = tree + tree;
  unsigned bits = 0, count = 0;
  auto put = [&](unsigned bit) {
    bits |= bit << count;
    if (++count == 8) packed += static_cast<char>(bits), bits = 0, count = 0;
  };
  for (unsigned char byte : data) {
    put(1);
    for (int i = 0; i < 8; ++i) put(byte >> i & 1);
  }
  if (count != 0) packed += static_cast<char>(bits);
  return ZipMember(std::move(name), std::move(data)).Method(6).Packed(std::move(packed));
}

enum class ZipEnd {
  kCentralDirectory,  // the central directory and its end record, as an archiver writes them
  kNone,              // the archive ends behind the last member's data
};

inline std::string Zip(const std::vector<ZipMember>& members, ZipEnd end = ZipEnd::kCentralDirectory) {
  std::string out, central;
  for (const ZipMember& m : members) {
    const std::uint32_t crc = Crc32(m.data);
    const std::string& bytes = m.packed ? *m.packed : m.data;
    const std::uint64_t packed = bytes.size();
    const std::uint16_t flags = m.flags | (m.descriptor ? 8 : 0);
    const std::uint64_t unpacked = m.unpacked.value_or(static_cast<std::uint32_t>(m.data.size()));
    const std::size_t offset = out.size();
    Le(out, 0x04034b50, 4);
    Le(out, 20, 2);
    Le(out, flags, 2);
    Le(out, m.method, 2);
    Le(out, archive_detail::kTime, 2);
    Le(out, archive_detail::kDate, 2);
    Le(out, m.descriptor ? 0 : m.local_crc.value_or(crc), 4);
    Le(out, m.descriptor ? 0 : m.claimed_packed.value_or(static_cast<std::uint32_t>(packed)), 4);
    Le(out, m.descriptor ? 0 : unpacked, 4);
    Le(out, m.claimed_name_length.value_or(static_cast<std::uint16_t>(m.name.size())), 2);
    Le(out, m.claimed_extra_length.value_or(static_cast<std::uint16_t>(m.extra.size())), 2);
    out += m.name;
    out += m.extra;
    out += bytes;
    if (m.descriptor) {
      Le(out, 0x08074b50, 4);
      Le(out, m.local_crc.value_or(crc), 4);
      Le(out, packed, 4);
      Le(out, unpacked, 4);
    }

    Le(central, 0x02014b50, 4);
    Le(central, m.made_by, 2);
    Le(central, 20, 2);
    Le(central, flags, 2);
    Le(central, m.method, 2);
    Le(central, archive_detail::kTime, 2);
    Le(central, archive_detail::kDate, 2);
    Le(central, m.central_crc.value_or(crc), 4);
    Le(central, packed, 4);
    Le(central, unpacked, 4);
    Le(central, m.name.size(), 2);
    Le(central, 0, 6);  // extra and comment lengths, disk
    Le(central, 0, 2);  // internal attributes
    Le(central, m.external, 4);
    Le(central, offset, 4);
    central += m.name;
  }
  if (end == ZipEnd::kNone) return out;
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

// The archive with the central directory size its end record states set to `size`: a package
// made by the vendor's packaging tool states 42 for the 55 bytes of a "VENDDATA." entry.
inline std::string StatingCentralSize(std::string zip, std::uint32_t size) {
  const std::size_t end = zip.rfind(std::string_view("PK\x05\x06", 4));
  for (int i = 0; i < 4; ++i) zip[end + 12 + i] = static_cast<char>(size >> (8 * i) & 0xFF);
  return zip;
}

// An ARC member: a 29-byte header (25 for method 1, which has no unpacked size) and its bytes.
struct ArcMember {
  ArcMember(std::string n, std::string d = "") : name(std::move(n)), data(std::move(d)) {}
  ArcMember& Data(std::string d) { return data = std::move(d), *this; }
  ArcMember& Method(int m) { return method = m, *this; }
  ArcMember& Unpacked(std::uint32_t u) { return unpacked = u, *this; }
  ArcMember& Crc(std::uint16_t c) { return crc = c, *this; }
  ArcMember& ClaimPacked(std::uint32_t p) { return claimed_packed = p, *this; }
  ArcMember& Marker(char m) { return marker = m, *this; }

  std::string name;  // up to 13 bytes, zero-filled
  std::string data;
  int method = 2;                         // 2: stored
  std::optional<std::uint32_t> unpacked;  // else the data's size
  std::optional<std::uint16_t> crc;       // else the data's CRC-16
  std::optional<std::uint32_t> claimed_packed;
  char marker = 0x1A;
};

enum class ArcEnd {
  kEndMark,  // the two-byte end mark behind the last member
  kNone,
};

inline std::string Arc(const std::vector<ArcMember>& members, ArcEnd end = ArcEnd::kEndMark) {
  std::string out;
  for (const ArcMember& m : members) {
    out += m.marker;
    out += static_cast<char>(m.method);
    std::string name = m.name.substr(0, 13);
    name.resize(13, '\0');
    out += name;
    Le(out, m.claimed_packed.value_or(static_cast<std::uint32_t>(m.data.size())), 4);
    Le(out, archive_detail::kDate, 2);
    Le(out, archive_detail::kTime, 2);
    Le(out, m.crc.value_or(Crc16(m.data)), 2);
    if (m.method != 1) Le(out, m.unpacked.value_or(static_cast<std::uint32_t>(m.data.size())), 4);
    out += m.data;
  }
  if (end == ArcEnd::kEndMark) out += std::string("\x1A\0", 2);
  return out;
}

}  // namespace platform::testing
