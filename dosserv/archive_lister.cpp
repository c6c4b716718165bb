// The archive member lister: walks the member headers of a ZIP or ARC archive without unpacking
// anything. Every length and size in a header is checked against the bytes the file has, and
// each header moves the position forward, so a hostile archive ends the listing instead of
// overrunning a buffer, seeking backwards or looping. A ZIP walk that stops short of the central
// directory turns to the directory once, for the members it has not reached.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dosserv/dosserv.h"
#include "dosserv/internal.h"
#include "platform/text.h"
#include "platform/archive/archive_format.h"

namespace dosserv {

namespace dos = platform::dos;
using internal::CriticalTrap;

namespace {

constexpr std::size_t kMaxArchivePath = 78;
constexpr std::size_t kMaxPattern = 12;

std::uint16_t Le16(const std::uint8_t* b) { return static_cast<std::uint16_t>(b[0] | b[1] << 8); }
std::uint32_t Le32(const std::uint8_t* b) {
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// An ARC member header: marker 1Ah, method, 13-byte zero-terminated name, packed size, date,
// time, CRC-16, and (unless the method is 1) the unpacked size.
struct ArcHeader {
  static constexpr std::size_t kSize = 25;
  static constexpr std::size_t kUnpackedSize = 4;
  static constexpr std::uint8_t kMarker = 0x1A;
  static constexpr std::size_t kNameField = 13;

  std::uint8_t marker = 0;
  std::uint8_t method = 0;
  std::array<std::uint8_t, kNameField> name{};
  std::uint32_t packed_size = 0;
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  std::uint16_t crc = 0;

  static ArcHeader read(const std::uint8_t* b) {
    ArcHeader h;
    h.marker = b[0];
    h.method = b[1];
    std::copy(b + 2, b + 2 + kNameField, h.name.begin());
    h.packed_size = Le32(b + 15);
    h.date = Le16(b + 19);
    h.time = Le16(b + 21);
    h.crc = Le16(b + 23);
    return h;
  }
  bool has_unpacked_size() const { return method != 1; }
  bool valid() const {
    return marker == kMarker && method != kMarker && name[0] >= 0x21 && name[0] <= 0x7E;
  }
  // Up to the zero byte; a field without one gives its first 12 characters, the 8.3 maximum.
  std::string member_name() const {
    std::size_t n = 0;
    while (n < kNameField - 1 && name[n] != 0) ++n;
    return std::string(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n));
  }
};
static_assert(ArcHeader::kSize == 2 + ArcHeader::kNameField + 4 + 2 + 2 + 2);

// A ZIP local file header; its name and extra field follow it, then the packed data.
struct ZipLocalHeader {
  static constexpr std::size_t kSize = 30;
  static constexpr std::array<std::uint8_t, 4> kSignature{'P', 'K', 3, 4};

  std::array<std::uint8_t, 4> signature{};
  std::uint16_t version = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t crc = 0;
  std::uint32_t packed_size = 0;
  std::uint32_t unpacked_size = 0;
  std::uint16_t name_length = 0;
  std::uint16_t extra_length = 0;

  static ZipLocalHeader read(const std::uint8_t* b) {
    ZipLocalHeader h;
    std::copy(b, b + 4, h.signature.begin());
    h.version = Le16(b + 4);
    h.flags = Le16(b + 6);
    h.method = Le16(b + 8);
    h.time = Le16(b + 10);
    h.date = Le16(b + 12);
    h.crc = Le32(b + 14);
    h.packed_size = Le32(b + 18);
    h.unpacked_size = Le32(b + 22);
    h.name_length = Le16(b + 26);
    h.extra_length = Le16(b + 28);
    return h;
  }
  // The central directory after the last member has another signature and ends the listing.
  bool valid() const { return signature == kSignature; }
};

// A name or pattern as 12 match positions: name part (8), ".", extension part (3). A part
// shorter than its width ends with a zero byte and blanks; in a pattern "*" fills the rest
// of its part.
using MatchField = std::array<char, 12>;

void FillPart(MatchField& field, std::size_t at, std::size_t width, std::string_view part,
              bool pattern) {
  std::size_t i = 0;
  for (; i < width && i < part.size(); ++i) {
    if (pattern && part[i] == '*') {
      std::fill(field.begin() + static_cast<std::ptrdiff_t>(at + i),
                field.begin() + static_cast<std::ptrdiff_t>(at + width), '*');
      return;
    }
    field[at + i] = part[i];
  }
  if (i == width) return;
  field[at + i] = '\0';
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(at + i + 1),
            field.begin() + static_cast<std::ptrdiff_t>(at + width), ' ');
}

MatchField BuildField(std::string_view name, bool pattern) {
  MatchField field{};
  const std::size_t dot = name.find('.');
  FillPart(field, 0, 8, name.substr(0, dot), pattern);
  field[8] = '.';
  FillPart(field, 9, 3, dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1),
           pattern);
  return field;
}

