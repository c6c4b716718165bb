#include "hostfiles/count_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/testing/board.h"

namespace tally {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Every pair of `bytes`, and how the reading ended.
std::pair<Pairs, PairReader::Result> ReadAll(std::string_view bytes) {
  PairReader reader(bytes);
  Pairs pairs;
  std::string a, b;
  for (;;) {
    const PairReader::Result result = reader.Next(a, b);
    if (result != PairReader::Result::kPair) return {pairs, result};
    pairs.emplace_back(a, b);
  }
}

TEST(PairReader, ReadsNamesAndCountsAsText) {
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
    const auto [pairs, end] = ReadAll(c.bytes);
    EXPECT_EQ(pairs, c.pairs) << c.bytes;
    EXPECT_EQ(end, c.end) << c.bytes;
  }
}

TEST(CountListWriter, WritesNameCommaCountLines) {
  EXPECT_EQ(CountRecordLine("GAME.ZIP", "12"), "GAME.ZIP,12\r\n");
  EXPECT_EQ(CountRecordLine("", "1"), ",1\r\n");

  platform::testing::TestBoard board;
  {
    CountListWriter writer(board.dos(), "C:\\DL.LST");
    writer.Write("A.ZIP", "1");
    writer.Write("B.ZIP", "22");
    EXPECT_EQ(writer.records(), 2u);
    writer.Commit();
  }
  EXPECT_EQ(board.Read("C:\\DL.LST"), "A.ZIP,1\r\nB.ZIP,22\r\n");
  {
    // Not committed: the list stays as it was and nothing is left beside it.
    CountListWriter writer(board.dos(), "C:\\DL.LST");
    writer.Write("C.ZIP", "3");
  }
  EXPECT_EQ(board.Read("C:\\DL.LST"), "A.ZIP,1\r\nB.ZIP,22\r\n");
  EXPECT_EQ(board.Files(), std::vector<std::string>{"C/DL.LST"});
}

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
    if (!c.reads_back) continue;
    // What the writer writes, the reader gives back in its place.
    const std::string bytes = CountRecordLine(c.name, "1") + CountRecordLine("NEXT", "2");
    const auto [pairs, end] = ReadAll(bytes);
    ASSERT_EQ(pairs.size(), 2u) << c.name;
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"NEXT", "2"}));
  }
}

}  // namespace
}  // namespace tally
