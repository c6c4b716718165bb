#include "platform/archive/archive_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace platform::archive {

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kMaxComment = 0xFFFF;
// A central directory larger than this is not one a board's archive has.
constexpr std::uint64_t kMaxCentralDirectory = 64u << 20;
// How far in front of the end record a directory that neither stated field finds is looked for.
constexpr std::uint64_t kCentralScanReach = 1u << 20;

constexpr std::uint8_t kArcMark = 0x1A;
constexpr std::size_t kArcNameSize = 13;
constexpr std::size_t kArcOldHeader = 25;  // method 1: no separate original size
constexpr std::size_t kArcHeader = 29;
constexpr int kArcFirstInfoMethod = 20;     // 20 and up: archive information, not files

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Get32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t Get64(const std::uint8_t* p) {
  return Get32(p) | static_cast<std::uint64_t>(Get32(p + 4)) << 32;
}
void Put16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}
void Append32(std::string& s, std::uint32_t v) {
  s.resize(s.size() + 4);
  Put32(s, s.size() - 4, v);
}
void Append16(std::string& s, std::uint16_t v) {
  s.resize(s.size() + 2);
  Put16(s, s.size() - 2, v);
}
const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

Directory Fail(std::string why) {
  Directory d;
  d.error = std::move(why);
  return d;
}

// The ZIP64 extra field of a central entry: the 64-bit values of the fields marked FFFFFFFFh,
// in the order the format keeps (original size, compressed size, local header offset).
struct Zip64Values {
  std::optional<std::uint64_t> size, compressed, offset;
  std::size_t offset_at = 0;  // in the entry
  bool ok = true;
};

Zip64Values ReadZip64Extra(const std::string& entry, std::size_t extra_at, std::size_t extra_len,
                           bool want_size, bool want_compressed, bool want_offset) {
  Zip64Values values;
  std::size_t at = extra_at;
  const std::size_t end = extra_at + extra_len;
  while (at + 4 <= end) {
    const std::uint16_t id = Get16(Bytes(entry) + at);
    const std::uint16_t len = Get16(Bytes(entry) + at + 2);
    const std::size_t data = at + 4;
    if (data + len > end) break;
    if (id == 0x0001) {
      std::size_t p = data;
      auto take = [&](std::optional<std::uint64_t>& value, bool wanted) {
        if (!wanted) return;
        if (p + 8 > data + len) {
          values.ok = false;
          return;
        }
        value = Get64(Bytes(entry) + p);
        p += 8;
      };
      take(values.size, want_size);
      take(values.compressed, want_compressed);
      values.offset_at = p;
      take(values.offset, want_offset);
      return values;
    }
    at = data + len;
  }
  values.ok = !(want_size || want_compressed || want_offset);
  return values;
}

}  // namespace

bool BytesSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
  if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
  std::memcpy(buffer, bytes_.data() + offset, count);
  return true;
}

namespace {

// Where the entries counted from the start of `bytes` end, or nothing when one of them is not a
// central entry or runs past the bytes.
std::optional<std::size_t> ChainEnd(std::string_view bytes, std::uint64_t entries) {
  std::size_t at = 0;
  for (std::uint64_t n = 0; n < entries; ++n) {
    if (bytes.size() - at < kCentralSize) return std::nullopt;
    const auto* e = reinterpret_cast<const std::uint8_t*>(bytes.data()) + at;
    if (Get32(e) != kCentralSignature) return std::nullopt;
    const std::size_t entry_len = kCentralSize + std::size_t{Get16(e + 28)} + Get16(e + 30) + Get16(e + 32);
    if (bytes.size() - at < entry_len) return std::nullopt;
    at += entry_len;
  }
  return at;
}

CentralDirectory NoDirectory(std::string why) {
  CentralDirectory d;
  d.error = std::move(why);
  return d;
}

}  // namespace

