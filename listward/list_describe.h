// Descriptions from pictures and archives, given to the entries of an old list while it is
// analysed: a GIF picture's dimensions in front of its description, and the FILEID member
// (normally FILE_ID.DIZ) of a ZIP, ARC or PAK archive as its description, the member's further
// lines becoming the entry's extended lines.
//
// How a member is read: its first line, filtered to the characters 32..126 and trimmed, is the
// description; when that is empty and a second line follows, the second line is taken the same
// way, empty or not. The lines behind it are filtered, trimmed, joined and wrapped to the list's
// wrap width (MemberLines). An empty member leaves the entry as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostfiles/fms_line.h"
#include "listward/member_extract.h"

namespace listward {

struct RunState;
class ExtendedLineWriter;
class FileRow;

// The prefix a GIF picture's logical screen gives its description, "(640x480x256) ", from the
// file's first 11 bytes (width in bytes 7-8, height in 9-10, colours 2 to the power of the low
// three bits of byte 11, plus 1); none for a file shorter than that.
std::optional<std::string> GifPrefix(std::string_view first_bytes);

// The wrap width of a member's extended lines: the list's description width plus 30, at most 74.
int MemberWrapWidth(int description_width);

// What an archive's description member gives its entry: the description (the member's first
// line, or its second when the first is empty once cleaned) and the extended lines made of the
// rest, joined and wrapped, each laid out as a list line of the widths. None for an empty member.
struct MemberText {
  std::string description;
  std::vector<std::string> lines;
};
std::optional<MemberText> ReadMemberText(std::string_view bytes, const fms::Widths& widths);

class Describer {
 public:
  // `widths` are the old list's (its own description width); new extended lines go to `writer`,
  // and the tags "GIF" and the FILEID name are shown behind the count of `row`.
  Describer(RunState& run, const fms::Widths& widths, ExtendedLineWriter& writer, FileRow& row);

  // Gives an entry line of the old list (L - 2 characters) its description from its picture or
  // archive, when GIF or FILEID asks for it and the file's record in the FFS index has a
  // directory. `count` is the entry's extended-line count so far; a member that was read
  // replaces its lines with the member's own (none when it has no further text). `shown` is the
  // analysis counter the row shows.
  void Describe(std::string& line, std::uint32_t& count, std::uint32_t shown);

 private:
  void Picture(std::string& line, const std::string& path);
  void Archive(std::string& line, std::uint32_t& count, const std::string& path, std::string_view extension);
  bool HoldsMember(const std::string& path);
  // The FILEID member of the archive at `path` by `extractor`: once a run for each archive.
  std::optional<std::string> Extracted(const std::string& extractor, const std::string& path);
  void Tag(std::string_view text);
  void Untag();

  RunState& run_;
  fms::Widths widths_;
  ExtendedLineWriter& writer_;
  FileRow& row_;
  MemberExtractor extractor_;
  std::string name_;          // the entry at hand, for its row
  std::uint32_t shown_ = 0;
};

}  // namespace listward
