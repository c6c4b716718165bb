// The formatted view of a prompt on the headless console: codes replaced, colours changed,
// brackets highlighted, runs placed, and what carries from one prompt into the next.
#include "quillet/formatted_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/board.h"

namespace quillet {
namespace {

using platform::testing::TestBoard;

struct Span {
  int row, from, to;  // from 1
  int attribute;
};

class QuilletFormattedView : public ::testing::Test {
 protected:
  platform::console::Console& console() { return board_.machine().console(); }

  // Clears the box rows as the browse loop does and draws the prompt at row 5, column 8.
  void Draw(std::string_view text, int number = 1, int maximum = -1) {
    console().Color(7, 0);
    for (int row : {5, 6}) {
      console().Locate(row, 8);
      console().Print(std::string(67, ' '));
    }
    console().Locate(5, 8);
    view_.RenderPrompt(text, maximum < 0 ? static_cast<int>(text.size()) : maximum, number);
  }
  // Row `row` from column 8 to 72, trailing blanks removed.
  std::string Shown(int row) {
    std::string text = console().row_text(row - 1).substr(7, 65);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  void ExpectSpans(const std::vector<Span>& spans, const std::string& label) {
    for (const Span& s : spans)
      for (int col = s.from; col <= s.to; ++col)
        EXPECT_EQ(console().cell(s.row - 1, col - 1).attr, s.attribute) << label << " at " << s.row << "," << col;
  }

  TestBoard board_;
  Video video_{board_.machine().console()};
  Settings settings_;
  FormattedView view_{video_, settings_};
};

TEST_F(QuilletFormattedView, Prompts) {
  struct Case {
    std::string prompt;
    std::string row5, row6;
    std::vector<Span> spans;
  };
  const std::string x60(60, 'x');
  const std::vector<Case> cases = {
      // Plain text at row 5, column 8 in 7 on 0, blanks after it up to column 72.
      {"Hello world", "Hello world", "", {{5, 8, 72, 0x07}}},
      // A prompt that begins with a code uses the cursor the browse loop set.
      {"{FN, welcome", "<First Name>, welcome", "", {{5, 8, 72, 0x07}}},
      {"{CEYellow {G1blue", "Yellow blue", "", {{5, 8, 14, 0x0E}, {5, 15, 72, 0x1E}}},
      // Bracketed parts are 15 on 1, brackets included, on background 0 only.
      {"Press [ENTER] now", "Press [ENTER] now", "", {{5, 8, 13, 0x07}, {5, 14, 20, 0x1F}, {5, 21, 72, 0x07}}},
      {"{G0Press [ENTER]", "Press [ENTER]", "", {{5, 8, 13, 0x07}, {5, 14, 20, 0x1F}}},
      {"{G2Press [ENTER] now", "Press [ENTER] now", "", {{5, 8, 72, 0x27}}},
      {"{CEa{G1b{RCc", "abc", "", {{5, 8, 8, 0x0E}, {5, 9, 9, 0x1E}, {5, 10, 72, 0x07}}},
      {"{COwhite on blue", "white on blue", "", {{5, 8, 72, 0x1F}}},
      // A "{" that starts no code hides the text up to the next "{".
      {"Start {zz hidden {FNend", "Start <First Name>end", "", {}},
      {"Start { FN hidden {DT", "Start <Date>", "", {}},
      {"Tail {QQ gone", "Tail", "", {}},
      // The fixed texts.
      {"A{SPB{EX", "A B ([ENTER] Quits)", "", {{5, 8, 12, 0x07}, {5, 13, 19, 0x1F}, {5, 20, 72, 0x07}}},
      // A run that would reach past column 75 goes to row 6, column 8.
      {"Name: {FN" + x60, "Name:", ("<First Name>" + x60).substr(0, 65), {{6, 8, 72, 0x07}}},
      // Each segment starts again at row 5; only the last stays there.
      {"First line\r\nSecond", "Second", "", {}},
      {"One\rTwo", "One\rTwo", "", {}},
  };
  int number = 1;
  for (const Case& c : cases) {
    Draw(c.prompt, number);
    number += 2;  // no prompt follows the one before it
    EXPECT_EQ(Shown(5), c.row5) << c.prompt;
    EXPECT_EQ(Shown(6), c.row6) << c.prompt;
    ExpectSpans(c.spans, c.prompt);
  }
}

TEST_F(QuilletFormattedView, ConfiguredNamesAndColoursHeldInRange) {
  constexpr int kDT = 7, kCE = 45, kG1 = 48, kSP = 112;
  settings_.set_name(kDT, "Today");
  settings_.set_name(kSP, "<SPACE>");
  settings_.set_colour(kCE, 300);  // 300 AND 31 = 12
  settings_.set_colour(kG1, -1);   // -1 AND 15 = 15
  Draw("{DT{SP{CEred{G1on white");
  EXPECT_EQ(Shown(5), "Today redon white");
  ExpectSpans({{5, 8, 13, 0x07}, {5, 14, 16, 0x0C}, {5, 17, 24, 0xFC}}, "configured");
}

TEST_F(QuilletFormattedView, AHeldBackCodeCompletesTheNextPrompt) {
  std::string first(126, 'a');
  first += "{D";
  Draw(first, 1);
  EXPECT_EQ(Shown(5), std::string(65, 'a'));
  Draw("T is today", 2);
  EXPECT_EQ(Shown(5), "<Date> is today");
  Draw("T again", 3);
  EXPECT_EQ(Shown(5), "T again");

  // The same prompt drawn again shows what it showed; a jump starts without the carry.
  Draw(first, 1);
  Draw("T is today", 2);
  Draw("T is today", 2);
  EXPECT_EQ(Shown(5), "<Date> is today");
  Draw(first, 1);
  Draw(first, 1);  // its own tail does not come in front of itself
  EXPECT_EQ(Shown(5), std::string(65, 'a'));
  Draw("T is today", 5);
  EXPECT_EQ(Shown(5), "T is today");
  // A lone "{" at the end is held back too; a line end after it drops it.
  Draw("ab{", 6);
  EXPECT_EQ(Shown(5), "ab");
  Draw("FN here", 7);
  EXPECT_EQ(Shown(5), "<First Name> here");
  Draw("ab{D\r\nx", 8);
  Draw("T", 9);
  EXPECT_EQ(Shown(5), "T");
}

TEST_F(QuilletFormattedView, AnLfAfterAPromptEndingInCrStartsOnRow6InsideTheBox) {
  Draw("One\r", 1);
  EXPECT_EQ(Shown(5), "One");
  Draw("\n{FNx", 2);
  EXPECT_EQ(Shown(6), "<First Name>x");
  EXPECT_EQ(console().cell(5, 6).ch, ' ');  // column 7, the box's inner margin, untouched
  // The same prompt after a jump keeps its LF as text.
  Draw("\n{FNx", 4);
  EXPECT_EQ(Shown(6), "");
  EXPECT_EQ(console().cell(4, 7).ch, '\n');
}

TEST_F(QuilletFormattedView, PromptBytesAreGlyphsNeverControls) {
  const std::string prompt = "\x1b[2J\a\b\tX";
  Draw(prompt);
  EXPECT_EQ(console().row_text(4).substr(7, prompt.size()), prompt);
  EXPECT_TRUE(board_.screen().speaker_log().empty());
  EXPECT_EQ(console().CsrLin(), 5);
  EXPECT_EQ(console().Pos(), 73);
}

TEST_F(QuilletFormattedView, PrintHighlightedLeavesTheCursorBehindTheText) {
  console().Locate(9, 20);
  view_.PrintHighlighted("a [b] c", 7, 0);
  EXPECT_EQ(console().CsrLin(), 9);
  EXPECT_EQ(console().Pos(), 27);
  ExpectSpans({{9, 20, 21, 0x07}, {9, 22, 24, 0x1F}, {9, 25, 26, 0x07}}, "highlighted");
  EXPECT_EQ(console().attribute(), 0x07);
  // A "[" without a "]" after it is not highlighted.
  console().Locate(10, 1);
  view_.PrintHighlighted("[open", 7, 0);
  ExpectSpans({{10, 1, 5, 0x07}}, "open bracket");
}

TEST_F(QuilletFormattedView, AKeyWaitingWhileAPromptIsDrawnIsDropped) {
  console().PushKey(platform::console::keys::Char('q'));
  Draw("Hello");
  EXPECT_FALSE(console().KeyAvailable());
}

}  // namespace
}  // namespace quillet
