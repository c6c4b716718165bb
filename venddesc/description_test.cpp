/*
 * Checks the word wrap and the choice among a record's six descriptions. WrapAll and Describe each
 * drive a fresh Wrapper the way a caller must: one call that starts the text, then calls that
 * continue it until none is given. The wrap cases run as one parameterized test over a table of
 * texts, widths and expected lines; the choice tests build records from short texts and from texts
 * of a known number of lines.
 */
#include "venddesc/description.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace venddesc {
namespace {

std::vector<std::string> WrapAll(std::string_view text, int width) {
  Wrapper wrapper;
  std::vector<std::string> lines;
  for (auto line = wrapper.WrapNext(text, width); line; line = wrapper.WrapNext(std::nullopt, width)) {
    lines.push_back(*line);
    if (lines.size() > 1000) break;  // a wrap that stands still fails below, not here
  }
  return lines;
}

struct WrapCase {
  const char* what;
  std::string text;
  int width;
  std::vector<std::string> lines;
};

// GoogleTest finds this by the argument's type and names a failing case by its description instead
// of dumping its bytes.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.what; }

class WrapNextTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapNextTest, GivesTheLines) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(WrapAll(c.text, c.width), c.lines) << c.what;
}

// The cases pin where a line ends. At width 10, "A well-known pro-active sysop" fills up as "A
// well-kno" and is cut back to its last break, behind the hyphen; the next line starts at "known".
// With no break in the line, as in 52 letters at width 45, it is cut at the width. The tests are
// named by index, since a test name may not hold the blanks of the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapNextTest,
    ::testing::Values(
        WrapCase{"a line that fits", "Short text", 45, {"Short text"}},
        WrapCase{"a word longer than the width is cut hard",
                 std::string(52, 'W') + " end", 45, {std::string(45, 'W'), std::string(7, 'W') + " end"}},
        WrapCase{"a break at a blank keeps that one blank",
                 "The quick brown fox jumps over the lazy dog again and again", 20,
                 {"The quick brown fox ", "jumps over the lazy ", "dog again and again"}},
        WrapCase{"a hyphenated word at the margin breaks behind the hyphen",
                 "A well-known pro-active sysop", 10, {"A well-", "known pro-", "active ", "sysop"}},
        WrapCase{"a full line followed by a blank is complete", "A well-known sysop", 12,
                 {"A well-known", "sysop"}},
        WrapCase{"one CR LF inside a sentence folds into a blank",
                 "Keeps the file\r\nareas in step", 45, {"Keeps the file areas in step"}},
        WrapCase{"CR LF CR LF gives an empty line",
                 "First part.\r\n\r\nSecond part.", 45, {"First part. ", "", "Second part."}},
        WrapCase{"a paragraph break behind a full line", "abcde\r\n\r\nfg", 5, {"abcde", "", "fg"}},
        WrapCase{"the next line starts behind the whole run of blanks",
                 "one two\r\n   three four", 8, {"one two ", "three ", "four"}},
        WrapCase{"a run of blanks at the margin is skipped whole",
                 "abcd    efgh", 4, {"abcd", "efgh"}},
        WrapCase{"tabs are blanks", "a\tb", 45, {"a b"}},
        WrapCase{"the text ends at a zero byte", std::string("shown\0hidden", 12), 45, {"shown"}},
        WrapCase{"the text ends at Ctrl-Z", "shown\x1Ahidden", 45, {"shown"}},
        WrapCase{"an empty text gives no line", "", 45, {}},
        WrapCase{"a text of CR LF pairs gives empty lines", "\r\n\r\n", 45, {"", ""}},
        WrapCase{"no width still moves on", "abc", 0, {"a", "b", "c"}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return "case" + std::to_string(info.index); });

TEST(SkipBlanks, StopsAtTheSecondCarriageReturnOfARun) {
  Wrapper wrapper;
  const std::string text = " \r\n \r\nx";
  // This call only gives the wrapper its text; SkipBlanks below moves the test's own place, not
  // the wrapper's.
  wrapper.WrapNext(text, 45);
  std::size_t place = 0;
  EXPECT_TRUE(wrapper.SkipBlanks(place));
  // The CRs stand at 1 and 4: the first is passed, the second is left unread.
  EXPECT_EQ(place, 4u);
  place = 5;
  // From the LF at 5 the run holds no CR at all, so it is passed up to the "x" at 6.
  EXPECT_FALSE(wrapper.SkipBlanks(place));
  EXPECT_EQ(place, 6u);
}

