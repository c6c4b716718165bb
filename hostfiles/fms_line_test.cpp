/*
 * Pins the column layout, the field builders, the line kinds and the header words to literal
 * expected strings. Several tests start from kEntry, a complete line at the standard widths, and
 * read it, write it back, lengthen it or change its fields to reach the different branches. Text
 * goes in and values are compared, so no file or board is needed.
 */
#include "hostfiles/fms_line.h"

#include <gtest/gtest.h>

#include <string>

namespace fms {
namespace {

// A file entry line of the standard layout: 87 characters.
const std::string kDescription = "A game with a long description of 46 chars.   ";
// The pieces have 13, 9, 11, 46, 5 and 3 characters. kDescription has to be defined above, since
// the two strings are initialised in the order they stand in.
const std::string kEntry =
    "GAME.ZIP     "
    "  123456 "
    " 03-15-94  " +
    kDescription +
    "00012"
    "001";

TEST(FmsWidths, StandardAndDefaultLengths) {
  // 33 + 46 + 5 + 3 = 87. The default widths have no count field, which leaves 82.
  EXPECT_EQ(Widths::Standard().line_length(), 87u);
  EXPECT_EQ(Widths{}.line_length(), 82u);
  const Widths w = Widths::Standard();
  // The count field begins at 33 + 46 = 79 and the category five columns later.
  EXPECT_EQ(w.count_offset(), 79u);
  EXPECT_EQ(w.category_offset(), 84u);
  EXPECT_EQ(kSizeOffset, 13u);
  EXPECT_EQ(kDateOffset, 22u);
  EXPECT_EQ(kDescriptionOffset, 33u);
}

TEST(FmsWidths, DescriptionWidthOfAList) {
  EXPECT_EQ(DescriptionWidthOf(87, 5, 3), 46);
  EXPECT_EQ(DescriptionWidthOf(92, 5, 3), 51);  // a first line 5 longer reads D + 5
  // 33 + 3 = 36 is the shortest line that holds the fixed fields and the category, which leaves a
  // description of width 0. One character less gives none.
  EXPECT_EQ(DescriptionWidthOf(36, 0, 3), 0);
  EXPECT_EQ(DescriptionWidthOf(35, 0, 3), std::nullopt);
  EXPECT_EQ(DescriptionWidthOf(0, 5, 3), std::nullopt);
}

TEST(FmsLine, ReadsAndWritesTheFieldsByPosition) {
  // Stops the test if kEntry has another length, as the fields expected below depend on its
  // columns.
  ASSERT_EQ(kEntry.size(), 87u);
  const Line line = Line::Read(kEntry, Widths::Standard());
  EXPECT_EQ(line.name, "GAME.ZIP     ");
  EXPECT_EQ(line.size, "  123456 ");
  EXPECT_EQ(line.date, " 03-15-94  ");
  EXPECT_EQ(line.description, kDescription);
  EXPECT_EQ(line.count, "00012");
  EXPECT_EQ(line.category, "001");
  EXPECT_EQ(line.tail, "");
  // Reading and writing at the same widths must give back the same text.
  EXPECT_EQ(line.Write(Widths::Standard()), kEntry);
  EXPECT_TRUE(Fits(kEntry, Widths::Standard()));
  // Widths{} asks for 82 characters, so the same 87 do not fit.
  EXPECT_FALSE(Fits(kEntry, Widths{}));
}

TEST(FmsLine, ShortLineFieldsAndPaddedWrite) {
  // Six characters end inside the name field, so the later offsets lie past the end and give empty
  // fields. Writing pads the line to its full length: 6 + 81 = 87.
  const Line line = Line::Read("AB.ZIP", Widths::Standard());
  EXPECT_EQ(line.name, "AB.ZIP");
  EXPECT_EQ(line.size, "");
  EXPECT_EQ(line.category, "");
  const std::string written = line.Write(Widths::Standard());
  EXPECT_EQ(written, "AB.ZIP" + std::string(81, ' '));
}

TEST(FmsLine, TailBehindTheCategoryIsKept) {
  // The two extra characters start at offset 87, the line length, and so become the tail; the
  // written line is 89 long.
  const std::string longer = kEntry + "XY";
  const Line line = Line::Read(longer, Widths::Standard());
  EXPECT_EQ(line.category, "001");
  EXPECT_EQ(line.tail, "XY");
  EXPECT_EQ(line.Write(Widths::Standard()), longer);
}

TEST(FmsLine, WithoutACountField) {
  const Widths w{46, 0, 3};
  // The first 79 characters are all that stands in front of the count field. At count width 0 the
  // category follows directly at offset 79.
  const std::string entry = kEntry.substr(0, 79) + "001";
  const Line line = Line::Read(entry, w);
  EXPECT_EQ(line.count, "");
  EXPECT_EQ(line.category, "001");
  EXPECT_EQ(line.Write(w), entry);
  // The count mark is empty at width 0, so the category mark stands alone.
  EXPECT_EQ(NonFileMarks(w), "  .");
}

TEST(FmsLine, Kinds) {
  EXPECT_EQ(KindOf("\\FMS TOP", true), Kind::kHeader);
  EXPECT_EQ(KindOf("\\FMS TOP", false), Kind::kFile);  // a second header line is an entry
  // A leading blank makes an extended line even in first place, since only the header test looks
  // at first_line.
  EXPECT_EQ(KindOf("  more text", true), Kind::kExtended);
  EXPECT_EQ(KindOf(" ", false), Kind::kExtended);
  // Three of the tag's four characters do not make a header.
  EXPECT_EQ(KindOf("\\FM", true), Kind::kFile);
  EXPECT_EQ(KindOf("", false), Kind::kFile);
  EXPECT_EQ(KindOf(kEntry, true), Kind::kFile);
}

TEST(FmsLine, NonFileMarks) {
  EXPECT_EQ(CountMark(5), "    .");
  EXPECT_EQ(CategoryMark(3), "  .");
  EXPECT_EQ(CountMark(0), "");
  EXPECT_EQ(NonFileMarks(Widths::Standard()), "    .  .");
  EXPECT_TRUE(IsNonFileMark("    ."));
  EXPECT_TRUE(IsNonFileMark("."));
  // All zeros are the count of a new entry, not a mark.
  EXPECT_FALSE(IsNonFileMark("00000"));
  EXPECT_FALSE(IsNonFileMark("  . ."));
  EXPECT_FALSE(IsNonFileMark(""));
}

TEST(FmsLine, CountField) {
  EXPECT_EQ(ZeroCount(5), "00000");
  EXPECT_EQ(CountField(12, 5), "00012");
  EXPECT_EQ(CountField(99999, 5), "99999");
  EXPECT_EQ(CountField(100000, 5), std::nullopt);
  // Even a count of 0 needs one digit, so width 0 gives none rather than an empty field.
  EXPECT_EQ(CountField(0, 0), std::nullopt);
  EXPECT_EQ(CountValue("00012"), 12u);
  EXPECT_EQ(CountValue("    ."), std::nullopt);
  // Leading blanks are not skipped: a field counts only if each of its characters is a digit.
  EXPECT_EQ(CountValue(" 0012"), std::nullopt);
  EXPECT_EQ(CountValue(""), std::nullopt);
}

TEST(FmsLine, SizeFieldAlignment) {
  struct Case {
    std::string text;
    std::string field;
  } cases[] = {
      {"0", "       0 "},         {"1234567", " 1234567 "},
      {"12345678", "12345678 "},   // 8 digits end in column 21
      {"123456789", "123456789"},  // 9 digits fill columns 14-22
      {"OFFLINE", " OFFLINE "},   {"", "         "},
  };
  for (const Case& c : cases) EXPECT_EQ(SizeField(c.text), c.field) << c.text;
  EXPECT_EQ(SizeField(std::uint64_t{4096}), "    4096 ");
  // The label has 11 characters and loses its last two; the 9 that remain fill the size field with
  // no blank behind them.
  EXPECT_EQ(MissingLabel("**MISSING**"), "**MISSING");
  EXPECT_EQ(SizeField(MissingLabel("**MISSING**")), "**MISSING");
  EXPECT_EQ(MissingLabel(""), "");
}

TEST(FmsLine, DateField) {
  EXPECT_EQ(DateField(3, 15, 94, '-'), " 03-15-94  ");
  // The year is taken modulo 100 and the day padded, so 2005 becomes "05" and 1 becomes "01".
  EXPECT_EQ(DateField(12, 1, 2005, '/'), " 12/01/05  ");
  EXPECT_EQ(DateField(3, 15, 94, '-').size(), kDateWidth);
  // Month 4 and day 3 differ, so swapping them would show in the expected text.
  platform::DateTime today{1994, 4, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(DateFieldOfToday(today, "."), " 04.03.94  ");
  EXPECT_EQ(DateFieldOfToday(today, ""), " 04-03-94  ");
  EXPECT_EQ(DateFieldOfIndexDate("03/15/94", "-"), " 03-15-94  ");
  // An empty separator has two outcomes: today's date falls back to "-", while an index date keeps
  // its "/".
  EXPECT_EQ(DateFieldOfIndexDate("03/15/94", ""), " 03/15/94  ");
}

TEST(FmsLine, EntryName) {
  EXPECT_EQ(EntryName(kEntry), "GAME.ZIP");
  // The 9 stands at offset 13, outside the 12 columns read, and the blanks at both ends are
  // removed.
  EXPECT_EQ(EntryName("  X.ZIP      9"), "X.ZIP");
  EXPECT_EQ(EntryName("ABCDEFGH.ZIPX"), "ABCDEFGH.ZIP");  // column 13 is not part of the name
  EXPECT_EQ(EntryName(""), "");
}

TEST(FmsLine, FormatWordAndListKind) {
  struct Case {
    std::string first_line;
    std::string before;
    std::string after;
  } cases[] = {
      {"\\FMS TOP NOSORT", "", "\\FMS TOP NOSORT"},
      {"\\FMS", "DATE", ""},  // a bare header makes a date-sorted list whatever FMSFORMAT says
      {"A.ZIP  1 03-15-94  the TOP one", "", "A.ZIP  1 03-15-94  the TOP one"},
      {"A.ZIP  1 03-15-94  a file", "DATE", "DATE"},
      {"A.ZIP  1 03-15-94  a file", "", ""},
      {"\\FMS top", "X", ""},  // the words count in upper case only
      {"X NOSORT", "", "X NOSORT"},
  };
  // The third case shows that the whole line is searched, description included: " TOP " inside a
  // file entry makes that entry the format word.
  for (const Case& c : cases) EXPECT_EQ(NextFormatWord(c.first_line, c.before), c.after) << c.first_line;
  EXPECT_EQ(KindOfList(""), ListKind::kDateSorted);
  EXPECT_EQ(KindOfList("DATE"), ListKind::kNameOrdered);
}

TEST(FmsLine, ChainMark) {
  EXPECT_EQ(ChainMark("\\FMS CH(C:\\ZORV\\DIR2.FMS) TOP"), "C:\\ZORV\\DIR2.FMS");
  // With two marks in a line, the first one counts.
  EXPECT_EQ(ChainMark("\\FMS CH(A)CH(B)"), "A");
  EXPECT_EQ(ChainMark("\\FMS CH()"), "");
  // An unclosed mark gives none, unlike the empty name in the case before it.
  EXPECT_EQ(ChainMark("\\FMS CH(A"), std::nullopt);
  EXPECT_EQ(ChainMark("\\FMS ch(A)"), std::nullopt);
  // The ")" in front of the mark is passed over, and the blanks inside the brackets stay part of
  // the name.
  EXPECT_EQ(ChainMark("\\FMS ) CH( B )"), " B ");
}

TEST(FmsLine, RelayoutAtAnotherDescriptionWidth) {
  const Widths to = Widths::Standard();
  const Widths from = to.WithDescription(51);
  // "WIDER" fills description columns 47 to 51, so the cut to 46 removes just that. The count
  // moves from offset 84 back to 79 and the category from 89 to 84.
  const std::string wide_entry = kEntry.substr(0, 79) + "WIDER" + "00012001";
  EXPECT_EQ(Relayout(wide_entry, Kind::kFile, from, to), kEntry);

  // 8 + 76 + 3 = 87 characters, with a blank count field and "abc" as category. The widths stay
  // equal, so only the marks change.
  const std::string header = "\\FMS TOP" + std::string(76, ' ') + "abc";  // marks go wrong way
  const std::string relaid = Relayout(header, Kind::kHeader, to.WithDescription(46), to);
  EXPECT_EQ(relaid, "\\FMS TOP" + std::string(71, ' ') + "    .  .");

  // An extended description line keeps its old count and category fields.
  const std::string extended = "  more" + std::string(73, ' ') + "xxxxxyyy";
  // The description shrinks from 46 to 40, which takes six blanks away: 6 + 73 = 79 columns in
  // front of the count field become 6 + 67 = 73.
  EXPECT_EQ(Relayout(extended, Kind::kExtended, to, to.WithDescription(40)),
            "  more" + std::string(67, ' ') + "xxxxxyyy");
}

}  // namespace
}  // namespace fms
