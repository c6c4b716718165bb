/*
 * Serves fixed-length records by number from a read-ahead buffer and writes them straight to the
 * file. Opening derives the record count and last record's length from the file size; reads trust
 * that cached size, so writes that extend the file must update it. A write overlapping the buffer
 * empties it, and the next read refills it.
 */
#include "listward/record_file.h"

#include <algorithm>

namespace listward {

namespace dos = platform::dos;

namespace {
constexpr std::size_t kReadAhead = 64 * 1024;
}

RecordFile RecordFile::Open(dos::Dos& dos, std::string_view path, std::size_t record_length) {
  RecordFile records;
  try {
    records.file_ = dos::File::Open(dos, path, dos::kOpenReadWrite);
  } catch (const dos::DosFailure& failure) {
    if (failure.code() != dos::kFileNotFound) throw;
    records.file_ = dos::File::Create(dos, path);
  }
  // A length of 0 becomes 1, as the divisions below need a nonzero divisor.
  records.length_ = record_length == 0 ? 1 : record_length;
  records.size_ = records.file_.Size();
  records.count_ = static_cast<std::uint32_t>(records.size_ / records.length_);
  const std::size_t rest = static_cast<std::size_t>(records.size_ % records.length_);
  records.last_size_ = records.length_;
  // With 250 bytes at length 100, the count goes from 2 to 3 and the last size is 50.
  if (rest != 0) {
    ++records.count_;
    records.last_size_ = rest;
  }
  return records;
}

std::string RecordFile::Read(std::uint32_t n) {
  std::string record;
  Read(n, record);
  return record;
}

void RecordFile::Read(std::uint32_t n, std::string& record) {
  // Blanks go in first, so record 0 or one past the end returns all blanks.
  record.assign(length_, ' ');
  if (n == 0) return;
  const std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * length_;
  if (offset >= size_) return;
  if (offset < buffer_start_ || offset + length_ > buffer_start_ + buffer_.size()) {
    // Refill from this record on; a record larger than the read-ahead is read whole.
    const std::size_t want = std::max(kReadAhead, length_);
    buffer_.resize(want);
    file_.Seek(static_cast<std::int64_t>(offset));
    buffer_.resize(file_.Read(buffer_.data(), want));
    buffer_start_ = offset;
  }
  const std::size_t from = static_cast<std::size_t>(offset - buffer_start_);
  const std::size_t have = std::min(length_, buffer_.size() - std::min(from, buffer_.size()));
  record.replace(0, have, buffer_, from, have);
}

void RecordFile::Write(std::uint32_t n, std::string_view record) {
  // Record 0 is dropped, as n - 1 would wrap round to a huge offset.
  if (n == 0) return;
  std::string bytes(record.substr(0, length_));
  bytes.resize(length_, ' ');
  const std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * length_;
  file_.Seek(static_cast<std::int64_t>(offset));
  file_.Write(bytes);
  // Keep the read-ahead true to the file.
  if (offset < buffer_start_ + buffer_.size() && offset + length_ > buffer_start_) {
    buffer_.clear();
    buffer_start_ = 0;
  }
  // Rewriting a short last record also lands here: 250 bytes become 300, the count stays 3.
  if (offset + length_ > size_) {
    size_ = offset + length_;
    count_ = static_cast<std::uint32_t>(size_ / length_);
    last_size_ = length_;
  }
}

RecordFile OpenRecordFile(dos::Dos& dos, std::string_view path, std::uint32_t& count,
                          std::size_t& last_record_size, std::size_t record_length) {
  RecordFile records = RecordFile::Open(dos, path, record_length);
  // Both outputs are snapshots; later writes through the returned object do not update them.
  count = records.count();
  last_record_size = records.last_record_size();
  return records;
}

}  // namespace listward
