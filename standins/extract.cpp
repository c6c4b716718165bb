#include "standins/extract.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dos/process_dos.h"
#include "platform/text.h"
#include "standins/host_tools.h"

namespace standins::extract {

namespace fs = std::filesystem;
using platform::archive::Directory;
using platform::archive::Format;
using platform::archive::Member;

namespace {

// DOS reaches a device, not a file, under these names, whatever the extension.
constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1", "COM2",
                                         "COM3", "COM4", "COM5", "COM6", "COM7",   "COM8", "COM9",
                                         "LPT1", "LPT2", "LPT3", "LPT4", "LPT5",   "LPT6", "LPT7",
                                         "LPT8", "LPT9"};

bool IsDevice(std::string_view dos_name) {
  const std::string_view base = dos_name.substr(0, dos_name.find('.'));
  for (std::string_view device : kDevices)
    if (base == device) return true;
  return false;
}

// "-o", "/o", "-or": flags that say to overwrite, which the stand-ins always do.
std::string_view OverwriteFlags(const Program& program) {
  return program.format == Format::kZip ? "O" : "OR";
}

bool IsOption(std::string_view word, const Program& program) {
  if (word.size() < 2) return false;
  if (word[0] == '-') return true;
  if (word[0] != '/') return false;
  // A "/" also separates DOS paths: only a word of known flags is taken as one.
  for (char c : platform::AsciiUpper(word.substr(1)))
    if (OverwriteFlags(program).find(c) == std::string_view::npos) return false;
  return true;
}

bool KnownOption(std::string_view word, const Program& program) {
  for (char c : platform::AsciiUpper(word.substr(1)))
    if (OverwriteFlags(program).find(c) == std::string_view::npos) return false;
  return true;
}

// What the written bytes check against: their CRCs and length, taken part by part.
struct Written {
  std::uint32_t crc32 = 0;
  std::uint16_t crc16 = 0;
  std::uint64_t size = 0;
  bool ok = false;

  void Add(std::string_view part) {
    crc32 = static_cast<std::uint32_t>(crc32_z(crc32, reinterpret_cast<const Bytef*>(part.data()), part.size()));
    crc16 = platform::archive::Crc16Update(crc16, part);
    size += part.size();
  }
};

// What a file written by another program measures, read back from its start.
Written Measure(int fd) {
  Written w;
  if (::lseek(fd, 0, SEEK_SET) != 0) return w;
  std::array<char, 1 << 16> buffer;  // filled by the reads only
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return w;
    if (got == 0) break;
    w.Add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  w.ok = true;
  return w;
}

// ZIP methods the stand-in reads itself: stored and deflated. The older ones (shrunk, reduced,
// imploded) go to the host's unzip.
constexpr int kStored = 0;
constexpr int kDeflated = 8;

std::uint32_t Le16(const unsigned char* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }

// Where a ZIP member's data begins: behind its local header, whose name and extra field may
// differ in length from the central directory's. None when the header is not there.
std::optional<std::uint64_t> ZipDataOffset(const platform::archive::Source& source, const Member& member) {
  constexpr std::size_t kLocalHeader = 30;
  unsigned char header[kLocalHeader];
  if (!source.ReadAt(member.begin, header, sizeof header)) return std::nullopt;
  if (header[0] != 'P' || header[1] != 'K' || header[2] != 3 || header[3] != 4) return std::nullopt;
  const std::uint64_t data = member.begin + kLocalHeader + Le16(header + 26) + Le16(header + 28);
  if (data > member.end) return std::nullopt;
  return data;
}

// A stored or deflated ZIP member's bytes written to `out`, read from the archive chunk by
// chunk, and what they measure; not ok when the archive ends before the member does or its data
// is not a deflate stream. The caller checks the CRC. The buffers are as large as the member
// needs, up to a chunk, and left unfilled: a small member touches a page or two of them.
Written UnpackZipMember(const platform::archive::Source& source, const Member& member, host::TempFile& out) {
  constexpr std::uint64_t kChunk = 1 << 16;
  Written w;
  const std::optional<std::uint64_t> data = ZipDataOffset(source, member);
  if (!data) return w;
  const std::uint64_t available = member.end - *data;
  auto put = [&](const char* bytes, std::size_t count) {
    w.Add(std::string_view(bytes, count));
    return out.Write(std::string_view(bytes, count));
  };
  const std::size_t in_size = static_cast<std::size_t>(std::clamp<std::uint64_t>(available, 1, kChunk));
  const std::unique_ptr<char[]> in(new char[in_size]);
  if (member.method == kStored) {
    if (member.size > available) return w;
    for (std::uint64_t done = 0; done < member.size;) {
      const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(member.size - done, in_size));
      if (!source.ReadAt(*data + done, in.get(), part) || !put(in.get(), part)) return w;
      done += part;
    }
  } else {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return w;
    // The stated size only sizes the buffer: the stream's end is what ends the member.
    const std::size_t unpacked_size = static_cast<std::size_t>(std::clamp<std::uint64_t>(member.size, 4096, kChunk));
    const std::unique_ptr<char[]> unpacked(new char[unpacked_size]);
    std::uint64_t read = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
      if (z.avail_in == 0) {
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(available - read, in_size));
        if (part == 0 || !source.ReadAt(*data + read, in.get(), part)) break;
        read += part;
        z.next_in = reinterpret_cast<Bytef*>(in.get());
        z.avail_in = static_cast<uInt>(part);
      }
      z.next_out = reinterpret_cast<Bytef*>(unpacked.get());
      z.avail_out = static_cast<uInt>(unpacked_size);
      status = inflate(&z, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END) break;
      const std::size_t made = unpacked_size - z.avail_out;
      if (made > 0 && !put(unpacked.get(), made)) break;
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) return w;
  }
  w.ok = true;
  return w;
}

