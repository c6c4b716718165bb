// The browse screen: one prompt at a time on the main screen, its number, its formatted and raw
// views and its shown comments, and the keys that move to another prompt, edit this one, search
// the prompts, show the help window or end the run.
//
// A key acts by its key code, the scan code of an extended key and the character code of any
// other, so characters with the same codes act as the extended keys do: H as Up, P as Down, I
// as PgUp, Q as PgDn, G as Home, O as End, v as Ctrl-PgDn, M as Right, ! as Alt-F, # as Alt-H.
// Up and PgUp go to higher prompt numbers, Down and PgDn to lower ones; a move past either end
// beeps and stops there.
#pragma once

#include "quillet/keyboard.h"
#include "quillet/prompt_files.h"
#include "quillet/state.h"

namespace quillet {

// The key code of a key as the browse loop acts on it.
int BrowseKeyCode(const KeyPress& key);

class Browser {
 public:
  explicit Browser(Quillet& q) : q_(q) {}

  // From prompt 1 until ESC.
  void Run();
  // Reads the current prompt's record and shows it; the cursor ends at row 12, column 8,
  // where the raw view starts and editing takes place.
  void ShowPrompt();
  // Acts on a key code; false for ESC.
  bool Act(int key_code);

  int current() const { return n_; }
  void set_current(int n) { n_ = n; }

 private:
  int count() const { return q_.store.count(); }
  void Beep();

  Quillet& q_;
  int n_ = 1;
  PromptRecord record_;  // the current prompt's record as read at the start of the pass
};

// Asks for a search string in a window over the raw view and moves `n` to the next prompt
// (after n, then from 1 up to n) whose text, without its padding and in upper case, contains
// the string without trailing blanks in upper case; an empty string matches the next prompt
// that is not all blanks. ESC, or no match, leaves n as it was.
void FindPrompt(Quillet& q, int& n, int count);

// The help window; waits for any key.
void ShowHelp(Quillet& q);

}  // namespace quillet
