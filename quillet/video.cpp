#include "quillet/video.h"

#include "platform/console/bios_data.h"

namespace quillet {
namespace {

namespace bios = platform::console::bios;
using bios::kColourSegment;
using bios::kDataSegment;
using bios::kMonoSegment;

constexpr long long kSegmentBytes = 0x8000;  // the video memory behind each segment
constexpr long long kPaintPageBytes = 4096;
constexpr long long kPaintRowBytes = 160;
constexpr int kScreenCells = 2000;

}  // namespace

int AttributeValue(int foreground, int background) {
  return ((background & 15) * 16) | ((foreground & 16) * 8) | (foreground & 15);
}

void PackAttribute(int foreground, int background, int& attribute) {
  attribute = AttributeValue(foreground, background);
}

bool Video::Monochrome() const { return console_.PeekByte(kDataSegment, bios::kCrtcPort) == bios::kMonoCrtcLow; }

void Video::WriteCell(std::uint16_t segment, long long offset, std::uint8_t value) {
  // Outside the segment's video memory nothing is written: no offset wraps into other memory.
  if (offset < 0 || offset >= kSegmentBytes) return;
  console_.PokeByte(segment, static_cast<std::uint16_t>(offset), value);
}

void Video::PutText(std::string_view cp437, int row, int column, int attribute, int page, int no_wait) {
  if (cp437.empty()) return;
  const long long columns = console_.PeekWord(kDataSegment, bios::kColumnsWord);
  long long offset = ((static_cast<long long>(row) - 1) * columns + (static_cast<long long>(column) - 1)) * 2;
  std::uint16_t segment = kMonoSegment;
  bool wait = false;
  if (!Monochrome()) {
    segment = kColourSegment;
    offset += static_cast<long long>(page) * console_.PeekWord(kDataSegment, bios::kPageLength);
    wait = no_wait == 0;
  }
  // One retrace cycle per cell, waited as one timed wait: the cells appear as the display
  // reaches them.
  if (wait) console_.RetraceWait(cp437.size());
  const auto attr = static_cast<std::uint8_t>(attribute);
  for (char c : cp437) {
    WriteCell(segment, offset, static_cast<std::uint8_t>(c));
    WriteCell(segment, offset + 1, attr);
    offset += 2;
  }
}

void Video::PaintRect(int top, int left, int bottom, int right, int attribute, int page, int no_wait) {
  // The counts are 8-bit; an empty rectangle paints nothing.
  const long long rows = static_cast<long long>(bottom) - top + 1;
  const long long cols = static_cast<long long>(right) - left + 1;
  if (rows <= 0 || cols <= 0) return;
  const long long row_count = rows & 0xFF, col_count = cols & 0xFF;
  const bool colour = console_.PeekByte(kDataSegment, bios::kCrtcPort) == bios::kColourCrtcLow;
  const std::uint16_t segment = colour ? kColourSegment : kMonoSegment;
  const long long columns = console_.PeekWord(kDataSegment, bios::kColumnsWord);
  long long start = ((static_cast<long long>(top) - 1) * columns + (static_cast<long long>(left) - 1)) * 2 + 1;
  if (!Monochrome()) start += static_cast<long long>(page) * kPaintPageBytes;
  if (no_wait == 0 && !Monochrome()) console_.RetraceWait(static_cast<std::uint64_t>(row_count * col_count));
  const auto attr = static_cast<std::uint8_t>(attribute);
  for (long long r = 0; r < row_count; ++r) {
    for (long long c = 0; c < col_count; ++c) WriteCell(segment, start + c * 2, attr);
    start += kPaintRowBytes;
  }
}

void Video::UnpackAttribute(int& foreground, int& background, int attribute) const {
  foreground = attribute & 15;
  background = (attribute >> 4) & 15;
  if (blink_mode_ != 0 && background >= 8) {
    background &= 7;
    foreground += 16;
  }
}

void Video::SetBlink(int flag) {
  console_.SetBlink(flag != 0);
  blink_mode_ = flag != 0 ? 1 : 0;
}

void Video::ReplaceAttribute(int old_attribute, int new_attribute) {
  const std::uint16_t segment = Monochrome() ? kMonoSegment : kColourSegment;
  const auto old_attr = static_cast<std::uint8_t>(old_attribute);
  const auto new_attr = static_cast<std::uint8_t>(new_attribute);
  std::uint64_t edges = 0;
  for (int cell = 0; cell < kScreenCells; ++cell) {
    const auto offset = static_cast<std::uint16_t>(cell * 2 + 1);
    ++edges;
    if (console_.PeekByte(segment, offset) != old_attr) continue;
    ++edges;
    console_.PokeByte(segment, offset, new_attr);
  }
  // It always waits, whatever the adapter: one retrace edge per read and per write.
  console_.RetraceWait(edges);
}

void Video::VideoMode(int& mode, int& columns, int& page) const {
  mode = console_.PeekByte(kDataSegment, bios::kVideoMode);
  columns = console_.PeekWord(kDataSegment, bios::kColumnsWord);
  page = console_.PeekByte(kDataSegment, bios::kActivePage);
}

void Video::ScreenRows(int& rows) const {
  // The PC is a VGA whose BIOS answers the display-code call; only a monochrome screen is
  // an MDA (its status port shows no Hercules retrace bit).
  rows = Monochrome() ? 25 : console_.PeekByte(kDataSegment, bios::kRowsMinus1) + 1;
}

}  // namespace quillet
