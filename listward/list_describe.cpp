/*
 * Gives one entry line of an old list a new description, taken from the picture or archive the
 * entry names. Describe filters out entries it has no use for, finds the file's directory through
 * the index and hands the full path to Picture or Archive. Picture edits the line alone; Archive
 * also passes the member's further lines to the writer and keeps the run's count of extended
 * entries in step. The line is changed in place and keeps its length. Extraction results are
 * remembered in the run state, not in the Describer.
 */
#include "listward/list_describe.h"

#include <algorithm>
#include <vector>

#include "listward/common.h"
#include "listward/list_extended.h"
#include "listward/list_search.h"
#include "listward/list_work.h"
#include "listward/run_state.h"
#include "listward/scan.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace dos = platform::dos;

namespace {

constexpr std::size_t kGifHeader = 11;
constexpr std::size_t kTagWidth = 11;
constexpr int kMaxWrapWidth = 74;

// The cast keeps bytes from 128 up positive where char is signed; without it 0xF3 would spoil the
// sums below.
std::uint32_t Byte(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

// The description of an entry line, at the old list's width.
std::string_view DescriptionOf(std::string_view line, const fms::Widths& widths) {
  // substr throws when its start lies beyond the end, so a short line is answered here.
  if (line.size() <= fms::kDescriptionOffset) return {};
  return line.substr(fms::kDescriptionOffset, static_cast<std::size_t>(widths.description));
}

void SetDescription(std::string& line, const fms::Widths& widths, std::string text) {
  const auto width = static_cast<std::size_t>(widths.description);
  // Cuts or pads to exactly the field's width, so the replacement leaves the line's length and the
  // columns behind it alone.
  text.resize(width, ' ');
  line.replace(fms::kDescriptionOffset, width, text);
}

// A member line read for the description: filtered to 32..126 and trimmed.
std::string Cleaned(std::string line) {
  FilterChars(line, 31, 127);
  TrimBoth(line);
  return line;
}

}  // namespace

std::optional<std::string> GifPrefix(std::string_view first_bytes) {
  if (first_bytes.size() < kGifHeader) return std::nullopt;
  // Low byte first: 0x40 0x01 gives 64 + 256 * 1 = 320.
  const std::uint32_t width = Byte(first_bytes, 6) + 256 * Byte(first_bytes, 7);
  const std::uint32_t height = Byte(first_bytes, 8) + 256 * Byte(first_bytes, 9);
  // A packed byte of 0xF3 has low bits 3, so 1 << 4 gives 16 colours.
  const std::uint32_t colours = 1u << ((Byte(first_bytes, 10) & 7) + 1);
  return "(" + std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(colours) + ") ";
}

// A description width of 46 gives 76, cut to 74; a width of 40 gives 70.
int MemberWrapWidth(int description_width) { return std::min(description_width + 30, kMaxWrapWidth); }

std::optional<MemberText> ReadMemberText(std::string_view bytes, const fms::Widths& widths) {
  const std::vector<std::string> lines = dos::SplitTextLines(bytes);
  if (lines.empty()) return std::nullopt;

  MemberText text;
  // Index of the first line behind the description: 1, or 2 once the second line was taken. It
  // never passes lines.size(), so the subspan below is valid and may be empty.
  std::size_t next = 1;
  text.description = Cleaned(lines[0]);
  if (text.description.empty() && lines.size() > 1) text.description = Cleaned(lines[next++]);

  const int w = MemberWrapWidth(widths.description);
  for (const std::string& member_line : MemberLines(std::span<const std::string>(lines).subspan(next), w)) {
    std::string record = "  " + member_line;
    record.resize(widths.fixed_length(), ' ');
    text.lines.push_back(record + fms::NonFileMarks(widths));
  }
  return text;
}

// Only the widths are copied; run, writer and row are held by reference and must outlive this
// object.
Describer::Describer(RunState& run, const fms::Widths& widths, ExtendedLineWriter& writer, FileRow& row)
    : run_(run), widths_(widths), writer_(writer), row_(row), extractor_(run) {}

void Describer::Describe(std::string& line, std::uint32_t& count, std::uint32_t shown) {
  const Settings& s = run_.settings;
  if (!s.gif && !s.file_id_flag) return;
  // The fixed columns cut and replaced from here on rely on this exact length.
  if (line.size() != widths_.line_length()) return;
  // A description in parentheses already carries dimensions, or a text the sysop wrote so.
  if (s.gif && DescriptionOf(line, widths_).starts_with('(')) return;

  const std::string name = Trimmed(std::string_view(line).substr(0, fms::kEntryNameWidth));
  std::string spec = name, directory_part, base, extension;
  SplitPath(spec, directory_part, base, extension, false);
  if (extension != "GIF" && extension != "ZIP" && extension != "ARC" && extension != "PAK") return;

  const IndexImage& index = RebuildIndex(run_);
  // The lookup takes the name field with its padding; the trimmed name serves only for the path.
  const std::optional<std::uint32_t> found = index.Find(std::string_view(line).substr(0, fms::kEntryNameWidth));
  if (!found) return;
  // A record without a directory (an entry the verification found missing) names no file.
  const std::string* location = LocationDirectory(run_, index.Read(*found).location);
  if (location == nullptr) return;
  std::string path = Trimmed(*location);
  if (path.empty()) return;
  // "C:\FILES" gains a backslash, while "C:\" and "C:" are joined to the name as they are.
  if (path.back() != '\\' && path.back() != ':') path += '\\';
  path = Trimmed(path + name);

  // Tag draws the row from these two, so they are set before either branch.
  name_ = line.substr(0, fms::kNameWidth);
  shown_ = shown;
  if (extension == "GIF") {
    if (s.gif) Picture(line, path);
  } else if (s.file_id_flag) {
    Archive(line, count, path, extension);
  }
}

void Describer::Picture(std::string& line, const std::string& path) {
  Tag("GIF");
  std::string header(kGifHeader, '\0');
  std::size_t got = 0;
  try {
    dos::File file = dos::File::Open(run_.dos, path);
    // A read may return fewer bytes than asked for; only 0 ends the loop early.
    while (got < header.size()) {
      const std::size_t n = file.Read(header.data() + got, header.size() - got);
      if (n == 0) break;
      got += n;
    }
  } catch (const dos::DosFailure&) {
    // A failure part way drops the bytes already read, so the entry keeps its description.
    got = 0;
  }
  // The buffer began as 11 zero bytes. Cutting it to what was read lets GifPrefix refuse a 10-byte
  // file instead of taking the filler for its packed byte.
  header.resize(got);
  if (const std::optional<std::string> prefix = GifPrefix(header)) {
    // The old text moves right, cut at the end of the field.
    SetDescription(line, widths_, *prefix + std::string(DescriptionOf(line, widths_)));
  }
  Untag();
}

bool Describer::HoldsMember(const std::string& path) {
  auto& services = run_.services;
  bool found = false;
  int result = 0;
  services.OpenArchive(path, "*.*", result);
  // The member's name exactly, case and all; one stored with a directory is another name.
  while (result == 0) {
    found = services.member().name == run_.settings.file_id;
    if (found) break;
    services.NextArchiveMember(result);
  }
  // Reached after a match, at the end of the members and when the opening gave a nonzero result.
  services.CloseArchive();
  return found;
}

void Describer::Archive(std::string& line, std::uint32_t& count, const std::string& path, std::string_view extension) {
  const Settings& s = run_.settings;
  // One extractor for an archive whose member list holds the member; none for any other.
  if (!HoldsMember(path)) return;
  Tag(s.file_id);
  // Describe lets only ZIP, ARC and PAK come this far, so the last choice means PAK.
  const std::string& extractor = extension == "ZIP" ? s.zip_command : extension == "ARC" ? s.arc_command : s.pak_command;
  const std::string name = Trimmed(std::string_view(line).substr(0, fms::kEntryNameWidth));
  std::optional<std::string> bytes;
  if (IsDosFileName(name)) bytes = Extracted(extractor, path);
  // Clears the tag before the returns below, whether or not anything was extracted.
  Untag();
  if (!bytes) return;
  const std::optional<MemberText> text = ReadMemberText(*bytes, widths_);
  if (!text) return;
  SetDescription(line, widths_, text->description);
  // The member's lines replace the ones the entry had in the list.
  const std::uint32_t written = writer_.Write(line, text->lines);
  CurrentList& lists = run_.lists.list;
  // The total moves only when an entry goes between none and some: 0 to 3 lines adds one, 2 to 0
  // takes one off, 2 to 1 changes nothing.
  if (written > 0 && count == 0) ++lists.entries_extended;
  if (written == 0 && count > 0 && lists.entries_extended > 0) --lists.entries_extended;
  count = written;
}

std::optional<std::string> Describer::Extracted(const std::string& extractor, const std::string& path) {
  ListState& lists = run_.lists;
  // A failed extraction is remembered too, as an empty optional, and is not tried again.
  if (const auto known = lists.members.find(path); known != lists.members.end()) return known->second;
  std::optional<std::string> bytes = extractor_.Extract(extractor, path, run_.settings.file_id);
  const std::size_t size = path.size() + (bytes ? bytes->size() : 0);
  // A result that would take the total past the limit is returned but not stored.
  if (lists.members_bytes + size <= ListState::kMaxRemembered) {
    lists.members.emplace(path, bytes);
    lists.members_bytes += size;
  }
  return bytes;
}

// Leaves the cursor at the tag's first column, where Untag starts its blanks; nothing in between
// may move it.
void Describer::Tag(std::string_view text) {
  row_.Draw(name_, shown_);
  auto& console = run_.console;
  const int row = console.CsrLin(), column = console.Pos();
  console.Color(31, 0);
  // Cut to the width Untag blanks, so no tail of a longer member name stays on the row.
  console.Print(text.substr(0, kTagWidth));
  console.Locate(row, column);
  console.Color(14, 0);
}

void Describer::Untag() {
  auto& console = run_.console;
  const int row = console.CsrLin(), column = console.Pos();
  console.Print(std::string(kTagWidth, ' '));
  console.Locate(row, column);
}

}  // namespace listward