// A record whose descriptions are the given texts (description 1 first).
VendRecord WithDescriptions(const std::vector<std::string>& texts) {
  VendRecord record;
  for (std::size_t i = 0; i < texts.size() && i < 6; ++i) {
    // A text longer than its field is cut to it, so it cannot spill into the next description.
    const auto field = VendRecord::kDescriptions[i];
    std::memcpy(record.bytes.data() + field.offset, texts[i].data(), std::min(texts[i].size(), field.size));
  }
  return record;
}

// A text of exactly `lines` lines at width 45: words of 44 letters and a blank.
std::string Lines(int lines) {
  std::string text;
  // The blank is the 45th character, so it fills the line and stays at its end; the letter tells
  // the lines apart, "a" for the first and "j" for the tenth.
  for (int i = 0; i < lines; ++i) text += std::string(44, static_cast<char>('a' + i % 26)) + " ";
  return text;
}

std::vector<std::string> Describe(const VendRecord& record, int choice = 0) {
  Wrapper wrapper;
  std::vector<std::string> lines;
  // The limit of 10 lines bears only on the choice; it does not cut the lines given here.
  for (auto line = ChooseDescription(wrapper, record, choice, 10, 45, true); line;
       line = ChooseDescription(wrapper, record, choice, 10, 45, false))
    lines.push_back(*line);
  return lines;
}

TEST(ChooseDescription, TakesTheLongestThatFitsTenLines) {
  const VendRecord record = WithDescriptions({"one", "two", "three", "four", "five", Lines(10)});
  const auto lines = Describe(record);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines.front(), std::string(44, 'a') + " ");
  EXPECT_EQ(lines.back(), std::string(44, 'j') + " ");
}

TEST(ChooseDescription, PassesOverElevenLinesForDescriptionFive) {
  const VendRecord record = WithDescriptions({"one", "two", "three", "four", "five", Lines(11)});
  EXPECT_EQ(Describe(record), std::vector<std::string>{"five"});
}

TEST(ChooseDescription, SkipsEmptyDescriptions) {
  // Description 3 begins with its end mark. Were it taken as a text of no lines, it would fit any
  // limit and be chosen, and nothing would be shown.
  const VendRecord record = WithDescriptions({"one", "two", "\x1A" "three", "", "", ""});
  EXPECT_EQ(Describe(record), std::vector<std::string>{"two"});
}

TEST(ChooseDescription, AllEmptyGivesNoLine) { EXPECT_TRUE(Describe(VendRecord()).empty()); }

TEST(ChooseDescription, AFullDescriptionOneStaysInItsField) {
  // 61 bytes without an end: the text stops at the field's end, not in description 2.
  const std::string full = "Sixty-one characters fill the first field of the record here.";
  ASSERT_EQ(full.size(), 61u);
  VendRecord record = WithDescriptions({full, "TWO"});
  // The "X" replaces the "T" of "TWO"; a wrap that ran past the field would show it behind
  // "here.".
  record.bytes[VendRecord::kDescriptions[1].offset] = 'X';  // description 2 starts right behind it
  EXPECT_EQ(Describe(record, 1),
            (std::vector<std::string>{"Sixty-one characters fill the first field of ", "the record here."}));
}

TEST(ChooseDescription, NoneFitsTakesDescriptionOne) {
  const VendRecord record = WithDescriptions({"", "", "", "", "", Lines(12)});
  // Twelve lines are over the limit, so description 1 is taken although it is empty, and no line
  // comes.
  EXPECT_TRUE(Describe(record).empty());
}

TEST(ChooseDescription, AFixedChoiceIsThatDescription) {
  const VendRecord record = WithDescriptions({"one", "two", "three"});
  EXPECT_EQ(Describe(record, 3), std::vector<std::string>{"three"});
  // A choice beyond the six descriptions gives no line.
  EXPECT_TRUE(Describe(record, 7).empty());
}

}  // namespace
}  // namespace venddesc
