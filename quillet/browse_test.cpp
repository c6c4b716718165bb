// The browse screen: the key table as one table of transitions with its clamps and beeps, the
// prompt number and the comments of the prompt shown, the search, and the help window with its
// locking line.
#include "quillet/browse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillet/test_support.h"

namespace quillet {
namespace {

using platform::console::Key;
using platform::testing::CrLf;
using testing::Beeps;
using testing::LoadedBoard;
namespace keys = platform::console::keys;

// Prompt k reads "prompt k", so a test can tell from the screen alone which record was shown.
std::string Numbered(int n) {
  std::vector<std::string> lines;
  for (int k = 1; k <= n; ++k) lines.push_back("prompt " + std::to_string(k));
  return CrLf(lines);
}

// The number shown in the title of the Formatted Text Line box, at each key wait.
std::vector<std::string> NumbersShown(LoadedBoard& t) {
  // Snapshot rows and columns count from 0: index 2 is screen row 3, and column 28 is the first
  // one after "Formatted Text Line: ". The number is left-aligned in four columns, so 1 reads as
  // "1" and three blanks.
  std::vector<std::string> numbers;
  for (const auto& snap : t.screen().snapshots()) numbers.push_back(snap[2].substr(28, 4));
  return numbers;
}

// Each case sends one key through BrowseKeyCode and Act, as the browse loop does, and checks where
// it leads. The page keys move by ten. PgUp from 10 lands exactly on 20 and is silent, while from
// 15 it would reach 25, so it stops at 20 and beeps; PgDn from 4 would reach -6 and stops at 1
// with a beep.
TEST(QuilletBrowseKeys, Transitions) {
  struct Case {
    std::string label;
    int from;
    Key key;
    int to;
    // Beeps expected for this one key: 1 for a move cut short at either end or for a key bound to
    // nothing, otherwise 0.
    int beeps;
  };
  // 20 prompts; Up and PgUp go to higher numbers, Down and PgDn to lower ones.
  const std::vector<Case> cases = {
      {"Up", 5, keys::kUp, 6, 0},
      {"the letter H as Up", 5, keys::Char('H'), 6, 0},
      {"the grey Up key", 5, Key{0xE0, 0x48}, 6, 0},
      {"Up on the last prompt", 20, keys::kUp, 20, 1},
      {"PgUp", 3, keys::kPgUp, 13, 0},
      {"the letter I as PgUp", 3, keys::Char('I'), 13, 0},
      {"PgUp onto the last prompt", 10, keys::kPgUp, 20, 0},
      {"PgUp on count - 5", 15, keys::kPgUp, 20, 1},
      {"Down", 6, keys::kDown, 5, 0},
      {"the letter P as Down", 6, keys::Char('P'), 5, 0},
      {"Down on prompt 1", 1, keys::kDown, 1, 1},
      {"PgDn", 14, keys::kPgDn, 4, 0},
      {"the letter Q as PgDn", 14, keys::Char('Q'), 4, 0},
      {"PgDn from 4", 4, keys::kPgDn, 1, 1},
      {"Home", 7, keys::kHome, 1, 0},
      {"the letter G as Home", 7, keys::Char('G'), 1, 0},
      {"Ctrl-PgDn", 7, keys::kCtrlPgDn, 1, 0},
      {"the letter v as Ctrl-PgDn", 7, keys::Char('v'), 1, 0},
      {"End", 3, keys::kEnd, 20, 0},
      {"the letter O as End", 3, keys::Char('O'), 20, 0},
      {"Ctrl-PgUp", 3, keys::kCtrlPgUp, 20, 0},
      {"the character 132 as Ctrl-PgUp", 3, keys::Char('\x84'), 20, 0},
      {"another character", 5, keys::Char('x'), 5, 1},
      {"a lower-case h is no alias", 5, keys::Char('h'), 5, 1},
      {"an unbound extended key", 5, keys::F(1), 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new board for each case starts the beep count at zero.
    LoadedBoard t(Numbered(20));
    Browser browser(t.q);
    browser.set_current(c.from);
    browser.ShowPrompt();
    t.screen().Script({c.key});
    // Act answers true even for an unbound key, which beeps but does not end the loop.
    EXPECT_TRUE(browser.Act(BrowseKeyCode(t.q.keyboard.GetKey(0))));
    EXPECT_EQ(browser.current(), c.to);
    EXPECT_EQ(Beeps(t.screen()), c.beeps);
  }
  LoadedBoard t(Numbered(20));
  Browser browser(t.q);
  // 27 is the character code of ESC, the code that ends the run.
  EXPECT_FALSE(browser.Act(27));
}

TEST(QuilletBrowse, TheLoopShowsEachPromptAfterEveryKeyAndEndsOnEsc) {
  LoadedBoard t(Numbered(3));
  // Three prompts and three Ups: the third Up finds prompt 3 already the last, so it beeps once
  // and 3 is shown twice. P then moves down to 2, where ESC ends the loop. That makes five key
  // waits and five numbers.
  t.screen().Script({keys::kUp, keys::kUp, keys::kUp, keys::Char('P'), keys::kEsc});
  Browser(t.q).Run();
  EXPECT_EQ(NumbersShown(t), (std::vector<std::string>{"1   ", "2   ", "3   ", "3   ", "2   "}));
  EXPECT_EQ(Beeps(t.screen()), 1);
  // Prompt 2 raw and formatted, the cursor at the start of the raw view.
  EXPECT_EQ(t.AtLastWait(5).substr(7, 9), "prompt 2 ");
  // The frame stands in column 5 and two blanks follow it, so the raw text begins in column 8, the
  // column where the cursor is left.
  EXPECT_EQ(t.AtLastWait(12).substr(4, 11), "\xBA  prompt 2");
  EXPECT_EQ(t.console().CsrLin(), 12);
  EXPECT_EQ(t.console().Pos(), 8);
}

// The title keeps four columns for the number and a blank before the bracket. Going from 7 to 1234
// on the same screen shows that the number fills its field without moving the frame.
TEST(QuilletBrowse, ThePromptNumberStandsInTheBlanksOfBothBoxTitles) {
  LoadedBoard t(Numbered(1234));
  Browser browser(t.q);
  browser.set_current(7);
  browser.ShowPrompt();
  EXPECT_EQ(t.Row(3).substr(4, 30), "\xC9[ Formatted Text Line: 7    ]");
  EXPECT_EQ(t.Row(10).substr(4, 32), "\xC9[ Unformatted Text Line: 7    ]");
  // Cells count from 0, so this is row 3, column 29: the first digit, light green on black.
  EXPECT_EQ(t.console().cell(2, 28).attr, 0x0A);
  browser.set_current(1234);
  browser.ShowPrompt();
  EXPECT_EQ(t.Row(3).substr(4, 30), "\xC9[ Formatted Text Line: 1234 ]");
  EXPECT_EQ(t.Row(10).substr(4, 32), "\xC9[ Unformatted Text Line: 1234 ]");
}

// Rows 19 to 21 show at most three "~" comments, each cut to 65 characters. All prompts are shown
// on one board, so prompt 3 with its single comment also proves that the second and third rows
// left by prompt 2 are blanked.
TEST(QuilletBrowse, TheShownCommentsOfEachPrompt) {
  const std::string long_comment = "~" + std::string(70, 'c');
  LoadedBoard t(CrLf({";hidden", "~first", "~second", "one",                 // two rows
                      "~a", "~b", "~c", "~d", "two",                          // three rows of four
                      ";hidden ~part", "three",                               // behind a "~" in a ";" line
                      long_comment, "four",                                   // 65 characters of it
                      "five"}));                                              // none
  Browser browser(t.q);
  struct Case {
    int n;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {1, {"first", "second", ""}},
      {2, {"a", "b", "c"}},
      {3, {"part", "", ""}},
      {4, {std::string(65, 'c'), "", ""}},
      {5, {"", "", ""}},
  };
  for (const Case& c : cases) {
    browser.set_current(c.n);
    browser.ShowPrompt();
    for (int i = 0; i < 3; ++i) {
      // One column more than the 65 a comment may fill, so a comment cut too late would show up
      // here.
      std::string shown = t.Row(19 + i).substr(7, 66);
      // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
      // string is erased and equals the expected "".
      shown.erase(shown.find_last_not_of(' ') + 1);
      EXPECT_EQ(shown, c.rows[static_cast<std::size_t>(i)]) << "prompt " << c.n << " row " << 19 + i;
    }
  }
  browser.set_current(1);
  browser.ShowPrompt();
  EXPECT_EQ(t.console().cell(18, 7).attr, 0x0F);
}

// The text and the blanks behind it take the same setting in two ways. As an attribute byte 30 is
// 0x1E; as a console foreground it is 16 + 14, blinking yellow, which is 0x8E. For 300 the byte is
// 300 - 256 = 44, or 0x2C, and its foreground part is 12 without the blink.
TEST(QuilletBrowse, TheRawViewTakesTheRawColourAsAWholeAttribute) {
  struct Case {
    int raw_colour;
    int text_attribute;    // the raw colour as the attribute byte
    int blanks_attribute;  // the raw colour as the console foreground, on black
  };
  const std::vector<Case> cases = {
      {11, 0x0B, 0x0B},
      {30, 0x1E, 0x8E},   // yellow on blue; the blanks blinking yellow on black
      {300, 0x2C, 0x0C},  // held within an attribute's range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw_colour);
    LoadedBoard t(CrLf({"raw"}));
    t.q.settings.raw_colour = c.raw_colour;
    Browser browser(t.q);
    browser.ShowPrompt();
    EXPECT_EQ(t.Row(12).substr(7, 67), "raw" + std::string(64, ' '));
    // "raw" fills columns 8 to 10 and the blanks run on to column 74, 67 columns in all.
    for (int col = 8; col <= 10; ++col) EXPECT_EQ(t.console().cell(11, col - 1).attr, c.text_attribute) << col;
    for (int col = 11; col <= 74; ++col) EXPECT_EQ(t.console().cell(11, col - 1).attr, c.blanks_attribute) << col;
    EXPECT_EQ(t.console().cell(11, 74).attr, 0x0E);  // the box's inner margin and frame stay
    EXPECT_EQ(t.console().cell(11, 75).ch, 0xBA);
  }
}

// The search starts behind the current prompt and comes back to it last. From 5, "gamma" passes 6
// and 1 and stops at 2, while "ray" goes all the way round to 5 itself. An empty string from 3
// skips the empty prompt 4. For "ta   " the blanks must go first, as no prompt holds "ta" followed
// by three blanks.
TEST(QuilletBrowse, Search) {
  const std::string prompts = CrLf({"alpha", "BETA gamma", "delta", "", "Gamma ray", "omega"});
  struct Case {
    std::string label;
    int from;
    std::vector<Key> keys;
    int to;
  };
  // The keys that type the text, closed by Enter unless the case gives another last key, such as
  // ESC.
  auto typed = [](std::string_view text, Key last = keys::kEnter) {
    std::vector<Key> k;
    for (char c : text) k.push_back(keys::Char(c));
    k.push_back(last);
    return k;
  };
  const std::vector<Case> cases = {
      {"lower case finds upper case", 1, typed("gamma"), 2},
      {"the next one after the current", 2, typed("gamma"), 5},
      {"from the last match back to prompt 1 and on", 5, typed("gamma"), 2},
      {"from the last prompt to prompt 1", 6, typed("alpha"), 1},
      {"found only in the current prompt", 5, typed("ray"), 5},
      {"not found", 3, typed("zzz"), 3},
      {"ESC keeps the prompt", 3, typed("omega", keys::kEsc), 3},
      {"an empty string finds the next prompt that is not all blanks", 3, typed(""), 5},
      {"trailing blanks of the string are not searched for", 1, typed("ta   "), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LoadedBoard t(prompts);
    Browser browser(t.q);
    browser.set_current(c.from);
    browser.ShowPrompt();
    // The character "!" has code 33, the same number as the scan code of Alt-F, so it opens the
    // search window.
    std::vector<Key> script = {keys::Char('!')};
    script.insert(script.end(), c.keys.begin(), c.keys.end());
    t.screen().Script(script);
    // This GetKey takes only the "!"; the search window reads the rest of the script inside Act.
    EXPECT_TRUE(browser.Act(BrowseKeyCode(t.q.keyboard.GetKey(0))));
    EXPECT_EQ(browser.current(), c.to);
    // A search without a match is silent, unlike a move past either end.
    EXPECT_EQ(Beeps(t.screen()), 0);
    // The search window stood over the raw view; the main screen is drawn again after it.
    EXPECT_EQ(t.screen().snapshots()[1][9].substr(2, 24), "\xC9[ Enter Search String ]");
    // The number is blank here because Act redraws only the empty main screen; the next ShowPrompt
    // fills it in.
    EXPECT_EQ(t.Row(10).substr(4, 32), "\xC9[ Unformatted Text Line:      ]");
  }
}

TEST(QuilletBrowse, TheSearchStringIsKeptForTheNextSearch) {
  LoadedBoard t(CrLf({"alpha", "BETA gamma", "delta", "", "Gamma ray", "omega"}));
  Browser browser(t.q);
  browser.ShowPrompt();
  // One script serves two searches: "gam" with Enter goes from 1 to 2, then Alt-F with Enter alone
  // repeats it from 2 and reaches 5.
  t.screen().Script({keys::Char('!'), keys::Char('g'), keys::Char('a'), keys::Char('m'), keys::kEnter, keys::Alt('F'), keys::kEnter});
  browser.Act(BrowseKeyCode(t.q.keyboard.GetKey(0)));
  EXPECT_EQ(browser.current(), 2);
  browser.ShowPrompt();
  browser.Act(BrowseKeyCode(t.q.keyboard.GetKey(0)));
  EXPECT_EQ(browser.current(), 5);
  // The second search window showed the string as it was left.
  EXPECT_EQ(t.screen().snapshots().back()[11].substr(7, 3), "gam");
}

// The multitasker flag is looked at before the share flag: the first case sets both and gets the
// DesqView line.
TEST(QuilletBrowse, TheHelpWindowNamesTheLockingInUse) {
  struct Case {
    int multitasker;
    int share;
    std::string line;
  };
  const std::vector<Case> cases = {
      {0x0200, -1, "\xFE DesqView File Locking Enabled"},
      {0, -1, "\xFE NetBios (SHARE) File Locking Enabled"},
      {0, 0, "\xFE No File Locking Enabled"},
  };
  for (const Case& c : cases) {
    LoadedBoard t(Numbered(2));
    t.q.multitasker_flag = c.multitasker;
    t.q.share_flag = c.share;
    Browser browser(t.q);
    browser.ShowPrompt();
    // The first key opens the window as Alt-H would, the second closes it. In the browse loop "x"
    // would beep, so the count of 0 below shows that it never got there.
    t.screen().Script({keys::Char('#'), keys::Char('x')});
    EXPECT_TRUE(browser.Act(BrowseKeyCode(t.q.keyboard.GetKey(0))));
    const auto& help = t.screen().snapshots().back();
    // The extra blank compared at the end proves that no other text follows the locking line.
    EXPECT_EQ(help[7].substr(9, c.line.size() + 1), c.line + " ");
    EXPECT_EQ(help[4].substr(6, 10), "\xC9[ Help ]\xCD");
    EXPECT_EQ(help[5].substr(9, 22), "\xFE Quillet Editor v1.23");
    EXPECT_EQ(help[10].substr(9, 58), "\xFE Scroll through the prompts with the Up/Dn PgUp/PgDn Keys");
    EXPECT_EQ(help[14].substr(9, 30), "\xFE Press ALT-F to Find a String");
    EXPECT_EQ(help[19].substr(9, 27), "\xFE Press Any Key to Continue");
    EXPECT_EQ(Beeps(t.screen()), 0);
    // The key is dropped, the main screen drawn again over the window.
    EXPECT_EQ(browser.current(), 1);
    // Row 8 held the locking line, so the main screen's frame in column 1 and the missing word
    // show that the window is gone.
    EXPECT_EQ(t.Row(8).substr(0, 1), "\xBA");
    EXPECT_EQ(t.Row(8).find("Locking"), std::string::npos);
  }
  // The help window's colours: 1 on 3.
  LoadedBoard t(Numbered(2));
  t.screen().Script({keys::Char('x')});
  ShowHelp(t.q);
  // The first cell of the locking line: background 3 and foreground 1 make 0x31.
  EXPECT_EQ(t.console().cell(7, 9).attr, 0x31);
}

}  // namespace
}  // namespace quillet
