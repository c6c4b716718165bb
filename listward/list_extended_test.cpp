// The routines by which a FILEID member becomes an entry's description and extended lines:
// FilterChars, WrapExtended and the joining of a member's lines; the GIF prefix; the names that
// may be handed to an extractor; the list index record and the alphabetical listing's header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listward/alpha_list.h"
#include "listward/list_describe.h"
#include "listward/list_extended.h"
#include "listward/list_index.h"
#include "listward/member_extract.h"

namespace listward {
namespace {

using Table = std::vector<std::string>;

// A line is the prefix plus 5 * count - 1 characters, which gives the counts expected below: at
// width 74, 15 words without a prefix fill the line exactly, while 14 fit behind "> " (71) or "JS>
// " (73).
std::string Words(const std::string& prefix, int count) {
  std::string line = prefix;
  for (int i = 0; i < count; ++i) line += (i ? " " : "") + std::string("word");
  return line;
}

TEST(ListwardExtendedLines, FilterCharsKeepsOnlyWhatLiesStrictlyBetween) {
  // The literal is split because a hex escape takes in every hex digit behind it, so "\x01B" would
  // be one character. Code 127 itself goes; "~" (126) and the blank (32) stay.
  std::string text = "\tA\x01" "B\x7F\xC4" "C~ ";
  FilterChars(text, 31, 127);
  EXPECT_EQ(text, "ABC~ ");
  text = "abcxyz";
  FilterChars(text, 'a', 'z');
  EXPECT_EQ(text, "bcxy");
}

// WrapExtended at w = 74, each case the table before and after.
TEST(ListwardExtendedLines, WrapExtended) {
  const std::string hundred(100, 'X');
  const std::string quotes(100, '>');
  struct Case {
    const char* what;
    Table before;
    Table after;
  };
  // A line whose last blank lies before position lround(0.4 * 74 + 1) = 31 is cut at 73 instead of
  // at the blank. Quote marks that run to the line's end give quote end 0 and so no prefix, which
  // is why the 27 left over get nothing in front; ">> text" has quote end 3 and keeps its own
  // line.
  const std::vector<Case> cases = {
      {"a line that fits, trailing blanks gone", {"short line   ", ""}, {"short line", ""}},
      {"no blank far enough on: cut at 73 with a hyphen", {hundred, ""}, {std::string(73, 'X') + "-", std::string(27, 'X')}},
      {"the last line's overflow becomes a line of its own", {hundred}, {std::string(73, 'X') + "-", std::string(27, 'X')}},
      {"words move to the front of the next line", {Words("", 20), "tail"}, {Words("", 15), Words("", 5) + " tail"}},
      {"the quote prefix goes in front of what moves on", {Words("> ", 20), ""}, {Words("> ", 14), Words("> ", 6)}},
      {"initials before the quote mark", {Words("JS> ", 20), "JS> end"}, {Words("JS> ", 14), Words("JS> ", 6) + " end"}},
      {"a deeper quote is not merged into", {Words("> ", 20), ">> deeper"}, {Words("> ", 14), Words("> ", 6), ">> deeper"}},
      {"a two-blank indent starts a line of its own", {Words("", 20), "  indented"},
       {Words("", 15), Words("", 5), "  indented"}},
      {"a line made only of quote marks", {quotes, ""}, {std::string(73, '>') + "-", std::string(27, '>')}},
      {"quote marks before a quoted line", {quotes, ">> text"}, {std::string(73, '>') + "-", std::string(27, '>'), ">> text"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table table = c.before;
    WrapExtended(74, table);
    EXPECT_EQ(table, c.after);
  }
}

// However long the text, the table holds at most 199 lines, and every line it wrapped fits.
TEST(ListwardExtendedLines, WrapExtendedNeverPassesTheTable) {
  std::string words;
  for (int i = 0; i < 8'000; ++i) words += "a ";
  Table table = {words, ""};
  WrapExtended(74, table);
  // Each wrapped line holds 37 one-letter words, 73 characters. Wrapping stops once the 199th line
  // exists, so that one keeps the other 8,000 - 198 * 37 = 674 words, and the loop below leaves it
  // out.
  ASSERT_EQ(table.size(), 199u);
  for (std::size_t i = 0; i + 1 < table.size(); ++i) EXPECT_EQ(table[i].size(), 73u) << i;

  // A long quote prefix repeated on every line would leave no room: it counts as none.
  Table quoted = {std::string(80, '>') + " " + words.substr(0, 2000), ""};
  // The quote end is 81 here, not below 74, so it is taken as 1 and the prefix is empty.
  WrapExtended(74, quoted);
  EXPECT_LE(quoted.size(), 199u);
  for (std::size_t i = 0; i + 1 < quoted.size(); ++i) EXPECT_LE(quoted[i].size(), 74u) << i;

  // A full table is left as it is.
  Table full(199, std::string(100, 'X'));
  WrapExtended(74, full);
  EXPECT_EQ(full, Table(199, std::string(100, 'X')));
}

TEST(ListwardExtendedLines, MemberLinesAreFilteredJoinedAndWrapped) {
  const std::string sixty_nine = Words("", 13) + " more";  // 69 characters: stands alone
  ASSERT_EQ(sixty_nine.size(), 69u);
  struct Case {
    const char* what;
    Table lines;
    Table after;
  };
  // Lines under 74 - 10 = 64 characters take in the next: "tabhere" and the 69 make 77, so "more"
  // is wrapped off. An empty line adds just its blank, hence the two in "first  second".
  const std::vector<Case> cases = {
      {"two short lines make one", {"short one", "short two"}, {"short one short two"}},
      {"filtered and trimmed", {"  \x01tab\there \xB3 ", sixty_nine}, {"tabhere " + sixty_nine.substr(0, 64), "more"}},
      {"a blank line is taken in by a short line", {"first", "", "second"}, {"first  second"}},
      {"lines long enough stand alone", {sixty_nine, sixty_nine}, {sixty_nine, sixty_nine}},
      {"nothing but blank lines", {"", "  ", "\t"}, {}},
      {"no lines", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MemberLines(c.lines, 74), c.after);
  }
  // A member of more lines than the table holds gives the first 198 of them.
  Table many(500, sixty_nine);
  // Reading stops at 198 lines; the empty place added behind them fills the table, so WrapExtended
  // changes nothing, and that place is dropped again.
  const Table kept = MemberLines(many, 74);
  EXPECT_EQ(kept, Table(198, sixty_nine));
}

TEST(ListwardExtendedLines, MemberWrapWidth) {
  EXPECT_EQ(MemberWrapWidth(46), 74);
  EXPECT_EQ(MemberWrapWidth(30), 60);
}

TEST(ListwardDescriptionsParts, GifPrefix) {
  // Width and height stand low byte first: 80 02 is 640, E0 01 is 480. The low three bits n of the
  // eleventh byte give 2^(n + 1) colours: F7 gives 256, 03 gives 16.
  std::string header = std::string("GIF89a") + "\x80\x02" "\xE0\x01" "\xF7";
  EXPECT_EQ(GifPrefix(header), "(640x480x256) ");
  header[10] = '\x03';
  header[6] = '\x40';
  header[7] = '\x01';
  header[8] = '\xC8';
  header[9] = '\x00';
  EXPECT_EQ(GifPrefix(header), "(320x200x16) ");
  // Ten bytes lack the colour byte. Eleven are enough even without "GIF" in front, and are read as
  // unsigned.
  EXPECT_EQ(GifPrefix(header.substr(0, 10)), std::nullopt);
  EXPECT_EQ(GifPrefix(std::string(11, '\xFF')), "(65535x65535x256) ");
}

TEST(ListwardDescriptionsParts, NamesHandedToTheExtractor) {
  for (const char* name : {"FILE_ID.DIZ", "DESC.SDI", "$(X).ZIP", "A&B.ZIP", "README", "file_id.diz"})
    EXPECT_TRUE(IsMemberName(name)) << name;
  for (const char* name : {"", "DOCS\\FILE_ID.DIZ", "DOCS/FILE_ID.DIZ", "C:FILE.DIZ", "FILE_ID.DIZZ", "TOOLONGNAME.DIZ",
                           "A B.DIZ", "*.DIZ", "FILE?.DIZ", "A.B.C", "NUL", "con.txt", "LPT1.DIZ", "..", "-o"})
    EXPECT_EQ(IsMemberName(name), std::string(name) == "-o") << name;
}

TEST(ListwardDescriptionsParts, IndexRecordAndAlphaHeader) {
  EXPECT_EQ(ListIndexName("c:\\zorv\\dirs\\util.dir"), "C:\\ZORV\\DIRS\\UTIL.IDX");
  EXPECT_EQ(ListIndexName("GAMES.DIR"), "GAMES.IDX");
  EXPECT_EQ(ListIndexRecord("ABC.ZIP       100  02-01-94  A description", 17), "ABC.ZIP     000017\r\n");
  EXPECT_EQ(ListIndexRecord("LONGNAME.ZIP  100  02-01-94  A description", 123456), "LONGNAME.ZIP123456\r\n");

  const fms::Widths standard{46, 0, 3};
  EXPECT_EQ(AlphaHeader("\\FMS TOP NOSORT", standard), "\\FMS TOP NOSORT" + std::string(64, ' ') + "  .");
  const std::string long_header = "\\FMS" + std::string(100, '-');
  EXPECT_EQ(AlphaHeader(long_header, fms::Widths{46, 5, 3}), long_header.substr(0, 79) + "    .  .");
}

}  // namespace
}  // namespace listward
