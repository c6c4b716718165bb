// The formatted view of a prompt: the Formatted Text Line box (rows 5 and 6 from column 8)
// shows the prompt much as a caller would see it. Every macro code is replaced by its
// descriptive name or fixed text, colour codes change the colours of what follows, and a
// bracketed part such as "[ENTER]" is highlighted (15 on 1) while the background is 0.
//
// A prompt is split into segments at CR LF pairs; each segment starts again at row 5, column 8
// in 7 on 0 (unless it begins with a code). A run that would reach past column 75 goes to row 6.
// A "{" among the last two characters of a prompt is held back with the character after it and
// completes the prompt after it, as the host joins a code cut at a record's end; the same goes
// for a prompt that ended with CR and a next one that begins with LF.
//
// The carry belongs to the prompt that follows the one drawn last: a prompt drawn right after
// its predecessor takes it, the same prompt drawn again takes what it took before, and any other
// prompt (a jump, a search hit) starts without it, so a prompt's display never changes from one
// key to the next.
//
// Every character reaches the screen as a glyph in video memory; prompt bytes never move the
// cursor, beep, or reach the terminal as controls.
#pragma once

#include <string>
#include <string_view>

#include "quillet/config.h"
#include "quillet/video.h"

namespace quillet {

class FormattedView {
 public:
  static constexpr int kRow = 5;
  static constexpr int kSecondRow = 6;
  static constexpr int kColumn = 8;
  static constexpr std::size_t kRunLength = 65;

  FormattedView(Video& video, const Settings& settings) : video_(video), settings_(settings) {}

  // Shows at most `maximum` characters of prompt `number`'s text. The caller has cleared rows
  // 5 and 6 from column 8 to 74 and put the cursor at row 5, column 8. A key waiting in the
  // keyboard buffer when a segment is done is read and dropped.
  void RenderPrompt(std::string_view text, int maximum, int number);
  // Shows one segment; `ended_by_crlf` says whether a CR LF pair followed it in the prompt.
  void RenderSegment(std::string segment, bool ended_by_crlf);
  // Writes the text at the cursor, its bracketed parts highlighted on background 0, and leaves
  // the cursor behind its last character.
  void PrintHighlighted(std::string_view text, int foreground, int background);
  // Moves the cursor n rows down to column 8, within the box's two rows.
  void BlankLines(int n);

  // The current colours, set to 7 on 0 before each prompt and each segment.
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  void ResetColours() { foreground_ = 7; background_ = 0; }

 private:
  struct Carry {
    std::string held_back;  // "{" and at most one character
    bool ended_with_cr = false;
  };

  void FillToColumn72();
  // The replacement of code k, with its colour change applied.
  std::string Act(int code);

  Video& video_;
  const Settings& settings_;
  int foreground_ = 7;
  int background_ = 0;
  // What the prompt being drawn leaves for the next one.
  Carry live_;
  // What the prompt drawn last started with, and its number (0: none yet).
  Carry incoming_;
  int last_number_ = 0;
};

}  // namespace quillet
