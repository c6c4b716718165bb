// SUMMALOG's console lines: the banner box, the settings lines (label, dot leader, value) that
// also carry the run's counters, and the one-line messages.
#pragma once

#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace summalog {

// The banner text: 76 characters in the screen's box, 77 in the list's end box.
std::string BannerText76();
std::string BannerText77();

// Colours of a settings value: settings in 15, counters in 14.
inline constexpr int kSettingColour = 15;
inline constexpr int kCounterColour = 14;

// The label in 11 on 0, its dot leader in 8, the value in `value_colour`, the end of the line;
// then colour 11 again. Labels shorter than 45 characters put the value at column 47.
void SettingsLine(platform::console::Console& console, std::string_view label, std::string_view value,
                  int value_colour = kSettingColour);
// The same line written again over the one above the cursor, which SettingsLine wrote with
// this label: only its value is put, the label and leader standing as they are.
void SettingsValueAgain(platform::console::Console& console, std::string_view label, std::string_view value,
                        int value_colour);

// The box of the banner in 15 on 1, its text in 12 on 1.
void BannerBox(platform::console::Console& console);

}  // namespace summalog
