// Editing a prompt in place on the raw-view row and saving it into its record.
//
// A save writes the record at once under a lock held for that one write: the named lock "MISC"
// under a multitasker, else the DOS record lock of the prompt's 130 bytes when SHARE is there,
// else none. A lock another program keeps is tried for about half a second; a lock or write
// that does not succeed shows a window and beeps, writes nothing and leaves the prompt store
// and the modified flag as they were, so the two prompt files never disagree and the browse
// goes on. A written record goes into the text file right after (a run killed later leaves the
// two files agreeing) and marks the run as modified, so that the text file is rewritten at the
// end as well. A prompt the text file could not hold as one prompt line (one that
// begins with "~" or ";", or holds a line end or a Ctrl-Z) is refused the same way, before any
// lock: at the next start it would shift the numbers of every prompt after it.
#pragma once

#include <chrono>

#include "quillet/prompt_files.h"
#include "quillet/state.h"

namespace quillet {

inline constexpr char kSaveLockName[] = "MISC";
// Tries of a held lock, and the pause between two: about half a second in all.
inline constexpr int kLockTries = 11;
inline constexpr std::chrono::milliseconds kLockRetryPause{50};

// Edits the record's text with the line editor at the cursor (row 12, column 8). ENTER saves
// it as prompt n; Up and Down move n on, within 1 and the prompt count, saving nothing; ESC
// (and the help screen) saves nothing.
void EditPrompt(Quillet& q, int& n, const PromptRecord& record);

// Writes the record as prompt n under the lock the machine calls for; true when written.
bool SavePrompt(Quillet& q, int n, const PromptRecord& record);

}  // namespace quillet
