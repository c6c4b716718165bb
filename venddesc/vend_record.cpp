/*
 * Splits a VENDINFO.DIZ into its text and the archive behind it, then reads the extracted record
 * and checks both against the record's header. `ReadDiz` must run first, because it leaves the
 * text's size and CRC register in the reader for `ValidateHeader` to compare. One `ReadVendData`
 * overload opens the record; while the answer is `kVendContinued`, the caller goes on with the
 * other, which adds each continuation to the data register. Extracting the archive between the two
 * steps is left to the caller.
 */
#include "venddesc/vend_record.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace venddesc {

namespace dos = platform::dos;

namespace {

constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr std::string_view kMagicText = "VENDINFO";
constexpr std::array<std::uint8_t, 4> kTagBytes{0x06, 0x03, 0x04, 0x05};

// The two runs of the text portion that hold its own size and checksum, left out of the sum.
constexpr std::uint64_t kSkipA = 44, kSkipAEnd = 52;
constexpr std::uint64_t kSkipB = 57, kSkipBEnd = 65;

// A DOS handle closed when it goes out of scope.
class Handle {
 public:
  explicit Handle(dos::Dos& dos) : dos_(dos) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  dos::Handle& get() { return handle_; }
  // Resetting to -1 makes a second call do nothing, so `ReadDiz` can close early and the
  // destructor still runs harmlessly.
  void Close() {
    if (handle_ >= 0) dos_.Close(handle_);
    handle_ = -1;
  }

 private:
  dos::Dos& dos_;
  dos::Handle handle_ = -1;
};

// Sums the bytes of a block that lie at file offsets [start, start + count) outside both runs.
std::uint32_t SumTextBytes(const std::uint8_t* block, std::uint64_t start, std::size_t count,
                           std::uint32_t crc_register) {
  // For a 160-byte text read in one block, bytes 0-43, 52-56 and 65-159 are summed. `at` only
  // moves forward, so the runs must be listed in ascending order.
  const std::uint64_t end = start + count;
  std::uint64_t at = start;
  for (auto [skip, skip_end] : {std::pair{kSkipA, kSkipAEnd}, std::pair{kSkipB, kSkipBEnd}}) {
    if (at < skip) {
      const std::uint64_t stop = std::min(end, skip);
      crc_register = Crc32Update(block + (at - start), stop - at, crc_register);
      at = stop;
    }
    // `min` stops at the end of a block that ends inside a run, and the next block skips the rest;
    // `max` keeps `at` from moving back when the block starts past the run.
    at = std::max(at, std::min(end, skip_end));
  }
  if (at < end) crc_register = Crc32Update(block + (at - start), end - at, crc_register);
  return crc_register;
}

// A short count is a failure even with `kOk`, which is how DOS reports a full disk.
bool WriteAll(dos::Dos& dos, dos::Handle handle, const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return true;  // a write of 0 bytes would truncate the file
  std::size_t written = 0;
  return dos.Write(handle, bytes, count, written) == dos::kOk && written == count;
}

// End of file and a read error both show up as a short count, which the callers treat as an
// incomplete record.
std::size_t ReadFull(dos::Dos& dos, dos::Handle handle, std::uint8_t* buffer, std::size_t count) {
  std::size_t total = 0;
  while (total < count) {
    std::size_t got = 0;
    if (dos.Read(handle, buffer + total, count - total, got) != dos::kOk || got == 0) break;
    total += got;
  }
  return total;
}

}  // namespace

