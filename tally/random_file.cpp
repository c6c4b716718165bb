/*
 * Reads and writes fixed-length records of a DOS file through one cached block. OpenRandom must
 * bind a channel first, as it sets the record length the offsets are computed from. View refills
 * the block when a record is not wholly inside it, Peek looks only at what is already there, and
 * Write and Close empty it so that no stale bytes are handed out.
 */
#include "tally/random_file.h"

#include <stdexcept>

namespace tally {

namespace dos = platform::dos;

namespace {
// Read from the file's start, a block holds 736 whole records of 89 bytes (65504 bytes); record
// 737 makes View read again.
constexpr std::size_t kBlock = 64 * 1024;
}

std::uint8_t SharingMode(const dosserv::DosServices& services) {
  int flag = 0;
  services.ShareInstalled(flag);
  return flag == -1 ? dos::kShareDenyNone : dos::kShareCompat;
}

std::uint32_t RandomFile::Size() { return file_.Size(); }

dos::PackedDateTime RandomFile::Time() {
  dos::PackedDateTime when;
  const dos::Error error = dos_->GetFileTime(file_.handle(), when);
  if (error != dos::kOk) throw dos::DosFailure("cannot read the date of", name_, error);
  return when;
}

std::string_view RandomFile::View(std::uint32_t n) {
  if (n == 0) throw std::invalid_argument("record numbers count from 1");
  // Widened before multiplying, as a 32-bit product could wrap for a high record number.
  const std::uint64_t start = static_cast<std::uint64_t>(n - 1) * record_length_;
  const std::uint64_t end = start + record_length_;
  // A partial last record is read afresh at each call, since its end lies past the block: in 89
  // bytes of 20-byte records, record 5 would end at 100.
  if (start < block_start_ || end > block_start_ + block_.size()) {
    // A record never straddles the block it is read from: the block starts at the record.
    block_start_ = start;
    block_.resize(std::max<std::size_t>(kBlock, record_length_));
    file_.Seek(static_cast<std::int64_t>(start));
    std::size_t got = 0;
    // A read may return less than asked; only 0 means the end of the file.
    while (got < block_.size()) {
      const std::size_t n_read = file_.Read(block_.data() + got, block_.size() - got);
      if (n_read == 0) break;
      got += n_read;
    }
    block_.resize(got);
  }
  const std::uint64_t offset = start - block_start_;
  if (offset >= block_.size()) return {};
  return std::string_view(block_).substr(static_cast<std::size_t>(offset), record_length_);
}

std::string_view RandomFile::Peek(std::uint32_t n) const {
  if (n == 0) return {};
  const std::uint64_t start = static_cast<std::uint64_t>(n - 1) * record_length_;
  if (start < block_start_ || start + record_length_ > block_start_ + block_.size()) return {};
  return std::string_view(block_).substr(static_cast<std::size_t>(start - block_start_), record_length_);
}

void RandomFile::Write(std::uint32_t n, std::string_view record) {
  if (n == 0) throw std::invalid_argument("record numbers count from 1");
  // Emptied before the write, so the next View goes to the file even if the write throws.
  block_.clear();
  block_start_ = 0;
  file_.Seek(static_cast<std::int64_t>(static_cast<std::uint64_t>(n - 1) * record_length_));
  file_.Write(record);
}

void RandomFile::Close() {
  block_.clear();
  block_start_ = 0;
  if (file_.is_open()) file_.Close();
}

void OpenRandom(const dosserv::DosServices& services, dos::Dos& dos, RandomFile& channel,
                std::string_view name, std::uint32_t record_length, Access access) {
  if (record_length == 0) throw std::invalid_argument("a random file needs a record length");
  // Closed before the new file is tried, so a failed open leaves the channel closed.
  channel.Close();
  const std::uint8_t share = SharingMode(services);
  if (access == Access::kRead) {
    channel.file_ = dos::File::Open(dos, name, dos::kOpenRead | share);
  } else {
    try {
      channel.file_ = dos::File::Open(dos, name, dos::kOpenReadWrite | share);
    } catch (const dos::DosFailure& failure) {
      if (failure.code() != dos::kFileNotFound) throw;
      // Created only when it is still missing, then opened in the asked mode: a file that
      // appeared meanwhile is never emptied.
      dos::Handle handle = -1;
      const dos::Error error = dos.CreateNew(name, 0, handle);
      // CreateNew is given no sharing mode, so its handle is closed and the file opened again with
      // one.
      if (error == dos::kOk)
        dos.Close(handle);
      else if (error != dos::kFileExists)
        throw dos::DosFailure("cannot create", std::string(name), error);
      channel.file_ = dos::File::Open(dos, name, dos::kOpenReadWrite | share);
    }
  }
  channel.dos_ = &dos;
  channel.name_ = std::string(name);
  channel.record_length_ = record_length;
}

void OpenRandomCount(const dosserv::DosServices& services, dos::Dos& dos, RandomFile& channel,
                     std::string_view name, std::uint32_t& record_count, std::uint32_t record_length,
                     Access access) {
  OpenRandom(services, dos, channel, name, record_length, access);
  // 64 bits keep the rounding from wrapping near 4 GB; 89 bytes at length 20 give 108 / 20 = 5.
  const std::uint64_t size = channel.Size();
  record_count = static_cast<std::uint32_t>((size + record_length - 1) / record_length);
}

}  // namespace tally
