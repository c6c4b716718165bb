// What the archiver stand-ins share on the host side: DOS name rules, an archive file to read,
// private temporary files, and host tools started with an argument list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/archive_format.h"

namespace standins::host {

// The DOS form of a plain file name (no drive, no directory, no wildcard): one to eight name
// characters and an extension of up to three, upper-case, the "." of an empty extension
// dropped. None for anything else.
std::optional<std::string> DosFileName(std::string_view name);

// Whether a name stored in an archive is that DOS name: without regard to case, a stored name
// ending in "." read without it; a stored name with a directory in it is never a match.
bool StoredNameIs(std::string_view stored, std::string_view dos_name);

// The last component of a DOS path, and whether it has an extension.
std::string_view LastComponent(std::string_view dos_path);
bool HasExtension(std::string_view dos_path);

// A regular host file opened for reading.
class FileSource : public platform::archive::Source {
 public:
  // Empty `error` on success.
  FileSource(const std::filesystem::path& path, std::string& error);
  // Takes over `fd`, a file already open for reading.
  FileSource(int fd, std::string& error);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  std::uint64_t size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const override;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// A new file of our own (O_EXCL, never through a link), removed unless kept.
class TempFile {
 public:
  // In `directory`, named from `stem`; check ok() and error().
  TempFile(const std::filesystem::path& directory, std::string_view stem);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  const std::string& error() const { return error_; }
  bool Write(std::string_view bytes);
  bool Rewind();
  // Dates the file as DOS would date it (local time), as the archiver restores a member's date.
  void SetDosTime(std::uint16_t date, std::uint16_t time);
  // Gives the file the mode a newly created file gets and renames it over `target`; a link
  // at `target` is replaced, never followed. With `flush`, the bytes reach the disk before the
  // rename, so that a crash leaves the old file or the new one whole.
  bool Publish(const std::filesystem::path& target, bool flush, std::string& error);

 private:
  int fd_ = -1;
  std::filesystem::path path_;
  std::string error_;
  bool published_ = false;
};

// A private directory in the system temporary directory, removed with what it holds.
class TempDirectory {
 public:
  explicit TempDirectory(std::string_view stem);
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// How a host tool ran: started or not, and its exit code (128 + n after signal n).
struct ToolResult {
  bool started = false;
  int exit_code = -1;
  std::string error;  // why it did not start
};

// Starts `argv[0]` from the host PATH with an argument list, never a shell: stdin /dev/null,
// stdout to `stdout_fd` (-1: ours), stderr to our stdout, in a session of its own (no terminal
// to prompt on), without the variables that would slip options into unzip or zip, and waits.
ToolResult RunTool(const std::vector<std::string>& argv, int stdout_fd = -1,
                   const std::filesystem::path& directory = {});

// One line on stdout: the stand-ins write as DOS programs did, so "> nul" hides them.
void Say(std::string_view line);

}  // namespace standins::host
