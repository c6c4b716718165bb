// The DOS services library: directory searches on search records the library keeps, getters for
// the entry found, a date-keeping file copy and a delete, the archive member lister, the current
// directory, drive and disk space, the drive test, retrace delay and the program's exit code.
//
// Error codes, shared by every routine: 0 success; a DOS error code (2 file not found, 3 path
// not found, 5 access denied, 18 no more files, ...); 19-31 when a critical error (not ready,
// write-protected, read or write fault, ...) was met anywhere in the call, even when the rest
// of the call succeeded; and CopyFile's own -1, -2, -3.
//
// Texts passed "in and out" keep their length: a routine writes into their first characters and
// reports the number written apart. Names handed to DOS are cut to their first 79 characters
// (and end at a zero byte), as DOS's name buffer held them.
//
// A program holds one DosServices; its search records, lister state and buffers live there.
// Not re-entrant: one thread, one call at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dosserv/text_fields.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"

namespace dosserv {

// The member of an archive read last, as its header gives it.
struct ArchiveMember {
  std::string name;  // ZIP: its stored bytes (at most kMaxZipName); ARC: up to the zero byte
  int method = 0;
  std::uint32_t packed_size = 0;
  std::uint32_t unpacked_size = 0;
  std::uint16_t date = 0;  // DOS packed
  std::uint16_t time = 0;  // DOS packed
  std::uint32_t crc = 0;   // ZIP: CRC-32; ARC: CRC-16
};

class DosServices {
 public:
  // The longest ZIP member name kept; longer names are cut to it (the rest is skipped).
  static constexpr std::size_t kMaxZipName = 98;
  // Names are handed to DOS as at most this many characters.
  static constexpr std::size_t kMaxName = 79;

  explicit DosServices(platform::Machine& machine);
  DosServices(const DosServices&) = delete;
  DosServices& operator=(const DosServices&) = delete;
  ~DosServices();

  // --- Directory search on the search record, and the entry last found.
  // Starts a search: normal files plus those with the attribute's hidden, system and
  // directory bits. An empty spec gives 3 without a search, the record unchanged.
  void FindFirst(std::string_view spec, int attribute, int& error);
  void FindNext(int& error);  // 18 when no entry is left
  // The getters read the record as the last successful search left it (a failed search keeps it).
  void DtaAttribute(int& attribute) const;
  // The name into a text of at least 12 characters; a shorter text, and length, stay as they were.
  void DtaName(std::string& text, int& length) const;
  void DtaSizeWords(int& low, int& high) const;  // each 0-65535
  void DtaSize(std::uint32_t& size) const;       // 4 GiB and more read 4294967295
  void DtaTime(int& hour, int& minute, int& second) const;
  void DtaDate(int& month, int& day, int& year) const;

  // --- Files.
  // Copies source to target with the source's date and time. The target is written beside its
  // place and renamed in only when every byte was written and flushed, so a failed copy leaves
  // the target (or its absence) as it was. Errors: -2 empty source name, -3 empty target name,
  // -1 the disk filled (a write took fewer bytes than given), 5 when both names reach the same
  // file, else the DOS or critical-error code of the step that failed.
  void CopyFile(std::string_view source, std::string_view target, int& error);
  void DeleteFile(std::string_view name, int& error);

  // --- Archive member lister (ZIP or ARC, one archive at a time). The pattern does not filter:
  // the first member that does not match it ends the listing, as the end of the archive does.
  // A ZIP walk that stops short of the central directory (a member written with a data
  // descriptor, bytes in front of the archive) goes on with the directory's members it did not
  // reach, so each member is listed once.
  // result: 0; 3 empty name; 63 a "?" in the name; -1 a "*" in it, an archive already open, an
  // empty pattern or no valid matching first member; a DOS or critical-error code when the open
  // fails. A name without "." gets ".ARC"; a name ending in "ZI" plus one character is a ZIP.
  void OpenArchive(std::string_view archive, std::string_view pattern, int& result);
  // 0, or -1 at the end of the archive, after any failure and when none is open.
  void NextArchiveMember(int& result);
  void CloseArchive();  // after every OpenArchive, successful or not
  // The member's name into a text of at least 12 characters, as much as the text holds;
  // length = characters written, -1 (text unchanged) for a text shorter than 12.
  void MemberName(std::string& text, int& length) const;
  void MemberSizes(std::uint32_t& unpacked, std::uint32_t& packed) const;
  void MemberDate(int& month, int& day, int& year) const;
  void MemberTime(int& hour, int& minute, int& second) const;
  void MemberCrc(std::uint32_t& crc) const;
  void MemberCrc16(int& crc) const;
  // The method's 8-character name into the text's first 8 characters; a shorter text is left alone.
  void MemberMethod(std::string& text) const;
  const ArchiveMember& member() const { return lister_.member; }

