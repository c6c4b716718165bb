// The member directories of ZIP and ARC (and PAK) archives, and one member cut out into an
// archive of its own, so that the host extractor is handed exactly the member asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::archive {

// Random access to an archive's bytes.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t size() const = 0;
  // Exactly `count` bytes at `offset`; false when they are not all there.
  virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const = 0;
};

// An archive held in memory (tests, small archives).
class BytesSource : public Source {
 public:
  explicit BytesSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const override;

 private:
  std::string bytes_;
};

enum class Format { kZip, kArc };

struct Member {
  std::string name;            // as stored
  int method = 0;
  bool encrypted = false;      // ZIP: general purpose flag bit 0
  bool link = false;           // ZIP: a symbolic link, as a Unix archiver stores one
  std::uint64_t size = 0;      // uncompressed, as recorded
  std::uint64_t packed = 0;    // ZIP: compressed, as the central directory records it
  std::uint32_t crc = 0;       // ZIP: CRC-32; ARC: CRC-16
  std::uint16_t dos_date = 0;  // when the member was archived, packed as DOS packs it
  std::uint16_t dos_time = 0;
  // The member's bytes in the archive: its local header (ZIP) or header (ARC) up to the next
  // member's, or to the central directory.
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  // ZIP: the member's central directory entry, and where in it the local header offset sits
  // (4 bytes at 42, or 8 bytes inside its ZIP64 extra field).
  std::string central_entry;
  std::size_t offset_at = 0;
  std::size_t offset_width = 4;
};

struct Directory {
  std::vector<Member> members;
  std::string error;  // why the archive could not be read; empty when it was
};

// Where a ZIP archive's central directory lies: `bytes` are the whole of it, from `begin` up to
// the end record (or the ZIP64 end record), and `shift` is what bytes in front of the archive (or
// missing from it) add to every offset the archive records. Tried in turn: the end record's
// position less the size it states, the offset it states, and a backward scan for a position
// from which the counted entries run up to the end record. The size field only points: the
// directory always runs to the end record, so an archive whose size field is short (as the
// vendor's packaging tool writes it) is read whole.
struct CentralDirectory {
  std::uint64_t begin = 0;
  std::uint64_t entries = 0;
  std::int64_t shift = 0;
  std::string bytes;
  std::string error;  // why no directory was found; empty when one was
};
CentralDirectory FindCentralDirectory(const Source& source);

Directory ReadZipDirectory(const Source& source);
Directory ReadArcDirectory(const Source& source);  // ARC and PAK

// ARC compression methods that the host's nomarch reads: 1 to 6, 8 and 9. It cannot read 7, nor
// PAK's 10 (crushed) and 11 (distilled).
bool ArcMethodReadable(int method);

// Writes an archive that holds just `member`, chunk by chunk; false when the source fails or
// the member cannot stand alone (a ZIP member of 4 GiB or more).
using Sink = std::function<bool(std::string_view)>;
bool WriteSingleMemberArchive(Format format, const Source& source, const Member& member, const Sink& sink);

// ARC's CRC-16 (polynomial A001h, register started at 0).
std::uint16_t Crc16Update(std::uint16_t crc, std::string_view bytes);

}  // namespace platform::archive
