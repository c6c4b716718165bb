/*
 * Checks the decoder in two ways: a table of byte strings run whole through DecodeKeys, and a
 * decoder fed in pieces to see what it holds back and when it lets go. Expected keys come from the
 * keys helpers or are written out as character and scan code pairs. The written pairs matter
 * because the decoder calls some of those helpers itself, so a wrong scan code could agree with
 * itself; the last test pins such values directly.
 */
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

namespace platform::console {
namespace {

// Writes keys as hex pairs, character first, so that a mismatch prints readably: Esc gives "1B:01
// ". No keys give an empty string, which is what a swallowed sequence must match.
std::string Show(const std::vector<Key>& keys) {
  std::string out;
  char buffer[16];
  for (Key k : keys) {
    std::snprintf(buffer, sizeof buffer, "%02X:%02X ", k.ch, k.scan);
    out += buffer;
  }
  return out;
}

struct Case {
  const char* what;
  // A std::string rather than a char pointer, so that a case can hold a NUL byte; such a case must
  // pass its length, as Ctrl-@ does.
  std::string bytes;
  std::vector<Key> keys;
};

TEST(KeyDecoder, TerminalSequencesToBiosKeys) {
  using namespace keys;
  // A hex escape takes in every hex digit after it, hence the split literal in the Alt-digit case.
  // Ctrl-F12 traced: 24 is F12, parameter 5 less 1 is the Ctrl bit, and 0x89 + 12 - 11 gives 0x8A.
  const Case cases[] = {
      {"plain text", "aZ1 ", {Char('a'), Char('Z'), Char('1'), Char(' ')}},
      {"letter scan codes", "q", {Key{'q', 0x10}}},
      {"Enter, Tab, Backspace (DEL and BS)", "\r\t\x7f\x08", {kEnter, kTab, kBackspace, kBackspace}},
      {"LF is Enter", "\n", {kEnter}},
      {"Ctrl-letters", std::string("\x01\x1a\x13", 3), {Ctrl('a'), Ctrl('z'), Ctrl('s')}},
      {"Ctrl-A carries A's scan code", "\x01", {Key{1, 0x1E}}},
      {"Ctrl-C is Esc", "\x03", {kEsc}},
      {"Ctrl-@", std::string("\0", 1), {Key{0, 0x03}}},
      {"lone ESC", "\x1b", {kEsc}},
      {"ESC ESC", "\x1b\x1b", {kEsc, kEsc}},
      {"ESC before Enter", "\x1b\r", {kEsc, kEnter}},
      {"Alt-letters", "\x1bx\x1bQ", {Alt('x'), Alt('q')}},
      {"Alt-digit", "\x1b" "1", {Key{0, 0x78}}},
      {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
      {"arrows SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", {kUp, kDown, kRight, kLeft}},
      {"Home/End CSI H/F", "\x1b[H\x1b[F", {kHome, kEnd}},
      {"Home/End SS3", "\x1bOH\x1bOF", {kHome, kEnd}},
      {"Home/End 1~ 4~ 7~ 8~", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {kHome, kEnd, kHome, kEnd}},
      {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {kIns, kDel, kPgUp, kPgDn}},
      {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {F(1), F(2), F(3), F(4)}},
      {"F1-F5 CSI ~", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {F(1), F(2), F(3), F(4), F(5)}},
      {"F6-F12", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {F(6), F(7), F(8), F(9), F(10), F(11), F(12)}},
      {"F1 Linux console", "\x1b[[A\x1b[[E", {F(1), F(5)}},
      {"Shift-Tab", "\x1b[Z", {kShiftTab}},
      {"Ctrl navigation", "\x1b[1;5H\x1b[1;5F\x1b[1;5C\x1b[1;5D\x1b[5;5~\x1b[6;5~",
       {kCtrlHome, kCtrlEnd, kCtrlRight, kCtrlLeft, kCtrlPgUp, kCtrlPgDn}},
      {"Ctrl navigation codes", "\x1b[1;5H\x1b[1;5F\x1b[1;5C\x1b[1;5D\x1b[5;5~\x1b[6;5~",
       {Key{0, 0x77}, Key{0, 0x75}, Key{0, 0x74}, Key{0, 0x73}, Key{0, 0x84}, Key{0, 0x76}}},
      {"Shift arrows are arrows", "\x1b[1;2A", {kUp}},
      {"rxvt Shift and Ctrl arrows", "\x1b[a\x1bOd\x1bOc", {kUp, kCtrlLeft, kCtrlRight}},
      {"rxvt Ctrl navigation", "\x1b[7^\x1b[8^\x1b[5^\x1b[6^\x1b[2$",
       {kCtrlHome, kCtrlEnd, kCtrlPgUp, kCtrlPgDn, kIns}},
      {"Shift-F1, Ctrl-F12", "\x1b[1;2P\x1b[24;5~", {Key{0, 0x54}, Key{0, 0x8A}}},
      {"UTF-8 to CP437", "é╔☺", {Key{0x82, 0}, Key{0xC9, 0}, Key{0x01, 0}}},
      {"UTF-8 without a CP437 form is not typed", "a€b", {Char('a'), Char('b')}},
      {"bytes that are not UTF-8 are CP437", "\x82x", {Key{0x82, 0}, Char('x')}},
      {"a cut UTF-8 character", "\xC3", {Key{0xC3, 0}}},
      {"unknown CSI swallowed", "a\x1b[99;3xb", {Char('a'), Char('b')}},
      {"private CSI swallowed (mouse, focus)", "\x1b[<0;10;5M\x1b[I\x1b[?1;2c", {}},
      {"unknown ~ swallowed", "\x1b[99~\x1b[200~x", {Char('x')}},
      {"unknown SS3 swallowed", "\x1bOzq", {Char('q')}},
      {"cut sequence swallowed", "\x1b[1;", {}},
      {"a control byte breaks a sequence", "\x1b[1\r", {kEnter}},
      {"an overlong sequence is swallowed whole",
       "\x1b[" + std::string(200, '1') + "~k", {Char('k')}},
  };
  // DecodeKeys makes a new decoder for each case and expires it at the end, so an unfinished
  // sequence cannot leak into the next case.
  for (const Case& c : cases) {
    EXPECT_EQ(Show(DecodeKeys(c.bytes)), Show(c.keys)) << c.what;
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheRest) {
  KeyDecoder d;
  d.Feed("\x1b");
  EXPECT_TRUE(d.pending());
  EXPECT_FALSE(d.Next().has_value());
  // ESC [ can still become many keys, so nothing comes out until a final byte.
  d.Feed("[");
  EXPECT_FALSE(d.Next().has_value());
  d.Feed("A");
  EXPECT_EQ(d.Next(), keys::kUp);
  d.Feed("\x1b");
  d.Expire();  // nothing came within the wait: the Esc key
  EXPECT_EQ(d.Next(), keys::kEsc);
  EXPECT_FALSE(d.pending());
  // A burst of keys is kept in order, one at a time.
  d.Feed("ab\x1b[Bc");
  EXPECT_EQ(d.Next(), keys::Char('a'));
  EXPECT_EQ(d.Next(), keys::Char('b'));
  EXPECT_EQ(d.Next(), keys::kDown);
  EXPECT_EQ(d.Next(), keys::Char('c'));
  EXPECT_FALSE(d.Next().has_value());
}

TEST(Keys, BiosCodes) {
  EXPECT_EQ(keys::F(1), (Key{0, 0x3B}));
  // F1 to F10 run on from 0x3B, but F11 starts again at 0x85.
  EXPECT_EQ(keys::F(10), (Key{0, 0x44}));
  EXPECT_EQ(keys::F(11), (Key{0, 0x85}));
  EXPECT_EQ(keys::Char('\r'), keys::kEnter);
  EXPECT_EQ(keys::Char('\x1b'), keys::kEsc);
  // 'Y' is 0x59, less '@' (0x40) gives 0x19; Y is sixth in the row that starts at 0x10, hence
  // 0x15.
  EXPECT_EQ(keys::Ctrl('y'), (Key{0x19, 0x15}));
  EXPECT_EQ(keys::Alt('a'), (Key{0, 0x1E}));
  // The scan code is the high byte and the character, here 0, the low one.
  EXPECT_EQ(keys::kUp.code(), 0x4800);
  EXPECT_TRUE(keys::kUp.extended());
  EXPECT_FALSE(keys::Char('x').extended());
}

}  // namespace
}  // namespace platform::console
