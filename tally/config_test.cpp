/*
 * Checks the recognition of NONE, the number reading and the fetching of the first configuration
 * lines. The first two work on plain text and values; the last writes its file to a test board and
 * reads it back through the same DOS interface the code uses.
 */
#include "tally/config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/testing/board.h"

namespace tally {
namespace {

TEST(Config, None) {
  EXPECT_TRUE(IsNone("NONE"));
  EXPECT_TRUE(IsNone("none "));
  EXPECT_TRUE(IsNone("NoNe"));
  EXPECT_FALSE(IsNone("NONE.LST"));
  EXPECT_FALSE(IsNone(""));
}

// Val's rows end in text that must be ignored or rejected; Cint's values sit on both sides of a
// half and of the 16-bit limits.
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
  EXPECT_EQ(Cint(-0.6), -1);
  EXPECT_EQ(Cint(32767.4), 32767);
  EXPECT_EQ(Cint(32767.5), std::nullopt);
  EXPECT_EQ(Cint(-32768.0), -32768);
  EXPECT_EQ(Cint(1e30), std::nullopt);
}

TEST(Config, ReadsTheFirstLines) {
  platform::testing::TestBoard board;
  // The line ends are mixed on purpose, and the empty fourth line must count as a line.
  board.Write("C:\\T.CFG", "FMS.DIR\r\n46\nNONE\r\n\r\nignored\r\n");
  const auto four = ReadConfigLines(board.dos(), "C:\\T.CFG", platform::dos::kOpenRead, 4);
  ASSERT_TRUE(four);
  EXPECT_EQ(*four, (std::vector<std::string>{"FMS.DIR", "46", "NONE", ""}));
  // Three lines are one too few for four: the answer is none, not a padded list.
  board.Write("C:\\T.CFG", "FMS.DIR\r\n46\r\nNONE\r\n");
  EXPECT_EQ(ReadConfigLines(board.dos(), "C:\\T.CFG", platform::dos::kOpenRead, 4), std::nullopt);
}

}  // namespace
}  // namespace tally