class Extractor {
 public:
  Extractor(const Program& program, platform::dos::Dos& dos, const platform::archive::Source& source,
            const Directory& directory)
      : program_(program), dos_(dos), source_(source), directory_(directory) {}

  int Extract(const std::string& wanted) {
    const Member* member = nullptr;
    for (const Member& m : directory_.members)
      if (host::StoredNameIs(m.name, wanted)) member = &m;
    if (member == nullptr) return Fail(wanted + " is not in the archive", kMemberMissing);
    if (member->encrypted) return Fail(wanted + " is encrypted; there is no password to extract it", kMemberUnreadable);
    if (member->link) return Fail(wanted + " is a symbolic link, not a file; it is not extracted", kMemberUnreadable);
    if (program_.format == Format::kArc && !platform::archive::ArcMethodReadable(member->method))
      return Fail(wanted + ": compression method " + std::to_string(member->method) + " cannot be read",
                  kMemberUnreadable);

    fs::path target;
    if (dos_.HostPath(wanted, target) != platform::dos::kOk)
      return Fail("cannot write " + wanted + " here", kWriteFailed);
    struct stat st {};
    const bool replaces = ::lstat(target.c_str(), &st) == 0;
    if (replaces) {
      if (S_ISREG(st.st_mode)) {
        // DOS does not overwrite a read-only file.
        if ((st.st_mode & S_IWUSR) == 0) return Fail(wanted + " is read-only", kWriteFailed);
      } else if (!S_ISLNK(st.st_mode)) {
        return Fail(wanted + " is not a file", kWriteFailed);
      }
    }

    const bool zip = program_.format == Format::kZip;
    host::TempFile out(target.parent_path(), program_.name);
    if (!out.ok()) return Fail("cannot write " + wanted + ": " + out.error(), kWriteFailed);
    if (zip && (member->method == kStored || member->method == kDeflated)) {
      const Written written = UnpackZipMember(source_, *member, out);
      if (!written.ok || written.crc32 != member->crc)
        return Fail(wanted + " did not extract correctly", kMemberUnreadable);
    } else if (const int code = HostTool(wanted, *member, out); code != kExtracted) {
      return code;
    }

    out.SetDosTime(member->dos_date, member->dos_time);
    // A member that replaces a file reaches the disk before the rename, so a crash leaves the
    // old file or the new one; one that replaces nothing is not flushed, as a crash can then
    // lose only the file being made (an extractor's caller that reads the member and removes
    // it at once would otherwise wait for the disk on every archive).
    std::string error;
    if (!out.Publish(target, replaces, error))
      return Fail("cannot write " + wanted + ": " + error, kWriteFailed);
    host::Say("  Extracting: " + wanted);
    return kExtracted;
  }

