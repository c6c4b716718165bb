// The PC console: text video memory (B000h and B800h) with the BIOS and ROM data the programs
// read, the display status port, BIOS and BASIC-style output, the BIOS keyboard buffer, line
// input and the speaker, shown through one of three backends: a real terminal, plain lines
// (stdout not a terminal), or headless (tests).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace platform::console {

// A BIOS key: character code (0 or E0h for extended keys) and scan code.
struct Key {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  std::uint16_t code() const { return static_cast<std::uint16_t>(scan << 8 | ch); }
  bool extended() const { return ch == 0 || ch == 0xE0; }
  friend bool operator==(Key a, Key b) { return a.ch == b.ch && a.scan == b.scan; }
};

namespace keys {
inline constexpr Key kEsc{27, 0x01};
inline constexpr Key kEnter{13, 0x1C};
inline constexpr Key kBackspace{8, 0x0E};
inline constexpr Key kTab{9, 0x0F};
inline constexpr Key kShiftTab{0, 0x0F};
inline constexpr Key kUp{0, 0x48};
inline constexpr Key kDown{0, 0x50};
inline constexpr Key kLeft{0, 0x4B};
inline constexpr Key kRight{0, 0x4D};
inline constexpr Key kHome{0, 0x47};
inline constexpr Key kEnd{0, 0x4F};
inline constexpr Key kPgUp{0, 0x49};
inline constexpr Key kPgDn{0, 0x51};
inline constexpr Key kIns{0, 0x52};
inline constexpr Key kDel{0, 0x53};
inline constexpr Key kCtrlHome{0, 0x77};
inline constexpr Key kCtrlEnd{0, 0x75};
inline constexpr Key kCtrlRight{0, 0x74};
inline constexpr Key kCtrlLeft{0, 0x73};
inline constexpr Key kCtrlPgUp{0, 0x84};
inline constexpr Key kCtrlPgDn{0, 0x76};
Key F(int n);               // F1-F12
Key Char(char c);           // a typed character with its scan code
Key Ctrl(char letter);      // Ctrl-A .. Ctrl-Z
Key Alt(char letter);       // Alt-A .. Alt-Z (character 0)
}  // namespace keys

// A blocking key wait found no key and none can come: end of stdin (plain) or an exhausted
// test script (headless). The run ends with one line on stderr and a non-zero exit code.
class NoMoreInput : public std::runtime_error {
 public:
  NoMoreInput() : std::runtime_error("no more input: a key was awaited at the end of input") {}
};

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(Cell a, Cell b) { return a.ch == b.ch && a.attr == b.attr; }
};

// One tone of the speaker: frequency (0 for silence) and BIOS ticks, with the number of the
// sound call (Beep, a sound effect) it belongs to.
struct Tone {
  int hz = 0;
  int ticks = 0;
  int call = 0;
};

// A request to end (SIGINT, SIGTERM, SIGHUP) ends the run at a key call: in a program that ends
// at its next call, the first; elsewhere a second one that came while the program went on after
// the first, which reached it as an Esc key. The run ends with one line and a non-zero exit code.
class Interrupted : public std::runtime_error {
 public:
  explicit Interrupted(int signal_number = 0)
      : std::runtime_error("interrupted: the program was asked to end"), signal_number_(signal_number) {}
  int signal_number() const { return signal_number_; }

 private:
  int signal_number_;
};

class Backend;
struct ScreenView;

class Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr double kRetraceSeconds = 1.0 / 31469.0;
  // How long Inkey waits for a key before it reports none.
  static constexpr std::chrono::milliseconds kInkeyWait{10};

  Console(std::unique_ptr<Backend> backend, Clock& clock);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // --- Memory and ports as the programs address them. Every access is bounds-checked: a
  // segment:offset outside video memory, the BIOS data area and the ROM bytes reads 0 and
  // ignores writes.
  std::uint8_t PeekByte(std::uint16_t segment, std::uint16_t offset) const;
  std::uint16_t PeekWord(std::uint16_t segment, std::uint16_t offset) const;
  void PokeByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
  void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
  // 3DAh/3BAh: bit 0 toggles once per scan line by the clock's monotonic time, bit 3 is set in
  // the vertical retrace (70 frames a second). 42h/43h/61h drive the speaker. 3D4h/3D5h reach
  // the CRTC's cursor registers (0Ah, 0Bh, 0Eh, 0Fh); 3D8h bit 5 is blink. Other ports read FFh.
  std::uint8_t InPort(std::uint16_t port);
  void OutPort(std::uint16_t port, std::uint8_t value);
  // Waits `count` retrace cycles: one timed sleep (skipped with delays off; a fixed clock
  // advances), never a loop on the status port.
  void RetraceWait(std::uint64_t count);
  // The segment the display shows (B800h in colour mode).
  std::uint16_t VideoSegment() const;

  // --- Cells of the shown page, rows and columns from 0.
  Cell cell(int row, int column) const;
  void SetCell(int row, int column, Cell c);
  std::string row_text(int row) const;  // 80 CP437 bytes

  // --- BIOS video services.
  void SetCursor(int row, int column);  // from 0
  int CursorRow() const;
  int CursorColumn() const;
  void SetCursorShape(int start_line, int end_line);  // start bit 5 set hides it
  void GetCursorShape(int& start_line, int& end_line) const;
  void ShowCursor(bool visible);
  // Scrolls a window up (lines > 0) or down (lines < 0), filling with blanks in attr; 0 clears it.
  void Scroll(int lines, int top, int left, int bottom, int right, std::uint8_t attr);
  void SetBlink(bool blink);  // false: attribute bit 7 is a bright background
  // Shows video page 0-7 (4096 bytes each); the cursor functions then work on that page.
  void SetActivePage(int page);

  // --- BASIC-style output at the cursor in the current colour, with wrap and scroll.
  void Color(int foreground, int background = -1);  // foreground 16-31 blinks
  std::uint8_t attribute() const;
  void SetAttribute(std::uint8_t attr);
  void Locate(int row, int column);  // from 1, as BASIC counts
  int CsrLin() const;                // from 1
  int Pos() const;                   // from 1
  // CR and LF end the line (CR LF once), BEL beeps, BS steps back, Tab goes to the next
  // multiple of 8; the other codes are the PC's glyphs. After column 80 the wrap waits for the
  // next character, so a full line and its line end make one line, and the bottom right cell
  // can be written without a scroll.
  void Print(std::string_view cp437);
  void PrintLine(std::string_view cp437);   // then a line end
  void Cls();
  // Writes a text at a row and column (from 0) in an attribute without moving the cursor; as
  // in video memory it goes on into the next row and stops at the end of the screen.
  void WriteAt(int row, int column, std::string_view cp437, std::uint8_t attr);

  // --- Keyboard. Keys reach the BIOS buffer only in KeyWait; the status checks and the flush
  // see only the buffer. Every key loop calls KeyWait with a short timeout in place of busy
  // polling. A batch program's "if a key is waiting" between items is KeyWait(0ms) then
  // KeyAvailable(): that poll never sleeps (Inkey would, kInkeyWait per item).
  // Takes at most one key into the buffer (none when it already holds one); true when the
  // buffer holds a key. A wait shows the screen first; a poll (0 ms) leaves that to the
  // write path's pacing.
  bool KeyWait(std::chrono::milliseconds timeout);
  // A message's timed wait: it stands `wait` unless a key comes first (true: the buffer holds
  // one). With delays off it is a poll and ends at once.
  bool TimedKeyWait(std::chrono::milliseconds wait);
  bool KeyAvailable() const;
  Key ReadKey();                    // waits (KeyWait without end) when the buffer is empty
  std::optional<Key> Inkey();       // a key if one comes within a short wait, else none
  void FlushKeys();
  std::uint8_t ShiftFlags() const;  // 0040:0017
  void PushKey(Key k);              // straight into the BIOS buffer (type-ahead)
  // BASIC's line input: echo at the cursor in the current colour, Backspace erases, Enter ends;
  // at most max_length characters (CP437).
  std::string LineInput(std::size_t max_length = 255);

  // --- Speaker. A sound call groups its tones; the terminal rings its bell once per call.
  // Tones outside BeginSound/EndSound (and the port-driven ones) form one call up to the next
  // key wait. Tone and Silence are timed waits of their length (BIOS ticks, 18.2 a second); a
  // sound made through the ports is logged when the speaker stops, with the time it sounded.
  void BeginSound();
  void EndSound();
  void Tone(int hz, int ticks);
  void Silence(int ticks);
  void Beep();  // BASIC's BEEP: 800 Hz for 5 ticks, about a quarter second

  // --- Time and presentation.
  Clock& clock() { return clock_; }
  void Sleep(std::chrono::microseconds d);  // a timed wait: the screen is shown first
  void Flush();  // shows what changed now (also done at every key wait, timed wait and exit)
  // Full-screen programs use the terminal's alternate screen and hide the normal one.
  void SetFullScreen(bool on);
  // A message that ends the program: also written on stderr once the terminal is restored.
  // Several lines are joined with '\n'; a later call replaces an earlier message.
  void SetExitMessage(std::string cp437_line);
  // A warning for stderr: written once the terminal is restored, before the exit message, each
  // on a line of its own and in the order given.
  void AddExitWarning(std::string cp437_line);
  // Restores the terminal; called at exit (and by the signal path).
  void Shutdown();
  // Hands the terminal to another program (the DOS shell) and takes it back, redrawn.
  void Suspend();
  void Resume();
  // A signal (SIGINT, SIGTERM, SIGHUP) asked the program to end; it also came as an Esc key.
  bool interrupted() const;

  Backend& backend() { return *backend_; }

 private:
  struct State;
  std::uint8_t* ShownPage();
  const std::uint8_t* ShownPage() const;
  int Page() const;
  void NewLine();
  void PutCell(int row, int column, Cell c);
  void PutGlyph(std::uint8_t ch);
  void SyncKeyBuffer();
  // Requests to end, at a key wait or (key_wait false) a timed wait or a showing of the screen.
  void CheckSignals(bool key_wait = false);
  bool WaitForKey(std::optional<std::chrono::milliseconds> timeout);
  void OpenCall(bool implicit);
  void CloseImplicitSound();
  void LogTone(int hz, int ticks);
  void SpeakerOn();
  void SpeakerOff();
  ScreenView View() const;
  void Present();
  void MaybePresent();

  std::unique_ptr<State> s_;
  std::unique_ptr<Backend> backend_;
  Clock& clock_;
};