  // --- The second directory search, whose results are function values, so that a walk can
  // save it, search a subdirectory and resume.
  int DirFindFirst(std::string_view spec, int attribute);  // empty spec: "*.*"; low 6 bits used
  int DirFindNext();
  // What DirFindFirst(spec, 0x10) and its DirFindNexts would hand out, in one call and without
  // touching the directory search (empty spec: "*.*").
  int FindSubdirectories(std::string_view spec, platform::dos::SubdirectoryListing& found);
  int DirEntryAttribute() const;
  std::string DirEntryName() const;  // empty before anything was found
  std::uint32_t DirEntrySize() const;
  void DirEntryDateTime(int& month, int& day, int& year, int& hour, int& minute) const;
  // The entry as a directory-listing line: name (1-12), size or "<DIR>" (13-21), date (22-31),
  // time (32-37), each part only when the text has room for it; shorter than 12: left alone.
  void DirEntryLine(std::string& text) const;
  void SaveDirSearch(platform::dos::FindRecord& saved) const;
  void RestoreDirSearch(const platform::dos::FindRecord& saved);
  // Entries matching spec (empty: "*.*") on a search record of its own: the count when the
  // search ended with 18, else minus the final code.
  int CountMatches(std::string_view spec, int attribute);

  // --- Current directory, drive and disk space. A drive text names a drive by its first
  // character (an empty text: the default drive).
  // The default drive's current directory without drive and leading "\" (length 0 in the root),
  // with a zero byte behind it, into a text of at least 64 characters that has room for both;
  // otherwise, or when the query fails, length 0 and the text unchanged.
  void CurrentDirectory(std::string& text, int& length);
  void CurrentDrive(std::string& text);  // the letter into the first character
  // Free bytes: (sectors per cluster * bytes per sector, as a 16-bit product) * free clusters,
  // never negative; -1 when the query failed.
  void FreeBytes(std::string_view drive, std::int64_t& bytes);
  std::int64_t FreeBytesValue(std::string_view drive);
  // The values DOS reports, 0-65535 each; -1 each when the query failed.
  void DiskSpace(std::string_view drive, int& free_clusters, int& total_clusters,
                 int& bytes_per_sector, int& sectors_per_cluster);
  // The same, cluster counts widened with a zero high word (a failure shows 65535 in them).
  void DiskSpaceLong(std::string_view drive, std::int32_t& free_clusters,
                     std::int32_t& total_clusters, int& bytes_per_sector, int& sectors_per_cluster);
  void DiskFreeClusters(std::string_view drive, int& free_clusters, int& bytes_per_sector,
                        int& sectors_per_cluster);

  // --- Drive test, retrace delay, exit code, SHARE.
  // 0 ready; 1 a critical error other than not-ready; 2 not ready; 3 DOS refused the drive.
  void DriveReady(std::string_view drive, int& result);
  // Waits `count` display retrace cycles (a timed sleep); 0 waits none.
  void RetraceDelay(std::uint32_t count);
  // The program ends with this code (low 8 bits), whatever its ending would pass otherwise.
  void SetExitCode(int code);
  // -1: SHARE is installed (file sharing and locks are always there), 0 otherwise.
  int ShareInstalled() const;
  void ShareInstalled(int& flag) const;

 private:
  struct Lister {
    bool zip = false;
    platform::dos::Handle handle = -1;
    bool ready = false;
    std::uint32_t position = 0;  // where the next header starts
    std::uint32_t file_size = 0;
    std::string pattern;  // at most 12 characters
    ArchiveMember member;
    std::vector<std::uint32_t> walked;  // where the local headers the walk read begin
    bool directory_read = false;        // the walk stopped short and the central directory was read
    std::vector<ArchiveMember> rest;    // the directory's members the walk did not reach, in its order
    std::size_t next_rest = 0;
  };

  bool ReadArchiveHeader();
  bool ReadZipHeader(ArchiveMember& found, std::uint64_t& next);
  bool ContinueFromDirectory();
  bool ReadExact(void* buffer, std::size_t count);
  bool QueryDiskSpace(std::string_view drive, platform::dos::DiskSpace& space);

  platform::Machine& machine_;
  platform::dos::Dos& dos_;
  platform::dos::FindRecord search_{};      // FindFirst/FindNext and the Dta getters
  platform::dos::FindRecord dir_search_{};  // DirFindFirst/DirFindNext and the DirEntry getters
  std::array<char, kMaxName + 1> path_{};   // the name DOS is handed
  std::array<char, kMaxName + 1> copy_source_{};  // CopyFile's own copies of its two names
  std::array<char, kMaxName + 1> copy_target_{};
  std::array<std::uint8_t, 4096> transfer_{};
  Lister lister_;
};

}  // namespace dosserv
