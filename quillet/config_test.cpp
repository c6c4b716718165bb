// QUILLET's configuration rules: keys as prefixes without regard to case, values behind them,
// skipped lines, the per-code names and colour values, and the file reader.
#include "quillet/config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/board.h"
#include "platform/testing/manual.h"

namespace quillet {
namespace {

using platform::testing::TestBoard;

// Code numbers as Settings takes them, counted from 1. They are written out here, so a change to
// the order of the macro table has to be followed in this line.
constexpr int kDT = 7, kTE = 10, kCA = 41, kCE = 45, kG0 = 47, kG7 = 54, kSP = 112, kCO = 125, kRC = 149;

// Names and colours are checked against literal values rather than against the table, so an
// accidental change to a default in the table fails here too.
TEST(QuilletSettings, DefaultsComeFromTheMacroTable) {
  const Settings s;
  EXPECT_EQ(s.text_file, "ZORV-PC.TXT");
  EXPECT_EQ(s.record_file, "ZORV-PC.LNG");
  EXPECT_EQ(s.raw_colour, 11);
  EXPECT_EQ(s.name(kDT), "<Date>");
  EXPECT_EQ(s.name(69), "<Next Message #>");
  EXPECT_EQ(s.name(kSP), "<SPACE>");
  EXPECT_EQ(s.colour(kCA), 10);
  EXPECT_EQ(s.colour(kG7), 7);
  EXPECT_EQ(s.colour(kCO), 1);
}

// The cases cover where reading stops and what counts as no number: "12abc" ends at the first
// letter, "1e2" takes its exponent, and a lone sign or point has no digit and gives 0. Values
// beyond 16 bits stop at the nearer limit, so "99999" gives 32767 and "-99999" gives -32768.
TEST(QuilletSettings, NumberValueReadsTheNumberALineBeginsWith) {
  struct Case {
    const char* text;
    int value;
  };
  for (const Case& c : {Case{" 14.6", 15}, Case{"14.4", 14}, Case{"  7", 7}, Case{"x", 0}, Case{"", 0}, Case{"   ", 0},
                        Case{"-3", -3}, Case{"+8", 8}, Case{"12abc", 12}, Case{"1e2", 100}, Case{".6", 1},
                        Case{"99999", 32767}, Case{"-99999", -32768}, Case{"1.5e999", 32767}, Case{"nan", 0},
                        Case{"inf", 0}, Case{"-", 0}, Case{".", 0}}) {
    EXPECT_EQ(NumberValue(c.text), c.value) << '"' << c.text << '"';
  }
}

// Only the blank character is trimmed: in the last case the tab in front stays while the blank
// behind goes.
TEST(QuilletSettings, TrimBothRemovesBlanksOnBothSides) {
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"  a b  ", "a b"}, {"", ""}, {"   ", ""}, {"x", "x"}, {"\tx ", "\tx"}}) {
    std::string text = in;
    TrimBoth(text);
    EXPECT_EQ(text, out) << '"' << in << '"';
  }
}

