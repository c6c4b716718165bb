/*
 * Turns key presses into menu choices, list picks and edited text, and draws the boxes around
 * them. KeyText makes a key text of a BIOS key; NextKey and WaitKey hand out session.pending_keys
 * before the keyboard, and PopupMenu and ListBrowser read through WaitKey, so queued keys can
 * drive them. FieldEditor calls the console's ReadKey itself and does not look at that queue.
 * ShadowBox draws its inner box in the session's current colour, so callers set the colour first
 * and write their items after it. The insert state lives in the BIOS flag byte, where FieldEditor
 * asks for it at each turn of its loop.
 */
#include "conference/screen_services.h"

#include <algorithm>

#include "conference/sounds.h"
#include "conference/text_helpers.h"
#include "dirscreen/window.h"
#include "platform/console/bios_data.h"

namespace forumist {

namespace {

namespace keys = platform::console::keys;
using platform::console::Key;

namespace bios = platform::console::bios;
using bios::kCapsLockBit;
using bios::kInsertBit;
using bios::kNumLockBit;
using bios::kScrollLockBit;

int FlagOn(Session& session, std::uint8_t bit) { return (session.console.ShiftFlags() & bit) ? -1 : 0; }

// Reads the whole flag byte and writes it back with one bit changed, so the other lock and shift
// bits keep their state.
void SetFlag(Session& session, std::uint8_t bit, int on) {
  std::uint8_t flags = session.console.PeekByte(bios::kDataSegment, bios::kShiftFlags);
  flags = static_cast<std::uint8_t>(on != 0 ? (flags | bit) : (flags & ~bit));
  session.console.PokeByte(bios::kDataSegment, bios::kShiftFlags, flags);
}

// The key text of an extended key with this scan code.
std::string Extended(std::uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

// The cursor's scan lines while an answer is typed: the underline, and the block with which the
// field editor overwrites.
constexpr int kUnderlineStart = 11, kUnderlineEnd = 12;
constexpr int kBlockStart = 0, kBlockEnd = 13;

// The code PopupMenu acts on: the last character's for an extended key, else the only one's.
int MenuCode(const std::string& key) { return static_cast<unsigned char>(key.back()); }

}  // namespace

std::string KeyText(Key key) {
  // Enhanced keys such as the grey arrows bring character 0xE0 with a scan code and count as
  // extended. With scan code 0, 0xE0 is an ordinary character.
  if (key.ch == 0 || (key.ch == 0xE0 && key.scan != 0)) return Extended(key.scan);
  return std::string(1, static_cast<char>(key.ch));
}

std::string NextKey(Session& session) {
  std::string& pending = session.pending_keys;
  if (!pending.empty()) {
    // Character 0 starts an extended key, so its two characters leave the queue together. A 0 with
    // nothing behind it is taken alone.
    const std::size_t n = pending[0] == '\0' && pending.size() >= 2 ? 2 : 1;
    std::string key = pending.substr(0, n);
    pending.erase(0, n);
    return key;
  }
  if (auto key = session.console.Inkey()) return KeyText(*key);
  return "";
}

// The result is never empty, since KeyText gives one or two characters; MenuCode relies on that
// when it calls back().
std::string WaitKey(Session& session) {
  std::string key = NextKey(session);
  // The console's key wait blocks on the keyboard; it never spins, and at the end of piped
  // input it ends the run instead of waiting for ever.
  while (key.empty()) key = KeyText(session.console.ReadKey());
  return key;
}

// Texts in one call keep their order, but a later call goes before an earlier one.
void QueueKeys(Session& session, std::string_view text) { session.pending_keys.insert(0, text); }

std::string TypedAnswer(Session& session, std::size_t max_length) {
  platform::console::Console& console = session.console;
  console.SetCursorShape(kUnderlineStart, kUnderlineEnd);
  console.ShowCursor(true);
  std::string answer = console.LineInput(max_length);
  console.ShowCursor(false);
  return answer;
}

int InsertOn(Session& session) { return FlagOn(session, kInsertBit); }
int CapsLockOn(Session& session) { return FlagOn(session, kCapsLockBit); }
int NumLockOn(Session& session) { return FlagOn(session, kNumLockBit); }
int ScrollLockOn(Session& session) { return FlagOn(session, kScrollLockBit); }
void SetInsert(Session& session, int on) { SetFlag(session, kInsertBit, on); }
void SetCapsLock(Session& session, int on) { SetFlag(session, kCapsLockBit, on); }
void SetNumLock(Session& session, int on) { SetFlag(session, kNumLockBit, on); }
void SetScrollLock(Session& session, int on) { SetFlag(session, kScrollLockBit, on); }

void Banner(Session& session) {
  static const std::string kTitle = "FORUMIST 1.0  -  conference mail control file editor for ZORV";
  const std::string rule(77, '\xCD');  // ═
  // The title has 61 characters, so 16 blanks remain, 8 on each side. A title longer than 77 would
  // make the unsigned subtraction wrap.
  const std::size_t before = (77 - kTitle.size()) / 2;
  const std::string title = std::string(before, ' ') + kTitle + std::string(77 - before - kTitle.size(), ' ');
  session.Color(15, 1);
  session.console.Locate(1, 1);
  session.console.PrintLine("\xC9" + rule + "\xBB");   // ╔ ╗
  session.console.PrintLine("\xBA" + title + "\xBA");  // ║ ║
  session.console.PrintLine("\xC8" + rule + "\xBC");   // ╚ ╝
}

void ShadowBox(Session& session, int top, int left, int bottom, int right) {
  const int attribute = top < 10 ? dirscreen::MakeColor(15, 1) : dirscreen::MakeColor(15, 4);
  // The outer window goes first because the inner box and its shadow are drawn over it.
  dirscreen::WindowFrame(session.screen, top, left - 1, bottom + 2, right + 2, 2, attribute, 10, -3, 14, " Esc Quits ");
  // Held at 0 because a negative width would become a huge size_t in the strings below.
  const int inner = std::max(right - left - 1, 0);
  const std::string rule(static_cast<std::size_t>(inner), '\xCD');  // ═
  session.At(top, left, "\xD5" + rule + "\xB8");                      // ╒ ╕
  session.At(bottom, left, "\xD4" + rule + "\xBE");                   // ╘ ╛
  const std::string side = "\xB3" + std::string(static_cast<std::size_t>(inner), ' ') + "\xB3";  // │ │
  for (int row = top + 1; row < bottom; ++row) session.At(row, left, side);
  session.screen.FillRect(top + 2, right + 1, bottom, right + 1, 8);
  session.screen.FillRect(bottom + 1, left + 2, bottom + 1, right + 1, 8);
}

int PopupMenu(Session& session, const std::vector<std::string>& items) {
  int count = 0;
  std::size_t widest = 0;
  while (static_cast<std::size_t>(count) < items.size() && !items[static_cast<std::size_t>(count)].empty()) {
    widest = std::max(widest, items[static_cast<std::size_t>(count)].size());
    ++count;
  }
  // n is one more than the item count: items stand on rows top + 1 to top + n - 1, the bottom
  // border on top + n. Four items 31 wide give n = 5 and w = 35, so top = 10, left = 23, bottom =
  // 15 and right = 58.
  const int n = count + 1;
  const int w = static_cast<int>(widest) + 4;
  const int top = 12 - n / 2;
  const int left = 40 - w / 2;
  const int bottom = top + n;
  const int right = left + w;
  auto item = [&](int i) -> const std::string& { return items[static_cast<std::size_t>(i - 1)]; };

  session.Color(0, 7);
  ShadowBox(session, top, left, bottom, right);
  for (int i = 1; i < n; ++i) session.At(top + i, left + 2, item(i));
  int sel = 1;
  // Runs while the colour is 1 on 7, so the item losing the bar is drawn again without it; the
  // loop's top then draws the bar on the new one. The sound comes even when the bar cannot move
  // further.
  auto move = [&](int to) {
    SoundEffect(session, 4);
    if (count > 0) session.At(top + sel, left + 2, item(sel));
    sel = to;
  };
  for (;;) {
    if (count > 0) {
      session.Color(15, 13);
      session.At(top + sel, left + 2, item(sel));
    }
    session.Color(1, 7);
    switch (MenuCode(WaitKey(session))) {
      case 72:  // Up, H
        move(std::max(sel - 1, 1));
        break;
      case 80:  // Down, P
        move(std::min(sel + 1, std::max(n - 1, 1)));
        break;
      case 71:  // Home, G
      case 73:  // PgUp, I
        move(1);
        break;
      case 81:  // PgDn, Q
      case 79:  // End, O
        move(std::max(n - 1, 1));
        break;
      case 27:
        return kMenuEscape;
      case 13:
        return sel;
      case 59:  // F1, ;
        return kMenuHelp;
      case 60:  // F2, <
        return kMenuToggle;
      default:  // Right, Left and the rest
        break;
    }
  }
}

std::string ListBrowser(Session& session, const std::vector<std::string>& lines, int& first, int& bar) {
  // Lines count from 1; an index outside the array is error 9, as the array's bounds were.
  auto line = [&](long long index) -> const std::string& {
    if (index < 1 || index > static_cast<long long>(lines.size()))
      throw RuntimeError(9, "line " + std::to_string(index) + " is outside the list (1-" +
                                std::to_string(lines.size()) + ")");
    return lines[static_cast<std::size_t>(index - 1)];
  };
  // e ends as the number of the first empty line, or one past the last line when none is empty.
  int e = 1;
  std::size_t widest = 0;
  while (static_cast<std::size_t>(e) <= lines.size() && !lines[static_cast<std::size_t>(e - 1)].empty()) {
    widest = std::max(widest, lines[static_cast<std::size_t>(e - 1)].size());
    ++e;
  }
  const int w = static_cast<int>(widest);
  const int top = 5;
  const int left = 38 - w / 2;
  const int right = w / 2 + 43;
  // The box stops at row 20, so r, the rows inside it, is at most 14: 499 lines give e = 500,
  // bottom = 20 and r = 14.
  const int bottom = std::min(e + 4, 20);
  const int r = bottom - top - 1;

  session.Color(15, 14);
  ShadowBox(session, top, left, bottom, right);
  int f = first;
  int b = bar;
  // Keys are compared as whole texts with their leading 0, so a typed H is not Up here, as it is
  // in PopupMenu.
  const std::string kUp = Extended(72), kDown = Extended(80), kLeft = Extended(75), kRight = Extended(77),
                    kHome = Extended(71), kEnd = Extended(79), kPgUp = Extended(73), kPgDn = Extended(81),
                    kIns = Extended(82), kDel = Extended(83), kF1 = Extended(59), kCtrlHome = Extended(119),
                    kCtrlEnd = Extended(117), kCtrlPgUp = Extended(132), kCtrlPgDn = Extended(118);
  for (;;) {
    // Row y shows line y - top + f. The limits below are applied only after a key, so the first
    // drawing uses the caller's values as given: a bad `first` throws error 9, and a bar beyond r
    // shows nowhere.
    for (int y = top + 1; y <= bottom - 1; ++y) {
      if (y == top + b) session.Color(15, 1);
      else session.Color(1, 14);
      session.At(y, left + 1, conference::PadRight(" " + line(static_cast<long long>(y) - top + f), w + 3));
    }
    const std::string key = WaitKey(session);
    if (key == kUp) {
      --b;
      SoundEffect(session, 4);
    } else if (key == kDown) {
      ++b;
      SoundEffect(session, 4);
    } else if (key == kLeft || key == kRight) {
    } else if (key == kHome) {
      b = 1;
    } else if (key == kEnd) {
      b = r;
    } else if (key == kPgUp) {
      if (b == 1) f -= r - 1;
      else b = 1;
    } else if (key == kPgDn) {
      if (b == r) f += r - 1;
      else b = r;
    } else if (key == kIns || key == kCtrlHome || key == kCtrlEnd || key == kCtrlPgUp || key == kCtrlPgDn ||
               key == "\x1B") {
    } else {
      // Enter, Del, F1 and the keys not named above arrive here. They have not moved b or f, so
      // the place saved is the one last drawn.
      bar = b;
      first = f;
    }
    if (key == "\x1B") return "";
    if (key == "\r") return line(static_cast<long long>(b) + f);
    if (key == kDel) return line(static_cast<long long>(b) + f) + " /D";
    if (key == kIns) return line(static_cast<long long>(b) + f) + " /I";
    if (key == kF1) return "HELP";
    if (b < 1) {
      b = 1;
      --f;
    }
    if (f < 0) {
      f = 0;
      b = 1;
    }
    if (b > r) {
      b = r;
      ++f;
    }
    if (f > e - (r + 1)) {
      f = e - (r + 1);
      b = r;
    }
  }
}

void FieldEditor(Session& session, std::string_view mask, std::string& text, int fill, int row, int column,
                 int& key, int colour) {
  platform::console::Console& console = session.console;
  // The text as given fixes the width, so the caller pads it first. The buffer keeps this length
  // throughout: Backspace and Del append a fill character for the one removed, and an insert drops
  // the last one.
  const int width = static_cast<int>(text.size());
  const char fill_char = static_cast<char>(fill);
  // The field as shown: its trailing blanks (or all of it, when it is blank) as fill characters.
  auto shown = [&](std::string_view t) {
    std::string buffer(t);
    const std::size_t kept = buffer.find_last_not_of(' ');
    const std::size_t from = kept == std::string::npos ? 0 : kept + 1;
    for (std::size_t i = from; i < buffer.size(); ++i) buffer[i] = fill_char;
    return buffer;
  };
  std::string buffer = shown(text);
  auto draw = [&] { session.screen.PrintAt(buffer, row, column, dirscreen::MakeColor(colour, 0)); };
  draw();
  // Returns before the trimming at the end, so the text keeps its blanks here.
  if (key == 255) return;
  // The buffer's length without its trailing fill characters.
  auto used = [&] {
    const std::size_t kept = buffer.find_last_not_of(fill_char);
    return kept == std::string::npos ? 0 : static_cast<int>(kept + 1);
  };
  int p = column;
  for (;;) {
    // The console's cursor counts from 0. Behind a field that ends in column 80, p is 81 and is
    // held at 80.
    console.SetCursor(row - 1, std::min(p, 80) - 1);
    if (p == column + width) {
      console.ShowCursor(false);
    } else {
      if (InsertOn(session) == -1) console.SetCursorShape(kBlockStart, kBlockEnd);
      else console.SetCursorShape(kUnderlineStart, kUnderlineEnd);
      console.ShowCursor(true);
    }
    const Key k = console.ReadKey();
    const std::string typed = KeyText(k);
    // The minus sign keeps extended keys apart from characters: Up is -72, a typed H is 72.
    key = typed.size() == 2 ? -static_cast<int>(static_cast<unsigned char>(typed[1]))
                            : static_cast<int>(static_cast<unsigned char>(typed[0]));
    const int at = p - column;  // the cursor's place in the buffer
    if (key == 8) {
      if (p > column) {
        buffer.erase(static_cast<std::size_t>(at - 1), 1);
        buffer += fill_char;
        --p;
        draw();
      }
    } else if (key == 13 || key == 9 || key == -72 || key == -80) {
      // For two blanks, LEAD and two fill characters, used() is 6 and cutting the leading blanks
      // leaves LEAD. For a text of blanks only, find_first_not_of gives npos and min cuts the
      // whole length.
      std::string taken = buffer.substr(0, static_cast<std::size_t>(used()));
      taken.erase(0, std::min(taken.find_first_not_of(' '), taken.size()));
      text = conference::PadRight(taken, width);
      break;
    } else if (key == 27) {
      buffer = shown(text);
      draw();
      break;
    } else if (key == -71) {
      p = column;
    } else if (key == -75) {
      if (p > column) --p;
    } else if (key == -77) {
      if (p < column + used()) ++p;
    } else if (key == -79) {
      p = column + used();
    } else if (key == -82) {
      // The BIOS turned the insert bit over; the cursor's shape follows at the loop's top.
    } else if (key == -83) {
      if (p < column + width) {
        buffer.erase(static_cast<std::size_t>(at), 1);
        buffer += fill_char;
        draw();
      }
    } else if (key >= 32 && key <= 254) {
      if (p < column + width) {
        char c = static_cast<char>(key);
        // The case changes before the mask is searched, so a mask starting with code 24 has to
        // list capitals. A character missing from the mask is dropped without a beep.
        if (!mask.empty() && static_cast<unsigned char>(mask[0]) == 24 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (!mask.empty() && static_cast<unsigned char>(mask[0]) == 25 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c == ',' || (c == '"' && at == 0)) {
          // A comma would split the field in the control file, and a leading quote would make
          // its reader take the rest of the line as one item.
          console.Beep();
        } else if (mask.empty() || mask.find(c) != std::string_view::npos) {
          if (InsertOn(session) == 0) {
            buffer.insert(static_cast<std::size_t>(at), 1, c);
            buffer.pop_back();
          } else {
            buffer[static_cast<std::size_t>(at)] = c;
          }
          ++p;
          draw();
        }
      }
    } else {
      console.Beep();
    }
  }
  console.ShowCursor(false);
  // ESC comes through here too, so the given text also returns trimmed and shorter than the field.
  // It needs padding again before another edit.
  conference::TrimBoth(text);
}

}  // namespace forumist