bool MatchMemberName(std::string_view member, std::string_view pattern, bool zip) {
  if (pattern.empty() || (!zip && member.empty())) return false;
  const MatchField m = BuildField(member, false);
  const MatchField p = BuildField(pattern, true);
  for (std::size_t i = 0; i < m.size(); ++i) {
    const char pc = platform::AsciiUpper(p[i]);
    const char mc = platform::AsciiUpper(m[i]);
    if (pc == '*' || pc == mc) continue;
    if (pc == '?' && mc != '\0') continue;
    return false;
  }
  return true;
}

std::string_view MethodName(bool zip, int method) {
  static constexpr std::string_view kUnknown = "????????";
  if (zip) {
    static constexpr std::array<std::string_view, 7> kZip{
        " stored ", " Shrunk ", "Reduced1", "Reduced2", "Reduced3", "Reduced4", "Imploded"};
    return method >= 0 && method < static_cast<int>(kZip.size()) ? kZip[method] : kUnknown;
  }
  static constexpr std::array<std::string_view, 12> kArc{
      kUnknown,   "  ----- ", "  ----- ", " Packed ", "Squeezed", "crunched",
      "crunched", "Crunched", "Crunched", "Squashed", "Crushed ", "Distill "};
  return method >= 0 && method < static_cast<int>(kArc.size()) ? kArc[method] : kUnknown;
}

}  // namespace

bool DosServices::ReadExact(void* buffer, std::size_t count) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    std::size_t got = 0;
    if (dos_.Read(lister_.handle, bytes + done, count - done, got) != dos::kOk || got == 0)
      return false;
    done += got;
  }
  return dos_.RecordedCriticalError() == dos::kOk;
}

namespace {

// The open archive as the central directory reader reads it, through the DOS file services.
class HandleSource : public platform::archive::Source {
 public:
  HandleSource(dos::Dos& dos, dos::Handle handle, std::uint32_t size) : dos_(dos), handle_(handle), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const override {
    if (offset > size_ || count > size_ - offset) return false;
    std::uint32_t at = 0;
    if (dos_.Seek(handle_, static_cast<std::int64_t>(offset), 0, at) != dos::kOk || at != offset) return false;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    for (std::size_t done = 0; done < count;) {
      std::size_t got = 0;
      if (dos_.Read(handle_, bytes + done, count - done, got) != dos::kOk || got == 0) return false;
      done += got;
    }
    return dos_.RecordedCriticalError() == dos::kOk;
  }

 private:
  dos::Dos& dos_;
  dos::Handle handle_;
  std::uint32_t size_;
};

std::uint32_t Clamp32(std::uint64_t v) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFF)); }

// What a walk that stops here has reached: the central directory, the end record of an empty
// archive, or the ZIP64 end record.
bool EndsTheMembers(const std::array<std::uint8_t, 4>& signature) {
  return signature[0] == 'P' && signature[1] == 'K' &&
         ((signature[2] == 1 && signature[3] == 2) || (signature[2] == 5 && signature[3] == 6) ||
          (signature[2] == 6 && signature[3] == 6));
}

}  // namespace