  // The member cut out into an archive of its own and handed to the host's unzip or nomarch,
  // its output in `out`; kExtracted when the bytes check.
  int HostTool(const std::string& wanted, const Member& member, host::TempFile& out) {
    host::TempDirectory work(platform::AsciiUpper(program_.name));
    if (!work.ok()) return Fail("cannot make a work directory", kWriteFailed);
    const bool zip = program_.format == Format::kZip;
    host::TempFile single(work.path(), zip ? "MEMBER.ZIP" : "MEMBER.ARC");
    if (!single.ok() ||
        !platform::archive::WriteSingleMemberArchive(program_.format, source_, member,
                                           [&single](std::string_view bytes) { return single.Write(bytes); }))
      return Fail("cannot read " + wanted + " from the archive", kMemberUnreadable);
    const std::vector<std::string> argv =
        zip ? std::vector<std::string>{"unzip", "-p", "-qq", single.path().string()}
            : std::vector<std::string>{"nomarch", "-p", single.path().string()};
    const host::ToolResult ran = host::RunTool(argv, out.fd());
    if (!ran.started) return Fail(ran.error, kMemberUnreadable);
    const Written written = Measure(out.fd());
    const bool checks =
        written.ok && (zip ? ran.exit_code >= 0 && ran.exit_code <= 2 && written.crc32 == member.crc
                           : ran.exit_code == 0 && written.size == member.size && written.crc16 == member.crc);
    return checks ? kExtracted : Fail(wanted + " did not extract correctly", kMemberUnreadable);
  }

  int Fail(const std::string& why, int code) const {
    host::Say(std::string(program_.name) + ": " + why);
    return code;
  }

 private:
  const Program& program_;
  platform::dos::Dos& dos_;
  const platform::archive::Source& source_;
  const Directory& directory_;
};

}  // namespace

int Run(const Program& program, std::span<const std::string> args, platform::dos::Dos& dos) {
  const std::string prefix = std::string(program.name) + ": ";
  std::vector<std::string> positional;
  for (const std::string& arg : args) {
    if (!IsOption(arg, program)) {
      positional.push_back(arg);
    } else if (!KnownOption(arg, program)) {
      host::Say(prefix + "unknown option " + arg);
      return kBadCommand;
    }
  }
  if (positional.size() < 2) {
    host::Say("Usage: " + std::string(program.name) + " [-o] archive member [member ...]");
    return kBadCommand;
  }

  std::vector<std::string> wanted;
  for (std::size_t i = 1; i < positional.size(); ++i) {
    const std::optional<std::string> name = host::DosFileName(positional[i]);
    if (!name || IsDevice(*name)) {
      host::Say(prefix + positional[i] + " is not a file name (members are extracted into the current directory)");
      return kBadCommand;
    }
    wanted.push_back(*name);
  }

  std::string archive_name = positional[0];
  if (!host::HasExtension(archive_name)) archive_name += program.default_extension;
  // Opened as DOS reaches it: an archive behind a link out of the drive is not read.
  int archive_fd = -1;
  if (const platform::dos::Error e = dos.OpenForHostRead(archive_name, archive_fd); e != platform::dos::kOk) {
    host::Say(prefix + "cannot open " + archive_name + ": DOS error " + std::to_string(e) + " (" +
              std::string(platform::dos::ErrorText(e)) + ")");
    return kArchiveFailed;
  }
  std::string error;
  const host::FileSource source(archive_fd, error);
  if (!error.empty()) {
    host::Say(prefix + "cannot open " + archive_name + ": " + error);
    return kArchiveFailed;
  }
  const Directory directory = program.format == Format::kZip ? platform::archive::ReadZipDirectory(source)
                                                             : platform::archive::ReadArcDirectory(source);
  if (!directory.error.empty()) {
    host::Say(prefix + archive_name + " is " + directory.error);
    return kArchiveFailed;
  }

  Extractor extractor(program, dos, source, directory);
  int code = kExtracted;
  for (const std::string& name : wanted) {
    const int result = extractor.Extract(name);
    if (code == kExtracted) code = result;
  }
  return code;
}

int Main(const Program& program, int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    return Run(program, args, *platform::dos::ProcessDos(platform::Environment::FromProcess()));
  } catch (const std::exception& failure) {
    host::Say(std::string(program.name) + ": " + failure.what());
    return kArchiveFailed;
  }
}

}  // namespace standins::extract
