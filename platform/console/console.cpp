/*
 * Emulates the parts of a text-mode PC that DOS programs touch: video memory, BIOS data, some
 * ports, the keyboard buffer and the speaker. Writes land in State's byte arrays and mark the
 * screen dirty; MaybePresent hands it to the backend at a limited rate, Present at once. Cursor,
 * blink and shown page live in the BIOS bytes, so pokes, port writes and methods change the same
 * state. Keys enter through WaitForKey into a deque that SyncKeyBuffer mirrors into those bytes.
 * CheckSignals, reached from drawing, sleeping and key waits, may throw Interrupted. Shutdown
 * comes last and takes effect once.
 */
#include "platform/console/console.h"

#include "platform/end_signals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>

#include <unistd.h>

#include "platform/console/backend.h"
#include "platform/console/bios_data.h"
#include "platform/end_signals.h"

namespace platform::console {
namespace {

using namespace bios;

// Linear addresses (segment * 16 + offset) of what the programs read and write.
constexpr std::uint32_t kBdaBase = kDataSegment * 16;
constexpr std::uint32_t kMonoBase = kMonoSegment * 16;
constexpr std::uint32_t kColourBase = kColourSegment * 16;
// Room for eight pages 4096 bytes apart, which is why page numbers are masked with 7.
constexpr std::uint32_t kVideoSize = 0x8000;
constexpr std::uint32_t kRomBase = kRomSegment * 16 + kRomTail;

constexpr std::uint8_t kBlinkBit = 0x20;  // of the mode-select byte
// Sixteen slots of two bytes fill the 32 bytes between the buffer start and end that the
// constructor stores; a change here has to change both.
constexpr std::size_t kKeyCapacity = 16;
constexpr int kScreenBytes = Console::kRows * Console::kColumns * 2;

constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
constexpr double kPitHz = 1193182.0;
constexpr std::int64_t kFlushMicros = 100'000;
// A wait at least this long shows the screen first; shorter ones (a retrace cycle) leave it
// to the write path's own pacing.
constexpr std::int64_t kFlushingWaitMicros = 10'000;

// Reads of the status port on an unmoved clock before the console moves it (see InPort).
constexpr int kUnmovedReads = 256;

// Scan lines of a VGA 400-line frame, the last two of which are the vertical retrace.
constexpr std::int64_t kLinesPerFrame = 449;

}  // namespace

// Everything that changes while the console runs. The deque of keys is the authority and its copy
// in bda is rebuilt from it, whereas cursor, shape, blink and page are held in bda alone.
struct Console::State {
  std::array<std::uint8_t, kVideoSize> mono{};
  std::array<std::uint8_t, kVideoSize> colour{};
  std::array<std::uint8_t, 256> bda{};
  std::array<std::uint8_t, 16> rom{};
  std::deque<Key> keys;

  std::uint8_t attr = 0x07;
  bool wrap_pending = false;  // a character went into column 80: the next one wraps first
  bool after_cr = false;      // an LF right after a CR is part of the same line end
  // Counts upward scrolls of the whole screen, so LineInput can tell how far a typed character has
  // moved since it was drawn.
  std::uint64_t scrolls = 0;

  std::int64_t last_present_us = 0;
  bool dirty = true;

  // Speaker: PIT channel 2 and port 61h, and the sound calls that group tones.
  int sound_depth = 0;
  // Number of the current sound call, put into each logged tone so that tones of one call can be
  // grouped.
  int call = 0;
  bool call_open = false;
  bool implicit_call = false;
  bool rang = false;
  std::uint16_t divisor = 0;
  bool divisor_high_next = false;
  std::uint8_t port61 = 0;
  bool speaker_on = false;
  int speaker_hz = 0;
  std::int64_t speaker_since_us = 0;

  // Status port: the clock reading of the previous read, to move a standing clock on.
  std::int64_t last_status_us = -1;
  int status_reads_unmoved = 0;
  std::uint8_t refresh_toggle = 0;
  std::uint8_t crtc_index = 0;

  int signals_handled = 0;
  bool ending = false;  // a request to end was thrown: the program is on its way out
  std::string exit_message;
  std::string exit_warnings;  // '\n' between them
  bool shut_down = false;
  bool full_screen = false;