// Test control of a headless console.
class Headless {
 public:
  virtual ~Headless() = default;
  // Keys for the coming key waits, one per wait (added after those not yet taken). kNoKey makes
  // one wait find nothing. A wait without end on an empty script (and no OnIdle key) throws
  // NoMoreInput; so do 10,000 timed waits in a row (or a million polls) that find nothing,
  // which only a program waiting for a key that never comes makes.
  virtual void Script(std::vector<Key> keys) = 0;
  // Each byte a key, '\r' or '\n' Enter, 27 Esc, 8 Backspace, 9 Tab.
  virtual void ScriptText(std::string_view cp437_with_cr) = 0;
  // Asked at a wait when the script is empty: a key to give, or none.
  virtual void OnIdle(std::function<std::optional<Key>()> hook) = 0;
  virtual const std::vector<Tone>& speaker_log() const = 0;
  // The screen's 25 rows as CP437 text at every key wait, in order, each row without its
  // trailing blanks (row_text gives the full 80 columns). A poll (KeyWait of 0 ms) adds one
  // only when the screen changed since the last.
  virtual const std::vector<std::vector<std::string>>& snapshots() const = 0;
  // Lines that scrolled off the top of the screen (whole-screen scrolls), trailing blanks
  // removed.
  virtual const std::vector<std::string>& scrolled_lines() const = 0;
  // What the program left on stderr at its end: the exit message (CP437) and a "\n".
  virtual std::string stderr_text() const = 0;
  // Whether the full screen is shown (a terminal's alternate screen); what the program writes
  // after turning it off stays on the normal screen once it has ended.
  virtual bool full_screen() const = 0;
};
inline constexpr Key kNoKey{0xFF, 0xFF};

// Whether stdout is a terminal that TERM calls "dumb": one that shows lines and cannot place
// the cursor, so the programs write plain lines to it.
bool DumbTerminal();
// The backend for the process: terminal when stdout is a terminal (not a dumb one), else plain.
std::unique_ptr<Console> MakeProcessConsole(Clock& clock);
std::unique_ptr<Console> MakePlainConsole(Clock& clock, int in_fd, int out_fd);
// A headless console and its control.
std::unique_ptr<Console> MakeHeadlessConsole(Clock& clock, Headless*& control);

}  // namespace platform::console
