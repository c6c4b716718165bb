// QUILLET's framed windows: `DrawWindow` draws a window straight into video memory on a chosen
// page, in one of five frame styles, with an optional title in the top line, an optional shadow
// and an optional opening in which the frame grows from the centre.
//
// The caller holds the window's thirteen values in one `Window` and passes it by reference, as
// the routine's arguments always were: after drawing, the title is empty and the opening and
// shadow are 0, so the same variables drawn again give a plain window unless the caller sets
// them anew; a style out of range becomes 0 in the caller's variable too.
#pragma once

#include <string>

#include "quillet/video.h"

namespace quillet {

enum WindowStyle : int {
  kBlankFrame = 0,
  kSingleFrame = 1,   // ┌─┐│└─┘
  kDoubleFrame = 2,   // ╔═╗║╚═╝
  kDoubleSides = 3,   // ╓─╖║╙─╜
  kDoubleTops = 4,    // ╒═╕│╘═╛
};

struct Window {
  // The interior, rows and columns from 1; the frame lies one cell outside it.
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;
  int style = kBlankFrame;
  int foreground = 7;  // 16 added: blink
  int background = 0;
  // 0 draws at once; > 0 grows the window with that many retrace cycles after each step;
  // < 0 grows it without pause.
  int opening = 0;
  // 0 none; > 0 ░ in that attribute on the left and below; -1 / -2 attribute 0 / 8 on the
  // left and below; -3 and lower attribute 8 on the right and below.
  int shadow = 0;
  // -1 the window colour; 0-31 a foreground on the window's background; 32 and above the
  // whole attribute.
  int title_colour = -1;
  std::string title;  // CP437; shown as "[" + title + "]" only when it fits whole
  int page = 0;
  int no_wait = -1;  // nonzero: no retrace waits
};

void DrawWindow(Video& video, Window& window);

}  // namespace quillet
