// The shared opens of TALLYUP and TALLYDN: a file of fixed records opened on a channel with the
// sharing mode deny-none when SHARE is installed (so the host may go on reading and writing it),
// else the plain way. Record numbers and counts are 32-bit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dosserv/dosserv.h"
#include "platform/dos/dos.h"
#include "platform/dos/file.h"

namespace tally {

// The sharing mode of every shared open: deny-none when ShareInstalled says -1, else
// compatibility mode. Asked anew at every call.
std::uint8_t SharingMode(const dosserv::DosServices& services);

enum class Access {
  kRead,       // reading only; a missing file is a failure and nothing is created
  kReadWrite,  // a missing file is created; an existing one is opened unchanged, not emptied
};

// One channel of fixed records of one length.
class RandomFile {
 public:
  RandomFile() = default;
  RandomFile(RandomFile&&) noexcept = default;
  RandomFile& operator=(RandomFile&&) noexcept = default;

  bool is_open() const { return file_.is_open(); }
  std::uint32_t record_length() const { return record_length_; }
  const std::string& name() const { return name_; }

  // The file's length in bytes now.
  std::uint32_t Size();
  // The file's DOS date and time.
  platform::dos::PackedDateTime Time();
  // Record n, counted from 1: record_length() bytes, fewer for the last part of a file whose
  // length is no multiple of it, none past the end.
  std::string Read(std::uint32_t n) { return std::string(View(n)); }
  // The same bytes in place, good until the next read or write.
  std::string_view View(std::uint32_t n);
  // Record n when the block last read holds it whole, else nothing; reads nothing.
  std::string_view Peek(std::uint32_t n) const;
  // Writes the bytes of record n (counted from 1) at its place.
  void Write(std::uint32_t n, std::string_view record);
  void Close();

 private:
  friend void OpenRandom(const dosserv::DosServices&, platform::dos::Dos&, RandomFile&, std::string_view,
                         std::uint32_t, Access);
  platform::dos::Dos* dos_ = nullptr;
  platform::dos::File file_;
  std::string name_;
  std::uint32_t record_length_ = 0;
  // Reads go through one block of the file, so a pass over the records costs a read a block.
  std::string block_;
  std::uint64_t block_start_ = 0;
};

// Closes whatever is open on the channel and opens `name` on it for records of
// `record_length` bytes, shared as SharingMode says. Failures throw DosFailure.
void OpenRandom(const dosserv::DosServices& services, platform::dos::Dos& dos, RandomFile& channel,
                std::string_view name, std::uint32_t record_length, Access access = Access::kReadWrite);

// OpenRandom, then the record count: the file length divided by the record length, rounded up
// (0 for an empty file).
void OpenRandomCount(const dosserv::DosServices& services, platform::dos::Dos& dos, RandomFile& channel,
                     std::string_view name, std::uint32_t& record_count, std::uint32_t record_length,
                     Access access = Access::kReadWrite);

}  // namespace tally
