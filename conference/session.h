// FORUMIST's program-wide state: one object a run owns and every part of the program works on
// (the conference table, the control file's name, the noisy and changed flags, the list box's
// place, the pending keys), and where the run stands for the error screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "conference/conference_table.h"
#include "conference/runtime_error.h"
#include "dirscreen/screen.h"
#include "platform/machine.h"

namespace forumist {

// Every failure ends the run with this code (and one line on stderr); the quit dialog with 0.
inline constexpr int kFailureExitCode = 1;

// Where the run was when a failure without a text of its own came: the number the error screen
// shows behind " AT PGM-CTR".
enum class Place : int {
  kStart = 100,
  kCheckingPass = 200,
  kLoad = 300,
  kMainMenu = 400,
  kEditor = 500,
  kSave = 600,
  kMenuWriter = 700,
  kShell = 800,
  kHelp = 900,
  kQuit = 1000,
};

// The text that fills the empty part of a field in the field editor.
inline constexpr std::uint8_t kFillCharacter = 176;  // ░

struct Session {
  explicit Session(platform::Machine& m)
      : machine(m), console(m.console()), screen(m.console()), search_text(64, ' ') {}

  platform::Machine& machine;
  platform::console::Console& console;
  dirscreen::Screen screen;

  std::string control_file = "CONFMAIL.DEF";
  bool noisy = true;    // " Noisy MODE "; off is " Stealth Mode ": no sound effects
  bool changed = false; // the table was altered since the last load
  // Where the conference list's bar and first line stood last; kept across loads.
  int browser_bar = 0;
  int browser_first = 0;
  std::uint8_t fill_character = kFillCharacter;
  std::string search_text;   // handed to the directory search
  std::string pending_keys;  // key texts waiting to be returned before the keyboard is read
  ConferenceTable table;
  Place place = Place::kStart;

  // BASIC's COLOR and LOCATE with PRINT: text at the cursor in the current colours.
  void Color(int foreground, int background) { console.Color(foreground, background); }
  void At(int row, int column, std::string_view text) {
    console.Locate(row, column);
    console.Print(text);
  }
};

}  // namespace forumist
