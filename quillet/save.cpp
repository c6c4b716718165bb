#include "quillet/save.h"

#include <algorithm>
#include <string>

#include "platform/dos/file.h"
#include "quillet/beep.h"
#include "quillet/main_screen.h"
#include "quillet/window.h"

namespace quillet {
namespace {

using platform::dos::Error;

enum class LockKind { kNone, kNamed, kRecord };

// The multitasker's lock orders every writer of the machine; without one, SHARE's record
// locks order those on the network.
LockKind LockFor(const Quillet& q) {
  if (q.multitasker_flag != 0) return LockKind::kNamed;
  if (q.share_flag != 0) return LockKind::kRecord;
  return LockKind::kNone;
}

bool HeldElsewhere(Error e) { return e == platform::dos::kLockViolation || e == platform::dos::kSharingViolation; }

Error TakeLock(Quillet& q, LockKind kind, int n) {
  if (kind == LockKind::kNone) return platform::dos::kOk;
  for (int attempt = 1;; ++attempt) {
    const Error e = kind == LockKind::kNamed ? q.locks.TryNamedLock(kSaveLockName) : q.records.Lock(n, q.locks);
    // Only a lock another program holds can come free by waiting.
    if (e == platform::dos::kOk || !HeldElsewhere(e) || attempt == kLockTries) return e;
    q.machine.console().Sleep(kLockRetryPause);
  }
}

void ReleaseLock(Quillet& q, LockKind kind, int n) {
  if (kind == LockKind::kNamed) q.locks.ReleaseNamedLock(kSaveLockName);
  if (kind == LockKind::kRecord) q.records.Unlock(n, q.locks);
}

// The window of a save that did not happen, over the raw view; a key takes it away.
void ShowNotSaved(Quillet& q, int n, const std::string& reason) {
  platform::console::Console& console = q.machine.console();
  Window w;
  w.top = 10;
  w.left = 6;
  w.bottom = 14;
  w.right = 75;
  w.style = kDoubleFrame;
  w.foreground = 15;
  w.background = 4;
  w.title_colour = 14;
  w.title = " Not Saved ";
  DrawWindow(q.video, w);
  console.Color(15, 4);
  console.Locate(11, 8);
  console.Print("Prompt " + std::to_string(n) + " was not saved.");
  console.Locate(12, 8);
  console.Print(reason.substr(0, 66));
  console.Locate(14, 8);
  console.Print("\xFE Press Any Key to Continue");
  console.Color(7, 0);
  Beep(console, q.multitasker);
  q.keyboard.GetKey(0);
  DrawMainScreen(q.video);
}

std::string LockFailure(LockKind kind, Error e) {
  if (HeldElsewhere(e)) {
    return kind == LockKind::kNamed ? "Another program holds the lock " + std::string(kSaveLockName) + "."
                                    : "Another program holds its record locked.";
  }
  return "Its record could not be locked: " + std::string(platform::dos::ErrorText(e)) + ".";
}

}  // namespace

bool SavePrompt(Quillet& q, int n, const PromptRecord& record) {
  // The text file takes the saved prompt at the end: one it would read back as a comment, or as
  // more than one line, would shift every later prompt's number at the next start.
  if (!FitsOnePromptLine(record.Text())) {
    const char first = record.Text().front();
    ShowNotSaved(q, n, first == '~' || first == ';' ? "A prompt beginning with ~ or ; would be a comment line."
                                                    : "A prompt cannot hold a line end or a Ctrl-Z.");
    return false;
  }
  const LockKind kind = LockFor(q);
  if (const Error e = TakeLock(q, kind, n); e != platform::dos::kOk) {
    ShowNotSaved(q, n, LockFailure(kind, e));
    return false;
  }
  Error written = platform::dos::kOk;
  try {
    q.records.Write(n, record);
  } catch (const platform::dos::DosFailure& failure) {
    written = failure.code() != platform::dos::kOk ? failure.code() : platform::dos::kWriteFault;
  }
  ReleaseLock(q, kind, n);
  if (written != platform::dos::kOk) {
    ShowNotSaved(q, n, "Its record could not be written: " + std::string(platform::dos::ErrorText(written)) + ".");
    return false;
  }
  q.store.Save(n, record.Text());
  // The text file takes the save at once too, so that a run killed before its end leaves the
  // two files agreeing. A failure here is not the save's: the end writes the text file again
  // and reports what fails then.
  try {
    WriteSavedPrompts(q.machine.dos(), q.settings.text_file, q.store);
  } catch (const platform::dos::DosFailure&) {
  }
  return true;
}

void EditPrompt(Quillet& q, int& n, const PromptRecord& record) {
  platform::console::Console& console = q.machine.console();
  std::string text(record.Text());
  int length = static_cast<int>(PromptRecord::kTextLength);
  std::string raw;
  int exit_key = 0;
  q.editor.MInput(text, length, 65, "", raw, 55, 0, 15, 31, exit_key);

  // The bottom frame under the editor's two indicators.
  console.Color(14, 1);
  console.Locate(25, 70);
  console.Print(std::string(5, '\xCD'));
  console.Locate(25, 7);
  console.Print(std::string(5, '\xCD'));
  console.Color(7, 0);

  switch (exit_key) {
    case kExitUp:
      n = std::min(n + 1, q.store.count());
      break;
    case kExitDown:
      n = std::max(n - 1, 1);
      break;
    case 13: {
      PromptRecord edited = record;  // the 2-byte field as it was read
      edited.SetText(text);
      SavePrompt(q, n, edited);
      break;
    }
    default:
      break;
  }
}

}  // namespace quillet
