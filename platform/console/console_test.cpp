#include "platform/console/console.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace platform::console {
namespace {

using std::chrono::milliseconds;

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() : clock_(DateTime{1994, 4, 3, 14, 5, 0, 0, 0}), con_(MakeHeadlessConsole(clock_, screen_)) {}

  std::string Row(int r) {
    std::string t = con_->row_text(r);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }

  FixedClock clock_;
  Headless* screen_ = nullptr;
  std::unique_ptr<Console> con_;
};

TEST_F(ConsoleTest, BiosDataAndRomOfAVgaColourPc) {
  Console& c = *con_;
  EXPECT_EQ(c.PeekWord(0x40, 0x63), 0x3D4);
  EXPECT_EQ(c.PeekByte(0x40, 0x63), 0xD4);
  EXPECT_EQ(c.PeekByte(0x40, 0x49), 3);
  EXPECT_EQ(c.PeekWord(0x40, 0x4A), 80);
  EXPECT_EQ(c.PeekWord(0x40, 0x4C), 4096);
  EXPECT_EQ(c.PeekByte(0x40, 0x84), 24);
  EXPECT_EQ(c.PeekWord(0x40, 0x85), 16);
  EXPECT_TRUE(c.PeekByte(0x40, 0x96) & 0x10);
  EXPECT_EQ(c.PeekByte(0x40, 0x17), 0);
  EXPECT_EQ(c.PeekByte(0x40, 0x62), 0);
  EXPECT_EQ(c.PeekByte(0xF000, 0xFFFE), 0xFC);
  std::string date;
  for (int i = 0; i < 8; ++i) date += static_cast<char>(c.PeekByte(0xF000, static_cast<std::uint16_t>(0xFFF5 + i)));
  EXPECT_EQ(date, "06/10/92");
  // The same bytes through another segment:offset pair.
  EXPECT_EQ(c.PeekByte(0, 0x463), 0xD4);
  EXPECT_EQ(c.PeekByte(0xFFFF, 0x000E), 0xFC);
  // The timer count follows the clock: 14:05:00 is 924,026 ticks after midnight.
  EXPECT_EQ(c.PeekWord(0x40, 0x6C) | static_cast<std::uint32_t>(c.PeekWord(0x40, 0x6E)) << 16,
            clock_.TicksSinceMidnight());
  EXPECT_EQ(c.VideoSegment(), 0xB800);
}

TEST_F(ConsoleTest, AccessOutsideTheMemoryReadsZeroAndIgnoresWrites) {
  Console& c = *con_;
  c.PokeByte(0x1000, 0, 0x55);  // ordinary memory: not there
  EXPECT_EQ(c.PeekByte(0x1000, 0), 0);
  c.PokeByte(0xF000, 0xFFFE, 0);  // ROM
  EXPECT_EQ(c.PeekByte(0xF000, 0xFFFE), 0xFC);
  c.PokeByte(0xB800, 0x7FFF, 0x1E);  // last byte of the colour segment
  EXPECT_EQ(c.PeekByte(0xB800, 0x7FFF), 0x1E);
  c.PokeByte(0xB800, 0x8000, 0x1E);  // one past it: no memory there (C000h is an adapter ROM)
  EXPECT_EQ(c.PeekByte(0xB800, 0x8000), 0);
  c.PokeWord(0xB000, 0x7FFF, 0xABCD);  // a word across the end of the mono segment
  EXPECT_EQ(c.PeekByte(0xB000, 0x7FFF), 0xCD);
  EXPECT_EQ(c.PeekWord(0xB000, 0x7FFF), 0xABCD);  // its high byte landed at B800:0000
  c.SetCell(25, 0, Cell{'x', 7});
  c.SetCell(-1, 0, Cell{'x', 7});
  c.SetCell(0, 80, Cell{'x', 7});
  EXPECT_EQ(c.cell(99, 99), Cell{});
  c.WriteAt(24, 75, "0123456789", 0x1F);  // stops at the end of the screen
  EXPECT_EQ(Row(24), std::string(75, ' ') + "01234");
}

