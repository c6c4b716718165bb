/*
 * Prints the pieces of the screen straight to the console, whose colour and cursor are the only
 * state. Helpers that print in colour leave their last colour set, so the caller picks its own
 * next; NotFound alone goes back to 7 on 0. SettingsScreen has to begin with Banner, which clears
 * the screen.
 */
#include "tally/screen.h"

namespace tally {

void SettingsLine(platform::console::Console& console, std::string_view label, std::string_view dots,
                  std::string_view value) {
  console.Color(9);
  console.Print(label);
  console.Color(11);
  console.Print(dots);
  console.Color(14);
  console.PrintLine(value);
}

void Banner(platform::console::Console& console, std::string_view banner) {
  console.Cls();
  console.Color(15);
  console.PrintLine(banner);
  console.PrintLine("");
}

void Usage(platform::console::Console& console, std::string_view banner, std::string_view usage_line) {
  console.Color(15);
  // Unlike Banner, this leaves the text already on the screen in place.
  console.PrintLine("");
  console.PrintLine(banner);
  console.Color(9);
  console.PrintLine("USEAGE:");
  console.Color(11);
  console.PrintLine(usage_line);
}

void NotFound(platform::console::Console& console, std::string_view what, std::string_view name) {
  console.PrintLine("");
  console.Color(15, 4);
  console.Print(what);
  console.Print(name);
  console.Print(" Not Found! ");
  // Reset before the line ends, so later output is not on background 4.
  console.Color(7, 0);
  console.PrintLine("");
}

void SettingsScreen(platform::console::Console& console, std::string_view banner, std::string_view config,
                    std::string_view input, std::string_view output, std::string_view data) {
  Banner(console, banner);
  SettingsLine(console, "Config File", "...... ", config);
  SettingsLine(console, "Input File", "....... ", input);
  SettingsLine(console, "OutPut File", "...... ", output);
  SettingsLine(console, "Data File", "........ ", data);
  console.PrintLine("");
  KeyHint(console);
}

void KeyHint(platform::console::Console& console) {
  console.Color(10);
  console.PrintLine("(Press <ESC> to abort)");
  console.PrintLine("");
}

void EndRow(platform::console::Console& console) {
  // Column 1 means that the cursor is already at a row's start, so no empty line is added.
  if (console.Pos() != 1) console.PrintLine("");
}

}  // namespace tally
