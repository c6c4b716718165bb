#include "standins/pkzip.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/text.h"
#include "standins/host_tools.h"

namespace standins::pkzip {

namespace fs = std::filesystem;
namespace dos = platform::dos;

namespace {

constexpr std::string_view kPrefix = "PKZIP: ";

struct Input {
  std::string stored;  // the name in the archive
  fs::path host;
};

// The name a file goes into the archive under: its DOS name, the "." of an empty extension dropped.
std::string StoredName(std::string_view dos_path) {
  std::string name = platform::AsciiUpper(host::LastComponent(dos_path));
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

class Collector {
 public:
  Collector(dos::Dos& dos, std::string_view archive) : dos_(dos), archive_(archive) {}

  // Adds one file; false (with the exit code) when it cannot be taken.
  bool Add(const std::string& dos_path, std::string stored, int& code) {
    if (dos_.SameFile(dos_path, archive_)) return true;  // never the archive into itself
    if (stored.empty() || stored == "." || stored == "..") return Refuse(dos_path + " is not a file", kFileMissing, code);
    // zip reads the file by its host path: it is taken as DOS reaches it, so a link out of the
    // drive is refused, and zip is given the file that open found, with no link left on the way.
    int fd = -1;
    if (const dos::Error e = dos_.OpenForHostRead(dos_path, fd); e != dos::kOk)
      return Refuse("cannot read " + dos_path + ": DOS error " + std::to_string(e) + " (" +
                        std::string(dos::ErrorText(e)) + ")",
                    kFileMissing, code);
    std::error_code failed;
    fs::path host_path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), failed);
    ::close(fd);
    if (failed || !host_path.is_absolute()) return Refuse("cannot find " + dos_path, kFileMissing, code);
    const auto [it, fresh] = seen_.emplace(stored, host_path);
    if (!fresh) {
      if (dos_.SameFile(dos_path, it->second.string()) || it->second == host_path) return true;
      return Refuse("two files would be stored as " + stored, kBadCommand, code);
    }
    inputs_.push_back({std::move(stored), std::move(host_path)});
    return true;
  }

  bool AddArgument(const std::string& arg, int& code) {
    if (arg.find_first_of("*?") != std::string::npos) {
      const std::string directory(arg.substr(0, arg.size() - host::LastComponent(arg).size()));
      dos::FindRecord record;
      if (dos_.FindFirst(arg, 0, record) != dos::kOk) return Refuse("no file matches " + arg, kFileMissing, code);
      do {
        const std::string name = record.name();
        if (!Add(directory + name, StoredName(name), code)) return false;
      } while (dos_.FindNext(record) == dos::kOk);
      return true;
    }
    std::uint8_t attribute = 0;
    if (dos_.GetAttributes(arg, attribute) != dos::kOk) return Refuse("cannot find " + arg, kFileMissing, code);
    if (attribute & dos::kDirectory) return Refuse(arg + " is a directory", kFileMissing, code);
    return Add(arg, StoredName(arg), code);
  }

  const std::vector<Input>& inputs() const { return inputs_; }

 private:
  static bool Refuse(const std::string& why, int code_for_it, int& code) {
    host::Say(std::string(kPrefix) + why);
    code = code_for_it;
    return false;
  }

  dos::Dos& dos_;
  std::string archive_;
  std::map<std::string, fs::path> seen_;
  std::vector<Input> inputs_;
};

}  // namespace

int Run(std::span<const std::string> args, dos::Dos& dos) {
  std::vector<std::string> positional;
  for (const std::string& arg : args) {
    if (arg.size() >= 2 && arg[0] == '-') {
      // Adding is what PKZIP does without options; "-a" says so.
      if (platform::AsciiUpper(arg) != "-A") {
        host::Say(std::string(kPrefix) + "unknown option " + arg);
        return kBadCommand;
      }
      continue;
    }
    positional.push_back(arg);
  }
  if (positional.size() < 2) {
    host::Say("Usage: PKZIP zipfile file [file ...]");
    return kBadCommand;
  }

  std::string archive = positional[0];
  if (!host::HasExtension(archive)) archive += ".ZIP";
  fs::path archive_host;
  if (dos.HostPath(archive, archive_host) != dos::kOk) {
    host::Say(std::string(kPrefix) + "cannot write " + archive);
    return kNotWritten;
  }
  archive_host = fs::absolute(archive_host);

  Collector collector(dos, archive);
  int code = kWritten;
  for (std::size_t i = 1; i < positional.size(); ++i)
    if (!collector.AddArgument(positional[i], code)) return code;
  if (collector.inputs().empty()) {
    host::Say(std::string(kPrefix) + "no file to add");
    return kFileMissing;
  }

  // zip stores a file under the name it is given: links named by the DOS names, in a directory
  // of our own, give each file its DOS name and no directory.
  host::TempDirectory work("PKZIP");
  if (!work.ok()) {
    host::Say(std::string(kPrefix) + "cannot make a work directory");
    return kNotWritten;
  }
  std::vector<std::string> argv{"zip", "-q", "-X", "-D", "-nw", archive_host.string(), "--"};
  for (const Input& input : collector.inputs()) {
    if (::symlink(input.host.c_str(), (work.path() / input.stored).c_str()) != 0) {
      host::Say(std::string(kPrefix) + "cannot add " + input.stored + ": " + std::strerror(errno));
      return kNotWritten;
    }
    argv.push_back("./" + input.stored);
  }
  const host::ToolResult ran = host::RunTool(argv, -1, work.path());
  struct stat st {};
  if (!ran.started || ran.exit_code != 0 || ::stat(archive_host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    host::Say(std::string(kPrefix) + archive + " was not written" +
              (ran.started ? " (zip ended with " + std::to_string(ran.exit_code) + ")" : ": " + ran.error));
    return kNotWritten;
  }
  for (const Input& input : collector.inputs()) host::Say("  Adding: " + input.stored);
  return kWritten;
}

}  // namespace standins::pkzip
