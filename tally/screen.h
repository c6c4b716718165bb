// The screen TALLYUP and TALLYDN share: banner, settings lines, usage text and the two "not
// found" lines, in the colours and columns the sysop knows from the DOS programs.
#pragma once

#include <string_view>

#include "platform/console/console.h"

namespace tally {

// A settings line: label in colour 9, dots in 11, the value in 14; label and dots take 18
// columns, so every value starts in column 19.
void SettingsLine(platform::console::Console& console, std::string_view label, std::string_view dots,
                  std::string_view value);

// Clears the screen and shows the banner in colour 15, then an empty line.
void Banner(platform::console::Console& console, std::string_view banner);

// The usage text of a run without a configuration: an empty line and the banner in colour 15,
// "USEAGE:" in colour 9, the usage line in 11.
void Usage(platform::console::Console& console, std::string_view banner, std::string_view usage_line);

// An empty line, then in colour 15 on 4 `what` + name + " Not Found! ", then colour 7 on 0 and
// the end of the line.
void NotFound(platform::console::Console& console, std::string_view what, std::string_view name);

// The top of a pass's screen: the banner, the four settings lines (configuration, input, output
// and download count list), an empty line and the key hint.
void SettingsScreen(platform::console::Console& console, std::string_view banner, std::string_view config,
                    std::string_view input, std::string_view output, std::string_view data);

// The key hint in colour 10 and an empty line.
void KeyHint(platform::console::Console& console);

// Ends the current screen line when the cursor stands inside one, so the next text starts a row.
void EndRow(platform::console::Console& console);

}  // namespace tally
