/*
 * Checks the pair list in both directions, then the work file's records and lookup, the derived
 * file names, the command tail and the configuration reading. The reader's tests go through
 * ReadAll, which collects pairs until Next reports something else and returns that ending with
 * them. The writer's tests run on a test board, where the files left behind can be listed, and one
 * test feeds written records back to the reader to show that the two agree.
 */
#include "tally/count_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/testing/board.h"
#include "tally/config.h"
#include "tally/work_file.h"

namespace tally {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Every pair of `bytes`, and how the reading ended.
std::pair<Pairs, PairReader::Result> ReadAll(std::string_view bytes) {
  PairReader reader(bytes);
  Pairs pairs;
  // Both strings are reused for every call, so each pair is copied into the list before the next
  // one is read.
  std::string a, b;
  for (;;) {
    const PairReader::Result result = reader.Next(a, b);
    // The pairs found so far come back even when the last name has no count, so a test can check
    // both.
    if (result != PairReader::Result::kPair) return {pairs, result};
    pairs.emplace_back(a, b);
  }
}

TEST(PairReader, ReadsNamesAndCountsAsText) {
  // `end` separates a clean end from a name without a count; the pairs alone would look the same,
  // as in the row ending in "B.ZIP".
  struct Case {
    std::string bytes;
    Pairs pairs;
    PairReader::Result end;
  } cases[] = {
      {"GAME.ZIP,12\r\nTOOL.ZIP,3\r\n", {{"GAME.ZIP", "12"}, {"TOOL.ZIP", "3"}}, PairReader::Result::kEnd},
      // Pairs run across line ends: a record split over two lines, two records on one line.
      {"A.ZIP\r\n5\r\nB.ZIP,6,C.ZIP,7\r\n",
       {{"A.ZIP", "5"}, {"B.ZIP", "6"}, {"C.ZIP", "7"}},
       PairReader::Result::kEnd},
      // Empty lines between records are passed over; blanks before an item too.
      {"\r\nA.ZIP,1\r\n\r\n\r\n  B.ZIP , 2 \r\n\r\n",
       {{"A.ZIP", "1"}, {"B.ZIP", "2"}},
       PairReader::Result::kEnd},
      // A quoted item holds commas; the count is text, never a number here.
      {"\"A,B.ZIP\",0012\r\n", {{"A,B.ZIP", "0012"}}, PairReader::Result::kEnd},
      // Ctrl-Z ends the text; a line end alone adds nothing.
      {"A.ZIP,1\r\n\x1A"
       "B.ZIP,2\r\n",
       {{"A.ZIP", "1"}},
       PairReader::Result::kEnd},
      {"A.ZIP,1,B.ZIP\r\n", {{"A.ZIP", "1"}}, PairReader::Result::kUnpaired},
      // A comma at a line's end gives an empty item; it never pulls in the next line's name.
      {"A.ZIP,\r\nB.ZIP,2\r\n", {{"A.ZIP", ""}, {"B.ZIP", "2"}}, PairReader::Result::kEnd},
      {"A.ZIP,1\nB.ZIP,\n", {{"A.ZIP", "1"}, {"B.ZIP", ""}}, PairReader::Result::kEnd},
      {"A.ZIP,\r\n\r\n  \r\nB.ZIP,2", {{"A.ZIP", ""}, {"B.ZIP", "2"}}, PairReader::Result::kEnd},
      {"A.ZIP\r\n\r\n4\rB.ZIP,5\r", {{"A.ZIP", "4"}, {"B.ZIP", "5"}}, PairReader::Result::kEnd},
      {"", {}, PairReader::Result::kEnd},
  };
  for (const Case& c : cases) {
    // The ending is compared apart from the pairs, since equal pairs can come with a different
    // ending.
    const auto [pairs, end] = ReadAll(c.bytes);
    EXPECT_EQ(pairs, c.pairs) << c.bytes;
    EXPECT_EQ(end, c.end) << c.bytes;
  }
}

TEST(CountListWriter, WritesNameCommaCountLines) {
  EXPECT_EQ(CountRecordLine("GAME.ZIP", "12"), "GAME.ZIP,12\r\n");
  // An empty name still gets its comma, so the count stays the second item.
  EXPECT_EQ(CountRecordLine("", "1"), ",1\r\n");

  platform::testing::TestBoard board;
  {
    // The inner scope ends the writer's life before the list is read back.
    CountListWriter writer(board.dos(), "C:\\DL.LST");
    writer.Write("A.ZIP", "1");
    writer.Write("B.ZIP", "22");
    EXPECT_EQ(writer.records(), 2u);
    // The records become the list only through this call; the next block leaves it out and finds
    // the old text kept.
    writer.Commit();
  }
  EXPECT_EQ(board.Read("C:\\DL.LST"), "A.ZIP,1\r\nB.ZIP,22\r\n");
  {
    // Not committed: the list stays as it was and nothing is left beside it.
    CountListWriter writer(board.dos(), "C:\\DL.LST");
    writer.Write("C.ZIP", "3");
  }
  EXPECT_EQ(board.Read("C:\\DL.LST"), "A.ZIP,1\r\nB.ZIP,22\r\n");
  // The whole board is listed, so a temporary file left by the dropped writer would show up as a
  // second name.
  EXPECT_EQ(board.Files(), std::vector<std::string>{"C/DL.LST"});
}

// Checks ReadsBack's answer, then tests it against the real reader for each name it accepts. A
// quote matters only as the first character behind the blanks: `A"B` passes, `  "A` does not.
TEST(CountListWriter, NamesThatWouldNotReadBack) {
  struct Case {
    std::string name;
    bool reads_back;
  } cases[] = {
      {"GAME.ZIP", true}, {"", true},       {" GAME.ZIP", true}, {"A\"B", true},   {"A,B", false},
      {"\"A", false},     {"  \"A", false}, {"A\rB", false},     {"A\x1A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadsBack(c.name), c.reads_back) << c.name;
    // Refused names end here, because their records are expected to upset the reading.
    if (!c.reads_back) continue;
    // What the writer writes, the reader gives back in its place.
    const std::string bytes = CountRecordLine(c.name, "1") + CountRecordLine("NEXT", "2");
    const auto [pairs, end] = ReadAll(bytes);
    ASSERT_EQ(pairs.size(), 2u) << c.name;
    // The first name is not compared, since the reader drops blanks before an item and " GAME.ZIP"
    // would come back shorter.
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"NEXT", "2"}));
  }
}