TEST_F(ConsoleTest, TheDisplayShowsTheSegmentTheCrtcPortSelects) {
  Console& c = *con_;
  c.PokeWord(0xB800, 0, 0x1F41);  // 'A' white on blue
  c.PokeWord(0xB000, 0, 0x0742);  // 'B' on the mono segment
  EXPECT_EQ(c.cell(0, 0), (Cell{'A', 0x1F}));
  c.PokeWord(0x40, 0x63, 0x3B4);
  EXPECT_EQ(c.VideoSegment(), 0xB000);
  EXPECT_EQ(c.cell(0, 0), (Cell{'B', 0x07}));
  c.PokeWord(0x40, 0x63, 0x3D4);
  // Cells of the display are the segment's bytes, row by row.
  c.SetCell(1, 2, Cell{'Z', 0x4E});
  EXPECT_EQ(c.PeekWord(0xB800, (80 + 2) * 2), 0x4E5A);
}

TEST_F(ConsoleTest, StatusPortToggleOncePerScanLine) {
  Console& c = *con_;
  // One retrace cycle is 1/31469 s: the bit changes as the clock passes each scan line.
  const std::uint8_t first = c.InPort(0x3DA) & 1;
  clock_.Advance(std::chrono::microseconds(32));
  const std::uint8_t second = c.InPort(0x3DA) & 1;
  EXPECT_NE(first, second);
  // A loop that waits for the bit on a clock that stands still still ends: the reads move it.
  int reads = 0;
  const std::uint8_t now = c.InPort(0x3DA) & 1;
  while ((c.InPort(0x3DA) & 1) == now && reads < 100000) ++reads;
  EXPECT_LT(reads, 1000);
  EXPECT_EQ(c.InPort(0x3BA) & 0xF6, 0);
  // RetraceWait is a timed sleep of whole cycles: 31469 of them are one second.
  const std::int64_t before = clock_.MonotonicMicros();
  c.RetraceWait(31469);
  EXPECT_EQ(clock_.MonotonicMicros() - before, 1'000'000);
  c.RetraceWait(0);
  EXPECT_EQ(clock_.MonotonicMicros() - before, 1'000'000);
}

TEST_F(ConsoleTest, PrintWrapsAtColumn80AndScrollsAtRow25) {
  Console& c = *con_;
  c.Print(std::string(80, 'a'));
  // The 80th character leaves the wrap for the next one, so a line of exactly 80 and its line
  // end make one line.
  EXPECT_EQ(c.CsrLin(), 1);
  c.Print("\r");
  EXPECT_EQ(c.CsrLin(), 2);
  EXPECT_EQ(c.Pos(), 1);
  c.Print(std::string(85, 'b'));
  EXPECT_EQ(Row(1), std::string(80, 'b'));
  EXPECT_EQ(Row(2), "bbbbb");
  EXPECT_EQ(c.CsrLin(), 3);
  EXPECT_EQ(c.Pos(), 6);
  for (int i = 0; i < 23; ++i) c.PrintLine("line " + std::to_string(i));
  EXPECT_EQ(c.CsrLin(), 25);
  ASSERT_EQ(screen_->scrolled_lines().size(), 1u);
  EXPECT_EQ(screen_->scrolled_lines()[0], std::string(80, 'a'));
  EXPECT_EQ(Row(0), std::string(80, 'b'));
  EXPECT_EQ(Row(23), "line 22");
  EXPECT_EQ(Row(24), "");
  // Writing the last cell of the screen does not scroll until something follows.
  c.Locate(25, 80);
  c.Print("z");
  EXPECT_EQ(screen_->scrolled_lines().size(), 1u);
  c.Print("y");
  EXPECT_EQ(screen_->scrolled_lines().size(), 2u);
  EXPECT_EQ(Row(23), std::string(79, ' ') + "z");
  EXPECT_EQ(Row(24), "y");
}

