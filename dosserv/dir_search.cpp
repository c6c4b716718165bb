// The second directory search, the current directory and drive, and disk space.
#include <algorithm>
#include <cstdio>
#include <string>

#include "dosserv/dosserv.h"
#include "dosserv/internal.h"

namespace dosserv {

namespace dos = platform::dos;
using internal::AsciizName;
using internal::CriticalTrap;
using internal::PutTwoDigits;

namespace {

constexpr std::string_view kAllFiles = "*.*";

// A drive text names its drive by the low five bits of its first character (A or a = 1);
// an empty text is the default drive, 0.
int DriveNumber(std::string_view drive) {
  // "C:" and "c:" both give 3, since 0x43 and 0x63 share their low five bits.
  return drive.empty() ? 0 : static_cast<unsigned char>(drive[0]) & 0x1F;
}

}  // namespace

// Starts the search that DirFindNext continues and the DirEntry methods describe; all of them
// share dir_search_. Returns the DOS code, kOk when an entry was found.
int DosServices::DirFindFirst(std::string_view spec, int attribute) {
  // The trap is set up before the DOS call and lasts until the method returns; the call's result
  // goes through its Code to give the code returned here.
  CriticalTrap trap(dos_);
  const std::string_view path = spec.empty() ? kAllFiles : AsciizName(spec, path_);
  // The search works on a copy that is stored only on success, so a failed search leaves the
  // previous entry and its search position in place.
  dos::FindRecord record = dir_search_;
  const int code =
      trap.Code(dos_.FindFirst(path, static_cast<std::uint8_t>(attribute & 0x3F), record));
  if (code == dos::kOk) dir_search_ = record;
  return code;
}

// Fills the caller's listing and leaves dir_search_ alone, so a search under way can go on
// afterwards. It does share the path_ buffer with DirFindFirst.
int DosServices::FindSubdirectories(std::string_view spec, dos::SubdirectoryListing& found) {
  CriticalTrap trap(dos_);
  const std::string_view path = spec.empty() ? kAllFiles : AsciizName(spec, path_);
  return trap.Code(dos_.FindSubdirectories(path, found));
}

// Needs a record from DirFindFirst or RestoreDirSearch. When no entry is left, the DirEntry
// methods still describe the last one found.
int DosServices::DirFindNext() {
  CriticalTrap trap(dos_);
  dos::FindRecord record = dir_search_;
  const int code = trap.Code(dos_.FindNext(record));
  if (code == dos::kOk) dir_search_ = record;
  return code;
}

int DosServices::DirEntryAttribute() const { return dir_search_.attribute(); }

std::string DosServices::DirEntryName() const { return dir_search_.name(); }

std::uint32_t DosServices::DirEntrySize() const { return dir_search_.size(); }

// Unpacks the DOS date and time words. Date 0x1C83 is 14, 4 and 3, so April 3, 1994; time 0x70A0
// is 14:05. The low five bits of the time, the seconds, are dropped.
void DosServices::DirEntryDateTime(int& month, int& day, int& year, int& hour, int& minute) const {
  const unsigned date = dir_search_.date();
  const unsigned time = dir_search_.time();
  month = static_cast<int>((date >> 5) & 15);
  day = static_cast<int>(date & 31);
  year = static_cast<int>((date >> 9) + 1980);
  hour = static_cast<int>(time >> 11);
  minute = static_cast<int>((time >> 5) & 63);
}

// Builds a line of 37 columns: the name in 0 to 11, the size in 12 to 20, then the date from 22
// and the time from 32. A text shorter than 12 characters is left unchanged.
void DosServices::DirEntryLine(std::string& text) const {
  if (text.size() < 12) return;
  std::string line(37, ' ');
  const std::string name = dir_search_.name();
  // These two are copied whole, because splitting them at the first dot would leave an empty base
  // name.
  if (name == "." || name == "..") {
    std::copy(name.begin(), name.end(), line.begin());
  } else {
    const std::size_t dot = name.find('.');
    // Without a dot, find gives npos and the minimum is 8, so the whole base name is still taken.
    const std::string base = name.substr(0, std::min<std::size_t>(dot, 8));
    std::copy(base.begin(), base.end(), line.begin());
    if (dot != std::string::npos && dot + 1 < name.size()) {
      const std::string extension = name.substr(dot + 1, 3);
      line[8] = '.';
      std::copy(extension.begin(), extension.end(), line.begin() + 9);
    }
  }

  char size[16];
  if (dir_search_.attribute() == dos::kDirectory) {
    std::snprintf(size, sizeof size, "%9s", "<DIR>");
  } else if (dir_search_.size() <= 999'999'999) {
    std::snprintf(size, sizeof size, "%9lu", static_cast<unsigned long>(dir_search_.size()));
  } else {
    // Ten digits do not fit the column: a size of a gigabyte or more shows in kilobytes.
    std::snprintf(size, sizeof size, "%8luK",
                  static_cast<unsigned long>(dir_search_.size() / 1024));
  }
  // Each form above is exactly nine characters wide: 999999999 is the last size shown in bytes,
  // and 1000000000 becomes " 976562K" with one more leading blank. The terminating zero is not
  // copied.
  std::copy_n(size, 9, line.begin() + 12);

  const unsigned date = dir_search_.date();
  const unsigned time = dir_search_.time();
  const std::string month = MonthAbbrev(static_cast<int>(date >> 5));
  std::copy(month.begin(), month.end(), line.begin() + 22);
  PutTwoDigits(static_cast<int>(date & 31), &line[26]);
  line[28] = '-';
  PutTwoDigits(static_cast<int>((date >> 9) + 80), &line[29]);
  PutTwoDigits(static_cast<int>(time >> 11), &line[32]);
  line[34] = ':';
  PutTwoDigits(static_cast<int>((time >> 5) & 63), &line[35]);

  // Each part goes in only when the text has room for all of it.
  std::size_t room = 12;
  for (std::size_t end : {21, 31, 37})
    if (text.size() >= end) room = end;
  // A text of 25 characters gets only the first 21, name and size. Its length does not change, and
  // characters past the copied part keep their old values.
  std::copy_n(line.begin(), room, text.begin());
}

// With RestoreDirSearch, lets a caller run another search in between: DirFindNext goes on from
// whatever record dir_search_ holds.
void DosServices::SaveDirSearch(dos::FindRecord& saved) const { saved = dir_search_; }

void DosServices::RestoreDirSearch(const dos::FindRecord& saved) { dir_search_ = saved; }

// Uses its own record and name buffer, so neither dir_search_ nor path_ changes.
int DosServices::CountMatches(std::string_view spec, int attribute) {
  CriticalTrap trap(dos_);
  std::array<char, internal::kNameBuffer> buffer{};
  const std::string_view path = spec.empty() ? kAllFiles : AsciizName(spec, buffer);
  dos::FindRecord record{};
  int count = 0;
  dos::Error code = trap.Code(dos_.FindFirst(path, static_cast<std::uint8_t>(attribute), record));
  while (code == dos::kOk) {
    ++count;
    code = trap.Code(dos_.FindNext(record));
  }
  // Only running out of files is a normal end. Any other code discards the count, even after some
  // matches, and comes back negated: code 3 gives -3.
  return code == dos::kNoMoreFiles ? count : -code;
}

// A length of 0 with the text unchanged means failure. An empty directory also gives 0 but puts a
// zero byte first in the text.
void DosServices::CurrentDirectory(std::string& text, int& length) {
  length = 0;
  if (text.size() < 64) return;
  CriticalTrap trap(dos_);
  std::string directory;
  if (trap.Code(dos_.CurrentDirectory(0, directory)) != dos::kOk) return;
  // The directory and its zero byte must fit; a deeper one is not cut short.
  if (directory.size() >= text.size()) return;
  std::copy(directory.begin(), directory.end(), text.begin());
  text[directory.size()] = '\0';
  length = static_cast<int>(directory.size());
}

// Replaces only the first character; drive 0 becomes A, drive 2 becomes C.
void DosServices::CurrentDrive(std::string& text) {
  if (text.empty()) return;
  text[0] = static_cast<char>('A' + dos_.CurrentDrive());
}

bool DosServices::QueryDiskSpace(std::string_view drive, dos::DiskSpace& space) {
  CriticalTrap trap(dos_);
  return trap.Code(dos_.DiskFree(DriveNumber(drive), space)) == dos::kOk;
}

// Failure gives -1, which keeps it apart from a full disk's 0.
void DosServices::FreeBytes(std::string_view drive, std::int64_t& bytes) {
  dos::DiskSpace space;
  if (!QueryDiskSpace(drive, space)) {
    bytes = -1;
    return;
  }
  const auto cluster_bytes =
      static_cast<std::uint16_t>(space.sectors_per_cluster * space.bytes_per_sector);
  bytes = std::int64_t{cluster_bytes} * space.free_clusters;
}

std::int64_t DosServices::FreeBytesValue(std::string_view drive) {
  std::int64_t bytes = -1;
  FreeBytes(drive, bytes);
  return bytes;
}

// On failure all four values are -1, which the two variants below build on.
void DosServices::DiskSpace(std::string_view drive, int& free_clusters, int& total_clusters,
                            int& bytes_per_sector, int& sectors_per_cluster) {
  dos::DiskSpace space;
  if (!QueryDiskSpace(drive, space)) {
    free_clusters = total_clusters = bytes_per_sector = sectors_per_cluster = -1;
    return;
  }
  free_clusters = space.free_clusters;
  total_clusters = space.total_clusters;
  bytes_per_sector = space.bytes_per_sector;
  sectors_per_cluster = space.sectors_per_cluster;
}

void DosServices::DiskSpaceLong(std::string_view drive, std::int32_t& free_clusters,
                                std::int32_t& total_clusters, int& bytes_per_sector,
                                int& sectors_per_cluster) {
  // Only the cluster counts are widened. The sector values still show -1 on failure, so they tell
  // a failed call from a real count of 65535.
  int free16 = 0;
  int total16 = 0;
  DiskSpace(drive, free16, total16, bytes_per_sector, sectors_per_cluster);
  // Widened with a zero high word, so the failure value -1 shows as 65535.
  free_clusters = free16 & 0xFFFF;
  total_clusters = total16 & 0xFFFF;
}

void DosServices::DiskFreeClusters(std::string_view drive, int& free_clusters,
                                   int& bytes_per_sector, int& sectors_per_cluster) {
  int total = 0;
  DiskSpace(drive, free_clusters, total, bytes_per_sector, sectors_per_cluster);
}

}  // namespace dosserv
