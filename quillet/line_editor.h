// QUILLET's one-line editor, `MInput`: edits a fixed-length text in place on the screen row of
// the cursor, through a window that may be narrower than the text (the view scrolls sideways),
// with an optional mask of fixed characters, a filter on the classes of characters that may be
// typed, insert and overwrite mode, an [INS]/[OVR] indicator at row 25, column 70 and the
// cursor's field position at row 25, column 7, and the key that ended the edit handed back.
//
// Field positions are editable or literal; an editable position is empty or holds a character.
// Emptiness is kept apart from the characters, so every code, 255 included, can be typed. In a
// mask "#" and the blank mark editable positions; an empty "#" position comes back as "0", any
// other empty position as a blank.
//
// The editor settings (fill character, beeps, start position, case conversion, cursor shapes)
// live in one store for the run, read on every call; QUILLET leaves them all at 0.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "quillet/keyboard.h"
#include "quillet/multitasker.h"
#include "quillet/video.h"

namespace quillet {

// Exit keys beside ENTER (13) and ESC (27): the Up and Down arrows as scan code x 256.
inline constexpr int kExitUp = 0x48 * 256;    // 18432
inline constexpr int kExitDown = 0x50 * 256;  // 20480

struct EditSettings {
  // Group 1.
  int fill_character = 0;    // shown in the empty positions after the text
  int exit_on_extended = 0;  // nonzero: an extended key without a binding ends the edit
  int beep_on_refused = 0;   // nonzero: a character outside the allowed classes beeps
  int beep_on_full = 0;      // nonzero: typing into a full field in insert mode beeps
  int no_wait = 0;           // nonzero: the field is written without waiting for retrace
  // Group 2.
  int start_position = 0;  // 0: the first editable position
  int auto_exit = 0;       // nonzero: filling the last editable position ends as ENTER does
  // Group 3.
  int case_mode = 0;  // 1 typed letters upper-cased; 2 also the text in proper case
  int spare = 0;
  // Group 4.
  int key_reader = 0;       // handed to GetKey, which does not use it
  int overwrite_shape = 0;  // 1 underline, 2 lower quarter, 4 full block, else lower half
  int insert_shape = 0;     // 1 underline, 2 lower quarter, 3 lower half, else full block

  // The fill character is the first character of `fill`, "_" when it is empty.
  void SetEditSettings1(std::string_view fill, int exit_extended, int beep_refused, int beep_full, int wait_flag);
  void GetEditSettings1(int& fill, int& exit_extended, int& beep_refused, int& beep_full, int& wait_flag) const;
  void SetEditSettings2(int start, int auto_exit_flag);
  void GetEditSettings2(int& start, int& auto_exit_flag) const;
  void SetEditSettings3(int case_setting, int spare_value);
  void GetEditSettings3(int& case_setting, int& spare_value) const;
  void SetEditSettings4(int reader, int overwrite, int insert);
  void GetEditSettings4(int& reader, int& overwrite, int& insert) const;
};

class LineEditor {
 public:
  LineEditor(Video& video, Keyboard& keyboard, Multitasker& multitasker, EditSettings& settings)
      : video_(video), keyboard_(keyboard), multitasker_(multitasker), settings_(settings) {}

  // What Alt-H shows before the edit ends with 27: QUILLET's help and then its main screen.
  void SetHelp(std::function<void()> help) { help_ = std::move(help); }

  // Edits `text` at the cursor. `length` is the field length (the leading positions whose
  // content stays) and comes back as the filled count, or the mask's length with a mask;
  // `window_width` screen columns show the field. `raw` comes back holding the characters of
  // the editable positions alone (with no mask it is first set to the field's length). Both
  // texts are written position by position over their existing lengths. `must_fill` nonzero
  // holds ENTER, Up and Down back (with a beep) until every editable position is filled; ESC
  // always ends. `exit_key`: 13, 27, kExitUp, kExitDown, or the negative scan code of another
  // extended key when the settings ask for that; 0 when the mask has no editable position.
  void MInput(std::string& text, int& length, int window_width, std::string_view mask, std::string& raw,
              int class_mask, int must_fill, int literal_colour, int edit_colour, int& exit_key);

 private:
  Video& video_;
  Keyboard& keyboard_;
  Multitasker& multitasker_;
  EditSettings& settings_;
  std::function<void()> help_;
};

}  // namespace quillet
