/*
 * Drives the menu, the list box, the field editor and the key helpers with scripted keys on a
 * TestBoard, then checks results, characters and colour attributes. Each test builds a board and a
 * Session on its machine, and a script is set before the call that reads it, because the services
 * wait for keys until one ends them. The key tables build a new board for each case, so that an
 * insert bit or a half-read script cannot reach the next one. Expected positions follow from the
 * layout arithmetic in the services, so a change to a box's size or place shows up here as wrong
 * cells.
 */
#include "conference/screen_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conference/forumist.h"
#include "conference/forumist_fixture.h"

namespace forumist {
namespace {

using namespace forumist::testing;

// The same code as the 176 passed to FieldEditor below: 0xB0 is 11 * 16 = 176.
constexpr char kFill = '\xB0';  // ░

// The menu has four items, so 4 is the furthest the bar can go. Most cases end with Enter, whose
// result is the bar's place; ESC, F1, F2 and the two characters sharing the function keys' codes
// return at once.
TEST(ForumistPopupMenu, KeyTable) {
  struct Case {
    const char* why;
    std::vector<Key> keys;
    int result;
  };
  const Case cases[] = {
      {"Enter takes the first item", {keys::kEnter}, 1},
      {"Down moves the bar", {keys::kDown, keys::kDown, keys::kEnter}, 3},
      {"Up on the first item stays there", {keys::kUp, keys::kEnter}, 1},
      {"Down on the last item stays there", {keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter}, 4},
      {"End goes to the last item", {keys::kEnd, keys::kEnter}, 4},
      {"PgDn goes to the last item", {keys::kPgDn, keys::kEnter}, 4},
      {"Home goes to the first", {keys::kDown, keys::kDown, keys::kHome, keys::kEnter}, 1},
      {"PgUp goes to the first", {keys::kEnd, keys::kPgUp, keys::kEnter}, 1},
      {"Left and Right do nothing", {keys::kDown, keys::kLeft, keys::kRight, keys::kEnter}, 2},
      {"other keys do nothing", {keys::Char('x'), keys::kTab, keys::kEnter}, 1},
      {"ESC", {keys::kEsc}, kMenuEscape},
      {"F1", {keys::F(1)}, kMenuHelp},
      {"F2", {keys::F(2)}, kMenuToggle},
      // Typed letters share the codes of the scan codes.
      {"P moves down", {keys::Char('P'), keys::kEnter}, 2},
      {"H moves up", {keys::kEnd, keys::Char('H'), keys::kEnter}, 3},
      {"G goes home", {keys::kEnd, keys::Char('G'), keys::kEnter}, 1},
      {"O goes to the end", {keys::Char('O'), keys::kEnter}, 4},
      {"Q goes to the end", {keys::Char('Q'), keys::kEnter}, 4},
      {"I goes to the first", {keys::kEnd, keys::Char('I'), keys::kEnter}, 1},
      {"; acts as F1", {keys::Char(';')}, kMenuHelp},
      {"< acts as F2", {keys::Char('<')}, kMenuToggle},
  };
  // The text in `why` is printed with a failure, as the loop alone would not tell which case
  // broke.
  for (const Case& c : cases) {
    TestBoard board;
    Session session(board.machine());
    board.screen().Script(c.keys);
    EXPECT_EQ(PopupMenu(session, kMainMenuItems), c.result) << c.why;
  }
}

TEST(ForumistPopupMenu, TheMainMenusBoxAndBar) {
  TestBoard board;
  Session session(board.machine());
  // One Down before ESC leaves three kinds of item to check: one the bar has left, one under the
  // bar and one never touched.
  board.screen().Script({keys::kDown, keys::kEsc});
  EXPECT_EQ(PopupMenu(session, kMainMenuItems), kMenuEscape);

  // Four items of 31 characters: the box spans rows 10-15 and columns 23-58.
  EXPECT_EQ(Char(board, 10, 23), '\xD5');  // ╒
  EXPECT_EQ(Char(board, 10, 58), '\xB8');  // ╕
  EXPECT_EQ(Char(board, 15, 23), '\xD4');  // ╘
  EXPECT_EQ(Char(board, 15, 58), '\xBE');  // ╛
  EXPECT_EQ(Char(board, 12, 23), '\xB3');  // │
  // The high four bits are the background and the low four the text colour: 0x70 is Color(0, 7),
  // set before the box is drawn.
  EXPECT_EQ(Attr(board, 10, 23), 0x70);
  // Row's text is indexed from 0, so index 24 is column 25, which is the left border's column 23
  // plus 2.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Row(board, 11 + i).substr(24, 31), kMainMenuItems[static_cast<std::size_t>(i)]);
  // The outer frame, white on red since the box's top is not above row 10, with its title.
  EXPECT_EQ(Char(board, 9, 21), '\xC9');  // ╔
  EXPECT_EQ(Attr(board, 9, 21), 0x4F);
  EXPECT_EQ(Row(board, 9).substr(21, 13), "[ Esc Quits ]");
  EXPECT_EQ(Attr(board, 9, 23), 0x4E);  // the title's letters in yellow
  // The library's border lies one cell outside the rectangle ShadowBox passes: rows 10-17 and
  // columns 22-60 give a frame from row 9, column 21 to row 18, column 61.
  EXPECT_EQ(Char(board, 18, 61), '\xBC');  // ╝

  // The bar stood on item 2 (white on magenta); item 1 was drawn again blue on white; the
  // untouched items stay black on white.
  EXPECT_EQ(Attr(board, 11, 25), 0x71);
  // 0xDF is background 13 with text 15, the bar's Color(15, 13).
  EXPECT_EQ(Attr(board, 12, 25), 0xDF);
  EXPECT_EQ(Attr(board, 13, 25), 0x70);
  EXPECT_EQ(Attr(board, 14, 25), 0x70);
}

// Checks the cells just outside each shadow as well as those in it, so a shadow that starts too
// early or runs too far fails. Cells of the outer window's inside read 0x4F, and untouched screen
// reads 0x07.
TEST(ForumistPopupMenu, ShadowCells) {
  TestBoard board;
  Session session(board.machine());
  board.screen().Script({keys::kEsc});
  PopupMenu(session, kMainMenuItems);
  // The inner box's shadow: column 59 on rows 12-15, row 16 from column 25 to 59.
  for (int row = 10; row <= 16; ++row) EXPECT_EQ(Attr(board, row, 59), row >= 12 ? 8 : 0x4F) << row;
  for (int column = 23; column <= 60; ++column)
    EXPECT_EQ(Attr(board, 16, column), column >= 25 && column <= 59 ? 8 : 0x4F) << column;
  // The outer window's own shadow right of it and below; its characters stay.
  for (int row = 10; row <= 18; ++row) {
    // This shadow is two columns wide and starts one row below the frame's top at row 9, which is
    // why row 9 is expected to be untouched below.
    EXPECT_EQ(Attr(board, row, 62), 8) << row;
    EXPECT_EQ(Attr(board, row, 63), 8) << row;
  }
  EXPECT_EQ(Attr(board, 9, 62), 0x07);
  EXPECT_EQ(Attr(board, 19, 22), 0x07);
  for (int column = 23; column <= 63; ++column) EXPECT_EQ(Attr(board, 19, column), 8) << column;
  EXPECT_EQ(Attr(board, 19, 64), 0x07);
}

// 499 list lines of 38 characters, as the editor builds them, and the empty line that ends them.
std::vector<std::string> ConferenceLines() {
  std::vector<std::string> lines;
  for (int slot = 1; slot <= 499; ++slot) {
    std::string number = std::to_string(slot);
    // Pads to three characters, but always puts at least one blank in front: 1 becomes two blanks
    // and 1, while 100 becomes a blank and 100, four characters. The filler takes up the
    // difference, 31 or 30 letters, so each line is 38 long.
    number = std::string(number.size() < 3 ? 3 - number.size() : 1, ' ') + number;
    // The letter changes with the slot, so neighbouring lines differ in more than their number.
    lines.push_back(number + "... " + std::string(38 - number.size() - 4, static_cast<char>('a' + slot % 26)));
  }
  lines.emplace_back();
  return lines;
}

// With 499 lines the box has 14 rows, and the line under the bar is `first` + `bar`. A case
// therefore checks the line returned against the place saved: after two PgDn, 13 + 14 = 27.
TEST(ForumistListBrowser, KeyTable) {
  const std::vector<std::string> lines = ConferenceLines();
  auto line = [&](int n) { return lines[static_cast<std::size_t>(n - 1)]; };
  struct Case {
    const char* why;
    int first, bar;
    std::vector<Key> keys;
    std::string result;
    int first_after, bar_after;
  };
  // The first PgDn only takes the bar to row 14; the other 39 would scroll to 39 * 13 = 507, but
  // the list stops at 485. The surplus presses show that the limit holds when it is hit
  // repeatedly.
  std::vector<Key> many_pgdn(40, keys::kPgDn);
  many_pgdn.push_back(keys::kEnter);
  const Case cases[] = {
      {"Enter takes the bar's line", 0, 1, {keys::kEnter}, line(1), 0, 1},
      {"Down", 0, 1, {keys::kDown, keys::kEnter}, line(2), 0, 2},
      {"Up on the first line stays", 0, 1, {keys::kUp, keys::kEnter}, line(1), 0, 1},
      {"PgDn goes to the last row", 0, 1, {keys::kPgDn, keys::kEnter}, line(14), 0, 14},
      {"PgDn on the last row scrolls by 13", 0, 1, {keys::kPgDn, keys::kPgDn, keys::kEnter}, line(27), 13, 14},
      {"End then Down scrolls by one line", 0, 1, {keys::kEnd, keys::kDown, keys::kEnter}, line(15), 1, 14},
      {"PgUp goes to the first row", 0, 1, {keys::kPgDn, keys::kPgUp, keys::kEnter}, line(1), 0, 1},
      {"PgUp on the first row scrolls back", 13, 1, {keys::kPgUp, keys::kEnter}, line(1), 0, 1},
      {"Home", 5, 9, {keys::kHome, keys::kEnter}, line(6), 5, 1},
      {"the last line stands at most on the last row", 0, 1, many_pgdn, line(499), 485, 14},
      {"Down at the very end stays", 485, 14, {keys::kDown, keys::kEnter}, line(499), 485, 14},
      {"Left, Right and the Ctrl keys do nothing", 0, 2,
       {keys::kLeft, keys::kRight, keys::kCtrlHome, keys::kCtrlEnd, keys::kCtrlPgUp, keys::kCtrlPgDn, keys::kEnter},
       line(2), 0, 2},
      {"Del", 0, 3, {keys::kDel}, line(3) + " /D", 0, 3},
      {"Ins keeps the caller's place", 0, 1, {keys::kDown, keys::kIns}, line(2) + " /I", 0, 1},
      {"ESC keeps the caller's place", 0, 1, {keys::kDown, keys::kDown, keys::kEsc}, "", 0, 1},
      {"another key keeps the place it was pressed at", 0, 1, {keys::kDown, keys::Char('x'), keys::kEsc}, "", 0, 2},
      {"F1", 0, 1, {keys::kDown, keys::F(1)}, "HELP", 0, 2},
  };
  for (const Case& c : cases) {
    TestBoard board;
    Session session(board.machine());
    board.screen().Script(c.keys);
    // Fresh copies, since ListBrowser writes through both references. Cases left with ESC or Ins
    // expect the starting values unless another key saved a place earlier.
    int first = c.first, bar = c.bar;
    EXPECT_EQ(ListBrowser(session, lines, first, bar), c.result) << c.why;
    EXPECT_EQ(first, c.first_after) << c.why;
    EXPECT_EQ(bar, c.bar_after) << c.why;
  }
}

TEST(ForumistListBrowser, FourteenRowsWithTheBar) {
  const std::vector<std::string> lines = ConferenceLines();
  TestBoard board;
  Session session(board.machine());
  board.screen().Script({keys::kDown, keys::kEsc});
  int first = 0, bar = 1;
  ListBrowser(session, lines, first, bar);
  // Rows 6-19 show lines 1-14 from column 20, the bar (white on blue) on the second.
  for (int row = 6; row <= 19; ++row) {
    // Index 19 is column 20; 39 characters are the blank put before each line and its 38
    // characters.
    const std::string shown = Row(board, row).substr(19, 39);
    EXPECT_EQ(shown, " " + lines[static_cast<std::size_t>(row - 6)]) << row;
    // The bar is 0x1F from Color(15, 1), on row 7 because top is 5 and Down made the bar 2. The
    // other rows are 0xE1 from Color(1, 14).
    EXPECT_EQ(Attr(board, row, 20), row == 7 ? 0x1F : 0xE1) << row;
  }
  EXPECT_EQ(Char(board, 5, 19), '\xD5');  // the box from column 19 to 62, rows 5-20
  EXPECT_EQ(Char(board, 20, 62), '\xBE');
  EXPECT_EQ(Attr(board, 4, 18), 0x1F);  // the outer frame white on blue: the box's top is above row 10
}

TEST(ForumistListBrowser, ABarBelowTheListShowsOnlyOnceMovedIn) {
  const std::vector<std::string> lines = {"  1... One", "  2... Two", "  3... Three", ""};
  TestBoard board;
  Session session(board.machine());
  board.screen().Script({keys::kEsc});
  // Three lines give e = 4, bottom = 8 and r = 2, so the bar would be on row 10, below the rows
  // drawn. ESC returns before the limits are applied, so it is never moved in.
  int first = 0, bar = 5;
  EXPECT_EQ(ListBrowser(session, lines, first, bar), "");
  // Three lines 12 wide: rows 6 and 7 show two of them from column 33, neither under the bar.
  EXPECT_EQ(Row(board, 6).substr(32, 15), " " + lines[0] + "    ");
  EXPECT_EQ(Attr(board, 6, 33), 0xE1);
  EXPECT_EQ(Attr(board, 7, 33), 0xE1);

  board.screen().Script({keys::kDown, keys::kEnter});
  first = 0;
  bar = 5;
  EXPECT_EQ(ListBrowser(session, lines, first, bar), "  3... Three");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(bar, 2);
}

TEST(ForumistListBrowser, AFirstLineOutsideTheListIsError9) {
  const std::vector<std::string> lines = {"  1... One", "  2... Two", "  3... Three", ""};
  TestBoard board;
  Session session(board.machine());
  int first = -3, bar = 1;
  try {
    ListBrowser(session, lines, first, bar);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 9);
  }
}

struct EditCase {
  const char* why;
  std::string text;
  std::vector<Key> keys;
  std::string result;
  int key;
};

// The field is as wide as the case's text. `key` starts at 0 because 255 would only show the
// field, and the empty mask lets the table test editing apart from the mask rules.
void RunEdit(const EditCase& c) {
  TestBoard board;
  Session session(board.machine());
  board.screen().Script(c.keys);
  std::string text = c.text;
  int key = 0;
  FieldEditor(session, "", text, 176, 14, 42, key, 11);
  EXPECT_EQ(text, c.result) << c.why;
  EXPECT_EQ(key, c.key) << c.why;
}

TEST(ForumistFieldEditor, KeyTable) {
  const std::string sysop = "SYSOP       ";  // SYSOP in a field 12 wide
  // The results come back trimmed, so padding shows only in how much room an edit has. For
  // Backspace, two Rights put the cursor on the first S of SOP and the Y before it goes, leaving
  // SSOP. In the case with a blank between a and b, the typed blank counts as text because it
  // differs from the fill character.
  const EditCase cases[] = {
      {"Enter keeps the text, trimmed", sysop, {keys::kEnter}, "SYSOP", 13},
      {"typing at the first column inserts", sysop, {keys::Char('X'), keys::kEnter}, "XSYSOP", 13},
      {"End goes behind the text", sysop, {keys::kEnd, keys::Char('X'), keys::kEnter}, "SYSOPX", 13},
      {"Ins switches to overwrite", sysop, {keys::kIns, keys::Char('X'), keys::kEnter}, "XYSOP", 13},
      {"ESC returns the text as given", sysop, {keys::Char('X'), keys::kDel, keys::kEsc}, "SYSOP", 27},
      {"a full field loses its last character to an insert", "ABCDEFGHIJKL", {keys::Char('X'), keys::kEnter},
       "XABCDEFGHIJK", 13},
      {"Backspace at the first column does nothing", sysop, {keys::kBackspace, keys::kEnter}, "SYSOP", 13},
      {"Backspace drops the character left of the cursor", sysop,
       {keys::kRight, keys::kRight, keys::kBackspace, keys::kEnter}, "SSOP", 13},
      {"Del drops the character under the cursor", sysop, {keys::kDel, keys::kEnter}, "YSOP", 13},
      {"Del after the last column does nothing", "ABCDEFGHIJKL", {keys::kEnd, keys::kDel, keys::kEnter},
       "ABCDEFGHIJKL", 13},
      {"Right stops behind the text", "AB  ", {keys::kRight, keys::kRight, keys::kRight, keys::Char('C'), keys::kEnter},
       "ABC", 13},
      {"Left stops at the first column", sysop, {keys::kLeft, keys::Char('X'), keys::kEnter}, "XSYSOP", 13},
      {"Home goes to the first column", sysop, {keys::kEnd, keys::kHome, keys::Char('X'), keys::kEnter}, "XSYSOP", 13},
      {"a field of width 0 takes nothing", "", {keys::Char('a'), keys::kEnter}, "", 13},
      {"blanks in front go", "  LEAD  ", {keys::kEnter}, "LEAD", 13},
      {"an empty field starts all fill", "      ", {keys::Char('a'), keys::Char(' '), keys::Char('b'), keys::kEnter},
       "a b", 13},
      {"Tab ends the edit", sysop, {keys::kTab}, "SYSOP", 9},
      {"Up ends the edit", sysop, {keys::kUp}, "SYSOP", -72},
      {"Down ends the edit", sysop, {keys::kDown}, "SYSOP", -80},
      {"other keys beep and do nothing", sysop, {keys::F(5), keys::kEnter}, "SYSOP", 13},
  };
  for (const EditCase& c : cases) RunEdit(c);
}

// The cursor as the field editor shows it while it waits for its last key, which OnIdle gives
// after the script's keys: its scan lines, and whether it is shown.
struct CursorAtLastKey {
  // Holds back the last key so that the cursor can be read while the editor still waits; once the
  // field is left, the cursor is hidden. `keys` must not be empty, and the object must outlive the
  // edit, because the hook writes into it.
  CursorAtLastKey(TestBoard& board, std::vector<Key> keys) {
    const Key last = keys.back();
    keys.pop_back();
    board.screen().Script(std::move(keys));
    board.screen().OnIdle([this, &board, last, given = false]() mutable -> std::optional<Key> {
      // The last key is given once; after that the hook has nothing more to offer.
      if (given) return std::nullopt;
      given = true;
      board.machine().console().GetCursorShape(start, end);
      // Bit 0x20 of the start line hides the cursor in the BIOS cursor shape, so it is tested
      // first and then masked off to leave the scan line.
      shown = (start & 0x20) == 0;
      start &= 0x1F;
      return last;
    });
  }
  int start = -1, end = -1;
  bool shown = false;
};

TEST(ForumistFieldEditor, ShowsTheFieldWithFillCharacters) {
  TestBoard board;
  Session session(board.machine());
  const CursorAtLastKey cursor(board, {keys::kEnd, keys::Char('X'), keys::kEnter});
  std::string text = "SYSOP       ";
  int key = 0;
  FieldEditor(session, "", text, 176, 14, 42, key, 11);
  const auto& snapshots = board.screen().snapshots();
  // One snapshot for each wait: before End, before X and before Enter. The first shows the field
  // as opened, and the last shows it with X typed.
  ASSERT_EQ(snapshots.size(), 3u);
  EXPECT_EQ(snapshots[0][13].substr(41), "SYSOP" + std::string(7, kFill));
  EXPECT_EQ(snapshots[2][13].substr(41), "SYSOPX" + std::string(6, kFill));
  EXPECT_EQ(Attr(board, 14, 42), 0x0B);
  // Column 53 is the last of the 12 columns from 42, so the colour covers the fill characters too.
  EXPECT_EQ(Attr(board, 14, 53), 0x0B);
  // The cursor stood behind the P, as an underline in insert state, and is hidden once the
  // field is left.
  EXPECT_EQ(board.machine().console().CursorColumn(), 41 + 6);
  EXPECT_TRUE(cursor.shown);
  EXPECT_EQ(cursor.start, 11);
  EXPECT_EQ(cursor.end, 12);
  int start = 0, end = 0;
  board.machine().console().GetCursorShape(start, end);
  EXPECT_NE(start & 0x20, 0);
}

TEST(ForumistFieldEditor, CursorShapes) {
  TestBoard board;
  Session session(board.machine());
  int key = 0;

  // Ins: a block cursor for overwrite.
  const CursorAtLastKey block(board, {keys::kIns, keys::kEnter});
  std::string text = "AB";
  FieldEditor(session, "", text, 176, 1, 1, key, 11);
  EXPECT_TRUE(block.shown);
  EXPECT_EQ(block.start, 0);
  EXPECT_EQ(block.end, 13);
  EXPECT_EQ(InsertOn(session), -1);

  // Behind a full field the cursor is hidden.
  const CursorAtLastKey behind(board, {keys::kEnd, keys::kEnter});
  text = "AB";
  FieldEditor(session, "", text, 176, 1, 1, key, 11);
  EXPECT_FALSE(behind.shown);
}

TEST(ForumistFieldEditor, MasksAndShowOnly) {
  TestBoard board;
  Session session(board.machine());
  int key = 0;
  board.screen().Script({keys::Char('a'), keys::Char('d'), keys::Char('B'), keys::kEnter});
  std::string text = "    ";
  // The mask is written as two literals because A and B are hex digits and would otherwise be read
  // as part of the \x18 escape.
  FieldEditor(session, "\x18" "AB", text, 176, 1, 1, key, 11);
  EXPECT_EQ(text, "AB");  // a turned to A; D is not in the mask

  board.screen().Script({keys::Char('A'), keys::Char('x'), keys::kEnter});
  // The text is set to four blanks again because it came back as AB, which would make a field only
  // two wide.
  text = "    ";
  FieldEditor(session, "\x19" "ax", text, 176, 1, 1, key, 11);
  EXPECT_EQ(text, "ax");

  // Key 255: the field is only shown, and the text comes back as it was.
  const std::size_t waits = board.screen().snapshots().size();
  text = " x  ";
  key = 255;
  FieldEditor(session, "", text, 176, 3, 1, key, 11);
  EXPECT_EQ(text, " x  ");
  // Only trailing blanks turn into fill characters; the one in front of x stays a blank.
  EXPECT_EQ(Row(board, 3), std::string(" x") + kFill + kFill);
  EXPECT_EQ(board.screen().snapshots().size(), waits);
}

TEST(ForumistKeys, PendingKeysComeFirst) {
  TestBoard board;
  Session session(board.machine());
  // The length 2 is needed because a string made from the bare literal would end at the 0. H is
  // code 72, Up's scan code, and the semicolon used below is 59, F1's.
  session.pending_keys = std::string("\0H", 2) + "A";
  EXPECT_EQ(NextKey(session), std::string("\0H", 2));
  EXPECT_EQ(NextKey(session), "A");
  QueueKeys(session, "BC");
  // Queued after BC but delivered before it, with its two characters still together.
  QueueKeys(session, std::string("\0;", 2));
  EXPECT_EQ(NextKey(session), std::string("\0;", 2));
  EXPECT_EQ(NextKey(session), "B");
  EXPECT_EQ(NextKey(session), "C");
  // kNoKey makes one poll find nothing, which gives NextKey its empty result; the later calls then
  // read Up and q from the same script.
  board.screen().Script({platform::console::kNoKey, keys::kUp, keys::Char('q')});
  EXPECT_EQ(NextKey(session), "");
  EXPECT_EQ(NextKey(session), std::string("\0H", 2));
  EXPECT_EQ(WaitKey(session), "q");
  EXPECT_EQ(KeyText(keys::kEnter), "\r");
  EXPECT_EQ(KeyText(keys::F(1)), std::string("\0;", 2));
}

// Setting with 5 shows that any value but 0 counts as on. Comparing the whole flag byte with one
// bit shows that a setter touches no other flag, and clearing it again lets the next round start
// from 0.
TEST(ForumistKeys, ShiftStates) {
  TestBoard board;
  Session session(board.machine());
  struct Flag {
    void (*set)(Session&, int);
    int (*get)(Session&);
    std::uint8_t bit;
  };
  const Flag flags[] = {{SetInsert, InsertOn, 0x80},
                        {SetCapsLock, CapsLockOn, 0x40},
                        {SetNumLock, NumLockOn, 0x20},
                        {SetScrollLock, ScrollLockOn, 0x10}};
  for (const Flag& f : flags) {
    EXPECT_EQ(f.get(session), 0);
    f.set(session, 5);
    EXPECT_EQ(f.get(session), -1);
    EXPECT_EQ(board.machine().console().ShiftFlags(), f.bit);
    f.set(session, 0);
    EXPECT_EQ(f.get(session), 0);
  }
}

}  // namespace
}  // namespace forumist