CentralDirectory FindCentralDirectory(const Source& source) {
  const std::uint64_t file_size = source.size();
  if (file_size < kEndSize) return NoDirectory("not a ZIP archive");

  // The end record: the last signature that leaves room for itself, within a comment's reach.
  const std::uint64_t tail_size = std::min<std::uint64_t>(file_size, kEndSize + kMaxComment);
  std::string tail(tail_size, '\0');
  if (!source.ReadAt(file_size - tail_size, tail.data(), tail.size())) return NoDirectory("unreadable");
  std::optional<std::size_t> end_at;
  for (std::size_t i = tail.size() - kEndSize + 1; i-- > 0;) {
    if (Get32(Bytes(tail) + i) == kEndSignature) {
      end_at = i;
      break;
    }
  }
  if (!end_at) return NoDirectory("not a ZIP archive");
  const std::uint8_t* end = Bytes(tail) + *end_at;
  // Where the directory stops: the end record, or the ZIP64 end record in front of it.
  std::uint64_t directory_end = file_size - tail_size + *end_at;
  if (Get16(end + 4) != 0 || Get16(end + 6) != 0) return NoDirectory("a multi-disk archive");

  std::uint64_t entries = Get16(end + 10);
  std::uint64_t stated_size = Get32(end + 12);
  std::uint64_t stated_offset = Get32(end + 16);
  if (entries == 0xFFFF || stated_size == 0xFFFFFFFF || stated_offset == 0xFFFFFFFF) {
    std::array<std::uint8_t, 20> locator{};
    std::array<std::uint8_t, 56> end64{};
    if (directory_end < locator.size() ||
        !source.ReadAt(directory_end - locator.size(), locator.data(), locator.size()) ||
        Get32(locator.data()) != kZip64LocatorSignature)
      return NoDirectory("a damaged ZIP64 archive");
    const std::uint64_t end64_at = Get64(locator.data() + 8);
    if (!source.ReadAt(end64_at, end64.data(), end64.size()) || Get32(end64.data()) != kZip64EndSignature)
      return NoDirectory("a damaged ZIP64 archive");
    entries = Get64(end64.data() + 32);
    stated_size = Get64(end64.data() + 40);
    stated_offset = Get64(end64.data() + 48);
    directory_end = end64_at;
  }
  // Fewer bytes than the counted entries need cannot be their directory.
  if (entries > kMaxCentralDirectory / kCentralSize) return NoDirectory("a damaged ZIP archive");

  auto read = [&](std::uint64_t from, std::string& bytes) {
    bytes.assign(static_cast<std::size_t>(directory_end - from), '\0');
    return source.ReadAt(from, bytes.data(), bytes.size());
  };
  auto found = [&](std::uint64_t begin, std::string bytes) {
    CentralDirectory d;
    d.begin = begin;
    d.entries = entries;
    d.shift = static_cast<std::int64_t>(begin) - static_cast<std::int64_t>(stated_offset);
    d.bytes = std::move(bytes);
    return d;
  };

  // Bytes in front of the archive (or missing from it) shift every offset alike, so the stated
  // size, when it is right, finds the directory where the stated offset does not; an archive
  // whose size field is short keeps a right offset.
  std::vector<std::uint64_t> candidates;
  if (stated_size <= directory_end) candidates.push_back(directory_end - stated_size);
  if (stated_offset <= directory_end) candidates.push_back(stated_offset);
  std::string bytes;
  for (const std::uint64_t begin : candidates) {
    if (directory_end - begin > kMaxCentralDirectory) continue;
    if (read(begin, bytes) && ChainEnd(bytes, entries)) return found(begin, std::move(bytes));
  }

  // Both wrong: the nearest position before the end record from which exactly the counted
  // entries lead up to it, within a reach no board's archive exceeds.
  const std::uint64_t reach = std::min<std::uint64_t>(directory_end, kCentralScanReach);
  if (!read(directory_end - reach, bytes)) return NoDirectory("unreadable");
  const std::string_view window(bytes);
  for (std::size_t at = window.size() >= kCentralSize ? window.size() - kCentralSize + 1 : 0; at-- > 0;) {
    if (Get32(Bytes(bytes) + at) != kCentralSignature) continue;
    if (ChainEnd(window.substr(at), entries) == window.size() - at)
      return found(directory_end - reach + at, bytes.substr(at));
  }
  return NoDirectory("a damaged ZIP archive");
}

Directory ReadZipDirectory(const Source& source) {
  CentralDirectory found = FindCentralDirectory(source);
  if (!found.error.empty()) return Fail(std::move(found.error));
  const std::uint64_t entries = found.entries;
  const std::uint64_t central_pos = found.begin;
  const std::int64_t shift = found.shift;
  const std::string& central = found.bytes;

  Directory directory;
  std::size_t at = 0;
  for (std::uint64_t n = 0; n < entries; ++n) {
    if (at + kCentralSize > central.size() || Get32(Bytes(central) + at) != kCentralSignature)
      return Fail("a damaged ZIP archive");
    const std::uint8_t* e = Bytes(central) + at;
    const std::size_t name_len = Get16(e + 28), extra_len = Get16(e + 30), comment_len = Get16(e + 32);
    const std::size_t entry_len = kCentralSize + name_len + extra_len + comment_len;
    if (at + entry_len > central.size()) return Fail("a damaged ZIP archive");

    Member m;
    m.central_entry = central.substr(at, entry_len);
    m.name = m.central_entry.substr(kCentralSize, name_len);
    m.encrypted = (Get16(e + 8) & 1) != 0;
    // Made on Unix (3) or OS X (19), the high half of the external attributes is the file's
    // mode; a link's data is its target's name, not a file's bytes.
    const unsigned made_on = Get16(e + 4) >> 8;
    m.link = (made_on == 3 || made_on == 19) && (Get32(e + 38) >> 16 & 0170000u) == 0120000u;
    m.method = Get16(e + 10);
    m.crc = Get32(e + 16);
    m.dos_time = Get16(e + 12);
    m.dos_date = Get16(e + 14);
    const std::uint32_t compressed32 = Get32(e + 20), size32 = Get32(e + 24), offset32 = Get32(e + 42);
    const Zip64Values z = ReadZip64Extra(m.central_entry, kCentralSize + name_len, extra_len,
                                         size32 == 0xFFFFFFFF, compressed32 == 0xFFFFFFFF,
                                         offset32 == 0xFFFFFFFF);
    if (!z.ok) return Fail("a damaged ZIP archive");
    m.size = z.size.value_or(size32);
    m.packed = z.compressed.value_or(compressed32);
    std::uint64_t offset = z.offset.value_or(offset32);
    if (z.offset) {
      m.offset_at = z.offset_at;
      m.offset_width = 8;
    } else {
      m.offset_at = 42;
      m.offset_width = 4;
    }
    // Where the local header is: shifted like the directory, else as recorded.
    std::array<std::uint8_t, 4> signature{};
    const std::int64_t shifted = static_cast<std::int64_t>(offset) + shift;
    if (shifted >= 0 && source.ReadAt(static_cast<std::uint64_t>(shifted), signature.data(), 4) &&
        Get32(signature.data()) == kLocalSignature) {
      offset = static_cast<std::uint64_t>(shifted);
    } else if (!source.ReadAt(offset, signature.data(), 4) || Get32(signature.data()) != kLocalSignature) {
      return Fail("a damaged ZIP archive");
    }
    m.begin = offset;
    directory.members.push_back(std::move(m));
    at += entry_len;
  }

  // Each member's bytes run to the next local header, or to the central directory.
  std::vector<std::uint64_t> starts;
  for (const Member& m : directory.members) starts.push_back(m.begin);
  std::sort(starts.begin(), starts.end());
  for (Member& m : directory.members) {
    auto next = std::upper_bound(starts.begin(), starts.end(), m.begin);
    m.end = next != starts.end() ? *next : std::max(central_pos, m.begin);
  }
  return directory;
}

