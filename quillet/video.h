// QUILLET's direct-video and attribute services: text and attributes written straight into the
// text video memory of a display page, the packing of colour numbers into attributes, the blink
// mode, the video mode and the number of screen rows.
//
// Rows and columns count from 1. The video segment follows the BIOS CRTC port byte (0040:0063):
// B4h is a monochrome screen (B000h, one page, never waited on), anything else colour (B800h).
// A write that asks to wait for the display's retrace waits one retrace cycle per cell, as a
// timed wait; every cell lies within the segment's video memory or is not written.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console/console.h"

namespace quillet {

// attribute = ((background AND 15) x 16) OR ((foreground AND 16) x 8) OR (foreground AND 15):
// a foreground of 16-31 blinks, and a background of 8-15 sets the same bit 7.
int AttributeValue(int foreground, int background);
void PackAttribute(int foreground, int background, int& attribute);

class Video {
 public:
  explicit Video(platform::console::Console& console) : console_(console) {}
  virtual ~Video() = default;
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // Writes the characters with the attribute from (row, column) of the page on, running on into
  // the next row at the right edge. The page adds the BIOS page length (0040:004C) once per page
  // number. no_wait 0 waits for the retrace before every cell.
  virtual void PutText(std::string_view cp437, int row, int column, int attribute, int page, int no_wait);
  // Sets the attribute byte of every cell of the rectangle; the characters stay. The page adds
  // 4096 bytes per page number; rows step 160 bytes.
  virtual void PaintRect(int top, int left, int bottom, int right, int attribute, int page, int no_wait);

  // The attribute in colour numbers. In blink mode (after SetBlink with a nonzero flag) bit 7
  // reads as blinking: foreground + 16 and a background of 0-7; otherwise as a background of 8-15.
  void UnpackAttribute(int& foreground, int& background, int attribute) const;
  // Nonzero: bit 7 of attributes blinks; 0: bright backgrounds. Remembered as the blink mode.
  void SetBlink(int flag);
  int blink_mode() const { return blink_mode_; }
  // Every attribute byte of the 2000 cells of page 0 that equals `old_attribute` becomes
  // `new_attribute`, waiting for a retrace edge before each read and each write.
  void ReplaceAttribute(int old_attribute, int new_attribute);

  // The BIOS video mode, text columns and active page.
  void VideoMode(int& mode, int& columns, int& page) const;
  // 25 on a monochrome adapter; on this PC's VGA the BIOS rows value (0040:0084) plus 1.
  void ScreenRows(int& rows) const;

  platform::console::Console& console() { return console_; }

 private:
  bool Monochrome() const;
  void WriteCell(std::uint16_t segment, long long offset, std::uint8_t value);

  platform::console::Console& console_;
  int blink_mode_ = 0;
};

}  // namespace quillet
