// The framed window of SUMMALOG and FORUMIST: a frame in one of five line styles around a
// blank interior, an optional title set into the top line, an optional shadow, and, when asked,
// an opening in which the frame grows from the centre to its full size in steps sized to the
// window's proportions. The frame, title and shadow cells are the shared frame core's
// (dirscreen/frame_core.h), written through this library's PrintAt and FillRect.
//
// Usage (SUMMALOG's progress window):
//   dirscreen::WindowFrame(screen, 10, 15, 14, 67, 2, dirscreen::MakeColor(15, 1), -1, -3, 14, "");
#pragma once

#include <string_view>
#include <vector>

#include "dirscreen/frame_core.h"
#include "dirscreen/screen.h"

namespace dirscreen {

// Style 1 single lines, 2 double lines, 3 double sides with single top and bottom, 4 single
// sides with double top and bottom, 5 half blocks; any other value a blank frame.
const FrameChars& WindowStyle(int style);

// The interiors an opening draws, in order, ending with the full interior: from the centre,
// the rows growing by 1 and the columns by the proportion rounded (or the other way round for a
// window taller than it is wide), each edge stopping at its place. Empty for an empty interior.
std::vector<Interior> OpeningSteps(const Interior& full);

// Draws the window around the interior top..bottom, left..right.
//   style           WindowStyle;
//   attribute       the frame's, the interior blanks' and the title brackets' attribute;
//   opening         0 at once; > 0 grows it with RetracePause(opening) after each step; < 0 grows
//                   it without pausing;
//   shadow          as the frame core's DrawShadow;
//   title_colour    the title's foreground colour number (16 added blinks) on the window's
//                   background;
//   title           empty for none; cut to the interior width less 2.
// Nothing is drawn for top below bottom or left right of right; every cell is clipped to the
// screen.
void WindowFrame(Screen& screen, int top, int left, int bottom, int right, int style, int attribute,
                 int opening, int shadow, int title_colour, std::string_view title);

}  // namespace dirscreen