Directory ReadArcDirectory(const Source& source) {
  Directory directory;
  const std::uint64_t file_size = source.size();
  std::uint64_t at = 0;
  for (;;) {
    std::array<std::uint8_t, kArcHeader> h{};
    // An archive that simply stops after its last member is read as ended there.
    if (at == file_size && !directory.members.empty()) return directory;
    if (!source.ReadAt(at, h.data(), 2) || h[0] != kArcMark)
      return Fail(directory.members.empty() ? "not an ARC archive" : "a damaged ARC archive");
    const int method = h[1];
    if (method == 0) return directory;  // the end mark
    if (method > 0x7F) return Fail("an archive kind this extractor does not read");
    const std::size_t header = method == 1 ? kArcOldHeader : kArcHeader;
    if (!source.ReadAt(at, h.data(), header)) return Fail("a damaged ARC archive");
    const std::uint64_t compressed = Get32(h.data() + 15);
    const std::uint64_t data = at + header;
    if (data > file_size || compressed > file_size - data) return Fail("a damaged ARC archive");

    if (method < kArcFirstInfoMethod) {
      Member m;
      const char* name = reinterpret_cast<const char*>(h.data() + 2);
      m.name.assign(name, strnlen(name, kArcNameSize));
      m.method = method;
      m.crc = Get16(h.data() + 23);
      m.dos_date = Get16(h.data() + 19);
      m.dos_time = Get16(h.data() + 21);
      m.size = method == 1 ? compressed : Get32(h.data() + 25);
      m.begin = at;
      m.end = data + compressed;
      directory.members.push_back(std::move(m));
    }
    at = data + compressed;
  }
}

bool ArcMethodReadable(int method) { return method >= 1 && method <= 9 && method != 7; }

bool WriteSingleMemberArchive(Format format, const Source& source, const Member& member, const Sink& sink) {
  if (member.end < member.begin) return false;
  const std::uint64_t length = member.end - member.begin;
  std::string chunk;
  for (std::uint64_t done = 0; done < length;) {
    const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, 1u << 16));
    chunk.resize(part);
    if (!source.ReadAt(member.begin + done, chunk.data(), part) || !sink(chunk)) return false;
    done += part;
  }

  if (format == Format::kArc) return sink(std::string_view("\x1A\0", 2));

  if (length >= 0xFFFFFFFFu || member.central_entry.size() < kCentralSize ||
      member.offset_at + member.offset_width > member.central_entry.size())
    return false;
  std::string entry = member.central_entry;
  for (std::size_t i = 0; i < member.offset_width; ++i) entry[member.offset_at + i] = '\0';
  Put16(entry, 34, 0);  // the disk the member starts on
  std::string end;
  Append32(end, kEndSignature);
  Append16(end, 0);
  Append16(end, 0);
  Append16(end, 1);
  Append16(end, 1);
  Append32(end, static_cast<std::uint32_t>(entry.size()));
  Append32(end, static_cast<std::uint32_t>(length));
  Append16(end, 0);
  return sink(entry) && sink(end);
}

std::uint16_t Crc16Update(std::uint16_t crc, std::string_view bytes) {
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<std::uint16_t>(crc >> 1 ^ 0xA001) : crc >> 1;
  }
  return crc;
}

}  // namespace platform::archive
