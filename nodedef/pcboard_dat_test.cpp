// The pieces of HANDOVER without a board: SplitPath, the command tail, the read plan and the
// PCBOARD.DAT lines each kept item gives.
#include "nodedef/pcboard_dat.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "nodedef/definition.h"
#include "nodedef/definition_fixture.h"
#include "nodedef/handover.h"
#include "nodedef/split_path.h"

namespace handover {
namespace {

using nodedef::testing::DefinitionFixture;

// The directory ends at the last "\" and the name at the first dot behind it, so the dot in
// C:\A.B\CD stays in the directory and A.B.C has the extension B.C. Flag 0 strips the trailing "\"
// only when the path holds two or more: C:\X.DEF has one and keeps C:\, while a path of two "\"
// becomes a single one. A dot with nothing behind it gives an empty extension under both flags.
TEST(HandoverSplitPath, Parts) {
  struct Case {
    const char* path;
    PathParts flag0;
    PathParts flag1;
  };
  const Case cases[] = {
      {"", {"", "", ""}, {"", "", ""}},
      {"c:\\zorv\\zorv.bat", {"C:\\ZORV", "ZORV", "BAT"}, {"C:\\ZORV\\", "ZORV", ".BAT"}},
      {"C:\\ZORV\\", {"C:\\ZORV", "", ""}, {"C:\\ZORV\\", "", ""}},
      {"C:\\X.DEF", {"C:\\", "X", "DEF"}, {"C:\\", "X", ".DEF"}},
      {"\\X.DEF", {"\\", "X", "DEF"}, {"\\", "X", ".DEF"}},
      {"C:X.DEF", {"C:", "X", "DEF"}, {"C:", "X", ".DEF"}},
      {"C:", {"C:", "", ""}, {"C:", "", ""}},
      {"ZORV.", {"", "ZORV", ""}, {"", "ZORV", ""}},
      {"ZORV", {"", "ZORV", ""}, {"", "ZORV", ""}},
      {"A.B.C", {"", "A", "B.C"}, {"", "A", ".B.C"}},
      {"C:\\A.B\\CD", {"C:\\A.B", "CD", ""}, {"C:\\A.B\\", "CD", ""}},
      {"\\\\", {"\\", "", ""}, {"\\\\", "", ""}},
  };
  for (const Case& c : cases) {
    // PathParts compares all three strings, so a character that slips from one part into another
    // fails here.
    EXPECT_EQ(SplitPath(c.path, 0), c.flag0) << c.path;
    EXPECT_EQ(SplitPath(c.path, 1), c.flag1) << c.path;
  }
}

// The rows pin down how a tail is cut: "/" separates arguments while "\" belongs to a path, text
// in front of the first "/" is dropped, blanks behind an argument go, and a fourth argument is
// ignored. Byte 84h comes through unchanged, since only ASCII letters are raised.
TEST(HandoverTail, Settings) {
  struct Case {
    const char* tail;
    Arguments arguments;
    const char* output;
  };
  const Case cases[] = {
      {"/c:\\zorv\\zorv1pc.def /c:\\doors /2", {"C:\\ZORV\\ZORV1PC.DEF", "C:\\DOORS", "2"},
       "C:\\DOORS\\PCBOARD.DAT"},
      {"/zorv-pc.def", {"ZORV-PC.DEF", "", ""}, "\\PCBOARD.DAT"},
      {"/a.def /c:\\doors\\ /1", {"A.DEF", "C:\\DOORS\\", "1"}, "C:\\DOORS\\PCBOARD.DAT"},
      {"   ignored /a.def/d:/ 7 /extra/more", {"A.DEF", "D:", "7"}, "D:\\PCBOARD.DAT"},
      {"/ /  /", {"", "", ""}, "\\PCBOARD.DAT"},
      {"/\x84x.def", {"\x84X.DEF", "", ""}, "\\PCBOARD.DAT"},
  };
  for (const Case& c : cases) {
    const Arguments a = ParseTail(c.tail);
    EXPECT_EQ(a.definition, c.arguments.definition) << c.tail;
    EXPECT_EQ(a.directory, c.arguments.directory) << c.tail;
    EXPECT_EQ(a.node, c.arguments.node) << c.tail;
    EXPECT_EQ(OutputName(a.directory), c.output) << c.tail;
  }
  // A tail with no "/" at all is an error, unlike "/ /  /", whose three arguments are there but
  // blank.
  EXPECT_THROW(ParseTail("zorv-pc.def c:\\doors"), std::runtime_error);
}

TEST(DefinitionReadPlan, OneLineReadsAsOnePerLine) {
  const DefinitionFixture fixture;
  const nodedef::DefinitionItems lines = nodedef::ParseDefinitionItems(fixture.OnePerLine(), "A");
  const nodedef::DefinitionItems joined = nodedef::ParseDefinitionItems(fixture.OneLine(), "A");
  EXPECT_EQ(lines.texts, joined.texts);
  EXPECT_EQ(lines.integers, joined.integers);
  EXPECT_EQ(lines.singles, joined.singles);
  // This item holds a comma. Were it taken as a separator, the items behind it would move up by
  // one place, which the check of item 316, the last one needed, would show too.
  EXPECT_EQ(lines.text(137), "Quiet Harbor, bbs");
  EXPECT_EQ(lines.text(5), "Ann");
  EXPECT_EQ(lines.integer(71), 20);
  EXPECT_EQ(lines.integer(77), 22);
  EXPECT_EQ(lines.integer(100), 0);
  // 1.5 is exact in binary, so plain equality is enough for a floating-point value.
  EXPECT_EQ(lines.singles[134], 1.5);
  EXPECT_EQ(lines.text(316), "T316");
}

TEST(DefinitionReadPlan, Failures) {
  struct Case {
    const char* why;
    // The item to overwrite before parsing; 0 leaves the fixture as it is, for the rows that only
    // shorten the file.
    int item;
    std::string file_text;
    // How many items are written out, so 315 is the largest file that is still too short.
    int items;
    const char* message;
  };
  const Case cases[] = {
      {"one item short", 0, "", 315, "ZORV1PC.DEF: holds 315 items, 316 are needed"},
      {"an empty file", 0, "", 0, "ZORV1PC.DEF: holds 0 items, 316 are needed"},
      {"a word in an integer item", 7, "abc", 316,
       "ZORV1PC.DEF: item 7 \"abc\" is not a whole number from -32768 to 32767"},
      {"an integer out of range", 30, "38400", 316,
       "ZORV1PC.DEF: item 30 \"38400\" is not a whole number from -32768 to 32767"},
      {"a real where an integer belongs", 69, "1.5", 316,
       "ZORV1PC.DEF: item 69 \"1.5\" is not a whole number from -32768 to 32767"},
      {"a word in the single", 134, "x1", 316, "ZORV1PC.DEF: item 134 \"x1\" is not a decimal number"},
  };
  for (const Case& c : cases) {
    // A new fixture for each row keeps one row's bad item from causing the next row's error.
    DefinitionFixture fixture;
    if (c.item) fixture.Set(c.item, c.file_text);
    // The exception is caught by hand because its text is compared as well; EXPECT_THROW would
    // check only the type.
    try {
      nodedef::ParseDefinitionItems(fixture.OnePerLine(c.items), "ZORV1PC.DEF");
      ADD_FAILURE() << c.why << ": read";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.why;
    }
  }
  // Items behind 316 are never read.
  DefinitionFixture fixture;
  EXPECT_NO_THROW(nodedef::ParseDefinitionItems(fixture.OnePerLine() + "x,y,z\r\n", "A"));
}

// The lines of PCBOARD.DAT for the fixture with some items changed, as HANDOVER makes them.
std::vector<std::string> LinesWith(const std::vector<std::pair<int, std::string>>& changes) {
  DefinitionFixture fixture;
  for (const auto& [k, text] : changes) fixture.Set(k, text);
  nodedef::DefinitionItems items = nodedef::ParseDefinitionItems(fixture.OnePerLine(), "A");
  // A case whose names are refused would be reported here, before its lines are compared. It has
  // to be EXPECT, since gtest's ASSERT macros return without a value and do not compile in a
  // function that returns one.
  EXPECT_FALSE(DenyCheck(items));
  return PcboardDatLines(items, "5");
}

TEST(PcboardDat, Transforms) {
  struct Case {
    // Item number and its raw text in the definition file, quotes included. Bare YES with blanks
    // behind it still counts as YES, but the quoted "YES " keeps its blank and does not.
    std::vector<std::pair<int, std::string>> items;
    // Line number in PCBOARD.DAT, counted from 1, and the exact text expected there, leading
    // blanks included.
    std::vector<std::pair<int, std::string>> lines;
  };
  const Case cases[] = {
      // Item 6 upper-cased behind item 5.
      {{{5, "Ann"}, {6, "mc\x84smith"}}, {{2, "Ann MC\x84SMITH"}}},
      // Line 27 from item 38's directory, upper-cased.
      {{{38, "c:\\zorv\\main\\users"}}, {{27, "C:\\ZORV\\MAIN"}, {36, "c:\\zorv\\main\\users"}}},
      {{{38, "c:\\users"}}, {{27, "C:\\"}}},
      {{{38, "USERS"}}, {{27, ""}}},
      {{{38, "C:\\ZORV\\"}}, {{27, "C:\\ZORV"}}},
      // Line 30 only when item 35 names a file.
      {{{35, "c:\\zorv\\zorv.bat"}}, {{30, "c:\\zorv\\zorv.bat"}}},
      {{{35, "C:\\ZORV\\"}}, {{30, ""}}},
      {{{35, ""}}, {{30, ""}}},
      {{{35, "ZORV"}}, {{30, "ZORV"}}},
      // Line 40 and line 52.
      {{{153, ""}, {154, ""}, {41, ""}}, {{40, "RGXPIRD."}, {24, ""}, {52, ":"}}},
      // Line 45 is item 226.
      {{{226, ""}}, {{45, ""}}},
      {{{226, "\" new.txt \""}}, {{45, " new.txt "}}},
      // Line 57 only for exactly YES.
      {{{44, "YES"}}, {{57, "0"}}},
      {{{44, "YES   "}}, {{57, "0"}}},
      {{{44, "yes"}}, {{57, "-1"}}},
      {{{44, "\"YES \""}}, {{57, "-1"}}},
      {{{44, "YESS"}}, {{57, "-1"}}},
      // Lines 65-67 at item 257 = 300 and 301.
      {{{257, "300"}}, {{65, "0"}, {66, "00:01"}, {67, "23:59"}}},
      {{{257, "301"}}, {{65, "-1"}, {66, "00:00"}, {67, "00:01"}}},
      {{{257, "-301"}}, {{65, "0"}, {66, "00:01"}, {67, "23:59"}}},
      // Line 89 with its sign place.
      {{{109, "125"}}, {{89, " 2"}}},
      {{{109, "0"}}, {{89, " 0"}}},
      {{{109, "-125"}}, {{89, "-2"}}},
      {{{109, "-59"}}, {{89, " 0"}}},
      {{{109, "32767"}}, {{89, " 546"}}},
      // Lines 95 and 96 from item 221.
      {{{221, "DOOR.SYS"}, {265, "C:\\DOORS\\"}}, {{95, "C:\\DOORS\\VDOOR.BAT"}, {96, "DOOR"}}},
      {{{221, "DOORSYS"}, {265, ""}}, {{95, "VDOORSYS.BAT"}, {96, "DOORSYS"}}},
      {{{221, "A.B.C"}}, {{96, "A"}}},
      {{{221, ".SYS"}, {265, "X"}}, {{95, "XV.BAT"}, {96, ""}}},
      // Lines 121-150: item 69 minus 1, without 16-bit overflow.
      {{{69, "1"}}, {{121, "0"}, {135, "0"}, {150, "0"}}},
      {{{69, "-32768"}}, {{121, "-32769"}, {150, "-32769"}}},
      {{{69, "32767"}}, {{121, "32766"}, {150, "32766"}}},
      // Signed comparisons.
      {{{69, "8"}, {102, "9"}, {276, "8"}}, {{68, "0"}, {72, "-1"}}},
      {{{69, "8"}, {102, "-1"}, {276, "-9"}}, {{68, "-1"}, {72, "-1"}}},
      {{{69, "-5"}, {102, "-4"}, {276, "0"}}, {{68, "0"}, {72, "0"}}},
      {{{69, "32767"}, {102, "-32768"}}, {{68, "-1"}}},
      {{{64, "1"}}, {{62, "0"}, {90, "0"}}},
      {{{64, "0"}}, {{62, "-1"}, {90, "-1"}}},
      {{{64, "-1"}}, {{62, "-1"}, {90, "-1"}}},
      // Flags: any value but 0 is true.
      {{{291, "5"}, {7, "-1"}, {65, "0"}, {193, "1"}, {222, "0"}, {239, "-2"}},
       {{5, "0"}, {77, "-1"}, {63, "0"}, {78, "-1"}, {81, "0"}, {83, "-1"}, {54, "0"}}},
      {{{291, "0"}, {7, "0"}}, {{5, "-1"}, {77, "0"}, {63, "-1"}}},
      // Lines 60 and 61.
      {{{261, "x"}, {264, "h1"}}, {{60, "0"}, {61, "-1"}, {56, "h1"}}},
      {{{261, "\"\""}, {264, "AH1B"}}, {{60, "-1"}, {61, "0"}}},
      // Numbers as plain decimal text.
      {{{71, "-7"}, {76, "007"}, {308, "-32768"}, {30, ""}},
       {{7, "-7"}, {6, "7"}, {51, "-32768"}, {109, "0"}}},
      // Item 137 upper-cased.
      {{{137, "\"Quiet Harbor, bbs\""}}, {{94, "QUIET HARBOR, BBS"}}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = LinesWith(c.items);
    // The count must hold before the loop below indexes the vector, which does no range check of
    // its own. A failure ends the whole test, not just this case.
    ASSERT_EQ(lines.size(), 150u);
    for (const auto& [line, text] : c.lines)
      EXPECT_EQ(lines[static_cast<std::size_t>(line - 1)], text)
          << "line " << line << " with item " << c.items.front().first << " = " << c.items.front().second;
  }
}

// A word is found anywhere in its item and in any mix of upper and lower case, even with letters
// on both sides. The blank inside a two-word entry must match exactly: with no blank or with two,
// the name passes.
TEST(HandoverDenyCheck, WordsInTheirItems) {
  struct Case {
    // The item decides which words apply, so the same word can be refused in item 137 and pass in
    // item 6.
    int item;
    const char* text;
    bool denied;
  };
  const Case cases[] = {
      {6, "Brackwood", true},
      {6, "\"Jo bRaCkWoOdson\"", true},
      {6, "xtempleSONx", true},
      {137, "the grey hollow bbs", true},
      {137, "\"Ploven's, place\"", true},
      {137, "GREYHOLLOW", false},
      {137, "Grey  Hollow", false},
      {137, "Brackwood BBS", false},  // a surname word counts only in the sysop's name
      {6, "Ploven", false},
      {6, "BRACK WOOD", false},
  };
  for (const Case& c : cases) {
    DefinitionFixture fixture;
    fixture.Set(c.item, c.text);
    // The text goes through the parser first, so quotes are gone and a comma inside them is kept
    // by the time DenyCheck sees it.
    nodedef::DefinitionItems items = nodedef::ParseDefinitionItems(fixture.OnePerLine(), "A");
    EXPECT_EQ(DenyCheck(items), c.denied) << c.text;
  }
}

}  // namespace
}  // namespace handover
