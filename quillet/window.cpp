#include "quillet/window.h"

#include <algorithm>
#include <array>

#include "dirscreen/frame_core.h"

namespace quillet {
namespace {

// QUILLET's own style numbers for the frame sets both window routines know.
constexpr std::array<dirscreen::FrameChars, 5> kStyles = {
    dirscreen::kBlankFrame, dirscreen::kSingleLines, dirscreen::kDoubleLines,
    dirscreen::kDoubleSides, dirscreen::kDoubleTops,
};

// The core's cells go through QUILLET's own video writes, on the window's page and with its
// retrace setting.
class VideoTarget : public dirscreen::FrameTarget {
 public:
  VideoTarget(Video& video, int page, int no_wait) : video_(video), page_(page), no_wait_(no_wait) {}
  void PutText(int row, int column, std::string_view cp437, std::uint8_t attribute) override {
    video_.PutText(cp437, row, column, attribute, page_, no_wait_);
  }
  void PaintCells(int row, int column, int count, std::uint8_t attribute) override {
    video_.PaintRect(row, column, row, column + count - 1, attribute, page_, no_wait_);
  }

 private:
  Video& video_;
  int page_;
  int no_wait_;
};

void DrawAt(VideoTarget& target, const Window& w, const dirscreen::Interior& interior) {
  dirscreen::Frame frame;
  frame.interior = interior;
  frame.chars = kStyles[static_cast<std::size_t>(w.style)];
  frame.attribute = static_cast<std::uint8_t>(AttributeValue(w.foreground, w.background));
  // A title is shown only when it fits whole: at most the interior's width less 3.
  const long long width = static_cast<long long>(interior.right) - interior.left + 1;
  if (!w.title.empty() && static_cast<long long>(w.title.size()) <= width - 3) {
    frame.title = w.title;
    if (w.title_colour != -1) {
      frame.title_attribute = static_cast<std::uint8_t>(
          w.title_colour < 32 ? AttributeValue(w.title_colour, w.background) : w.title_colour);
    }
  }
  frame.shadow = w.shadow;
  dirscreen::DrawFrame(target, frame);
}

}  // namespace

void DrawWindow(Video& video, Window& w) {
  video.console().ShowCursor(false);
  if (w.style < kBlankFrame || w.style > kDoubleTops) w.style = kBlankFrame;
  VideoTarget target(video, w.page, w.no_wait);
  const dirscreen::Interior full{w.top, w.left, w.bottom, w.right};

  if (w.opening == 0) {
    DrawAt(target, w, full);
  } else {
    const std::uint64_t pause = w.opening > 0 ? static_cast<std::uint64_t>(w.opening) : 0;
    const int width = w.right - w.left + 1;
    const int height = w.bottom - w.top + 1;
    // From the centre outwards: 3 columns and 1 row a step on each side, never past the interior.
    dirscreen::Interior at{w.top + height / 2, w.left + width / 2, w.bottom - height / 2, w.right - width / 2};
    for (;;) {
      if (w.left < at.left) at.left = std::max(at.left - 3, w.left);
      if (w.right > at.right) at.right = std::min(at.right + 3, w.right);
      if (w.top < at.top) at.top -= 1;
      if (w.bottom > at.bottom) at.bottom += 1;
      DrawAt(target, w, at);
      video.console().RetraceWait(pause);
      if (at.left <= w.left && at.right >= w.right && at.top <= w.top && at.bottom >= w.bottom) break;
    }
  }

  w.title.clear();
  w.opening = 0;
  w.shadow = 0;
}

}  // namespace quillet
