// QUILLET's main screen: the main window with its help hint and the three boxes in which a
// prompt is shown formatted, raw, and with its comments.
#pragma once

#include "quillet/video.h"

namespace quillet {

inline constexpr char kProgramTitle[] = " Quillet Editor v1.23 ";

// Draws the main window (interior rows 2-24, columns 2-79, 14 on 1), "[ALT/H Help]" on its
// bottom frame, and the boxes " Formatted Text Line:      " (rows 4-6), " Unformatted Text
// Line:      " (rows 11-13) and " Comments " (rows 18-22), each in columns 6-75, 14 on 0, with a
// dark shadow on the left and below. The console colour is 7 on 0 afterwards.
void DrawMainScreen(Video& video);

}  // namespace quillet
