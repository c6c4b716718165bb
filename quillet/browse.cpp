/*
 * Shows one prompt at a time and acts on one key at a time. Run draws the prompt numbered n_,
 * reads a key, and lets Act change n_ or open the editor, the search or the help; the next turn
 * draws whatever came of it. The record read for the display is also the one handed to the editor.
 * Search and help draw windows over the screen, so the main screen is drawn again after them.
 */
#include "quillet/browse.h"

#include <string>

#include "platform/dos/names.h"
#include "quillet/beep.h"
#include "quillet/main_screen.h"
#include "quillet/save.h"
#include "quillet/window.h"

namespace quillet {
namespace {

constexpr char kMark[] = "\xFE ";  // ■ and a blank
constexpr char kHelpNotice[] = "Quillet Editor v1.23: the prompt texts of the ZORV host";

constexpr int kRawRow = 12;
constexpr int kViewColumn = 8;
constexpr std::size_t kShownLength = 65;
constexpr int kFirstCommentRow = 19;
constexpr int kLastCommentRow = 21;
constexpr int kJump = 10;

// Key codes of the browse loop.
constexpr int kCodeEnter = 13;
constexpr int kCodeEsc = 27;
constexpr int kCodeFind = 33;   // Alt-F, !
constexpr int kCodeHelp = 35;   // Alt-H, #
constexpr int kCodeHome = 71;   // Home, G
constexpr int kCodeUp = 72;     // Up, H
constexpr int kCodePgUp = 73;   // PgUp, I
constexpr int kCodeRight = 77;  // Right, M
constexpr int kCodeEnd = 79;    // End, O
constexpr int kCodeDown = 80;   // Down, P
constexpr int kCodePgDn = 81;   // PgDn, Q
constexpr int kCodeCtrlPgDn = 118;  // Ctrl-PgDn, v
constexpr int kCodeCtrlPgUp = 132;  // Ctrl-PgUp, the character of code 132

// The prompt number in the blanks that end a box title: its digits, then blanks up to 4.
std::string PromptNumberText(int n) {
  std::string text = std::to_string(n);
  // The padding wipes what a longer number left behind: 7 is printed as "7" and three blanks,
  // which covers an earlier 1234.
  if (text.size() < 4) text.resize(4, ' ');
  return text;
}

std::string_view RightTrimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

// A key without a character counts by its scan code, and both kinds share one number range. That
// is why a capital G, character 71, acts like Home, scan code 71.
int BrowseKeyCode(const KeyPress& key) { return key.ascii == 0 ? key.scan : key.ascii; }

void Browser::Beep() { quillet::Beep(q_.machine.console(), q_.multitasker); }

void Browser::ShowPrompt() {
  platform::console::Console& console = q_.machine.console();
  q_.view.ResetColours();
  // Read again on every turn, so the display follows a changed n_ as well as an edit just made.
  record_ = q_.records.Read(n_);

  console.Color(10);
  console.Locate(3, 29);
  console.Print(PromptNumberText(n_));
  console.Color(7);
  // Both rows are blanked first, or a shorter prompt would leave the end of the previous one
  // standing.
  for (int row : {5, 6}) {
    console.Locate(row, kViewColumn);
    console.Print(std::string(67, ' '));
  }
  console.Locate(5, kViewColumn);
  q_.view.RenderPrompt(record_.Text(), static_cast<int>(PromptRecord::kTextLength), n_);

  console.Color(10, 0);
  console.Locate(10, 31);
  console.Print(PromptNumberText(n_));

  // The raw view: the record's bytes as glyphs, in the raw-view colour as a whole attribute.
  const std::string_view raw = RightTrimmed(record_.Text()).substr(0, kShownLength);
  q_.video.PutText(raw, kRawRow, kViewColumn, q_.settings.raw_colour & 0xFF, 0, 0);
  console.Color(q_.settings.raw_colour & 31);
  console.Locate(kRawRow, kViewColumn + static_cast<int>(raw.size()));
  // `raw` holds at most 65 characters, so the subtraction cannot wrap below zero: 60 characters
  // leave 7 blanks, and a full 65 leave 2.
  console.Print(std::string(67 - raw.size(), ' '));

  for (int row = kFirstCommentRow; row <= kLastCommentRow; ++row) {
    console.Locate(row, kViewColumn);
    console.Print(std::string(66, ' '));
  }
  // The shown comments: the text behind each "~" up to its line end, one a row. A comment
  // line's bytes are glyphs here, never controls of the console.
  console.Color(15);
  // The comments are indexed by the prompt number itself, so n_ must be a valid index here.
  const std::string& comments = q_.store.comments[static_cast<std::size_t>(n_)];
  std::size_t at = 0;
  for (int row = kFirstCommentRow; row <= kLastCommentRow; ++row) {
    // With "~one\r\n~two" the first turn finds the tilde at 0 and the line end at 4, shows "one"
    // and goes on at 6. Text before a tilde is passed over, and a second tilde in the same line is
    // part of the shown text.
    const std::size_t tilde = comments.find('~', at);
    if (tilde == std::string::npos) break;
    const std::size_t end = comments.find("\r\n", tilde + 1);
    const std::size_t stop = end == std::string::npos ? comments.size() : end;
    const std::string_view line = std::string_view(comments).substr(tilde + 1, stop - tilde - 1);
    // WriteAt counts rows and columns from 0 where Locate counts from 1, hence the two
    // subtractions.
    console.WriteAt(row - 1, kViewColumn - 1, line.substr(0, kShownLength), console.attribute());
    // At the end of the text the next search for a tilde finds nothing and leaves the remaining
    // rows blank.
    at = end == std::string::npos ? comments.size() : end + 2;
  }
  // FindPrompt relies on this cursor position: its input field starts where the cursor was left.
  console.Locate(kRawRow, kViewColumn);
}

// Carries out one key and tells whether to go on; Esc alone gives false. Moves change n_ without
// drawing, since Run shows the prompt anew each turn.
bool Browser::Act(int key_code) {
  const int last = count();
  switch (key_code) {
    case kCodeEnter:
    case kCodeRight:
      EditPrompt(q_, n_, record_);
      break;
    case kCodeFind:
      FindPrompt(q_, n_, last);
      DrawMainScreen(q_.video);
      break;
    case kCodeHelp:
      ShowHelp(q_);
      DrawMainScreen(q_.video);
      break;
    case kCodeHome:
    case kCodeCtrlPgDn:
      n_ = 1;
      break;
    // Up goes to higher numbers. A step past the end beeps and stops at the last prompt: from 20
    // of 25, PgUp gives 30 and so 25.
    case kCodeUp:
    case kCodePgUp:
      n_ += key_code == kCodeUp ? 1 : kJump;
      if (n_ > last) {
        Beep();
        n_ = last;
      }
      break;
    case kCodeEnd:
    case kCodeCtrlPgUp:
      n_ = last;
      break;
    // Down goes to lower numbers and stops at 1 with a beep: from 7, PgDn gives -3 and so 1.
    case kCodeDown:
    case kCodePgDn:
      n_ -= key_code == kCodeDown ? 1 : kJump;
      if (n_ < 1) {
        Beep();
        n_ = 1;
      }
      break;
    case kCodeEsc:
      return false;
    default:
      Beep();
      break;
  }
  return true;
}

void Browser::Run() {
  n_ = 1;
  for (;;) {
    ShowPrompt();
    if (!Act(BrowseKeyCode(q_.keyboard.GetKey(0)))) return;
  }
}

// Asks for a search string and moves n to the next prompt that contains it, wrapping round at the
// end. n is left as it was on Esc or when nothing matches, and no message tells of a failed
// search.
void FindPrompt(Quillet& q, int& n, int count) {
  platform::console::Console& console = q.machine.console();
  // The string is kept in q between searches. The first time it is filled with blanks to the full
  // length of a prompt text.
  if (q.search_string.empty()) q.search_string.assign(PromptRecord::kTextLength, ' ');
  const int remembered = n;

  Window w;
  w.top = 11;
  w.left = 4;
  w.bottom = 13;
  w.right = 77;
  w.style = kDoubleFrame;
  w.foreground = 14;
  w.background = 0;
  w.title_colour = 15;
  w.title = " Enter Search String ";
  DrawWindow(q.video, w);

  // At the cursor, where the browse loop left it: row 12, column 8.
  int length = static_cast<int>(PromptRecord::kTextLength);
  std::string raw;
  int exit_key = 0;
  q.editor.MInput(q.search_string, length, 65, "", raw, 55, 0, 15, 31, exit_key);
  console.Color(7, 0);
  if (exit_key == 27) return;

  // Both sides go through the same upper-casing, so case does not matter where it applies.
  // Trailing blanks are dropped but leading ones count: " cat" is searched with its blank.
  const std::string wanted = platform::dos::AsciiUpper(RightTrimmed(q.search_string));
  auto matches = [&](int k) {
    const std::string text = platform::dos::AsciiUpper(RightTrimmed(q.records.Read(k).Text()));
    // An empty string is found in every text but the empty one, so it finds the next prompt
    // that is not all blanks.
    return wanted.empty() ? !text.empty() : text.find(wanted) != std::string::npos;
  };
  // The search starts behind the current prompt, so repeating it moves on to the next match. From
  // 5 of 8 it tries 6, 7, 8 and then 1 to 5.
  for (int k = remembered + 1; k <= count; ++k) {
    if (matches(k)) {
      n = k;
      return;
    }
  }
  // From prompt 1 the first loop has already tried all the others, and a match on 1 itself would
  // leave n the same.
  if (remembered > 1) {
    for (int k = 1; k <= remembered; ++k) {
      if (matches(k)) {
        n = k;
        return;
      }
    }
  }
  n = remembered;
}

// Draws the help window and waits for a key. The window stays on the screen; the caller draws the
// main screen over it.
void ShowHelp(Quillet& q) {
  platform::console::Console& console = q.machine.console();
  Window w;
  w.top = 6;
  w.left = 8;
  w.bottom = 20;
  w.right = 73;
  w.style = kDoubleFrame;
  w.foreground = 1;
  w.background = 3;
  w.title_colour = 15;
  w.title = " Help ";
  DrawWindow(q.video, w);

  console.Color(1, 3);
  auto line = [&](int row, const std::string& text) {
    console.Locate(row, 10);
    console.Print(kMark + text);
  };
  line(6, kHelpNotice);
  // The multitasker flag is asked first, so with both flags set the line names DesqView and not
  // SHARE.
  const char* locking = q.multitasker_flag != 0 ? "DesqView " : q.share_flag != 0 ? "NetBios (SHARE) " : "No ";
  line(8, std::string(locking) + "File Locking Enabled");
  line(11, "Scroll through the prompts with the Up/Dn PgUp/PgDn Keys");
  line(12, "Home/End Keys move to beginning/end of prompt file");
  line(13, "Press ENTER to Edit a Prompt");
  line(14, "Save Changes by Pressing ENTER or Press ESC to Abort");
  line(15, "Press ALT-F to Find a String");
  line(20, "Press Any Key to Continue");
  console.Color(7, 0);
  console.Locate(20, 8);
  // The key merely closes the help; its value is dropped and does not reach the browse loop.
  q.keyboard.GetKey(0);
}

}  // namespace quillet
