/*
 * Paints the fixed screen from back to front: the main window first, then the hint and the three
 * boxes over it.
 */
#include "quillet/main_screen.h"

#include "quillet/window.h"

namespace quillet {
namespace {

// Rows are interior ones, with the frame outside them: top 4 and bottom 6 put it on rows 3 and 7.
void Box(Video& video, int top, int bottom, const char* title) {
  Window w;
  w.top = top;
  w.left = 6;
  w.bottom = bottom;
  w.right = 75;
  w.style = kDoubleFrame;
  w.foreground = 14;
  w.background = 0;
  w.shadow = -2;
  w.title_colour = 15;
  w.title = title;
  DrawWindow(video, w);
}

}  // namespace

void DrawMainScreen(Video& video) {
  Window main;
  main.top = 2;
  main.left = 2;
  main.bottom = 24;
  main.right = 79;
  main.style = kDoubleFrame;
  main.foreground = 14;
  main.background = 1;
  main.title_colour = 15;
  main.title = kProgramTitle;
  DrawWindow(video, main);
  // Row 25 is the frame row below bottom 24, so drawing the window later would overwrite the hint.
  video.PutText("[ALT/H Help]", 25, 33, AttributeValue(14, 1), 0, -1);
  Box(video, 4, 6, " Formatted Text Line:      ");
  Box(video, 11, 13, " Unformatted Text Line:      ");
  Box(video, 18, 22, " Comments ");
  video.console().Color(7, 0);
}

}  // namespace quillet
