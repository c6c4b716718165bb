/*
 * Draws one prompt into a two-row box and remembers what its cut-off end means for the next
 * prompt. RenderPrompt settles the carry from the prompt number, cuts the text at CR LF pairs and
 * hands each segment to RenderSegment, which expands codes in place through Act and prints the
 * stretches between them with PrintHighlighted. The colour members, the carry and the console
 * cursor are shared state: Act changes the colours for later runs, and a run begins where the one
 * before left the cursor. Prompts therefore have to come in drawing order, with the cursor already
 * placed for a segment that opens with a code.
 */
#include "quillet/formatted_view.h"

#include <algorithm>

#include "hostfiles/macro_codes.h"

namespace quillet {
namespace {

constexpr int kLastRunColumn = 75;
constexpr int kFillEndColumn = 72;

// Gives an empty view for text that is all blanks, so trailing blanks in a segment's last run do
// not count towards the move to row 6.
std::string_view RightTrimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view FirstRun(std::string_view text) { return text.substr(0, FormattedView::kRunLength); }

}  // namespace

void FormattedView::RenderPrompt(std::string_view text, int maximum, int number) {
  // A redraw restores the carry this prompt began with, because live_ by now holds what its own
  // end left. Drawing 1, 2, 2 gives both draws of 2 the tail of 1.
  if (number == last_number_) {
    live_ = incoming_;
  } else if (number != last_number_ + 1) {
    live_ = Carry{};
  }
  incoming_ = live_;
  last_number_ = number;

  ResetColours();
  std::size_t length = std::min(text.size(), static_cast<std::size_t>(std::max(maximum, 0)));
  // An empty prompt leaves after the carry is settled, so a held-back "{" passes through it to the
  // prompt after.
  if (length == 0) return;
  std::size_t start = 0;
  // This LF completes the CR that ended the prompt before. The move to row 6 lasts for a segment
  // opening with a code; one opening with text is placed at row 5 again.
  if (live_.ended_with_cr && text[0] == '\n') {
    start = 1;
    BlankLines(1);
  }
  live_.ended_with_cr = text[length - 1] == '\r';
  if (live_.ended_with_cr) --length;

  platform::console::Console& console = video_.console();
  while (start < length) {
    const std::size_t cr = text.find('\r', start);
    std::size_t next = length;
    bool ended = false;
    std::string_view segment;
    if (cr != std::string_view::npos && cr + 1 < length && text[cr + 1] == '\n') {
      segment = text.substr(start, cr - start);
      ended = true;
      next = cr + 2;
    } else {
      segment = text.substr(start, length - start);
    }
    RenderSegment(std::string(segment), ended);
    // The test comes first because ReadKey waits when no key is there. At most one key goes per
    // segment.
    if (console.KeyAvailable()) console.ReadKey();
    start = next;
  }
}

// Colour codes return an empty string, so the caller's replace simply removes them from the text.
std::string FormattedView::Act(int code) {
  const MacroCode& macro = Macro(code);
  platform::console::Console& console = video_.console();
  // Colour values are the configuration's: held within an attribute's range here.
  const int value = settings_.colour(code);
  switch (macro.kind) {
    case MacroKind::kName:
      return settings_.name(code);
    case MacroKind::kFixedText:
      // SP and EX show what the host sends for them, never their configured names.
      return std::string(macro.code == "SP" ? kSpaceText : kExpertText);
    case MacroKind::kForeground:
      foreground_ = value & 31;
      break;
    case MacroKind::kBackground:
      // G0 too follows its configured value, as G1 to G7 do.
      background_ = value & 15;
      break;
    case MacroKind::kWhiteOn:
      foreground_ = 15;
      background_ = value & 15;
      break;
    case MacroKind::kReset:
      foreground_ = 7;
      background_ = 0;
      break;
  }
  console.Color(foreground_, background_);
  return std::string();
}

void FormattedView::RenderSegment(std::string segment, bool ended_by_crlf) {
  ResetColours();
  if (!live_.held_back.empty()) {
    // Joining comes before the search for "{": "{D" held back and "T is today" become "{DT is
    // today", which then expands as one code.
    segment.insert(0, live_.held_back);
    live_.held_back.clear();
  }
  platform::console::Console& console = video_.console();
  std::size_t p = segment.find('{');
  if (p == std::string::npos) {
    console.Color(7, 0);
    console.Locate(kRow, kColumn);
    PrintHighlighted(FirstRun(segment), 7, 0);
    FillToColumn72();
    return;
  }
  if (p > 0) {
    console.Color(7, 0);
    console.Locate(kRow, kColumn);
    PrintHighlighted(FirstRun(std::string_view(segment).substr(0, p)), foreground_, background_);
  }
  while (p != std::string::npos && p + 2 < segment.size()) {
    const int code = LookupMacro(segment[p + 1], segment[p + 2]);
    if (code == 0) {
      // No code: nothing from this "{" up to the next one is shown.
      p = segment.find('{', p + 1);
      continue;
    }
    const std::string replacement = Act(code);
    segment.replace(p, 3, replacement);
    // The view is taken after the replace, which may move the string's storage, and is not used
    // past this pass of the loop.
    const std::string_view run = std::string_view(segment).substr(p);
    if (!run.empty()) {
      const std::size_t brace = run.find('{');
      if (brace == std::string_view::npos) {
        const std::string_view last = RightTrimmed(run);
        // The full length counts here, before FirstRun cuts it: at column 8 a run of 67 stays on
        // row 5 (67 + 8 = 75), while 68 moves down.
        if (static_cast<int>(last.size()) + console.Pos() > kLastRunColumn) console.Locate(kSecondRow, kColumn);
        PrintHighlighted(FirstRun(last), foreground_, background_);
        FillToColumn72();
        return;
      }
      if (brace > 0) {
        const std::string_view piece = run.substr(0, brace);
        if (static_cast<int>(piece.size()) + console.Pos() > kLastRunColumn) console.Locate(kSecondRow, kColumn);
        PrintHighlighted(FirstRun(piece), foreground_, background_);
      }
    }
    // Searching behind the replacement keeps a "{" in a configured name from being expanded as a
    // code.
    p = segment.find('{', p + replacement.size());
  }
  // A "{" among the last two characters waits for the next segment, unless a line end
  // followed this one.
  if (p != std::string::npos && !ended_by_crlf) live_.held_back = segment.substr(p);
}

void FormattedView::PrintHighlighted(std::string_view text, int foreground, int background) {
  platform::console::Console& console = video_.console();
  const int row = console.CsrLin();
  int column = console.Pos();
  const int normal = AttributeValue(foreground, background);
  const int bright = AttributeValue(15, 1);
  int attribute = normal;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (background == 0 && text[i] == '[' && text.find(']', i + 1) != std::string_view::npos) {
      attribute = bright;
      // The highlight holds until the character after a "]". In "[a][b]" that character opens a
      // new pair, so this branch wins and the colours stay bright.
      console.Color(15, 1);
    } else if (i > 0 && text[i - 1] == ']') {
      attribute = normal;
      console.Color(foreground, background);
    }
    video_.PutText(text.substr(i, 1), row, column, attribute, 0, 0);
    ++column;
  }
  console.Color(foreground, background);
  console.Locate(row, column);
}

void FormattedView::BlankLines(int n) {
  platform::console::Console& console = video_.console();
  console.Locate(std::clamp(console.CsrLin() + n, kRow, kSecondRow), kColumn);
}

void FormattedView::FillToColumn72() {
  platform::console::Console& console = video_.console();
  console.Color(foreground_, background_);
  // With the cursor at column 13 this gives 60 blanks, columns 13 to 72; from column 73 on there
  // is nothing to fill.
  const int blanks = kFillEndColumn + 1 - console.Pos();
  if (blanks > 0) console.Print(std::string(static_cast<std::size_t>(blanks), ' '));
}

}  // namespace quillet