  std::uint8_t* Video(std::uint16_t segment) { return segment == kMonoSegment ? mono.data() : colour.data(); }
};

Console::Console(std::unique_ptr<Backend> backend, Clock& clock)
    : s_(std::make_unique<State>()), backend_(std::move(backend)), clock_(clock) {
  State& s = *s_;
  for (std::size_t i = 0; i < kVideoSize; i += 2) {
    s.mono[i] = s.colour[i] = ' ';
    s.mono[i + 1] = s.colour[i + 1] = 0x07;
  }
  // Stores a word low byte first, as the PC does: 0x03D4 becomes D4 at the offset and 03 after it.
  auto word = [&s](int at, std::uint16_t v) {
    s.bda[at] = static_cast<std::uint8_t>(v);
    s.bda[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  // A VGA colour PC in text mode 3 with an enhanced keyboard.
  word(kEquipment, 0x0027);  // diskettes, maths unit, 80 x 25 colour
  word(kMemorySize, 640);
  s.bda[kShiftFlags] = 0;
  word(kKeyHead, kKeyBuffer);
  word(kKeyTail, kKeyBuffer);
  word(kKeyBufferStart, kKeyBuffer);
  word(kKeyBufferEnd, kKeyBuffer + 32);
  s.bda[kVideoMode] = 3;
  word(kColumnsWord, 80);
  word(kPageLength, 4096);
  word(kPageOffset, 0);
  s.bda[kCursorEnd] = 7;
  s.bda[kCursorStart] = 6;
  s.bda[kActivePage] = 0;
  word(kCrtcPort, 0x3D4);
  // Bit 0x20 is set in this value, so blinking is on from the start.
  s.bda[kModeSelect] = 0x29;
  s.bda[kPalette] = 0x30;
  s.bda[kRowsMinus1] = 24;
  word(kCellHeight, 16);
  s.bda[kEgaInfo] = 0x60;
  s.bda[kEgaSwitches] = 0x09;
  s.bda[kVgaFlags] = 0x11;
  s.bda[kKeyboardType] = 0x10;
  // The reset vector (JMP F000:E05B), the BIOS date and the model byte of the ROM's last bytes.
  const std::uint8_t rom[16] = {0xEA, 0x5B, 0xE0, 0x00, 0xF0, '0', '6', '/', '1', '0',
                                '/',  '9',  '2',  0x00, 0xFC, 0x00};
  std::copy(std::begin(rom), std::end(rom), s.rom.begin());
  // Dated back by one flush interval, so the first MaybePresent with a dirty screen draws without
  // waiting.
  s.last_present_us = clock_.MonotonicMicros() - kFlushMicros;
}

Console::~Console() {
  try {
    Shutdown();
  } catch (...) {
    // The way out must not throw; the terminal is restored as far as it could be.
  }
}

// ---------------------------------------------------------------------------------------------
// Memory and ports.

namespace {

// Different pairs can name one byte: 0040:006C and 0000:046C both give 0x46C. Comparing linear
// addresses lets a program use either form. The sum is not wrapped at 1 MB.
std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
  return static_cast<std::uint32_t>(segment) * 16 + offset;
}

}  // namespace

std::uint8_t Console::PeekByte(std::uint16_t segment, std::uint16_t offset) const {
  const State& s = *s_;
  const std::uint32_t a = Linear(segment, offset);
  if (a >= kBdaBase && a < kBdaBase + 256) {
    const std::uint32_t o = a - kBdaBase;
    if (o >= kTimer && o < kTimer + 4) {
      const std::uint32_t ticks = clock_.TicksSinceMidnight();
      // The timer is computed from the clock on each read and not stored. With ticks 0x00012345,
      // offset 0x6C gives 45, 0x6D gives 23 and 0x6E gives 01.
      return static_cast<std::uint8_t>(ticks >> (8 * (o - kTimer)));
    }
    return s.bda[o];
  }
  if (a >= kMonoBase && a < kMonoBase + kVideoSize) return s.mono[a - kMonoBase];
  if (a >= kColourBase && a < kColourBase + kVideoSize) return s.colour[a - kColourBase];
  if (a >= kRomBase && a < kRomBase + 16) return s.rom[a - kRomBase];
  return 0;
}

std::uint16_t Console::PeekWord(std::uint16_t segment, std::uint16_t offset) const {
  // The cast wraps the offset inside its segment, so a word at offset FFFF takes its high byte
  // from offset 0 of the same segment.
  return static_cast<std::uint16_t>(PeekByte(segment, offset) |
                                    PeekByte(segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

void Console::PokeByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  State& s = *s_;
  const std::uint32_t a = Linear(segment, offset);
  if (a >= kBdaBase && a < kBdaBase + 256) {
    const std::uint32_t o = a - kBdaBase;
    if (o >= kTimer && o < kTimer + 4) return;  // the clock keeps the time
    s.bda[o] = value;
    // Setting the head to the tail is how programs empty the buffer.
    if (o >= kKeyHead && o < kKeyHead + 4) {
      // This test has to come before SyncKeyBuffer, which rewrites head and tail from the deque
      // and would undo the poke. With two keys held, head is 0x1E and tail 0x22; poking 0x22 into
      // the head empties the deque, and the sync then puts both at 0x1E. A poke that leaves them
      // unequal drops no key.
      const int head = s.bda[kKeyHead] | s.bda[kKeyHead + 1] << 8;
      const int tail = s.bda[kKeyTail] | s.bda[kKeyTail + 1] << 8;
      if (head == tail) s.keys.clear();
      SyncKeyBuffer();
    }
    // The range runs from the cursor positions through the cursor shape and active page to the
    // CRTC port word, which belongs here because it selects the video segment.
    if (o == kModeSelect || (o >= kCursorPos && o <= kCrtcPort + 1)) s.dirty = true;
    return;
  }
  std::uint8_t* video = nullptr;
  std::uint32_t o = 0;
  if (a >= kMonoBase && a < kMonoBase + kVideoSize) {
    video = s.mono.data();
    o = a - kMonoBase;
  } else if (a >= kColourBase && a < kColourBase + kVideoSize) {
    video = s.colour.data();
    o = a - kColourBase;
  }
  if (!video || video[o] == value) return;
  video[o] = value;
  // Both segments keep what is written, but just the one being shown makes the screen dirty.
  if (video == s.Video(VideoSegment())) {
    s.dirty = true;
    MaybePresent();
  }
}

void Console::PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  PokeByte(segment, offset, static_cast<std::uint8_t>(value));
  PokeByte(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t Console::InPort(std::uint16_t port) {
  State& s = *s_;
  switch (port) {
    case 0x3DA:
    case 0x3BA: {
      std::int64_t now = clock_.MonotonicMicros();
      // A loop waiting for the bit spins at most one scan line on a running clock, as on the PC.
      // A clock that stands still (a test's) is moved on a cycle once it has not moved over
      // more reads than a running clock could give within one microsecond, so the loop ends.
      if (now != s.last_status_us) {
        s.status_reads_unmoved = 0;
      } else if (++s.status_reads_unmoved >= kUnmovedReads) {
        s.status_reads_unmoved = 0;
        // Goes to the clock directly, as Console::Sleep would also check for requests to end and
        // try to draw on the way.
        clock_.Sleep(std::chrono::microseconds(32));
        now = clock_.MonotonicMicros();
      }
      s.last_status_us = now;
      const std::int64_t line = static_cast<std::int64_t>(static_cast<double>(now) * 1e-6 / kRetraceSeconds);
      std::uint8_t v = static_cast<std::uint8_t>(line & 1);
      if (line % kLinesPerFrame >= kLinesPerFrame - 2) v |= 0x08;
      MaybePresent();
      return v;
    }
    case 0x61:
      // Bit 4 is the memory refresh toggle that some delay loops count.
      s.refresh_toggle ^= 0x10;
      return static_cast<std::uint8_t>((s.port61 & 0x0F) | s.refresh_toggle);
    case 0x3D4:
    case 0x3B4:
      return s.crtc_index;
    case 0x3D5:
    case 0x3B5: {
      // Position as a cell number within the page: row 12, column 40 is 1000, or 0x03E8, so
      // register 0x0E reads 03 and register 0x0F reads E8.
      const int pos = CursorRow() * kColumns + CursorColumn();
      switch (s.crtc_index) {
        case 0x0A: return s.bda[kCursorStart];
        case 0x0B: return s.bda[kCursorEnd];
        case 0x0E: return static_cast<std::uint8_t>(pos >> 8);
        case 0x0F: return static_cast<std::uint8_t>(pos);
        default: return 0;
      }
    }
    default:
      return 0xFF;
  }
}

void Console::OutPort(std::uint16_t port, std::uint8_t value) {
  State& s = *s_;
  switch (port) {
    case 0x43:
      // The top two bits of the control byte select the channel, and 10 is channel 2. Resetting
      // the flag makes the next byte at port 42h the low half, whatever was sent before.
      if ((value & 0xC0) == 0x80) s.divisor_high_next = false;  // channel 2 reprogrammed
      break;
    case 0x42:
      // The divisor arrives as two bytes, low first. A9 then 04 gives 0x04A9, or 1193, which is a
      // tone of 1000 Hz. The pitch is taken up after the high byte, so no tone is logged for a
      // half-written divisor.
      if (s.divisor_high_next) {
        s.divisor = static_cast<std::uint16_t>((s.divisor & 0x00FF) | value << 8);
        s.divisor_high_next = false;
        if (s.speaker_on) {
          // A new pitch while sounding: the tone so far ends, the next begins.
          SpeakerOff();
          SpeakerOn();
        }
      } else {
        s.divisor = static_cast<std::uint16_t>((s.divisor & 0xFF00) | value);
        s.divisor_high_next = true;
      }
      break;
    case 0x61: {
      s.port61 = value;
      // The speaker sounds while bits 0 and 1 are both set. Acting on changes alone means that
      // writing the same state again does not cut one tone into two.
      const bool on = (value & 3) == 3;
      if (on && !s.speaker_on) SpeakerOn();
      else if (!on && s.speaker_on) SpeakerOff();
      break;
    }
    case 0x3D4:
    case 0x3B4:
      s.crtc_index = value;
      break;
    case 0x3D5:
    case 0x3B5:
      switch (s.crtc_index) {
        case 0x0A: s.bda[kCursorStart] = value & 0x3F; s.dirty = true; break;
        case 0x0B: s.bda[kCursorEnd] = value & 0x1F; s.dirty = true; break;
        case 0x0E: case 0x0F: {
          // The two halves come in separate writes, so each one keeps the other half of the
          // current position and moves the cursor at once.
          int pos = CursorRow() * kColumns + CursorColumn();
          if (s.crtc_index == 0x0E) pos = (pos & 0xFF) | value << 8;
          else pos = (pos & 0xFF00) | value;
          if (pos < kRows * kColumns) SetCursor(pos / kColumns, pos % kColumns);
          break;
        }
        default: break;
      }
      break;
    case 0x3D8:
      SetBlink((value & kBlinkBit) != 0);
      break;
    default:
      break;
  }
}

// The whole count is converted before rounding, so the rounding error does not grow with the
// number of cycles. Sleep also checks for requests to end, which a count of zero skips.
void Console::RetraceWait(std::uint64_t count) {
  if (count == 0) return;
  const double micros = static_cast<double>(count) * kRetraceSeconds * 1e6;
  Sleep(std::chrono::microseconds(static_cast<std::int64_t>(std::llround(micros))));
}

// The CRTC port word in the BIOS data decides which adapter is shown: 3B4 selects the monochrome
// segment and every other value the colour one.
std::uint16_t Console::VideoSegment() const {
  const std::uint16_t port = static_cast<std::uint16_t>(s_->bda[kCrtcPort] | s_->bda[kCrtcPort + 1] << 8);
  return port == 0x3B4 ? kMonoSegment : kColourSegment;
}

// ---------------------------------------------------------------------------------------------
// Cells of the shown page.

std::uint8_t* Console::ShownPage() {
  State& s = *s_;
  std::uint32_t offset = static_cast<std::uint32_t>(s.bda[kPageOffset] | s.bda[kPageOffset + 1] << 8);
  // Programs can poke the page offset, so a page that would run past video memory falls back to
  // offset 0. Page 7 still fits: 28672 + 4000 is 32672, below 32768.
  if (offset + kScreenBytes > kVideoSize) offset = 0;
  return s.Video(VideoSegment()) + offset;
}

const std::uint8_t* Console::ShownPage() const { return const_cast<Console*>(this)->ShownPage(); }

Cell Console::cell(int row, int column) const {
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return Cell{};
  const std::uint8_t* p = ShownPage() + (row * kColumns + column) * 2;
  return Cell{p[0], p[1]};
}

// Marks the screen dirty without drawing, so that callers can change several cells and call
// MaybePresent once at the end. An unchanged cell does not cause a redraw.
void Console::PutCell(int row, int column, Cell c) {
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return;
  std::uint8_t* p = ShownPage() + (row * kColumns + column) * 2;
  if (p[0] == c.ch && p[1] == c.attr) return;
  p[0] = c.ch;
  p[1] = c.attr;
  s_->dirty = true;
}

void Console::SetCell(int row, int column, Cell c) {
  PutCell(row, column, c);
  MaybePresent();
}

// Returns the raw bytes, NULs and trailing blanks included; ScreenView::trimmed_row is the form
// that cleans them up. A row off the screen reads as 80 blanks.
std::string Console::row_text(int row) const {
  std::string text(kColumns, ' ');
  if (row < 0 || row >= kRows) return text;
  const std::uint8_t* p = ShownPage() + row * kColumns * 2;
  for (int c = 0; c < kColumns; ++c) text[c] = static_cast<char>(p[c * 2]);
  return text;
}

// ---------------------------------------------------------------------------------------------
// BIOS video services.

int Console::Page() const { return s_->bda[kActivePage] & 7; }

// Each page has its own cursor, column byte first: page 2 uses 0x54 and 0x55. Moving the cursor
// cancels a pending wrap, so code that wants the wrap must set the flag after the last SetCursor.
void Console::SetCursor(int row, int column) {
  State& s = *s_;
  row = std::clamp(row, 0, kRows - 1);
  column = std::clamp(column, 0, kColumns - 1);
  s.bda[kCursorPos + Page() * 2] = static_cast<std::uint8_t>(column);
  s.bda[kCursorPos + Page() * 2 + 1] = static_cast<std::uint8_t>(row);
  s.wrap_pending = false;
  s.dirty = true;
}

int Console::CursorRow() const {
  // The byte may have been poked to a value off the screen, and callers use the result to address
  // cells.
  return std::min<int>(s_->bda[kCursorPos + Page() * 2 + 1], kRows - 1);
}

int Console::CursorColumn() const {
  return std::min<int>(s_->bda[kCursorPos + Page() * 2], kColumns - 1);
}

void Console::SetCursorShape(int start_line, int end_line) {
  // The mask keeps bit 5 besides the five scan line bits: that is the bit ShowCursor sets to hide
  // the cursor.
  s_->bda[kCursorStart] = static_cast<std::uint8_t>(start_line & 0x3F);
  s_->bda[kCursorEnd] = static_cast<std::uint8_t>(end_line & 0x1F);
  s_->dirty = true;
}

void Console::GetCursorShape(int& start_line, int& end_line) const {
  start_line = s_->bda[kCursorStart];
  end_line = s_->bda[kCursorEnd];
}

void Console::ShowCursor(bool visible) {
  if (visible) s_->bda[kCursorStart] &= static_cast<std::uint8_t>(~0x20);
  else s_->bda[kCursorStart] |= 0x20;
  s_->dirty = true;
}

// Positive lines move the window up, negative ones down, and 0 blanks it. The window is cut to the
// screen first, and one that ends up empty changes nothing.
void Console::Scroll(int lines, int top, int left, int bottom, int right, std::uint8_t attr) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kColumns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // A move by the full height or more leaves no row to keep, so it is turned into the blanking
  // case; the loops below then need no further bounds.
  if (lines >= height || -lines >= height) lines = 0;
  if (top == 0 && bottom == kRows - 1 && left == 0 && right == kColumns - 1 && lines > 0) {
    // The backend has to see the rows before the copying below overwrites them, since View points
    // into live video memory.
    backend_->ScrollingAway(View(), lines);
    ++s_->scrolls;
  }
  std::uint8_t* page = ShownPage();
  auto row_ptr = [page](int r, int c) { return page + (r * kColumns + c) * 2; };
  const std::size_t width_bytes = static_cast<std::size_t>(right - left + 1) * 2;
  if (lines > 0) {
    // Rows are copied in the direction that reads each one before it is overwritten: from the top
    // when moving up, from the bottom when moving down.
    for (int r = top; r + lines <= bottom; ++r)
      std::copy_n(row_ptr(r + lines, left), width_bytes, row_ptr(r, left));
  } else if (lines < 0) {
    for (int r = bottom; r + lines >= top; --r)
      std::copy_n(row_ptr(r + lines, left), width_bytes, row_ptr(r, left));
  }
  int clear_from = top, clear_to = bottom;
  // The rows left free are blanked: up by 2 with bottom 24 clears rows 23 and 24, down by 2 with
  // top 5 clears rows 5 and 6.
  if (lines > 0) clear_from = bottom - lines + 1;
  if (lines < 0) clear_to = top - lines - 1;
  for (int r = clear_from; r <= clear_to; ++r) {
    for (int c = left; c <= right; ++c) {
      std::uint8_t* p = row_ptr(r, c);
      p[0] = ' ';
      p[1] = attr;
    }
  }
  s_->dirty = true;
  MaybePresent();
}

void Console::SetBlink(bool blink) {
  if (blink) s_->bda[kModeSelect] |= kBlinkBit;
  else s_->bda[kModeSelect] &= static_cast<std::uint8_t>(~kBlinkBit);
  s_->dirty = true;
}

void Console::SetActivePage(int page) {
  State& s = *s_;
  page &= 7;
  s.bda[kActivePage] = static_cast<std::uint8_t>(page);
  const int offset = page * 4096;
  s.bda[kPageOffset] = static_cast<std::uint8_t>(offset);
  s.bda[kPageOffset + 1] = static_cast<std::uint8_t>(offset >> 8);
  s.wrap_pending = false;
  s.dirty = true;
  MaybePresent();
}

// ---------------------------------------------------------------------------------------------
// BASIC-style output.

void Console::Color(int foreground, int background) {
  // A negative argument leaves its half of the attribute alone. Foregrounds 16 to 31 set the blink
  // bit, so Color(30, 1) gives 0x9E: blink 0x80, background 0x10, foreground 0x0E.
  State& s = *s_;
  std::uint8_t a = s.attr;
  if (foreground >= 0) {
    a = static_cast<std::uint8_t>((a & 0x70) | ((foreground & 16) << 3) | (foreground & 15));
  }
  if (background >= 0) {
    // Bit 7 is kept by this mask, so a background below 8 does not undo the blink chosen through
    // the foreground.
    a = static_cast<std::uint8_t>((a & 0x8F) | ((background & 7) << 4));
    // A background of 8-15 sets bit 7: blinking, or bright once blink is off.
    if (background & 8) a |= 0x80;
  }
  s.attr = a;
}

std::uint8_t Console::attribute() const { return s_->attr; }

void Console::SetAttribute(std::uint8_t attr) { s_->attr = attr; }

void Console::Locate(int row, int column) { SetCursor(row - 1, column - 1); }

int Console::CsrLin() const { return CursorRow() + 1; }

int Console::Pos() const { return CursorColumn() + 1; }

// On the last row the screen scrolls and the cursor stays there; the new row is filled with the
// current attribute.
void Console::NewLine() {
  State& s = *s_;
  s.wrap_pending = false;
  const int row = CursorRow();
  if (row < kRows - 1) {
    SetCursor(row + 1, 0);
  } else {
    Scroll(1, 0, 0, kRows - 1, kColumns - 1, s.attr);
    SetCursor(row, 0);
  }
}

// A full row of 80 characters followed by a line end moves down one row, not two, because the
// cursor waits in the last column and NewLine cancels the pending wrap.
void Console::PutGlyph(std::uint8_t ch) {
  State& s = *s_;
  if (s.wrap_pending) NewLine();
  const int row = CursorRow(), column = CursorColumn();
  PutCell(row, column, Cell{ch, s.attr});
  if (column == kColumns - 1) {
    s.wrap_pending = true;  // as BASIC: the wrap waits for the next character
  } else {
    SetCursor(row, column + 1);
  }
}

void Console::Print(std::string_view cp437) {
  State& s = *s_;
  for (char c : cp437) {
    const auto b = static_cast<std::uint8_t>(c);
    // The flag outlives the call, so a CR at the end of one Print and an LF at the start of the
    // next still make one line end.
    const bool after_cr = s.after_cr;
    s.after_cr = false;
    switch (b) {
      case '\r':
        NewLine();
        s.after_cr = true;
        break;
      case '\n':
        if (!after_cr) NewLine();
        break;
      case 7:
        Beep();
        break;
      case 8:
        s.wrap_pending = false;
        // Moves left without erasing and stops at column 0, so it does not climb to the row above.
        if (CursorColumn() > 0) SetCursor(CursorRow(), CursorColumn() - 1);
        break;
      case '\t':
        // Writes at least one blank, so a tab at column 8 goes to 16. From column 72 it fills up
        // to 79 and the wrap test ends the loop; without that test the blanks would run on into
        // the next row.
        do PutGlyph(' ');
        while (!s.wrap_pending && CursorColumn() % 8 != 0);
        break;
      default:
        PutGlyph(b);
        break;
    }
  }
  MaybePresent();
}

void Console::PrintLine(std::string_view cp437) {
  Print(cp437);
  NewLine();
  // Print leaves the flag set when its text ends in CR, or is empty after an earlier CR. Clearing
  // it makes an LF printed next count as a line of its own.
  s_->after_cr = false;
  MaybePresent();
}

void Console::Cls() {
  State& s = *s_;
  std::uint8_t* page = ShownPage();
  for (int i = 0; i < kRows * kColumns; ++i) {
    page[i * 2] = ' ';
    page[i * 2 + 1] = s.attr;
  }
  SetCursor(0, 0);
  s.dirty = true;
  MaybePresent();
}

// The cursor and the current attribute stay as they are, and control codes are stored as
// characters, not acted on.
void Console::WriteAt(int row, int column, std::string_view cp437, std::uint8_t attr) {
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return;
  // As a write into video memory: past the row's end it goes on in the next row, and stops at
  // the end of the screen.
  int at = row * kColumns + column;
  for (char c : cp437) {
    if (at >= kRows * kColumns) break;
    PutCell(at / kColumns, at % kColumns, Cell{static_cast<std::uint8_t>(c), attr});
    ++at;
  }
  MaybePresent();
}

// ---------------------------------------------------------------------------------------------
// Keyboard.

void Console::SyncKeyBuffer() {
  State& s = *s_;
  // The buffer as the BIOS keeps it, for programs that look at it: head fixed, the keys after.
  std::size_t n = std::min(s.keys.size(), kKeyCapacity);
  // Rewrites all sixteen slots, character before scan code, so keys already read leave zeros
  // behind.
  for (std::size_t i = 0; i < kKeyCapacity; ++i) {
    const Key k = i < n ? s.keys[i] : Key{};
    s.bda[kKeyBuffer + i * 2] = k.ch;
    s.bda[kKeyBuffer + i * 2 + 1] = k.scan;
  }
  s.bda[kKeyHead] = kKeyBuffer;
  s.bda[kKeyHead + 1] = 0;
  // Three keys put the tail at 0x24. With all sixteen held it is 0x3E and is not wrapped round to
  // the start, so a full buffer still differs from an empty one, where tail equals head.
  s.bda[kKeyTail] = static_cast<std::uint8_t>(kKeyBuffer + n * 2);
  s.bda[kKeyTail + 1] = 0;
}

void Console::PushKey(Key k) {
  State& s = *s_;
  if (k == kNoKey) return;
  if (s.keys.size() >= kKeyCapacity) {
    // A full buffer drops the key, as the BIOS did (it beeped).
    return;
  }
  // Insert toggles its flag. The character test leaves out the keypad's 0, which shares the scan
  // code but carries a digit. A key dropped by the full buffer above does not toggle anything.
  if (k.scan == 0x52 && (k.ch == 0 || k.ch == 0xE0)) s.bda[kShiftFlags] ^= kInsertBit;
  s.keys.push_back(k);
  SyncKeyBuffer();
}

void Console::CheckSignals(bool key_wait) {
  State& s = *s_;
  const int seen = backend_->signals_seen();
  // A program that ends at its next call ends at this one, and at every key wait after it: a
  // dialog on the way out never waits for an answer. The way out itself still draws and pauses
  // (a rewrite's progress window), so that it runs to its end and leaves its files whole.
  if (seen > 0 && EndsAtNextCall()) {
    if (s.ending && !key_wait) return;
    TakeEndRequestAtKeyCall();
    s.ending = true;
    throw Interrupted(EndSignals::first_signal());
  }
  if (seen <= s.signals_handled) return;
  // Recorded before the throw below, so the same request is not raised again by calls made while
  // the program unwinds.
  s.signals_handled = seen;
  // The first request to end reaches the program as Esc, so it ends its own way; a second one
  // ends it from here.
  if (seen >= 2) throw Interrupted(EndSignals::first_signal());
  PushKey(keys::kEsc);
}

bool Console::interrupted() const { return backend_->signals_seen() > 0; }

// Returns whether a key is buffered, waiting for one from the backend if none is. No timeout means
// wait without end, and zero means poll. A poll draws at the limited rate, so that a loop of polls
// does not redraw each time.
bool Console::WaitForKey(std::optional<std::chrono::milliseconds> timeout) {
  State& s = *s_;
  // Comes before the wait, so an Esc queued for a request to end answers it at once.
  CheckSignals(true);
  CloseImplicitSound();
  const bool poll = timeout && timeout->count() == 0;
  if (poll) MaybePresent();
  else Present();
  backend_->KeyWaitStarts(View(), poll);
  if (!s.keys.empty()) return true;
  if (auto k = backend_->WaitKey(timeout)) PushKey(*k);
  // A request can arrive during the wait itself; this second check turns it into a key or a throw
  // before the result is worked out.
  CheckSignals(true);
  return !s.keys.empty();
}

bool Console::KeyWait(std::chrono::milliseconds timeout) {
  // A negative timeout is raised to zero, so that it is treated as a poll.
  return WaitForKey(std::max(timeout, std::chrono::milliseconds(0)));
}

bool Console::TimedKeyWait(std::chrono::milliseconds wait) {
  // With delays off the wait becomes a poll, so a key that is already there is still noticed.
  return KeyWait(clock_.delays_off() ? std::chrono::milliseconds(0) : wait);
}

// Looks at the buffer alone and does not ask the backend for input, which WaitForKey does.
bool Console::KeyAvailable() const { return !s_->keys.empty(); }

Key Console::ReadKey() {
  State& s = *s_;
  while (s.keys.empty()) WaitForKey(std::nullopt);
  const Key k = s.keys.front();
  s.keys.pop_front();
  SyncKeyBuffer();
  return k;
}

std::optional<Key> Console::Inkey() {
  if (!KeyWait(kInkeyWait)) return std::nullopt;
  // Does not block, since KeyWait returned true and so a key is buffered.
  return ReadKey();
}

void Console::FlushKeys() {
  s_->keys.clear();
  SyncKeyBuffer();
}

std::uint8_t Console::ShiftFlags() const { return s_->bda[kShiftFlags]; }

std::string Console::LineInput(std::size_t max_length) {
  State& s = *s_;
  // The cell each character went into and the scroll count at that time; one entry for each
  // character of the text.
  struct Typed {
    int row, column;
    std::uint64_t scrolls;
  };
  std::string text;
  std::vector<Typed> where;
  auto erase_last = [&] {
    const Typed t = where.back();
    where.pop_back();
    text.pop_back();
    // A character typed on row 24 and followed by one scroll now stands on row 23, so the scrolls
    // since then are subtracted before erasing.
    const auto moved = static_cast<std::int64_t>(s.scrolls - t.scrolls);
    const std::int64_t row = t.row - moved;
    if (row < 0) return;  // scrolled off the top: nothing left to erase
    PutCell(static_cast<int>(row), t.column, Cell{' ', s.attr});
    SetCursor(static_cast<int>(row), t.column);
  };
  for (;;) {
    const Key k = ReadKey();
    if (k.ch == 13) break;
    if (k.ch == 8) {
      if (!text.empty()) erase_last();
      continue;
    }
    if (k.ch == 27) {
      // Esc starts the answer over, as BASIC's line editor did.
      while (!text.empty()) erase_last();
      continue;
    }
    if (k.extended() || k.ch < 32) continue;
    if (text.size() >= max_length) continue;
    // The pending wrap is carried out before the position is noted; otherwise PutGlyph would wrap
    // afterwards and the entry would name the last column of the previous row.
    if (s.wrap_pending) NewLine();
    where.push_back(Typed{CursorRow(), CursorColumn(), s.scrolls});
    text += static_cast<char>(k.ch);
    PutGlyph(k.ch);
    MaybePresent();
  }
  NewLine();
  s.after_cr = false;
  Present();
  return text;
}

// ---------------------------------------------------------------------------------------------
// Speaker.

void Console::OpenCall(bool implicit) {
  // A call groups tones for the log and rings the bell at most once, which is why rang is cleared
  // here.
  State& s = *s_;
  ++s.call;
  s.call_open = true;
  s.implicit_call = implicit;
  s.rang = false;
}

// An implicit call is one opened by a tone or the speaker port outside BeginSound. It lasts until
// a key wait finds the speaker off, so tones between two key waits share one bell.
void Console::CloseImplicitSound() {
  State& s = *s_;
  if (s.call_open && s.implicit_call && s.sound_depth == 0 && !s.speaker_on) s.call_open = false;
}

void Console::BeginSound() {
  State& s = *s_;
  // Calls nest and the outermost one opens the group, so a Beep between BeginSound and EndSound
  // adds to it without a second bell.
  if (s.sound_depth++ == 0) OpenCall(false);
}

void Console::EndSound() {
  State& s = *s_;
  // An EndSound without its BeginSound is ignored, so the depth does not go below zero.
  if (s.sound_depth == 0) return;
  if (--s.sound_depth == 0) s.call_open = false;
}

void Console::LogTone(int hz, int ticks) {
  State& s = *s_;
  if (!s.call_open) OpenCall(true);
  // The word struct is needed because the method Tone hides the type of the same name inside the
  // class.
  const struct Tone t{hz, ticks, s.call};
  backend_->ToneLogged(t);
  if (hz > 0 && !s.rang) {
    s.rang = true;
    backend_->Bell();
  }
}

void Console::Tone(int hz, int ticks) {
  if (ticks < 0) ticks = 0;
  LogTone(hz > 0 ? hz : 0, ticks);
  // Ticks run at about 18.2 a second, so 5 ticks wait about 275 ms. The tone is logged before the
  // wait and stays logged if Sleep throws.
  Sleep(std::chrono::microseconds(static_cast<std::int64_t>(std::llround(ticks * 1e6 / kTicksPerSecond))));
}

void Console::Silence(int ticks) { Tone(0, ticks); }

void Console::Beep() {
  BeginSound();
  Tone(800, 5);  // BASIC's BEEP, a quarter of a second in whole ticks
  EndSound();
}

void Console::SpeakerOn() {
  State& s = *s_;
  s.speaker_on = true;
  // A divisor of 0 counts as 65536, as on the timer chip, and gives 18 Hz. The pitch is stored now
  // because the divisor may have changed by the time SpeakerOff logs the tone.
  s.speaker_hz = static_cast<int>(std::lround(kPitHz / (s.divisor ? s.divisor : 65536)));
  s.speaker_since_us = clock_.MonotonicMicros();
  if (!s.call_open) OpenCall(true);
  // The bell rings at the start, while the tone is logged at the end, when its length is known;
  // the flag keeps LogTone from ringing again for it.
  if (!s.rang) {
    s.rang = true;
    backend_->Bell();
  }
}

void Console::SpeakerOff() {
  State& s = *s_;
  s.speaker_on = false;
  const std::int64_t us = clock_.MonotonicMicros() - s.speaker_since_us;
  // The elapsed time is rounded to whole ticks: half a second is 9.1 ticks and is logged as 9.
  LogTone(s.speaker_hz, static_cast<int>(std::lround(static_cast<double>(us) * 1e-6 * kTicksPerSecond)));
}

// ---------------------------------------------------------------------------------------------
// Time and presentation.

void Console::Sleep(std::chrono::microseconds d) {
  CheckSignals();
  if (d.count() >= kFlushingWaitMicros) Present();
  else MaybePresent();
  clock_.Sleep(d);
}

ScreenView Console::View() const {
  const State& s = *s_;
  ScreenView v;
  // Points into video memory and copies nothing, so the view shows later writes too and must not
  // outlive the console.
  v.cells = ShownPage();
  v.cursor_row = CursorRow();
  v.cursor_column = CursorColumn();
  v.cursor_visible = (s.bda[kCursorStart] & 0x20) == 0;
  v.shape_start = s.bda[kCursorStart] & 0x1F;
  v.shape_end = s.bda[kCursorEnd] & 0x1F;
  v.blink = (s.bda[kModeSelect] & kBlinkBit) != 0;
  return v;
}

// Draws even if nothing is marked dirty and does not check for requests to end, so Shutdown can
// call it without being interrupted that way.
void Console::Present() {
  State& s = *s_;
  if (s.shut_down || !backend_->draws()) return;
  backend_->Present(View());
  s.last_present_us = clock_.MonotonicMicros();
  s.dirty = false;
}

void Console::MaybePresent() {
  State& s = *s_;
  if (!s.dirty || s.shut_down || !backend_->draws()) return;
  // Too soon after the last drawing: the screen stays dirty, and a later MaybePresent or Present
  // shows the change.
  if (clock_.MonotonicMicros() - s.last_present_us < kFlushMicros) return;
  Present();
  // Lets a program that draws without waiting for keys be ended; the methods that draw through
  // here can therefore throw Interrupted after their write is done.
  CheckSignals();
}

void Console::Flush() { Present(); }

void Console::SetFullScreen(bool on) {
  State& s = *s_;
  if (s.full_screen == on) return;
  s.full_screen = on;
  backend_->SetFullScreen(on);
  s.dirty = true;
}

// Replaces the earlier message, whereas AddExitWarning collects its lines; Shutdown puts the
// warnings first.
void Console::SetExitMessage(std::string cp437_line) { s_->exit_message = std::move(cp437_line); }

void Console::AddExitWarning(std::string cp437_line) {
  std::string& warnings = s_->exit_warnings;
  if (!warnings.empty()) warnings += '\n';
  warnings += cp437_line;
}

void Console::Suspend() {
  // Shows pending writes while the backend still has the terminal.
  Present();
  backend_->Suspend();
}

void Console::Resume() {
  backend_->Resume();
  s_->dirty = true;
  Present();
}

void Console::Shutdown() {
  State& s = *s_;
  if (s.shut_down) return;
  // Ends a tone still sounding, so that it is logged while the backend is running.
  if (s.speaker_on) SpeakerOff();
  Present();
  // Set after Present, which does nothing once it is true, and before the backend's Shutdown, so
  // that the destructor does not try again if that throws.
  s.shut_down = true;
  std::string message = s.exit_warnings;
  if (!message.empty() && !s.exit_message.empty()) message += '\n';
  backend_->Shutdown(View(), message + s.exit_message);
}

// ---------------------------------------------------------------------------------------------

std::string ScreenView::trimmed_row(int row) const {
  std::string text(Console::kColumns, ' ');
  for (int c = 0; c < Console::kColumns; ++c) {
    const std::uint8_t ch = cells[(row * Console::kColumns + c) * 2];
    text[c] = static_cast<char>(ch == 0 ? ' ' : ch);
  }
  // In a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool DumbTerminal() {
  const char* term = std::getenv("TERM");
  return isatty(1) && term != nullptr && std::string_view(term) == "dumb";
}

std::unique_ptr<Console> MakeProcessConsole(Clock& clock) {
  // The terminal backend needs stdout to be a terminal that is not dumb; redirected output and
  // dumb terminals get the plain backend with its signal catching on.
  if (isatty(1) && !DumbTerminal()) return std::make_unique<Console>(MakeTerminalBackend(clock, 0, 1, 2), clock);
  return std::make_unique<Console>(MakePlainBackend(clock, 0, 1, true), clock);
}

std::unique_ptr<Console> MakePlainConsole(Clock& clock, int in_fd, int out_fd) {
  // Signal catching stays at its default of off here, so the host process keeps its own handling.
  return std::make_unique<Console>(MakePlainBackend(clock, in_fd, out_fd), clock);
}

std::unique_ptr<Console> MakeHeadlessConsole(Clock& clock, Headless*& control) {
  return std::make_unique<Console>(MakeHeadlessBackend(clock, control), clock);
}

}  // namespace platform::console
