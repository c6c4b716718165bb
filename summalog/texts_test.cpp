/*
 * Checks the listing's text routines against fixed inputs, mostly in tables of input and expected
 * result. Two fixed dates stand in for the clock, so results that borrow from the system date do
 * not change with the day of the run. Where a routine edits its argument, the test hands it a
 * variable and checks what is left in it.
 */
#include "summalog/texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace summalog {
namespace {

using platform::DateTime;

const DateTime k1994{1994, 12, 26, 9, 30, 0, 0, 1};  // a Monday
// It differs from k1994 in month, day and century, so a row shows which of these it borrowed.
const DateTime k2026{2026, 4, 3, 9, 30, 0, 0, 5};

// Full dates are paired mostly with k2026 and partial ones mostly with k1994, so a field wrongly
// taken from the system date would change the weekday.
TEST(SummalogWeekday, ZellersRuleOnEveryFormOfDate) {
  struct Case {
    std::string date;
    DateTime now;
    std::string name;
  };
  // Traced for "5" with k1994: it becomes "05", lands on the day of 12-26-1994 and gives
  // 12-05-1994, a Monday. "12345" has a length that no form uses, so it is an error whatever its
  // digits are.
  const std::vector<Case> cases = {
      {"12-26-1994", k2026, "Monday"},
      {"01-01-2000", k2026, "Saturday"},
      {"02-29-1996", k2026, "Thursday"},
      {"02/29/96", k1994, "Thursday"},  // the century comes from the system date
      {"02/29/96", k2026, "Wednesday"},  // ... so in the 2020s it is 29 February 2096
      {"", k1994, "Monday"},
      {"", k2026, "Friday"},
      {"12345", k2026, "Error"},
      {"5", k1994, "Monday"},           // day 5 of December 1994
      {"26", k1994, "Monday"},
      {"0101", k1994, "Saturday"},      // 1 January 1994
      {"010100", k1994, "Monday"},      // 1 January 1900: the two digits replace the year's last two
      {"12261994", k2026, "Monday"},
      {"12 26 94", k1994, "Monday"},
  };
  // The date is quoted in the failure message so that the empty one can be seen.
  for (const Case& c : cases) EXPECT_EQ(WeekdayName(c.date, "N", c.now), c.name) << '"' << c.date << '"';
  // The option's own case does not matter, so a small "y" upper-cases too.
  EXPECT_EQ(WeekdayName("12-26-1994", "y", k2026), "MONDAY");
  EXPECT_EQ(WeekdayName("12-26-1994", "U", k2026), "MONDAY");
}

TEST(SummalogMonth, NamesWithTheHostsSpelling) {
  // MonthName takes its text by reference and may fill it in, so a literal cannot be passed.
  std::string m = "2";
  EXPECT_EQ(MonthName(m, "N", k2026), "Febuary");
  m = "13";
  EXPECT_EQ(MonthName(m, "N", k2026), "Error");
  m = "12";
  EXPECT_EQ(MonthName(m, "U", k2026), "DECEMBER");
  // Only an empty text is filled in; the earlier values reach the lookup unchanged.
  m.clear();
  EXPECT_EQ(MonthName(m, "N", k2026), "April");
  EXPECT_EQ(m, "04");  // the caller's text holds the current month
  const std::vector<std::string> all = {"January", "Febuary", "March",     "April",   "May",      "June",
                                        "July",    "August",  "September", "October", "November", "December"};
  // The numbers go in without a leading zero, while the filled-in month above has one; both forms
  // must read alike.
  for (int i = 1; i <= 12; ++i) {
    std::string t = std::to_string(i);
    EXPECT_EQ(MonthName(t, "N", k2026), all[static_cast<std::size_t>(i - 1)]);
  }
}

TEST(SummalogStripMacros, KnownCodesLoseTheirLettersOtherBracesOnlyThemselves) {
  struct Case {
    std::string in, out;
  };
  // The rows depend on the order of the passes: the known codes go first, the bare "{" last. For
  // "{{CS" the first pass removes three characters from the second brace on, and the last pass
  // takes the brace in front.
  const std::vector<Case> cases = {
      {"{CSHello{C9 there", "Hello there"},
      {"a{b", "ab"},
      {"no braces at all", "no braces at all"},
      {"{cs stays lower case", "cs stays lower case"},
      {"{UN and {TG are not known", "UN and TG are not known"},  // the two codes SUMMALOG does not know
      {"{RC{NC{RC", ""},                                          // the last known codes
      {"{{CS", ""},  // "{CS" goes first, then the "{" that is left
      {"{C{CSS", "CS"},  // the search goes on behind each removal: "{CS" is formed, "{" goes at the end
      {"{", ""},
  };
  for (const Case& c : cases) {
    // StripMacros works in place, so a copy keeps the input for the failure message.
    std::string t = c.in;
    StripMacros(t);
    EXPECT_EQ(t, c.out) << c.in;
  }
}

TEST(SummalogSplitText, Modes) {
  Split s = SplitText("A B C", ' ', 2);
  EXPECT_EQ(s.first, 1);
  EXPECT_EQ(s.elements, (std::vector<std::string>{"A", "B", "C"}));
  // Two delimiters make three elements, even with nothing behind the last one.
  s = SplitText("CS PB ", ' ', 2);
  EXPECT_EQ(s.elements, (std::vector<std::string>{"CS", "PB", ""}));
  // Without a delimiter the text itself is not returned; `first` of 0 is how a caller tells this
  // from a real split into elements.
  s = SplitText("ABC", ' ', 2);
  EXPECT_EQ(s.first, 0);
  EXPECT_EQ(s.elements, (std::vector<std::string>{""}));
  s = SplitText("\\A\\B", '\\', 1);
  EXPECT_EQ(s.elements, (std::vector<std::string>{"A", "B"}));
  // Mode 1 gives the same result with or without text before the first delimiter.
  s = SplitText("X\\A\\B", '\\', 1);
  EXPECT_EQ(s.elements, (std::vector<std::string>{"A", "B"}));
  // A mode other than 1 or 2 returns the text unsplit, but only because it holds the delimiter.
  s = SplitText("A B", ' ', 3);
  EXPECT_EQ(s.elements, (std::vector<std::string>{"A B"}));
}

TEST(SummalogNumbers, ThousandsKilobytesCountsAndDayNumbers) {
  for (auto [v, t] : std::vector<std::pair<std::int64_t, std::string>>{
           {0, "0"}, {999, "999"}, {1000, "1,000"}, {12345678, "12,345,678"}, {-1234, "-1,234"},
           {9'000'000'000'000LL, "9,000,000,000,000"}})
    EXPECT_EQ(Thousands(v), t);
  // 512 and 2560 are exact halves above an even count and stay down, 1536 is one above an odd
  // count and goes up. 123456789 needs six digits and so outgrows the five columns.
  for (auto [b, t] : std::vector<std::pair<std::uint64_t, std::string>>{{512, "    0"},
                                                                        {1536, "    2"},
                                                                        {2560, "    2"},
                                                                        {1048576, " 1024"},
                                                                        {513, "    1"},
                                                                        {123456789, "120563"}})
    EXPECT_EQ(KilobyteText(b), t) << b;
  EXPECT_EQ(CountText(12), "  12");
  EXPECT_EQ(CountText(123456), "9999");
  EXPECT_EQ(CountText(-5), "  -5");
  EXPECT_EQ(ReadNumber("00012"), 12);
  EXPECT_EQ(ReadNumber("   1234 "), 1234);
  EXPECT_EQ(ReadNumber("*MISSING*"), 0);
  EXPECT_EQ(ReadNumber("-30"), -30);
  EXPECT_EQ(ReadNumber(""), 0);
  // Forty nines do not fit 64 bits; the reading stops growing at its cap instead of wrapping.
  EXPECT_EQ(ReadNumber(std::string(40, '9')), std::int64_t{1} << 62);

  EXPECT_EQ(DayNumber("12-31-94"), 94 * 365 + 12 * 30 + 31);
  EXPECT_EQ(DayNumber("  12-31-94  "), 34701);
  // Two-digit years 00-79 are the 2000s: 01-05-05 comes after 12-31-99.
  EXPECT_EQ(DayNumber("01-05-05"), 105 * 365 + 30 + 5);
  EXPECT_GT(DayNumber("01-05-05"), DayNumber("12-31-99"));
  // 80 is the first year left in the 1900s: 29200 + 30 + 1 = 29231, with no 100 years added.
  EXPECT_EQ(DayNumber("01-01-80"), 80 * 365 + 31);
}

TEST(SummalogLayoutTexts, CentringAndDotLeader) {
  // 36 characters: 20 blanks each side and one behind.
  const std::string even = "* Directory DOS * MS-DOS Utilities *";
  ASSERT_EQ(even.size(), 36u);
  EXPECT_EQ(Centre77(even), std::string(20, ' ') + even + std::string(21, ' '));
  // 35 characters: a blank appended first, then the same.
  const std::string odd = "* Directory DOS * Games and Utils *";
  ASSERT_EQ(odd.size(), 35u);
  EXPECT_EQ(Centre77(odd), std::string(20, ' ') + odd + " " + std::string(21, ' '));
  // At 76 characters both sides are 0 and only the closing blank is added.
  EXPECT_EQ(Centre77(std::string(76, 'x')), std::string(76, 'x') + " ");
  EXPECT_EQ(Centre77(std::string(80, 'x')), std::string(80, 'x'));  // never a negative pad
  // An empty text gets 38 blanks on each side and the one that fills column 77.
  EXPECT_EQ(Centre77("").size(), 77u);

  EXPECT_EQ(DotLeader(" Work Directory "), std::string(29, '.') + " ");
  // 44 is the longest label that still gets a dot; from 45 on only the blank remains.
  EXPECT_EQ(DotLeader(std::string(44, 'L')), ". ");
  EXPECT_EQ(DotLeader(std::string(45, 'L')), " ");
  EXPECT_EQ(DotLeader(std::string(60, 'L')), " ");
}

}  // namespace
}  // namespace summalog
