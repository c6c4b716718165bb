// Files the programs' way: an owned handle whose failures are thrown as DosFailure (for the
// programs that end on any file error), buffered text lines, and whole-file rewrites that are
// written beside the file and renamed into place.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/environment.h"

namespace platform::dos {

// A file operation that failed: what was done, on which file, and the DOS code.
class DosFailure : public std::runtime_error {
 public:
  DosFailure(std::string what_failed, std::string file, Error code);
  // A failure whose line is given whole, as a refusal that says what to do is.
  struct Line {
    std::string text;
  };
  DosFailure(Line line, std::string file, Error code);
  Error code() const { return code_; }
  const std::string& file() const { return file_; }

 private:
  std::string file_;
  Error code_;
};

// An open DOS handle, closed when it goes out of scope. Every failure throws DosFailure.
class File {
 public:
  File() = default;
  static File Open(Dos& dos, std::string_view path, std::uint8_t mode = kOpenRead);
  static File Create(Dos& dos, std::string_view path);
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  std::size_t Read(void* buffer, std::size_t count);  // fewer at the end of the file
  void Write(std::string_view bytes);                 // a short write throws (disk full)
  std::uint32_t Seek(std::int64_t offset, int whence = 0);
  std::uint32_t Size();
  void Close();
  bool is_open() const { return dos_ != nullptr; }
  Handle handle() const { return handle_; }
  const std::string& path() const { return path_; }

 private:
  Dos* dos_ = nullptr;
  Handle handle_ = -1;
  std::string path_;
};

// Reads a whole file; code 0 or the DOS error.
Error ReadWholeFile(Dos& dos, std::string_view path, std::string& bytes);

// Splits text-file bytes into lines: CR LF or LF ends a line, a lone CR stays in the line,
// the first Ctrl-Z ends the text; a last line without a line end counts when not empty.
std::vector<std::string> SplitTextLines(std::string_view bytes);
// The same lines as views into `bytes`, for a caller that keeps the bytes while it reads them.
std::vector<std::string_view> SplitTextLineViews(std::string_view bytes);

// Reads a text file line by line through a 64 KiB buffer, with the rules of SplitTextLines.
class TextReader {
 public:
  // Throws DosFailure when the file cannot be opened.
  TextReader(Dos& dos, std::string_view path);
  bool ReadLine(std::string& line);  // false at the end of the text
  // Bytes consumed so far, including line ends.
  std::uint64_t offset() const { return consumed_; }

 private:
  bool Fill();
  File file_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  bool ctrl_z_ = false;
  std::uint64_t consumed_ = 0;
};

// A file rewritten whole: written beside the target, renamed into place by Commit, with the old
// file's group, mode and DOS attributes (see Dos::CreateReplacement); if not committed, the
// temporary file is removed and the target is as it was. Write failures throw DosFailure; a
// replacement that would take the host's access away is refused with its one line at once.
class ReplaceFile {
 public:
  ReplaceFile(Dos& dos, std::string_view target);
  ReplaceFile(ReplaceFile&& other) noexcept;
  ~ReplaceFile();
  void Write(std::string_view bytes);
  void WriteLine(std::string_view line) { Write(line); Write("\r\n"); }
  void Commit();  // flushes, renames; throws DosFailure, leaving the old file
  const std::string& target() const { return target_; }
  const std::string& temp_path() const { return temp_; }

 private:
  friend void CommitAll(std::vector<ReplaceFile*> files);
  void Flush();
  Dos* dos_;
  std::string target_;
  std::string temp_;
  Handle handle_ = -1;
  std::string pending_;
  std::size_t unsent_ = 0;  // written since the disk was last asked to begin on it
  bool done_ = false;
};

// The environment variable by which a program names to the sort program it starts the file it
// has it sort, when that file is the program's private work file (see WorkFileWriter): the sort
// may then write the sorted records over it in place, unflushed.
inline constexpr char kWorkFileVariable[] = "ZORV_WORK_FILE";

// While it lives, kWorkFileVariable names `file` to the programs started with `env` (the sort
// program run on that work file); the programs started after it are told of no work file.
class NamedWorkFile {
 public:
  NamedWorkFile(Environment& env, const std::string& file) : env_(env) { env_.Set(kWorkFileVariable, file); }
  ~NamedWorkFile() { env_.Unset(kWorkFileVariable); }
  NamedWorkFile(const NamedWorkFile&) = delete;
  NamedWorkFile& operator=(const NamedWorkFile&) = delete;

 private:
  Environment& env_;
};

// A program's private work file, written front to back through a buffer: created (or emptied)
// in its place and never flushed to disk, for a file the run itself removes when it is done and
// that nothing reads after a crash: the next run writes it anew. Write failures throw
// DosFailure; Close writes what is pending (a writer not open, or closed, is left alone).
class WorkFileWriter {
 public:
  WorkFileWriter() = default;
  WorkFileWriter(Dos& dos, std::string_view path);
  WorkFileWriter(WorkFileWriter&&) = default;
  WorkFileWriter& operator=(WorkFileWriter&&) = default;
  void Write(std::string_view bytes) {
    pending_.append(bytes);
    if (pending_.size() >= kBuffer) Flush();
  }
  void WriteLine(std::string_view line) {
    pending_.append(line);
    pending_.append("\r\n");
    if (pending_.size() >= kBuffer) Flush();
  }
  void Close();
  bool is_open() const { return file_.is_open(); }
  const std::string& path() const { return file_.path(); }

 private:
  static constexpr std::size_t kBuffer = 256 * 1024;
  void Flush();
  File file_;
  std::string pending_;
};

// Throws the refusal (DosFailure, code 5, its line from Dos::ReplaceRefusal) when `target`
// could not be replaced (by a copy of `model`, where given) without taking the host's access
// away. A program checks every file it will replace or move this way before its first change.
void CheckReplaceable(Dos& dos, std::string_view target, std::string_view model = {});

// Renames a set of rewritten files into place in the given order, after every one is written
// and flushed, so that a failure leaves the old set or the new one.
void CommitAll(std::vector<ReplaceFile*> files);

}  // namespace platform::dos