TEST_F(ConsoleTest, PrintControlCodes) {
  Console& c = *con_;
  c.Print("ab\r\ncd\nef");  // CR LF is one line end, LF alone another
  EXPECT_EQ(Row(0), "ab");
  EXPECT_EQ(Row(1), "cd");
  EXPECT_EQ(Row(2), "ef");
  c.Print("\x08\x08X");  // BS moves back without erasing
  EXPECT_EQ(Row(2), "Xf");
  c.Locate(4, 1);
  c.Print("a\tb");
  EXPECT_EQ(Row(3), "a       b");
  c.Print("\x07");  // BEL beeps and shows nothing
  EXPECT_EQ(Row(3), "a       b");
  ASSERT_EQ(screen_->speaker_log().size(), 1u);
  EXPECT_EQ(screen_->speaker_log()[0].hz, 800);
  c.Locate(5, 1);
  c.Print("\x01\x1b\x7f");  // other control codes are the PC's glyphs
  EXPECT_EQ(Row(4), "\x01\x1b\x7f");
}

TEST_F(ConsoleTest, ColourLocateClsAndWriteAt) {
  Console& c = *con_;
  c.Color(14, 1);
  EXPECT_EQ(c.attribute(), 0x1E);
  c.Color(16 + 15);  // 16-31 blink; the background stays
  EXPECT_EQ(c.attribute(), 0x9F);
  c.Color(7, 0);
  EXPECT_EQ(c.attribute(), 0x07);
  c.Color(15, 4);
  c.Cls();
  EXPECT_EQ(c.cell(24, 79), (Cell{' ', 0x4F}));
  EXPECT_EQ(c.CsrLin(), 1);
  EXPECT_EQ(c.Pos(), 1);
  c.Locate(10, 20);
  EXPECT_EQ(c.CursorRow(), 9);
  EXPECT_EQ(c.CursorColumn(), 19);
  EXPECT_EQ(c.PeekByte(0x40, 0x50), 19);  // the BIOS keeps the cursor of page 0 there
  EXPECT_EQ(c.PeekByte(0x40, 0x51), 9);
  c.Print("hi");
  EXPECT_EQ(c.cell(9, 19), (Cell{'h', 0x4F}));
  c.WriteAt(0, 78, "xyz", 0x70);  // goes on into the next row; the cursor stays
  EXPECT_EQ(c.cell(0, 79), (Cell{'y', 0x70}));
  EXPECT_EQ(c.cell(1, 0), (Cell{'z', 0x70}));
  EXPECT_EQ(c.CsrLin(), 10);
  EXPECT_EQ(c.Pos(), 22);
  c.Locate(0, 99);  // out of range: the nearest cell
  EXPECT_EQ(c.CsrLin(), 1);
  EXPECT_EQ(c.Pos(), 80);
}

TEST_F(ConsoleTest, BiosScrollOfAWindowAndTheCursorShape) {
  Console& c = *con_;
  for (int r = 0; r < 5; ++r) c.WriteAt(r, 0, "row" + std::to_string(r), 0x07);
  c.Scroll(1, 1, 0, 3, 79, 0x17);  // a window: nothing leaves the screen
  EXPECT_EQ(Row(0), "row0");
  EXPECT_EQ(Row(1), "row2");
  EXPECT_EQ(Row(2), "row3");
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(c.cell(3, 5).attr, 0x17);
  EXPECT_EQ(Row(4), "row4");
  c.Scroll(-2, 0, 0, 4, 79, 0x07);
  EXPECT_EQ(Row(0), "");
  EXPECT_EQ(Row(2), "row0");
  c.Scroll(0, 0, 0, 24, 79, 0x07);  // 0 clears
  EXPECT_EQ(Row(2), "");
  EXPECT_TRUE(screen_->scrolled_lines().empty());
  c.SetCursorShape(0, 7);
  int start, end;
  c.GetCursorShape(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 7);
  c.ShowCursor(false);
  EXPECT_EQ(c.PeekByte(0x40, 0x61), 0x20);
  c.ShowCursor(true);
  EXPECT_EQ(c.PeekByte(0x40, 0x61), 0);
  c.SetBlink(false);
  EXPECT_EQ(c.PeekByte(0x40, 0x65) & 0x20, 0);
}

