// The work files of one FMS list: the entry sort file (.SRT) and the list work file (.WRK), one
// list work record per entry, and the extended line file (.EXT); their names, a buffered writer,
// and the outside sort of a work file with the checks that tell a sort that failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hostfiles/fms_line.h"
#include "listward/progress.h"
#include "platform/dos/file.h"

namespace listward {

struct RunState;
struct Settings;

// The digits of the two numbers behind an entry line in its list work record.
inline constexpr std::size_t kExtendedCountWidth = 4;
inline constexpr std::size_t kExtendedPositionWidth = 6;
inline constexpr std::uint32_t kMaxExtendedPosition = 999'999;
// The extended-line table: lines kept for one entry.
inline constexpr std::size_t kExtendedTable = 199;

// One entry of a list in its work files: the file entry line's fields at the list's widths (L - 2
// characters), its extended-line count and the record number of its own record in the extended
// line file, then CR LF: L + 10 bytes, L being the list's line length with its CR LF.
struct ListWorkRecord {
  fms::Line line;
  std::uint32_t extended_count = 0;
  std::uint32_t extended_position = 0;

  static std::size_t Length(const fms::Widths& widths) { return widths.line_length() + 12; }
  std::string Write(const fms::Widths& widths) const;
  // The same bytes added to `out`.
  void AppendTo(std::string& out, const fms::Widths& widths) const;
  static ListWorkRecord Read(std::string_view bytes, const fms::Widths& widths);
  // The same into `record`, whose fields' room serves record after record.
  static void Read(std::string_view bytes, const fms::Widths& widths, ListWorkRecord& record);
};

// One record of the extended line file: a line of L - 2 characters, six digits, CR LF.
struct ExtendedRecord {
  static std::size_t Length(const fms::Widths& widths) { return widths.line_length() + 8; }
  static std::string Write(std::string_view text, std::uint32_t number, const fms::Widths& widths);
  // The line part of a record (the first L - 2 characters).
  static std::string_view Text(std::string_view record, const fms::Widths& widths);
};

// The whole records of a list work file, read front to back a chunk at a time; a short last
// record is not read.
class WorkRecordReader {
 public:
  WorkRecordReader(platform::dos::Dos& dos, const std::string& path, const fms::Widths& widths);
  std::uint32_t count() const { return count_; }
  // The next record; false after the last.
  bool Next(ListWorkRecord& record);

 private:
  platform::dos::File file_;
  fms::Widths widths_;
  std::size_t length_;
  std::uint32_t count_ = 0;
  std::uint32_t read_ = 0;
  std::string buffer_;
  std::size_t at_ = 0;
};

// The value of a field of decimal digits; 0 when it holds anything else, so a damaged field
// never reads as a large number.
std::uint32_t DigitsValue(std::string_view field);
// A number written with leading zeros to `width` digits.
std::string ZeroPadded(std::uint32_t value, std::size_t width);
// The same added to `out`.
void AppendZeroPadded(std::string& out, std::uint32_t value, std::size_t width);

// The names of a list's work files: in WORKDIR when it is set, else beside the list; the list's
// base name with ".SRT", ".WRK" and ".EXT".
struct ListWorkNames {
  std::string entry_sort;  // .SRT
  std::string list_work;   // .WRK
  std::string extended;    // .EXT
};
ListWorkNames WorkNamesOf(const Settings& settings, std::string list);

// A work file of records written front to back through a buffer, counted.
class RecordWriter {
 public:
  RecordWriter() = default;
  // Creates (or empties) the file.
  RecordWriter(platform::dos::Dos& dos, std::string_view path) : out_(dos, path) {}
  RecordWriter(RecordWriter&&) = default;
  RecordWriter& operator=(RecordWriter&&) = default;
  ~RecordWriter();
  void Append(std::string_view record) {
    out_.Write(record);
    ++count_;
  }
  void Close() { out_.Close(); }
  std::uint32_t count() const { return count_; }
  bool is_open() const { return out_.is_open(); }
  const std::string& path() const { return out_.path(); }

 private:
  platform::dos::WorkFileWriter out_;
  std::uint32_t count_ = 0;
};

// Runs the sort program on a work file of fixed records (SORTER, a blank, the file, a blank, the
// options) and checks what it left: the same records, each whole, none lost or added, and, when
// `name_width` is not 0, the first `name_width` bytes of the records in byte order. A sort that
// failed any of these, or did not run, is shown and logged ("!") and ends the run through the
// abort, which restores what this run backed up. A sort that returned a failure code but left
// the file as asked is only logged.
//
// A work file of the run (`kWorkFile`) is named to the sort program as such: nothing reads it
// after a crash but the next run, which writes it anew, so the sort may write it over in place,
// unflushed. A file that stays (`kKept`, a list's index) it replaces whole.
enum class Sorted { kWorkFile, kKept };
void SortWorkFile(RunState& run, const std::string& path, std::string_view options, std::size_t record_length,
                  std::size_t name_width, Sorted sorted);

// The drive letter a path lies on, as a text for CheckDriveSpace.
std::string DriveOf(RunState& run, std::string_view path);

// Whether a file is there (hidden and system files included), and its size.
bool FindFile(RunState& run, const std::string& path, std::uint32_t& size);

// Removes a file if it is there.
void RemoveFile(RunState& run, const std::string& path);

// Shows the running name of a phase's FILE row: the name in colour 14 at `column`, padded to
// 13 characters.
void ShowFileName(RunState& run, int row, int column, std::string_view name);

// The running row of a phase that goes through files, begun behind its "FILE": each file's name
// one blank after it and the count at column 50. Drawing both for every one of thousands of
// files would be most of a phase's time on a terminal, so Show draws at most ten times a second
// (reading the clock as seldom as LiveCount does);
// Draw always draws (the final count, and before anything is shown behind it) and leaves the
// cursor behind the count.
class FileRow {
 public:
  explicit FileRow(RunState& run);
  void Show(std::string_view name, long long n);
  void Draw(std::string_view name, long long n);
  void Draw(long long n) { counter_.Draw(n); }

 private:
  RunState& run_;
  int row_;
  int name_column_;
  LiveCount counter_;
};

}  // namespace listward
