/*
 * Checks the item reader and the two number parsers against tables of input and expected result.
 * AllText and AllNumbers drain a fresh reader into a vector, so a row compares the whole item list
 * and a lost or extra item shows as well as a wrong one. The reader tests go from the default
 * rules through mixed reads to the options, and the parser tests close the file.
 */
#include "platform/items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Every call also checks the reader's state once it is drained: at_end holds, and items_read
// equals the number of items returned, so the read that failed was not counted.
std::vector<std::string> AllText(std::string_view bytes, ItemOptions options = {}) {
  ItemReader reader(bytes, options);
  std::vector<std::string> items;
  std::string item;
  while (reader.NextText(item)) items.push_back(item);
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(reader.items_read(), items.size());
  return items;
}

// Reads every item as a number but leaves the text unparsed, so refused forms such as "1x2" can be
// compared too.
std::vector<std::string> AllNumbers(std::string_view bytes, ItemOptions options = {}) {
  ItemReader reader(bytes, options);
  std::vector<std::string> items;
  std::string item;
  while (reader.NextNumber(item)) items.push_back(item);
  return items;
}

using Items = std::vector<std::string>;

TEST(ItemReader, TextItems) {
  struct Case {
    const char* why;
    std::string bytes;
    Items items;
  };
  // 45 characters over the default max_length of 255; the "b" behind it in the rows shows that the
  // excess was skipped and not read as another item.
  const std::string long_item(300, 'x');
  // Literals are split after \x1A because a hex escape takes every hex digit that follows: "\x1Ac"
  // would be one escape, not Ctrl-Z and a c.
  const Case cases[] = {
      {"commas and line ends both separate", "a,b\r\nc\r\n", {"a", "b", "c"}},
      {"LF alone and a lone CR end a line too", "a\nb\rc", {"a", "b", "c"}},
      {"leading blanks skipped, trailing removed", "   a b   ,  c  \r\n", {"a b", "c"}},
      {"quotes group commas and blanks", "\"A,B\",\" x \"\r\n", {"A,B", " x "}},
      {"text behind a closing quote is passed over", "\"ab\"cd  ,e\r\n", {"ab", "e"}},
      {"a quote stops at the line end", "\"open\r\nnext\r\n", {"open", "next"}},
      {"a quote inside an unquoted item is a character", "a\"b,c\r\n", {"a\"b", "c"}},
      {"empty items between commas", ",,\r\n", {"", "", ""}},
      {"an empty line is an empty item", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a blank line is an empty item", "a\r\n   \r\nb", {"a", "", "b"}},
      {"a final line end adds no item", "a\r\n", {"a"}},
      {"a final comma adds no item", "a,", {"a"}},
      {"a comma before a line end leaves an empty item", "a,\r\nb", {"a", "", "b"}},
      {"blanks at the very end are no item", "a\r\n   ", {"a"}},
      {"Ctrl-Z ends the input", "a\r\nb\r\n\x1A" "c\r\n", {"a", "b"}},
      {"Ctrl-Z ends an item in the middle", "ab\x1A" "cd", {"ab"}},
      {"an empty input has no item", "", {}},
      {"a long item is cut and its rest skipped", long_item + ",b\r\n",
       {std::string(255, 'x'), "b"}},
      {"a long quoted item is cut too", "\"" + long_item + "\",b", {std::string(255, 'x'), "b"}},
      {"CP437 bytes pass through", "\x8E\xE1\xFF,\"\xB0\"", {"\x8E\xE1\xFF", "\xB0"}},
  };
  // EXPECT_EQ lets the remaining rows run after a failure, and why names the row that failed.
  for (const Case& c : cases) EXPECT_EQ(AllText(c.bytes), c.items) << c.why;
}

TEST(ItemReader, OneLineAndOneItemPerLineReadAlike) {
  // Both inputs hold the same five items: a, then b,c as one, an empty one, -1 and d. The empty
  // one comes from ",," in the first and from an empty line in the second.
  EXPECT_EQ(AllText("a,\"b,c\",,-1, d\r\n"), AllText("a\r\n\"b,c\"\r\n\r\n-1\r\n d\r\n"));
}

TEST(ItemReader, NumericItems) {
  struct Case {
    const char* why;
    std::string bytes;
    Items items;
  };
  // In the row with three empty texts, the comma ends the first, the line end behind it the
  // second, and the empty line is the third.
  const Case cases[] = {
      {"blanks behind a number before the comma", "12 ,13\r\n", {"12", "13"}},
      {"blanks behind a number before the line end", "12   \r\n13", {"12", "13"}},
      {"a blank between two numbers separates them", "12 34,5", {"12", "34", "5"}},
      {"leading blanks skipped", "  -7,+8", {"-7", "+8"}},
      {"an empty item gives an empty text", ",\r\n\r\n1", {"", "", "", "1"}},
      {"a bad number is read whole for the caller to refuse", "1x2,3", {"1x2", "3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(AllNumbers(c.bytes), c.items) << c.why;
}

TEST(ItemReader, MixedTypesKeepTheirPositions) {
  // The blank and comma behind 5 go with the number, and the blank behind the closing quote goes
  // with the quoted item, so switching between the two read methods loses no position.
  ItemReader reader("5 , \"Ann, B\" ,x\r\n-1\r\n");
  std::string a, b, c, d;
  // ASSERT stops the test here, since each later read depends on where the one before it left off.
  ASSERT_TRUE(reader.NextNumber(a));
  ASSERT_TRUE(reader.NextText(b));
  ASSERT_TRUE(reader.NextText(c));
  ASSERT_TRUE(reader.NextNumber(d));
  EXPECT_EQ(a, "5");
  EXPECT_EQ(b, "Ann, B");
  EXPECT_EQ(c, "x");
  EXPECT_EQ(d, "-1");
  EXPECT_EQ(reader.items_read(), 4u);
  EXPECT_TRUE(reader.at_end());
  // Reads past the end fail for both methods and leave the count at 4.
  EXPECT_FALSE(reader.NextText(a));
  EXPECT_FALSE(reader.NextNumber(a));
  EXPECT_EQ(reader.items_read(), 4u);
}

// Each block changes one option from its default, so a failure points to that option alone.
TEST(ItemReader, Options) {
  ItemOptions basic_blanks;
  basic_blanks.skip_blanks_after_number = false;
  // Only the blank behind 12 is consumed; the next read starts on the comma and gives the empty
  // item.
  EXPECT_EQ(AllNumbers("12 ,13", basic_blanks), (Items{"12", "", "13"}));

  ItemOptions no_quotes;
  no_quotes.quotes = false;
  // With quotes off the comma inside them separates, and both quote characters stay in the items.
  EXPECT_EQ(AllText("\"a,b\"\r\n", no_quotes), (Items{"\"a", "b\""}));

  ItemOptions keep_ctrl_z;
  keep_ctrl_z.ctrl_z_ends = false;
  EXPECT_EQ(AllText("a\x1A" "b", keep_ctrl_z), (Items{"a\x1A" "b"}));

  ItemOptions skip_empty_lines;
  skip_empty_lines.empty_line_is_item = false;
  // Empty and blank lines are passed over in front, between and behind the items.
  EXPECT_EQ(AllText("\r\na\r\n\r\n  \r\nb\r\n\r\n", skip_empty_lines), (Items{"a", "b"}));

  ItemOptions lines_only;
  lines_only.delimiters = "";
  // With no delimiters only line ends separate; the comma stays in the item while the trailing
  // blank still goes.
  EXPECT_EQ(AllText("a,b \r\nc", lines_only), (Items{"a,b", "c"}));

  ItemOptions short_items;
  short_items.max_length = 3;
  EXPECT_EQ(AllText("abcdef,\"ghijk\",lm", short_items), (Items{"abc", "ghi", "lm"}));
}

TEST(ItemReader, KeptBlanksAndDroppedCharacters) {
  struct Case {
    const char* why;
    std::string bytes;
    Items items;
  };
  ItemOptions keep;
  keep.keep_trailing_blanks = true;
  const Case kept[] = {
      {"blanks behind an item stay, those in front go", "  a b  ,c \r\nd", {"a b  ", "c ", "d"}},
      {"a blank line is still an empty item", "a\r\n   \r\nb", {"a", "", "b"}},
      {"a quoted item ends at its quote", "\" x \"  ,y", {" x ", "y"}},
  };
  for (const Case& c : kept) EXPECT_EQ(AllText(c.bytes, keep), c.items) << c.why;

  // Copies keep, so these rows run with trailing blanks kept, tabs dropped and a limit of 4
  // together.
  ItemOptions tabs = keep;
  tabs.dropped = "\t";
  tabs.max_length = 4;
  // A tab in front of a quote does not stop it from grouping. In the cut row the tabs do not use
  // up the limit: a to e are five kept characters, and the e is cut.
  const Case dropped[] = {
      {"a tab inside an item is left out", "a\tb,c\t\r\n", {"ab", "c"}},
      {"tabs and blanks in front are passed over", "\t \tx,\t\"q\tr\"", {"x", "qr"}},
      {"the cut counts the kept characters", "\ta\tb\tc\td\te,f", {"abcd", "f"}},
      {"tabs at the very end are no item", "a\r\n\t\t", {"a"}},
      {"a tab-only line is an empty item", "a\r\n\t\r\nb", {"a", "", "b"}},
  };
  for (const Case& c : dropped) EXPECT_EQ(AllText(c.bytes, tabs), c.items) << c.why;

  // Without the options a tab is a character and the trailing blanks go, as before.
  EXPECT_EQ(AllText("a\tb  ,c"), (Items{"a\tb", "c"}));
}

TEST(ParseInteger, Forms) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // The range is that of 16 bits, so 32768 and -32769 lie one past either end. "- 1" fails because
  // only the outer blanks are trimmed, and the 23 nines are stopped by the overflow cap before the
  // range is tested.
  const Case cases[] = {
      {"", 0},          {"  ", 0},        {"0", 0},          {"-1", -1},
      {"+12", 12},      {" 42 ", 42},     {"32767", 32767},  {"-32768", -32768},
      {"007", 7},       {"32768", std::nullopt},             {"-32769", std::nullopt},
      {"-", std::nullopt},                {"+", std::nullopt},  {"1.5", std::nullopt},
      {"1e3", std::nullopt},              {"12a", std::nullopt}, {"- 1", std::nullopt},
      {"&H10", std::nullopt},             {"99999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.text, -32768, 32767), c.value) << c.text;
  EXPECT_EQ(ParseInteger16("-32768"), std::int16_t{-32768});
  EXPECT_EQ(ParseInteger16("40000"), std::nullopt);
  // The range leaves out 0, so empty text has no value here, unlike in the first row above.
  EXPECT_EQ(ParseInteger("", 1, 10), std::nullopt);
}

TEST(ParseReal, Forms) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // "E5" fails for want of a digit before the exponent, "1E" for want of one after it, and "1E999"
  // because it is beyond a double.
  const Case cases[] = {
      {"", 0.0},        {"1", 1.0},       {"-2.5", -2.5},    {".5", 0.5},
      {"5.", 5.0},      {"+1E2", 100.0},  {"1.5D-1", 0.15},  {" 3 ", 3.0},
      {".", std::nullopt},                {"1.2.3", std::nullopt}, {"1E", std::nullopt},
      {"E5", std::nullopt},               {"1x", std::nullopt},    {"1E5x", std::nullopt},
      {"1E999", std::nullopt},
  };
  // The comparison is exact: "1.5D-1" is converted as 1.5e-1 in one step, not as 1.5 scaled
  // afterwards, and so equals the literal 0.15.
  for (const Case& c : cases) EXPECT_EQ(ParseReal(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace platform