// The local header at the current position. False when the walk stops here; the walk has ended
// as it should when `next` is left 0, else it stopped short of the central directory.
bool DosServices::ReadZipHeader(ArchiveMember& found, std::uint64_t& next) {
  const std::uint64_t at = next;
  next = at + 1;  // anything but 0: stopped short, unless the directory is reached
  std::array<std::uint8_t, ZipLocalHeader::kSize> raw{};
  if (!ReadExact(raw.data(), raw.size())) return false;
  const ZipLocalHeader h = ZipLocalHeader::read(raw.data());
  if (!h.valid()) {
    if (EndsTheMembers(h.signature)) next = 0;
    return false;
  }
  // The name is kept up to the buffer's bound; the rest of it is skipped with the data.
  found.name.resize(std::min<std::size_t>(h.name_length, kMaxZipName));
  if (!ReadExact(found.name.data(), found.name.size())) return false;
  found.method = h.method;
  found.packed_size = h.packed_size;
  found.unpacked_size = h.unpacked_size;
  found.date = h.date;
  found.time = h.time;
  found.crc = h.crc;
  next = at + ZipLocalHeader::kSize + std::uint64_t{h.name_length} + h.extra_length + h.packed_size;
  return true;
}

// Reads the central directory and keeps the members the walk has not listed. False when the
// archive has no readable directory, or it was read already.
bool DosServices::ContinueFromDirectory() {
  if (lister_.directory_read) return false;
  lister_.directory_read = true;
  const platform::archive::Directory directory =
      platform::archive::ReadZipDirectory(HandleSource(dos_, lister_.handle, lister_.file_size));
  if (!directory.error.empty()) return false;
  for (const platform::archive::Member& m : directory.members) {
    if (std::find(lister_.walked.begin(), lister_.walked.end(), m.begin) != lister_.walked.end()) continue;
    ArchiveMember member;
    member.name = m.name.substr(0, kMaxZipName);
    member.method = m.method;
    member.packed_size = Clamp32(m.packed);
    member.unpacked_size = Clamp32(m.size);
    member.date = m.dos_date;
    member.time = m.dos_time;
    member.crc = m.crc;
    lister_.rest.push_back(std::move(member));
  }
  return true;
}

// Reads the header at the current position; on success the member becomes the current one and
// the position moves past its data. Fails, leaving the current member, at the first test that
// does not hold.
bool DosServices::ReadArchiveHeader() {
  ArchiveMember found;
  std::uint64_t next = lister_.position;
  if (lister_.directory_read) {
    if (lister_.next_rest == lister_.rest.size()) return false;
    found = lister_.rest[lister_.next_rest];
    if (!MatchMemberName(found.name, lister_.pattern, true)) return false;
    ++lister_.next_rest;
    lister_.member = std::move(found);
    return true;
  }
  if (lister_.zip) {
    if (!ReadZipHeader(found, next)) {
      // A walk that stopped short goes on from the central directory.
      return next != 0 && ContinueFromDirectory() && ReadArchiveHeader();
    }
  } else {
    std::array<std::uint8_t, ArcHeader::kSize + ArcHeader::kUnpackedSize> raw{};
    if (!ReadExact(raw.data(), ArcHeader::kSize)) return false;
    const ArcHeader h = ArcHeader::read(raw.data());
    if (!h.valid()) return false;
    std::size_t length = ArcHeader::kSize;
    found.packed_size = h.packed_size;
    found.unpacked_size = h.packed_size;  // method 1 stores no unpacked size: nothing was packed
    if (h.has_unpacked_size()) {
      if (!ReadExact(raw.data() + length, ArcHeader::kUnpackedSize)) return false;
      found.unpacked_size = Le32(raw.data() + length);
      length += ArcHeader::kUnpackedSize;
    }
    found.name = h.member_name();
    found.method = h.method;
    found.date = h.date;
    found.time = h.time;
    found.crc = h.crc;
    next += length + std::uint64_t{h.packed_size};
  }
  if (!MatchMemberName(found.name, lister_.pattern, lister_.zip)) return false;
  // A member whose data would run past the end of the file is not a member: a ZIP walk goes on
  // from the directory.
  if (next > lister_.file_size) return lister_.zip && ContinueFromDirectory() && ReadArchiveHeader();
  std::uint32_t at = 0;
  if (dos_.Seek(lister_.handle, static_cast<std::int64_t>(next), 0, at) != dos::kOk || at != next ||
      dos_.RecordedCriticalError() != dos::kOk)
    return false;
  if (lister_.zip) lister_.walked.push_back(lister_.position);
  lister_.position = static_cast<std::uint32_t>(next);
  lister_.member = std::move(found);
  return true;
}