// Each line is applied to fresh defaults and judged by its own predicate. The blank behind a key
// is optional, so "ca12" and "CA 12" both give 12. A colour value without a number, as in "CE
// yellow", sets 0 rather than keeping the default.
TEST(QuilletSettings, ConfigurationLines) {
  struct Case {
    std::string line;
    std::function<bool(const Settings&)> holds;
  };
  const Settings defaults;
  // Compares every code's name and colour as well as the three named settings, so a skipped line
  // that touched any other code would be noticed. The defaults are captured by value, which lets
  // the copies stored in the cases stand on their own.
  auto unchanged = [defaults](const Settings& s) {
    for (int k = 1; k <= kMacroCount; ++k)
      if (s.name(k) != defaults.name(k) || s.colour(k) != defaults.colour(k)) return false;
    return s.text_file == defaults.text_file && s.record_file == defaults.record_file &&
           s.raw_colour == defaults.raw_colour;
  };
  const std::vector<Case> cases = {
      {"TEXTFILE c:\\zorv\\zorv-pc.txt",
       [&](const Settings& s) { return s.text_file == "C:\\ZORV\\ZORV-PC.TXT" && s.name(kTE) == "<Time Elapsed>"; }},
      {"textfile   C:\\ZORV\\ZORV-PC.TXT   ", [](const Settings& s) { return s.text_file == "C:\\ZORV\\ZORV-PC.TXT"; }},
      {"TEXTFILEPROMPTS.TXT", [](const Settings& s) { return s.text_file == "PROMPTS.TXT"; }},
      {"LANGUAGEFILE d:\\lang\\zorv.lng ", [](const Settings& s) { return s.record_file == "D:\\LANG\\ZORV.LNG"; }},
      {"RAWTEXTFOREGROUND 14.6", [](const Settings& s) { return s.raw_colour == 15; }},
      {"RAWTEXTFOREGROUND x", [](const Settings& s) { return s.raw_colour == 0; }},
      {"rawtextforeground30", [](const Settings& s) { return s.raw_colour == 30; }},
      {"DT Today's Date", [](const Settings& s) { return s.name(kDT) == "Today's Date"; }},
      {"DTToday's Date", [](const Settings& s) { return s.name(kDT) == "Today's Date"; }},
      {"dt   Mixed CASE  ", [](const Settings& s) { return s.name(kDT) == "Mixed CASE"; }},
      {"TE Elapsed", [](const Settings& s) { return s.name(kTE) == "Elapsed" && s.text_file == "ZORV-PC.TXT"; }},
      {"CA 12", [](const Settings& s) { return s.colour(kCA) == 12; }},
      {"ca12", [](const Settings& s) { return s.colour(kCA) == 12; }},
      {"CE yellow", [](const Settings& s) { return s.colour(kCE) == 0; }},
      {"G0 3", [](const Settings& s) { return s.colour(kG0) == 3; }},
      {"G7 2.5", [](const Settings& s) { return s.colour(kG7) == 2; }},
      {"CO 4", [](const Settings& s) { return s.colour(kCO) == 4; }},
      {"SP Blank", [](const Settings& s) { return s.name(kSP) == "Blank"; }},
      {"RC 5", [&](const Settings& s) { return unchanged(s) && s.colour(kRC) == 0; }},
      {"* DT starred", unchanged},
      {"; DT hidden", unchanged},
      {" DT indented", unchanged},
      {"", unchanged},
      {"D", unchanged},
      {"ZQ not a code", unchanged},
  };
  for (const Case& c : cases) {
    // New settings for each line keep one case's change from hiding or helping the next.
    Settings s;
    ApplyConfigLine(c.line, s);
    EXPECT_TRUE(c.holds(s)) << '"' << c.line << '"';
  }
}

// The file mixes CR LF with a bare LF, and both end a line. TEXTFILE and DT each come twice, and
// the second value stays. The Ctrl-Z stands before "CA 9", so that line is never read and the
// colour keeps the 3 set just above it.
TEST(QuilletSettings, ReadConfigTakesEveryLineAndALaterLineWins) {
  TestBoard board;
  board.Write("C:\\QUILLET.CFG",
              "* settings\r\n"
              "TEXTFILE first.txt\r\n"
              "DT One\r\n"
              ";DT hidden\r\n"
              "\r\n"
              "TEXTFILE second.txt\r\n"
              "DT Two\n"
              "CA 3\r\n"
              "\x1A"
              "CA 9\r\n");
  // Built on the same machine the file was written to, so that FindFirst and the reader look at
  // one disk.
  dosserv::DosServices services(board.machine());
  Settings s;
  ReadConfig(services, board.dos(), "QUILLET.CFG", s);
  EXPECT_EQ(s.text_file, "SECOND.TXT");
  EXPECT_EQ(s.name(kDT), "Two");
  EXPECT_EQ(s.colour(kCA), 3);  // Ctrl-Z ended the file
  // No line names the record file, so it still has its default after the read.
  EXPECT_EQ(s.record_file, "ZORV-PC.LNG");

  // A file FindFirst does not find leaves the settings as they are.
  Settings untouched;
  // The call must return quietly: an exception from opening the missing file would fail the test.
  ReadConfig(services, board.dos(), "MISSING.CFG", untouched);
  EXPECT_EQ(untouched.text_file, "ZORV-PC.TXT");
}

// The manual names the file keys and every macro code, and the example board's configuration
// uses only those.
TEST(QuilletSettings, TheManualAndTheExampleBoardKnowEveryKey) {
  // The three named keys and the code of every macro table entry, RC among them, make up the whole
  // list. A code added to the table therefore fails this test until the manual names it.
  std::vector<std::string_view> keys = {kTextFileKey, kRecordFileKey, kRawColourKey};
  for (const MacroCode& code : kMacroCodes) keys.push_back(code.code);
  // Checks in one direction, from the keys to the manual; the next check goes the other way, from
  // the lines of the example configuration to the keys. Both helpers return the offenders, so a
  // failure prints them by name.
  EXPECT_EQ(platform::testing::KeysMissingFrom(platform::testing::ManualPage("quillet"), keys),
            std::vector<std::string>{});
  // The predicate marks comment lines. Reading line[0] is defined even for an empty string, where
  // it gives the null character and so matches neither mark.
  EXPECT_EQ(platform::testing::LinesOfNoKey(platform::testing::ExampleBoardFile("C/ZORV/QUILLET.CFG"), keys,
                                            [](const std::string& line) { return line[0] == '*' || line[0] == ';'; }),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace quillet
