// Extended description lines: the extended line file of a list (.EXT), the lines taken over
// from the old list, and "Extending Files", which puts each entry's lines back beside it in the
// rebuilt list: above it in a date-sorted list, below it in a name-ordered one.
//
// The extended line file holds, for each entry that has lines, the entry's own record (its file
// entry line and its record number) followed by one record per line in reading order (the line
// as it stands in the list, and "000000"). The position counter (ListState::extended_records)
// counts its records; an entry's extended-line position is the number of its own record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hostfiles/fms_line.h"
#include "listward/list_work.h"

namespace platform::dos { class ReplaceFile; }

namespace listward {

struct RunState;

class ExtendedLineWriter {
 public:
  ExtendedLineWriter(RunState& run, const std::string& path, const fms::Widths& widths);

  // Writes an entry's record and then its lines (in reading order, as they stand), each after
  // a free-space check of the work drive. Returns how many lines were written: none when the
  // position counter could not number them all.
  std::uint32_t Write(std::string_view entry_line, const std::vector<std::string>& lines);
  void Close() { file_.Close(); }

 private:
  RunState& run_;
  fms::Widths widths_;
  std::string drive_;
  RecordWriter file_;
};

// Lines read from the list: the entry owns `lines` (in reading order); its record and the lines
// go to the extended line file, and it counts among the entries that have extended lines.
// Returns the entry's extended-line count.
std::uint32_t TakeOverLines(RunState& run, ExtendedLineWriter& writer, std::string_view entry_line,
                            const std::vector<std::string>& lines);

// FilterChars: removes from the text every character whose code is not strictly between lo and
// hi (31 and 127 keep the printable ASCII characters 32..126).
void FilterChars(std::string& text, int lo, int hi);

// WrapExtended: re-wraps the lines of the table (its size is the count in use) so that none is
// longer than w, giving a long line's words away from its end to the front of the next line, a
// word that no blank leaves room for cut at w - 1 with "-", and the quote prefix of a line (a
// run of ">" with the blank behind it, or two characters such as initials before it) repeated
// in front of what moves on; a line that starts a new quote depth or a two-blank indent starts
// a new line instead of taking the overflow in. The table never grows past its 199 places:
// once it is full, the rest stays as it is. A quote prefix as long as w counts as none, and a
// line made only of ">" is cut like any other word.
void WrapExtended(int w, std::vector<std::string>& table);

// The extended lines an archive's FILEID member gives, from the lines behind its description
// line: each filtered and trimmed, a line shorter than w - 10 taking in the next, wrapped to w;
// empty lines dropped. At most 199 lines are read into the table; the rest of the member is
// left out.
std::vector<std::string> MemberLines(std::span<const std::string> lines, int w);

// "Extending Files": writes the entries of the list work file with their extended lines, each
// line re-laid from the old list's widths to the configured ones, at most MAXEXTENDEDLINES of
// them per entry. `image` is the extended line file's bytes.
void ExtendFiles(RunState& run, platform::dos::ReplaceFile& list, WorkRecordReader& entries, std::string_view image,
                 const fms::Widths& from, const fms::Widths& to);

}  // namespace listward