// A record is 20 bytes: 13 for the name, 5 for the count, then CR LF. Short fields are padded with
// blanks on the right and long ones are cut, so "1234567" keeps "12345".
TEST(WorkFile, RecordLayout) {
  const WorkRecord record = WorkRecord::From("GAME.ZIP", "12");
  EXPECT_EQ(record.view(), std::string_view("GAME.ZIP     12   \r\n"));
  EXPECT_EQ(WorkRecord::From("AVERYLONGNAME.ZIP", "1234567").view(),
            std::string_view("AVERYLONGNAME12345\r\n"));
  // The field views keep their padding, so code that compares them must expect the blanks.
  EXPECT_EQ(record.name(), "GAME.ZIP     ");
  EXPECT_EQ(record.count(), "12   ");
}

// Appending keeps duplicates, and lookup returns the earliest: "A.ZIP" is stored with 3 and then
// 7, and Find gives 3.
TEST(WorkFile, FirstRecordOfANameWinsAndCaseMatters) {
  WorkFile work;
  work.Append(WorkRecord::From("A.ZIP", "3"));
  work.Append(WorkRecord::From("a.zip", "5"));
  work.Append(WorkRecord::From("A.ZIP", "7"));
  // The name has 16 characters, so only "ABCDEFGHIJKLM" fits the record.
  work.Append(WorkRecord::From("ABCDEFGHIJKLMNOP", "9"));
  // All four records count, the repeated name included.
  EXPECT_EQ(work.record_count(), 4u);
  // An assertion, not an expectation, because the next line dereferences the result.
  ASSERT_NE(work.Find("A.ZIP        "), nullptr);
  EXPECT_EQ(work.Find("A.ZIP        ")->count(), "3    ");
  EXPECT_EQ(work.Find("A.ZIP")->count(), "3    ");  // padded to 13
  EXPECT_EQ(work.Find("a.zip")->count(), "5    ");
  EXPECT_EQ(work.Find("A.Zip"), nullptr);
  // Names are compared on their first 13 characters.
  ASSERT_NE(work.Find("ABCDEFGHIJKLMxyz"), nullptr);
  EXPECT_EQ(work.Find("ABCDEFGHIJKLM")->count(), "9    ");
  // Clearing must also empty the lookup, not only the stored records.
  work.Clear();
  EXPECT_EQ(work.Find("A.ZIP"), nullptr);
}

