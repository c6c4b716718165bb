/*
 * Runs the fixed-position text routines over tables of cases. Routines that write in place mostly
 * get a text of dashes, so one comparison shows both the characters written and those left alone.
 * The parsers get numbers preset to -1, so a field that was never stored stands out.
 */
#include "dosserv/text_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dosserv {
namespace {

TEST(DosservTextFields, DateText) {
  struct Case {
    int month, day, year;
    // The length of text picks the layout under test, and after is the whole text expected,
    // including its untouched tail.
    std::string text, after;
  };
  const std::vector<Case> cases = {
      {3, 7, 94, "--------", "03/07/94"},
      {3, 7, 94, "----------", "03/07/1994"},
      {3, 7, 5, "----------", "03/07/1905"},
      {3, 7, 100, "----------", "03/07/2000"},
      {3, 7, 101, "----------", "03/07/0101"},
      {12, 31, 1994, "--------", "12/31/94"},
      {12, 31, 2001, "----------", "12/31/2001"},
      {1, 2, 94, "---------", "01/02/94-"},  // 9 characters: the short form
      {1, 2, 1994, "------------", "01/02/1994--"},
      {1, 2, 94, "-------", "-------"},  // too short: untouched
      {1, 2, 94, "", ""},
  };
  for (const Case& c : cases) {
    // The routine changes its argument, so it works on a copy and the case keeps the original
    // length for the failure message.
    std::string text = c.text;
    DateText(c.month, c.day, c.year, text);
    EXPECT_EQ(text, c.after) << c.month << "/" << c.day << "/" << c.year << " in " << c.text.size();
  }
}

TEST(DosservTextFields, ParseDate) {
  struct Case {
    std::string text;
    int month, day, year;
  };
  // In "12/31/2559" the value before the last digit is 255, the largest that the reader's 8-bit
  // mask leaves unchanged. The 12-character text gives only "19" as its year, hence 19 + 1900 =
  // 1919.
  const std::vector<Case> cases = {
      {"03/07/94", 3, 7, 1994},       {"03/07/1994", 3, 7, 1994},   {"12-31-00", 12, 31, 1900},
      {"12/31/2001", 12, 31, 2001},   {"12/31/2559", 12, 31, 2559},  // four-digit years read
                                                                     // exactly up to 2559
      {"12/31/1994xx", 12, 31, 1919},  // not exactly 10 characters: two year digits
      {"01/02/03 junk", 1, 2, 1903},
  };
  for (const Case& c : cases) {
    int month = -1, day = -1, year = -1;
    ParseDate(month, day, year, c.text);
    // Comparing the three fields as one vector makes a failure print them all together.
    EXPECT_EQ((std::vector<int>{month, day, year}), (std::vector<int>{c.month, c.day, c.year}))
        << c.text;
  }
}

TEST(DosservTextFields, TimeTextAndParseTime) {
  struct Case {
    std::string text, after;
  };
  for (const Case& c : std::vector<Case>{{"-----", "09:05"},
                                         {"-------", "09:05--"},
                                         {"--------", "09:05:07"},
                                         {"----------", "09:05:07--"},
                                         {"----", "----"}}) {
    std::string text = c.text;
    // Single-digit values show that the leading zeros are written.
    TimeText(9, 5, 7, text);
    EXPECT_EQ(text, c.after);
  }
  struct Parse {
    std::string text;
    int hour, minute, second;
  };
  // "01:02" must store 0 over the preset -1. In "23:59:58.99" the reader stops after character 8,
  // so the hundredths do not count, and "12.34.56" shows that any separator will do.
  for (const Parse& c : std::vector<Parse>{{"01:02:03", 1, 2, 3},
                                           {"01:02", 1, 2, 0},
                                           {"23:59:58.99", 23, 59, 58},
                                           {"12.34.56", 12, 34, 56}}) {
    int hour = -1, minute = -1, second = -1;
    ParseTime(hour, minute, second, c.text);
    EXPECT_EQ((std::vector<int>{hour, minute, second}),
              (std::vector<int>{c.hour, c.minute, c.second}))
        << c.text;
  }
}

TEST(DosservTextFields, ReplaceChar) {
  struct Case {
    std::string text, old_char, new_char, after;
  };
  // The zero-byte row gives its lengths explicitly, because a plain literal would end at the first
  // zero: new_char would then be empty and change nothing, and the expected text would be just
  // "A".
  for (const Case& c :
       std::vector<Case>{{"12/31/94", "/", "-", "12-31-94"},
                         {"12/31/94", "/x", "-y", "12-31-94"},
                         {"12/31/94", "", "-", "12/31/94"},
                         {"12/31/94", "/", "", "12/31/94"},
                         {"A.B.C", ".", std::string(1, '\0'), std::string("A\0B\0C", 5)}}) {
    std::string text = c.text;
    ReplaceChar(text, c.old_char, c.new_char);
    EXPECT_EQ(text, c.after) << c.text;
  }
}

TEST(DosservTextFields, ElapsedTime) {
  struct Case {
    std::string start, end, result, after;
  };
  // In the midnight row the seconds go from -40 to 20, the minutes from -59 to -60 and then 0, and
  // the hours from -23 to -24 and then 0. The rows with a short text show that at most 8
  // characters become "?", and that a 5-character result gets just 5.
  const std::vector<Case> cases = {
      {"10:59:58", "11:00:03", "--------", "00:00:05"},
      {"23:59:50", "00:00:10", "--------", "00:00:20"},  // over midnight
      {"12:00:00", "12:00:00", "--------", "00:00:00"},
      {"00:00:00", "23:59:59", "--------", "23:59:59"},
      {"14:30:00", "02:15:30", "----------", "11:45:30--"},
      {"10:59:5", "11:00:03", "--------", "????????"},  // a short start
      {"10:59:58", "11:00", "----------", std::string(8, '?') + "--"},
      {"10:59:58", "11:00:03", "-----", "?????"},
  };
  for (const Case& c : cases) {
    std::string result = c.result;
    ElapsedTime(c.start, c.end, result);
    EXPECT_EQ(result, c.after) << c.start << " to " << c.end;
  }
}

}  // namespace
}  // namespace dosserv
