/*
 * Checks the configuration reader by feeding it lines and comparing the Settings that come out.
 * Most rules sit in one table of cases, each read into fresh Settings by Read, so no case sees
 * another's switches. Warnings get their own test because Read passes no vector for them. The last
 * test holds the key list against the manual page and the example board's configuration.
 */
#include "summalog/config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/manual.h"

namespace summalog {
namespace {

// A fixed day number instead of the clock keeps the cutoff the same on every run: 30 days back is
// 33970.
constexpr int kToday = 34000;

// Sets the work directory first, as ReadConfiguration expects its caller to do; a case without a
// WORKDIR line must find it untouched.
Settings Read(const std::vector<std::string>& lines) {
  Settings s;
  s.work_dir = "C:\\BBS\\";
  ReadConfiguration(lines, kToday, s);
  return s;
}

TEST(SummalogConfig, Rules) {
  // check is a function rather than an expected Settings, so a case looks just at the fields its
  // lines bear on.
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::function<void(const Settings&)> check;
  };
  const std::vector<Case> cases = {
      {"start values", {}, [](const Settings& s) {
         EXPECT_EQ(s.work_dir, "C:\\BBS\\");
         EXPECT_FALSE(s.date_sort);
         EXPECT_FALSE(s.zip);
         EXPECT_EQ(s.fms_len, 0);
         EXPECT_TRUE(s.include.empty());
       }},
      {"keys are prefixes: DATESORTED is a DATESORT line", {"DATESORTED"}, [](const Settings& s) { EXPECT_TRUE(s.date_sort); }},
      {"DATESORT NO still switches it on", {"DATESORT NO"}, [](const Settings& s) { EXPECT_TRUE(s.date_sort); }},
      {"FILESSINCE before DATESORT is ignored", {"FILESSINCE 30", "DATESORT"}, [](const Settings& s) {
         EXPECT_TRUE(s.date_sort);
         // FILESSINCE 30 came while date_sort was still false, so its number was dropped, and
         // DATESORT alone selects no recent files.
         EXPECT_EQ(s.files_since, 0);
         EXPECT_FALSE(s.selects_recent());
       }},
      {"FILESSINCE after DATESORT sets the days and the cutoff", {"DATESORT", "FILESSINCE 30"}, [](const Settings& s) {
         EXPECT_EQ(s.files_since, 30);
         EXPECT_EQ(s.cutoff, kToday - 30);
         EXPECT_TRUE(s.selects_recent());
       }},
      {"comments by first byte", {"; FMSLEN 10", " FMSLEN 11", "5FMSLEN 12", "*FMSLEN 13", "@FMSLEN 14", "", "[FMSLEN 15]"},
       [](const Settings& s) { EXPECT_EQ(s.fms_len, 0); }},
      {"a key in lower case counts, and OFFINFO keeps its case", {"offinfo   Ask the Sysop  ", "fmslen 46"},
       [](const Settings& s) {
         EXPECT_EQ(s.off_info, "Ask the Sysop");
         EXPECT_EQ(s.fms_len, 46);
       }},
      {"a value with = keeps it", {"OUTPUTFILE=c:\\list.txt", "FMSLEN=46"}, [](const Settings& s) {
         EXPECT_EQ(s.output_file, "=C:\\LIST.TXT");
         EXPECT_EQ(s.fms_len, 0);  // "=46" reads as no number
       }},
      {"WORKDIR gets its backslash once", {"WORKDIR d:\\work"}, [](const Settings& s) { EXPECT_EQ(s.work_dir, "D:\\WORK\\"); }},
      {"WORKDIR that has it", {"WORKDIR D:\\WORK\\"}, [](const Settings& s) { EXPECT_EQ(s.work_dir, "D:\\WORK\\"); }},
      {"switches stay on once on", {"ZIPITUP YES", "ZIPITUP NO", "OFFLINE yes", "OFFLINE", "KILLOUTPUTFILE maybe"},
       [](const Settings& s) {
         // A later NO or an empty value does not clear a switch, and "maybe" does not set one.
         EXPECT_TRUE(s.zip);
         EXPECT_TRUE(s.offline);
         EXPECT_FALSE(s.kill_output);
       }},
      {"a later line overwrites, INCLUDECAT adds", {"CATDIR a", "CATDIR b", "INCLUDECAT dos", "INCLUDECAT  games "},
       [](const Settings& s) {
         EXPECT_EQ(s.category_file, "B");
         // Trimmed and upper-cased, in the order of the lines; a plain value such as CATDIR keeps
         // just the last.
         EXPECT_EQ(s.include, (std::vector<std::string>{"DOS", "GAMES"}));
         EXPECT_TRUE(s.filters_categories());
       }},
      {"a first INCLUDECAT without value selects nothing", {"INCLUDECAT", "INCLUDECAT DOS"},
       [](const Settings& s) { EXPECT_FALSE(s.filters_categories()); }},
      {"INCLUDECAT and INCLUDEINZIP are told apart", {"INCLUDEINZIP c:\\x.txt"}, [](const Settings& s) {
         EXPECT_EQ(s.include_in_zip, "C:\\X.TXT");
         EXPECT_TRUE(s.include.empty());
       }},
      {"odd widths never turn negative", {"FMSLEN -5", "ADTIMENUM 99999999"}, [](const Settings& s) {
         // The field keeps the raw -5; description_width() turns it into 0, so code that needs a
         // width has to ask the accessor.
         EXPECT_EQ(s.fms_len, -5);
         EXPECT_EQ(s.description_width(), 0);
         // 99999999 is clamped to the top of the 16-bit range.
         EXPECT_EQ(s.ad_time_num, 32767);
         EXPECT_TRUE(s.has_count());
       }},
      {"more than 100 INCLUDECAT lines are all kept", [] {
         std::vector<std::string> l;
         for (int i = 0; i < 150; ++i) l.push_back("INCLUDECAT C" + std::to_string(i));
         return l;
       }(), [](const Settings& s) {
         EXPECT_EQ(s.include.size(), 150u);
         EXPECT_EQ(s.include.back(), "C149");
       }},
      {"unknown keys pass", {"COLOR 7", "ZIPNAMES c:\\a.zip"}, [](const Settings& s) { EXPECT_EQ(s.zip_name, "S C:\\A.ZIP"); }},
  };
  for (const Case& c : cases) {
    // Puts the case's name into a failure message, since all the cases share one test.
    SCOPED_TRACE(c.name);
    c.check(Read(c.lines));
  }
}

// A line beginning with a letter that matches no key, and a key matched as a prefix, are said
// once each, naming the line's first word; the lines are read as before, and comments (anything
// but a letter first) are not said.
TEST(SummalogConfig, LinesReadAsSomethingElseAreSaid) {
  // "[section]" passes the first-byte test, as [ sorts above A, but it begins with no letter and
  // so gives no warning; the indented FMSLEN 9 and "9 LIVES" are comments.
  const std::vector<std::string> lines = {"COLOR 7",    "ZIPNAMES c:\\a.zip", "DATESORTED", "; comment", "[section]",
                                          "  FMSLEN 9", "fmslen 46",          "OFFINFO",    "9 LIVES"};
  Settings s;
  std::vector<std::string> warnings;
  ReadConfiguration(lines, kToday, s, &warnings);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "line 1: COLOR is not a key; the line is ignored",
                          "line 2: ZIPNAMES is read as ZIPNAME",
                          "line 3: DATESORTED is read as DATESORT",
                      }));
  EXPECT_EQ(s.zip_name, "S C:\\A.ZIP");
  EXPECT_TRUE(s.date_sort);
  EXPECT_EQ(s.fms_len, 46);
}

TEST(SummalogConfig, TrimValueAndTrimUpper) {
  EXPECT_EQ(TrimValue("  a b  "), "a b");
  EXPECT_EQ(TrimValue("   "), "");
  EXPECT_EQ(TrimUpper(" myfile.cfg "), "MYFILE.CFG");
  EXPECT_EQ(TrimUpper("\x84x"), "\x84X");  // ASCII only
}

// The manual names every key the reader knows, and the example board's configuration uses only
// such keys.
TEST(SummalogConfig, TheManualAndTheExampleBoardKnowEveryKey) {
  EXPECT_EQ(platform::testing::KeysMissingFrom(platform::testing::ManualPage("summalog"), kKeys),
            std::vector<std::string>{});
  // The lambda repeats the reader's own comment test, so a change to that test has to be made here
  // too. On an empty string line[0] is the null character, which counts as a comment as well.
  EXPECT_EQ(platform::testing::LinesOfNoKey(platform::testing::ExampleBoardFile("C/ZORV/SUMMALOG.CFG"), kKeys,
                                            [](const std::string& line) { return static_cast<unsigned char>(line[0]) < 'A'; }),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace summalog