void DosServices::OpenArchive(std::string_view archive, std::string_view pattern, int& result) {
  CriticalTrap trap(dos_);
  if (lister_.handle >= 0) {
    lister_.ready = false;
    result = -1;
    return;
  }
  lister_.ready = false;
  if (archive.empty()) {
    result = dos::kPathNotFound;
    return;
  }
  std::string path(archive.substr(0, std::min(kMaxArchivePath, archive.find('\0'))));
  if (path.find('?') != std::string::npos) {
    result = 63;
    return;
  }
  if (path.find('*') != std::string::npos) {
    result = -1;
    return;
  }
  if (path.find('.') == std::string::npos) path += ".ARC";
  // The kind comes from the name as typed: "ZI" before the last character, upper case only.
  const std::size_t n = path.size();
  const bool zip = n >= 3 && path[n - 3] == 'Z' && path[n - 2] == 'I';
  if (pattern.empty()) {
    result = -1;
    return;
  }

  dos::Handle handle = -1;
  const dos::Error opened = dos_.Open(path, dos::kOpenRead | dos::kShareDenyWrite, handle);
  if (const dos::Error code = trap.Code(opened); code != dos::kOk) {
    if (opened == dos::kOk) dos_.Close(handle);
    result = code;
    return;
  }
  lister_.handle = handle;
  lister_.zip = zip;
  lister_.pattern = std::string(pattern.substr(0, kMaxPattern));
  lister_.position = 0;
  lister_.file_size = 0;
  lister_.member = ArchiveMember{};
  lister_.walked.clear();
  lister_.directory_read = false;
  lister_.rest.clear();
  lister_.next_rest = 0;
  // The archive stays open after a failure here, until CloseArchive.
  if (trap.Code(dos_.FileSize(handle, lister_.file_size)) != dos::kOk || !ReadArchiveHeader()) {
    result = -1;
    return;
  }
  lister_.ready = true;
  result = 0;
}

void DosServices::NextArchiveMember(int& result) {
  CriticalTrap trap(dos_);
  if (lister_.handle < 0 || !lister_.ready || !ReadArchiveHeader()) {
    lister_.ready = false;
    result = -1;
    return;
  }
  result = 0;
}

void DosServices::CloseArchive() {
  if (lister_.handle < 0) return;
  CriticalTrap trap(dos_);
  dos_.Close(lister_.handle);
  lister_.handle = -1;
  lister_.ready = false;
}

void DosServices::MemberName(std::string& text, int& length) const {
  if (text.size() < 12) {
    length = -1;
    return;
  }
  const std::string& name = lister_.member.name;
  const std::size_t n = std::min(name.size(), text.size());
  std::copy_n(name.begin(), n, text.begin());
  length = static_cast<int>(n);
}

void DosServices::MemberSizes(std::uint32_t& unpacked, std::uint32_t& packed) const {
  unpacked = lister_.member.unpacked_size;
  packed = lister_.member.packed_size;
}

void DosServices::MemberDate(int& month, int& day, int& year) const {
  const unsigned date = lister_.member.date;
  day = static_cast<int>(date & 31);
  month = static_cast<int>((date >> 5) & 15);
  year = static_cast<int>((date >> 9) + 1980);
}

void DosServices::MemberTime(int& hour, int& minute, int& second) const {
  const unsigned time = lister_.member.time;
  hour = static_cast<int>(time >> 11);
  minute = static_cast<int>((time >> 5) & 63);
  second = static_cast<int>((time & 31) * 2);
}

void DosServices::MemberCrc(std::uint32_t& crc) const { crc = lister_.member.crc; }

void DosServices::MemberCrc16(int& crc) const {
  crc = static_cast<int>(lister_.member.crc & 0xFFFF);
}

void DosServices::MemberMethod(std::string& text) const {
  if (text.size() < 8) return;
  const std::string_view name = MethodName(lister_.zip, lister_.member.method);
  std::copy(name.begin(), name.end(), text.begin());
}

}  // namespace dosserv
