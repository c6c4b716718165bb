// A random-access file of fixed-length records, numbered from 1: the FFS index files, the FFS
// index work file and the list work files are all read and written through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/file.h"

namespace listward {

class RecordFile {
 public:
  RecordFile() = default;
  // Opens the file for reading and writing with the given record length, creating it when it
  // is missing, and counts its records: a shorter last record counts as one, and
  // last_record_size() tells its length. A failure to open throws DosFailure.
  static RecordFile Open(platform::dos::Dos& dos, std::string_view path, std::size_t record_length);

  std::uint32_t count() const { return count_; }
  std::size_t last_record_size() const { return last_size_; }
  std::size_t record_length() const { return length_; }
  const std::string& path() const { return file_.path(); }
  bool is_open() const { return file_.is_open(); }

  // Record n (from 1). Bytes past the end of the file read as blanks, so a short last record
  // comes back at full length.
  std::string Read(std::uint32_t n);
  // The same into `record`, whose room serves record after record.
  void Read(std::uint32_t n, std::string& record);
  // Writes record n (from 1), blank-padded or cut to the record length; a record past the end
  // extends the file.
  void Write(std::uint32_t n, std::string_view record);
  void Append(std::string_view record) { Write(count_ + 1, record); }
  void Close() { file_.Close(); }

 private:
  platform::dos::File file_;
  std::size_t length_ = 0;
  std::uint32_t count_ = 0;
  std::size_t last_size_ = 0;
  std::uint64_t size_ = 0;
  // Read-ahead: the phases read their files front to back, so one read serves many records.
  std::string buffer_;
  std::uint64_t buffer_start_ = 0;
};

// OpenRecordFile: the record count and last record size of `path` opened at `record_length`.
RecordFile OpenRecordFile(platform::dos::Dos& dos, std::string_view path, std::uint32_t& count,
                          std::size_t& last_record_size, std::size_t record_length);

}  // namespace listward