std::uint16_t VendRecord::U16(std::size_t at) const {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t VendRecord::U32(std::size_t at) const {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void VendRecord::SetU16(std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void VendRecord::SetU32(std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool VendRecord::magic_ok() const {
  return std::equal(kMagicText.begin(), kMagicText.end(), bytes.begin() + kMagic) &&
         std::equal(kTagBytes.begin(), kTagBytes.end(), bytes.begin() + kTag);
}

// The view points into the record and lasts no longer than it. NUL, Ctrl-Z or the field's end
// stops the text, so a completely filled field needs no terminator.
std::string_view VendRecord::Text(std::size_t offset, std::size_t size) const {
  if (offset >= bytes.size()) return {};
  size = std::min(size, bytes.size() - offset);
  const char* start = reinterpret_cast<const char*>(bytes.data() + offset);
  std::size_t length = 0;
  while (length < size && start[length] != '\0' && start[length] != static_cast<char>(kCtrlZ))
    ++length;
  return {start, length};
}

std::string_view VendRecord::description(int number) const {
  if (number < 1 || number > static_cast<int>(kDescriptions.size())) return {};
  const Field field = kDescriptions[number - 1];
  return Text(field.offset, field.size);
}

// Works on the running register, not the finished CRC: start with 0xFFFFFFFF, pass the blocks in
// order and complement the last result. The start value complements to 0, zlib's own initial CRC.
std::uint32_t Crc32Update(const void* bytes, std::size_t count, std::uint32_t crc_register) {
  // zlib takes and gives the complemented register.
  if (count == 0) return crc_register;
  return ~static_cast<std::uint32_t>(
      crc32_z(~crc_register & 0xFFFFFFFFul, static_cast<const Bytef*>(bytes), count));
}

// No directory gives the bare name, relative to the current directory, whereas an empty one gives
// a path in the root.
std::string JoinPath(std::optional<std::string_view> directory, std::string_view name) {
  if (!directory) return std::string(name);
  std::string path(*directory);
  if (path.empty() || path.back() != '\\') path += '\\';
  path += name;
  return path;
}

VendReader::~VendReader() { CloseVendData(); }

void VendReader::CloseVendData() {
  if (vend_data_ >= 0) dos_.Close(vend_data_);
  vend_data_ = -1;
}

int VendReader::ReadDiz(std::string_view diz_name, std::optional<std::string_view> temp_dir) {
  text_size_ = 0;
  text_register_ = 0xFFFFFFFFu;

  Handle diz(dos_);
  if (dos_.Open(diz_name, dos::kOpenRead, diz.get()) != dos::kOk) return kDizUnreadable;
  const std::string temp_name = JoinPath(temp_dir, kTempZipName);
  Handle temp(dos_);
  if (dos_.Create(temp_name, 0, temp.get()) != dos::kOk) return kDizTempFailed;

  std::array<std::uint8_t, kBlockSize> block{};
  bool found = false;
  for (;;) {
    std::size_t got = 0;
    if (dos_.Read(diz.get(), block.data(), block.size(), got) != dos::kOk) {
      // Half an archive must not pass for the package's: nothing is left behind.
      temp.Close();
      dos_.Delete(temp_name);
      return kDizUnreadable;
    }
    if (got == 0) return found ? kDizOk : kDizNotVendinfo;
    std::size_t archive_from = 0;
    if (!found) {
      const auto* ctrl_z = std::find(block.data(), block.data() + got, kCtrlZ);
      found = ctrl_z != block.data() + got;
      // The Ctrl-Z belongs to the text: found at index 159 of the first block, it makes `scanned`
      // 160, and the archive starts at byte 160.
      const std::size_t scanned = static_cast<std::size_t>(ctrl_z - block.data()) + (found ? 1 : 0);
      // A text portion shorter than its own checksum fields cannot be a VENDINFO text.
      if (found && text_size_ + scanned <= kSkipBEnd) return kDizNotVendinfo;
      text_register_ = SumTextBytes(block.data(), text_size_, scanned, text_register_);
      text_size_ += scanned;
      if (!found) continue;
      archive_from = scanned;
    }
    if (!WriteAll(dos_, temp.get(), block.data() + archive_from, got - archive_from))
      return kDizTempFailed;
  }
}

// Keeps a pointer to `record`, which must stay alive until the last continuation is read, because
// `EndOfRecord` validates through it.
int VendReader::ReadVendData(std::optional<std::string_view> directory, VendRecord& record) {
  CloseVendData();
  record.bytes.fill(0);  // checks of a short record must not see stale bytes
  record_ = &record;
  data_register_ = 0xFFFFFFFFu;

  if (dos_.Open(JoinPath(directory, kVendDataName), dos::kOpenRead, vend_data_) != dos::kOk) {
    vend_data_ = -1;
    return kVendMissing;
  }
  const std::size_t got = ReadFull(dos_, vend_data_, record.bytes.data(), record.bytes.size());
  if (!record.magic_ok() || record.version() < kFirstVersion) {
    CloseVendData();
    return kVendNotVendinfo;
  }
  if (record.version() >= kReaderVersionLimit) {
    CloseVendData();
    return kVendLaterVersion;
  }

  // The data checksum is defined over the record with fixed values in certain header words. They
  // are swapped in for the sum only and the stored ones put back, since the header check and the
  // caller need those.
  std::array<std::uint32_t, kDataCrcReplacements.size()> saved{};
  for (std::size_t i = 0; i < saved.size(); ++i) {
    saved[i] = record.U32(kDataCrcReplacements[i].offset);
    record.SetU32(kDataCrcReplacements[i].offset, kDataCrcReplacements[i].value);
  }
  data_register_ = Crc32Update(record.bytes.data(), record.bytes.size(), data_register_);
  for (std::size_t i = 0; i < saved.size(); ++i)
    record.SetU32(kDataCrcReplacements[i].offset, saved[i]);

  return EndOfRecord(got == record.bytes.size(), record.continued());
}

// Valid only after a call that returned `kVendContinued`; otherwise no file is open and the answer
// is `kVendMissing`. `work` is overwritten by each continuation.
int VendReader::ReadVendData(std::span<std::uint8_t> work) {
  if (vend_data_ < 0 || record_ == nullptr || work.size() < kContinuationSize) return kVendMissing;
  const std::size_t got = ReadFull(dos_, vend_data_, work.data(), kContinuationSize);
  data_register_ = Crc32Update(work.data(), got, data_register_);
  // The continuation byte is looked at only after a full read, so a leftover byte in `work` cannot
  // pass for it.
  return EndOfRecord(got == kContinuationSize, got == kContinuationSize && work[kContinuationSize - 1] != 0);
}

// Closes the file on each outcome except `kVendContinued`. A record with two continuations gives
// that answer twice, and the third read returns the verdict of `ValidateHeader`.
int VendReader::EndOfRecord(bool complete, bool continued) {
  if (!complete) {
    CloseVendData();
    return kVendNotVendinfo;
  }
  if (continued) return kVendContinued;
  CloseVendData();
  return ValidateHeader(*record_);
}

// The first failed check decides the result, so a zero author key is reported only once text and
// data checksums both agree. The registers are complemented here to give finished CRCs.
int VendReader::ValidateHeader(const VendRecord& record) const {
  if (!record.magic_ok() || record.version() < kFirstVersion) return kVendNotVendinfo;
  if (record.version() > kLastVersion) return kVendLaterVersion;
  if (record.U32(VendRecord::kTextSize) != text_size_ ||
      record.U32(VendRecord::kTextCrc) != static_cast<std::uint32_t>(~text_register_))
    return kVendTextWrong;
  if (record.U32(VendRecord::kDataCrc) != static_cast<std::uint32_t>(~data_register_))
    return kVendDataWrong;
  if (record.U32(VendRecord::kAuthorKey) == 0) return kVendNoAuthorKey;
  return kVendOk;
}

}  // namespace venddesc