TEST_F(ConsoleTest, VideoPagesEachWithItsCursor) {
  Console& c = *con_;
  c.Locate(3, 4);
  c.Print("zero");
  c.SetActivePage(1);
  EXPECT_EQ(c.PeekWord(0x40, 0x4E), 4096);
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(c.CsrLin(), 1);
  c.Print("one");
  EXPECT_EQ(c.PeekByte(0xB800, 4096), 'o');
  EXPECT_EQ(c.PeekByte(0x40, 0x52), 3);  // page 1's cursor
  c.SetActivePage(0);
  EXPECT_EQ(Row(2), "   zero");
  EXPECT_EQ(c.CsrLin(), 3);
  EXPECT_EQ(c.Pos(), 8);
}

TEST_F(ConsoleTest, KeysEnterTheBufferOnlyInTheKeyWait) {
  Console& c = *con_;
  screen_->ScriptText("ab");
  EXPECT_FALSE(c.KeyAvailable());  // a status check sees the buffer only
  c.FlushKeys();                   // and a flush empties only the buffer
  EXPECT_TRUE(c.KeyWait(milliseconds(50)));
  EXPECT_TRUE(c.KeyAvailable());
  EXPECT_EQ(c.ReadKey(), keys::Char('a'));
  EXPECT_FALSE(c.KeyAvailable());
  EXPECT_EQ(c.ReadKey(), keys::Char('b'));  // ReadKey waits itself
  // Type-ahead already in the buffer is what a flush discards.
  c.PushKey(keys::Char('x'));
  c.PushKey(keys::kEsc);
  EXPECT_EQ(c.PeekWord(0x40, 0x1C) - c.PeekWord(0x40, 0x1A), 4);  // two keys, as the BIOS shows
  c.FlushKeys();
  EXPECT_FALSE(c.KeyAvailable());
  EXPECT_EQ(c.PeekWord(0x40, 0x1C), c.PeekWord(0x40, 0x1A));
  // kNoKey is a wait that finds nothing, and it takes its time.
  screen_->Script({kNoKey, keys::kEnter});
  const std::int64_t before = clock_.MonotonicMicros();
  EXPECT_FALSE(c.KeyWait(milliseconds(40)));
  EXPECT_EQ(clock_.MonotonicMicros() - before, 40'000);
  EXPECT_FALSE(c.KeyAvailable());
}

TEST_F(ConsoleTest, InkeyAndTheEndOfTheScript) {
  Console& c = *con_;
  screen_->Script({kNoKey, keys::F(1)});
  EXPECT_FALSE(c.Inkey().has_value());
  EXPECT_EQ(c.Inkey(), keys::F(1));
  EXPECT_FALSE(c.Inkey().has_value());  // an empty script: a poll finds none
  EXPECT_THROW(c.ReadKey(), NoMoreInput);  // a wait without end fails instead of hanging
  int asked = 0;
  screen_->OnIdle([&asked]() -> std::optional<Key> {
    if (++asked == 1) return keys::kEsc;
    return std::nullopt;
  });
  EXPECT_EQ(c.ReadKey(), keys::kEsc);
  EXPECT_THROW(c.ReadKey(), NoMoreInput);
}

// A message's timed wait stands its time unless a key comes first; with delays off it only
// looks for a key, which it still takes.
TEST_F(ConsoleTest, ATimedKeyWaitStandsItsTimeUnlessDelaysAreOff) {
  Console& c = *con_;
  screen_->Script({kNoKey, keys::kEnter, kNoKey, keys::kEsc});
  const std::int64_t start = clock_.MonotonicMicros();
  EXPECT_FALSE(c.TimedKeyWait(milliseconds(3000)));
  EXPECT_EQ(clock_.MonotonicMicros() - start, 3'000'000);
  EXPECT_TRUE(c.TimedKeyWait(milliseconds(3000)));
  EXPECT_EQ(c.ReadKey(), keys::kEnter);
  clock_.SetDelaysOff(true);
  const std::int64_t off = clock_.MonotonicMicros();
  EXPECT_FALSE(c.TimedKeyWait(milliseconds(3000)));
  EXPECT_TRUE(c.TimedKeyWait(milliseconds(3000)));
  EXPECT_EQ(c.ReadKey(), keys::kEsc);
  EXPECT_EQ(clock_.MonotonicMicros(), off);
}

TEST_F(ConsoleTest, TheInsertFlagFlipsAsTheInsKeyEntersTheBuffer) {
  Console& c = *con_;
  screen_->Script({keys::kIns, keys::Char('a'), keys::kIns});
  EXPECT_EQ(c.ShiftFlags() & 0x80, 0);
  c.KeyWait(milliseconds(10));
  EXPECT_EQ(c.ShiftFlags() & 0x80, 0x80);  // on entering, before it is read
  EXPECT_EQ(c.ReadKey(), keys::kIns);
  EXPECT_EQ(c.ShiftFlags() & 0x80, 0x80);
  EXPECT_EQ(c.ReadKey(), keys::Char('a'));
  EXPECT_EQ(c.ShiftFlags() & 0x80, 0x80);
  EXPECT_EQ(c.ReadKey(), keys::kIns);
  EXPECT_EQ(c.PeekByte(0x40, 0x17) & 0x80, 0);
  c.PushKey(Key{0xE0, 0x52});  // the grey Ins key
  EXPECT_EQ(c.ShiftFlags() & 0x80, 0x80);
}

TEST_F(ConsoleTest, TheBufferHoldsSixteenKeys) {
  Console& c = *con_;
  for (int i = 0; i < 20; ++i) c.PushKey(keys::Char(static_cast<char>('a' + i)));
  int n = 0;
  while (c.KeyAvailable()) {
    EXPECT_EQ(c.ReadKey(), keys::Char(static_cast<char>('a' + n)));
    ++n;
  }
  EXPECT_EQ(n, 16);
  // Programs empty the buffer by setting its head to its tail.
  c.PushKey(keys::Char('q'));
  c.PokeWord(0x40, 0x1A, c.PeekWord(0x40, 0x1C));
  EXPECT_FALSE(c.KeyAvailable());
}

TEST_F(ConsoleTest, LineInputEchoesErasesAndEnds) {
  Console& c = *con_;
  c.Color(14, 1);
  c.Print("Name? ");
  screen_->ScriptText("Bobx\x08\x08" "b\r");
  EXPECT_EQ(c.LineInput(), "Bob");
  EXPECT_EQ(Row(0), "Name? Bob");
  EXPECT_EQ(c.cell(0, 8).attr, 0x1E);
  EXPECT_EQ(c.cell(0, 9), (Cell{' ', 0x1E}));  // erased in the current colour
  EXPECT_EQ(c.CsrLin(), 2);
  EXPECT_EQ(c.Pos(), 1);
  // At most max_length characters; the rest is not taken, Esc starts over, keys without a
  // character are ignored.
  screen_->Script({keys::Char('1'), keys::Char('2'), keys::Char('3'), keys::Char('4'), keys::kEsc,
                   keys::kLeft, keys::Char('5'), keys::Char('6'), keys::Char('7'), keys::Char('8'),
                   keys::kBackspace, keys::kBackspace, keys::kBackspace, keys::kBackspace,
                   keys::kBackspace, keys::Char('9'), keys::kEnter});
  EXPECT_EQ(c.LineInput(3), "9");
  EXPECT_EQ(Row(1), "9");
  // An answer that runs past the row's end wraps and is erased back over the wrap.
  c.Locate(5, 78);
  screen_->ScriptText("abcd\x08\x08\x08X\r");
  EXPECT_EQ(c.LineInput(), "aX");
  EXPECT_EQ(Row(4), std::string(77, ' ') + "aX");
  EXPECT_EQ(Row(5), "");
  // The end of input inside an answer ends the run, never hangs.
  screen_->ScriptText("abc");
  EXPECT_THROW(c.LineInput(), NoMoreInput);
}

TEST_F(ConsoleTest, SnapshotsAtEveryKeyWait) {
  Console& c = *con_;
  c.Print("first");
  screen_->Script({kNoKey, keys::kEnter});
  c.KeyWait(milliseconds(5));
  c.Locate(3, 1);
  c.Print("second");
  c.ReadKey();
  ASSERT_EQ(screen_->snapshots().size(), 2u);
  EXPECT_EQ(screen_->snapshots()[0][0], "first");
  EXPECT_EQ(screen_->snapshots()[0][2], "");
  EXPECT_EQ(screen_->snapshots()[1][2], "second");
  EXPECT_EQ(screen_->snapshots()[1].size(), 25u);
  // Polls between a batch run's items add a snapshot only when something changed.
  c.KeyWait(milliseconds(0));
  c.KeyWait(milliseconds(0));
  EXPECT_EQ(screen_->snapshots().size(), 2u);
  c.Print("!");
  c.KeyWait(milliseconds(0));
  ASSERT_EQ(screen_->snapshots().size(), 3u);
  EXPECT_EQ(screen_->snapshots()[2][2], "second!");
}

TEST_F(ConsoleTest, AProgramWaitingForAKeyThatNeverComesEnds) {
  Console& c = *con_;
  int waits = 0;
  EXPECT_THROW(
      for (;;) {
        if (c.KeyWait(milliseconds(50))) c.ReadKey();
        ++waits;
      },
      NoMoreInput);
  EXPECT_EQ(waits, 10'000);
}

TEST_F(ConsoleTest, SpeakerTonesGroupedIntoSoundCalls) {
  Console& c = *con_;
  c.BeginSound();
  c.Tone(440, 2);
  c.Silence(1);
  c.Tone(880, 3);
  c.EndSound();
  c.Beep();
  // The ports as the programs drive them: channel 2 divisor, then the speaker gate on and off.
  c.OutPort(0x43, 0xB6);
  c.OutPort(0x42, 0xA9);  // 1193182 / 0x04A9 = 1000 Hz
  c.OutPort(0x42, 0x04);
  c.OutPort(0x61, c.InPort(0x61) | 3);
  clock_.Advance(milliseconds(549));  // ten ticks
  c.OutPort(0x61, c.InPort(0x61) & 0xFC);
  const auto& log = screen_->speaker_log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].hz, 440);
  EXPECT_EQ(log[0].ticks, 2);
  EXPECT_EQ(log[1].hz, 0);
  EXPECT_EQ(log[0].call, log[2].call);
  EXPECT_EQ(log[1].call, log[2].call);
  EXPECT_NE(log[3].call, log[2].call);  // the beep is a call of its own
  EXPECT_EQ(log[3].hz, 800);
  EXPECT_EQ(log[4].hz, 1000);
  EXPECT_EQ(log[4].ticks, 10);
  EXPECT_NE(log[4].call, log[3].call);
  // Tones keep their time: 2 + 1 + 3 ticks and the beep's 5 on the virtual clock, then 549 ms.
  EXPECT_NEAR(static_cast<double>(clock_.MonotonicMicros()), (11 / 18.2065 + 0.549) * 1e6, 1000);
}

TEST_F(ConsoleTest, ExitMessageOnStderr) {
  con_->SetExitMessage("Whoops!");
  con_->Shutdown();
  con_->Shutdown();
  EXPECT_EQ(screen_->stderr_text(), "Whoops!\n");
}

}  // namespace
}  // namespace platform::console
