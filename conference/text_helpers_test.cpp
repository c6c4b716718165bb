/*
 * Table-driven checks of the text routines, plus one test of the file check on a generated board.
 * Each table row is an input with its expected result, and the loops name the input in the failure
 * message, so a new edge case needs only a new row. The rows fix edge behaviour that callers can
 * see, such as empty fields, overlapping matches and halves, so a changed expectation is a changed
 * contract.
 */
#include "conference/text_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/testing/board.h"

namespace conference {
namespace {

using Fields = std::vector<std::string>;

// A text without the delimiter, the empty one included, must give no fields, while a lone
// delimiter gives two empty ones.
TEST(ConferenceHelpers, SplitFields) {
  struct Case {
    std::string text;
    char delimiter;
    Fields fields;
  };
  const Case cases[] = {
      {"a,,b", ',', {"a", "", "b"}},
      {"a,b,", ',', {"a", "b", ""}},
      {",a", ',', {"", "a"}},
      {"abc", ',', {}},
      {"", ',', {}},
      {",", ',', {"", ""}},
      {"1,GENERAL,,5,5,U,N,C:\\U.DAT,C:\\M.DAT,Chat", ',',
       {"1", "GENERAL", "", "5", "5", "U", "N", "C:\\U.DAT", "C:\\M.DAT", "Chat"}},
      {"a;b", ';', {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitFields(c.text, c.delimiter), c.fields) << c.text;
}

// In "C:\BBS\CONF.DEF" the backslashes stand at 3 and 7, hence position 7 and count 2.
TEST(ConferenceHelpers, FindLast) {
  struct Case {
    std::string text, pattern;
    int position, count;
  };
  const Case cases[] = {
      {"aaa", "aa", 2, 2},  {"C:\\BBS\\CONF.DEF", "\\", 7, 2}, {"abc", "x", 0, 0},
      {"abcabc", "abc", 4, 2}, {"", "a", 0, 0}, {"abc", "", 0, 0}, {"a", "a", 1, 1},
  };
  for (const Case& c : cases) {
    // The -1 values show that FindLast sets both results even when nothing is found.
    int position = -1, count = -1;
    FindLast(c.text, c.pattern, position, count);
    EXPECT_EQ(position, c.position) << c.text << " / " << c.pattern;
    EXPECT_EQ(count, c.count) << c.text << " / " << c.pattern;
  }
}

// Specifications run with keep -1 and 0 show what keep changes: the closing backslash and the
// extension's dot. The BBS.OLD rows guard against taking a directory's dot for the extension's,
// and "A.B.C" shows that the name ends at its first dot.
TEST(ConferenceHelpers, SplitPath) {
  struct Case {
    std::string spec;
    int keep;
    std::string path, name, extension;
  };
  const Case cases[] = {
      {"C:\\BBS\\CONFMAIL.DEF", -1, "C:\\BBS\\", "CONFMAIL", ".DEF"},
      {"C:\\BBS\\CONFMAIL.DEF", 0, "C:\\BBS", "CONFMAIL", "DEF"},
      {"C:CONF.DEF", -1, "C:", "CONF", ".DEF"},
      {"C:CONF.DEF", 0, "C:", "CONF", "DEF"},
      {"D:\\BBS.OLD\\CONFMAIL", -1, "D:\\BBS.OLD\\", "CONFMAIL", ""},
      {"D:\\BBS.OLD\\CONFMAIL", 0, "D:\\BBS.OLD", "CONFMAIL", ""},
      {"CONF.", -1, "", "CONF", ""},
      {"CONF.", 0, "", "CONF", ""},
      {"confmail.def", -1, "", "CONFMAIL", ".DEF"},
      // One backslash is the root: it keeps its backslash either way.
      {"C:\\CONF.DEF", 0, "C:\\", "CONF", "DEF"},
      {"C:", -1, "C:", "", ""},
      {"", -1, "", "", ""},
      {"A.B.C", -1, "", "A", ".B.C"},
  };
  for (const Case& c : cases) {
    const PathParts parts = SplitPath(c.spec, c.keep);
    EXPECT_EQ(parts.path, c.path) << c.spec << " keep " << c.keep;
    EXPECT_EQ(parts.name, c.name) << c.spec << " keep " << c.keep;
    EXPECT_EQ(parts.extension, c.extension) << c.spec << " keep " << c.keep;
  }
}

// A text of blanks alone must become empty, and blanks inside a text must survive.
TEST(ConferenceHelpers, TrimAndPad) {
  std::string text = "  word ";
  TrimBoth(text);
  EXPECT_EQ(text, "word");
  text = "   ";
  TrimBoth(text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(Trimmed(" a b "), "a b");

  // Thirty characters at width 30 are the boundary where nothing is added; "Chat" needs 30 - 4 =
  // 26 blanks.
  const std::string thirty(30, 'x');
  EXPECT_EQ(PadRight(thirty, 30), thirty);
  EXPECT_EQ(PadRight("Chat", 30), "Chat" + std::string(26, ' '));
  EXPECT_EQ(PadRight("longer", 3), "longer");
  EXPECT_EQ(PadRight("x", 0), "x");
}

TEST(ConferenceHelpers, NumericValueAndRounding) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {"12", 12},    {" 12 ", 12},  {"12.6", 12.6}, {"-3", -3},   {"abc", 0},    {"", 0},
      {"12abc", 12}, {"1 2", 12},   {"\t7\n", 7},   {"1E2", 100}, {"1D2", 100},  {"1E", 1},
      {".5", 0.5},   {"+4", 4},     {"1.2.3", 1.2}, {"-", 0},     {"5-", 5},
  };
  // The comparison allows for a few units in the last place, which suits fractions such as 12.6.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << c.text;
  // Out of range splits two ways: a huge value becomes an infinity, a tiny one 0.
  EXPECT_TRUE(std::isinf(NumericValue("1E999")));
  EXPECT_EQ(NumericValue("1E-999"), 0.0);

  struct Round {
    double value, rounded;
  };
  // Halves on both sides of zero are covered: -0.5 has the odd floor -1 and goes up to 0, while
  // -1.5 has the even floor -2 and stays there.
  const Round rounds[] = {{12.5, 12}, {13.5, 14}, {12.6, 13}, {12.4, 12}, {-0.5, 0}, {-1.5, -2}, {500.5, 500}, {0, 0}};
  for (const Round& r : rounds) EXPECT_EQ(RoundHalfEven(r.value), r.rounded) << r.value;
}

// The check must ignore letter case and accept wildcards.
TEST(ConferenceHelpers, FileFoundSeesOrdinaryFilesOnly) {
  platform::testing::TestBoard board;
  board.Write("C:\\ZORV\\GENU.DAT", "x");
  // The directory really exists, so the false result for its name comes from its kind and not from
  // its absence.
  board.MakeDir("C:\\ZORV\\SUB.DIR");
  platform::dos::Dos& dos = board.dos();
  EXPECT_TRUE(FileFound(dos, "C:\\ZORV\\GENU.DAT"));
  EXPECT_TRUE(FileFound(dos, "c:\\zorv\\genu.dat"));
  EXPECT_TRUE(FileFound(dos, "C:\\ZORV\\*.DAT"));
  EXPECT_FALSE(FileFound(dos, "C:\\ZORV\\SUB.DIR"));
  EXPECT_FALSE(FileFound(dos, "C:\\ZORV\\NONE.DAT"));
  // A missing directory and an empty name must also come back as false, not as an exception.
  EXPECT_FALSE(FileFound(dos, "C:\\NOWHERE\\GENU.DAT"));
  EXPECT_FALSE(FileFound(dos, ""));
}

}  // namespace
}  // namespace conference