// The new extension replaces everything from the first dot of the last path part, so "DL.LST.OLD"
// becomes "DL.$$$". Dots in a directory name are left alone, as in "C:\ZORV.V2\DL", and small
// letters come out as capitals.
TEST(WorkFile, DollarNames) {
  struct Case {
    std::string name;
    std::string dollar;
  } cases[] = {
      {"C:\\ZORV\\DL.LST", "C:\\ZORV\\DL.$$$"},
      {"C:\\ZORV\\DIR\\FMS.DIR", "C:\\ZORV\\DIR\\FMS.$$$"},
      {"fms.dir", "FMS.$$$"},
      {"C:FMS.DIR", "C:FMS.$$$"},
      {"\\X.ZIP", "\\X.$$$"},
      {"C:\\ZORV.V2\\DL", "C:\\ZORV.V2\\DL.$$$"},
      {"DL.LST.OLD", "DL.$$$"},
      {"", ".$$$"},
  };
  for (const Case& c : cases) EXPECT_EQ(DollarName(c.name), c.dollar) << c.name;
}

// The arguments are joined with a blank and upper-cased, and the blank in front of the first is
// gone; no arguments give an empty text.
TEST(Config, CommandTailAndNone) {
  const std::vector<std::string> args = {" my.cfg", "x"};
  EXPECT_EQ(CommandTail(args), "MY.CFG X");
  EXPECT_EQ(CommandTail({}), "");
  EXPECT_TRUE(IsNone("NONE"));
  EXPECT_TRUE(IsNone("none "));
  EXPECT_TRUE(IsNone("NoNe"));
  EXPECT_FALSE(IsNone("NONE.LST"));
  EXPECT_FALSE(IsNone(""));
}

// "1D2" shows that D works as an exponent mark, and "1E" that a mark without digits is left out of
// the number.
TEST(Config, NumbersAsBasicReadsThem) {
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {"46", 46}, {"  46", 46}, {"46 chars", 46}, {"4.5E1", 45}, {"1D2", 100}, {"-3", -3},
      {"abc", 0}, {"", 0},      {".5", 0.5},      {"+7x", 7},    {"1E", 1},    {"1e400", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << c.text;
  EXPECT_EQ(Cint(46.4), 46);
  EXPECT_EQ(Cint(46.5), 46);  // a half goes to the even neighbour
  EXPECT_EQ(Cint(47.5), 48);
  // Rounding goes to the nearest integer, not toward zero, so -0.6 becomes -1.
  EXPECT_EQ(Cint(-0.6), -1);
  EXPECT_EQ(Cint(32767.4), 32767);
  // Half a unit above the limit rounds to 32768, outside the range, while 32767.4 just above still
  // fits.
  EXPECT_EQ(Cint(32767.5), std::nullopt);
  EXPECT_EQ(Cint(-32768.0), -32768);
  EXPECT_EQ(Cint(1e30), std::nullopt);
}

TEST(Config, ReadsTheFirstLines) {
  platform::testing::TestBoard board;
  board.Write("C:\\T.CFG", "FMS.DIR\r\n46\nNONE\r\n\r\nignored\r\n");
  // The file holds five lines and four are asked for, so the text behind them must be left out.
  const auto four = ReadConfigLines(board.dos(), "C:\\T.CFG", platform::dos::kOpenRead, 4);
  ASSERT_TRUE(four);
  EXPECT_EQ(*four, (std::vector<std::string>{"FMS.DIR", "46", "NONE", ""}));
  // The same name is written again with three lines, so only the line count separates this result
  // from the one above.
  board.Write("C:\\T.CFG", "FMS.DIR\r\n46\r\nNONE\r\n");
  EXPECT_EQ(ReadConfigLines(board.dos(), "C:\\T.CFG", platform::dos::kOpenRead, 4), std::nullopt);
}

}  // namespace
}  // namespace tally
