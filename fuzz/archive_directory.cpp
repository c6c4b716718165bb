// The stand-ins' archive directory reader: the members of a ZIP (its central directory) or an
// ARC/PAK file, and the one-member archive each extraction hands the host's tool, written to
// memory. The extraction ends there: the host's tool is an outside program.
//
// Input: the archive, read as ZIP and as ARC.
#include "fuzz/fuzz_support.h"
#include "platform/archive/archive_format.h"

namespace {

void Write(platform::archive::Format format, const platform::archive::Source& source,
           const platform::archive::Directory& directory) {
  std::size_t written = 0;
  for (const platform::archive::Member& member : directory.members) {
    platform::archive::WriteSingleMemberArchive(format, source, member, [&](std::string_view bytes) {
      written += bytes.size();
      return true;
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zorv_fuzz::Guarded([&] {
    using namespace platform::archive;
    const BytesSource source{std::string(zorv_fuzz::Bytes(data, size))};
    Write(Format::kZip, source, ReadZipDirectory(source));
    Write(Format::kArc, source, ReadArcDirectory(source));
  });
}
