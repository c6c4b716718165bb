// FORUMIST's screen and input services on the directory and screen library's windows: the
// banner, a centred pop-up menu, a scrolling list box, a one-line field editor, a framed box
// with a dark shadow, key texts with a queue of pending keys, and the keyboard's shift states.
//
// A key text is what one key press gives: "" for none, one character for an ordinary key, or
// the character 0 followed by the scan code's character for an extended key (arrows, function
// keys, Ins, Del). Rows and columns count from 1; colours are colour numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conference/session.h"
#include "platform/console/console.h"

namespace forumist {

// The key text of a BIOS key.
std::string KeyText(platform::console::Key key);
// The first pending key text, else the keyboard's next key if one is pressed within a short
// wait; "" when there is none.
std::string NextKey(Session& session);
// NextKey, waiting in the console's key wait until there is a key.
std::string WaitKey(Session& session);
// Puts key texts in front of the pending ones.
void QueueKeys(Session& session, std::string_view text);

// An answer typed at the cursor and ended with Enter (the console's line input), at most
// `max_length` characters. The cursor shows, as an underline, only while an answer is typed here
// or in FieldEditor; everywhere else in FORUMIST it is hidden.
std::string TypedAnswer(Session& session, std::size_t max_length = 255);

// The shift states of the BIOS keyboard flags (0040:0017): -1 when set, else 0; and their
// setters (any value but 0 sets the bit).
int InsertOn(Session& session);
int CapsLockOn(Session& session);
int NumLockOn(Session& session);
int ScrollLockOn(Session& session);
void SetInsert(Session& session, int on);
void SetCapsLock(Session& session, int on);
void SetNumLock(Session& session, int on);
void SetScrollLock(Session& session, int on);

// Rows 1-3: the double-line box with the program's title, white on blue.
void Banner(Session& session);

// A framed box: an outer window (white on blue when top is above row 10, else white on red)
// with " Esc Quits " in its top line, a single-sided box in the current colours inside it, and
// a dark shadow (attribute 8) right of and below the inner box.
void ShadowBox(Session& session, int top, int left, int bottom, int right);

// Results of PopupMenu besides an item number.
inline constexpr int kMenuEscape = 0;
inline constexpr int kMenuHelp = 50;    // F1
inline constexpr int kMenuToggle = 150;  // F2
// A centred menu of the items up to the first empty one: the number of the item chosen with
// Enter, or one of the results above. Typed letters whose codes equal scan codes move the bar
// as those keys do (H up, P down, G home, O end, Q page down, I page up).
int PopupMenu(Session& session, const std::vector<std::string>& items);

// A scrolling list box of the lines up to the first empty one (lines[0] is line 1). `first`
// is the line shown above the box's first row, `bar` the bar's row; both are kept for the next
// call when the box is left with Enter, Del, F1 or any key but ESC and Ins. The chosen line;
// the line + " /D" for Del; the line + " /I" for Ins; "HELP" for F1; "" for ESC.
std::string ListBrowser(Session& session, const std::vector<std::string>& lines, int& first, int& bar);

// Edits `text` in a field as wide as the text is long, at (row, column) in colour on black,
// its empty part shown in the fill character. Typing inserts while the BIOS insert bit is clear
// and overwrites (block cursor) while it is set; Enter, Tab, Up and Down take the edit, ESC
// keeps the text as given. The text comes back without blanks at either end; `key` holds the
// code of the key that ended the edit (a character's code, or minus an extended key's scan
// code). A mask whose first character is code 24 (25) turns typed letters to upper (lower)
// case; a mask that is not empty takes only the characters it holds. With key 255 on entry the
// field is only shown.
void FieldEditor(Session& session, std::string_view mask, std::string& text, int fill, int row, int column,
                 int& key, int colour);

}  // namespace forumist
