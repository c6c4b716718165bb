// The line editor alone on the headless console with scripted keys: one table of edits with the
// text, raw text and exit key they give, the cursor's field position at every key, and the
// beeps; then the screen it draws, the help key, the settings store and the flush of
// type-ahead.
#include "quillet/line_editor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/testing/board.h"
#include "quillet/main_screen.h"
#include "quillet/state.h"
#include "quillet/test_support.h"

namespace quillet {
namespace {

using platform::console::Key;
namespace keys = platform::console::keys;

std::vector<Key> Typed(std::string_view text) {
  std::vector<Key> k;
  for (char c : text) k.push_back(keys::Char(c));
  return k;
}

std::vector<Key> Join(std::initializer_list<std::vector<Key>> parts) {
  std::vector<Key> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::string Padded(std::string text, std::size_t n = 128) {
  text.resize(n, ' ');
  return text;
}

struct LineEditorFixture {
  platform::console::Console& console() { return board_.machine().console(); }
  const platform::console::Headless& screen() { return board_.screen(); }

  // The number of beeps: sound calls with a tone.
  int Beeps() {
    std::set<int> calls;
    for (const auto& t : screen().speaker_log())
      if (t.hz > 0) calls.insert(t.call);
    return static_cast<int>(calls.size());
  }
  // The cursor's field position that the indicator shows at each key wait.
  std::vector<int> Positions() {
    std::vector<int> positions;
    for (const auto& snap : screen().snapshots()) positions.push_back(std::stoi(snap[24].substr(7, 3)));
    return positions;
  }
  // Edits `text` at row 12, column 8 with the arguments QUILLET edits a prompt with, unless a
  // mask is given.
  void Edit(std::string& text, const std::vector<Key>& script, std::string_view mask = "", int length = 128,
            int window = 65, int class_mask = 55, int must_fill = 0) {
    board_.screen().Script(script);
    console().Locate(12, 8);
    length_ = length;
    editor_.MInput(text, length_, window, mask, raw_, class_mask, must_fill, 15, 31, exit_key_);
  }

  platform::testing::TestBoard board_;
  Video video_{board_.machine().console()};
  Keyboard keyboard_{board_.machine().console()};
  Multitasker multitasker_{board_.machine()};
  EditSettings settings_;
  LineEditor editor_{video_, keyboard_, multitasker_, settings_};
  int length_ = 0;
  std::string raw_;
  int exit_key_ = -1;
};

class QuilletLineEditor : public ::testing::Test, protected LineEditorFixture {};

TEST(QuilletLineEditorTable, Edits) {
  struct Case {
    std::string label;
    std::string text;
    std::vector<Key> keys;
    std::string result;
    int exit_key;
    std::vector<int> positions;  // before each key
    int beeps = 0;
    bool insert = false;  // the BIOS Insert toggle at the call
    std::string mask{};
    int length = 128;
    int window = 65;
    int class_mask = 55;
    int must_fill = 0;
    std::string raw_in{};
    std::string raw_out{};  // checked when the case has a mask
  };
  const std::string x63(63, 'x');
  const std::string a127(127, 'a');
  const std::vector<Case> cases = {
      {"End after Hello stands on 7: one blank between the words", Padded("Hello"),
       Join({{keys::kEnd}, Typed("World"), {keys::kEnter}}), Padded("Hello World"), 13, {1, 7, 8, 9, 10, 11, 12}},
      {"typing at window column 65 scrolls one position a character", Padded(x63),
       Join({{keys::kEnd}, Typed("ab"), {keys::kEnter}}), Padded(x63 + " ab"), 13, {1, 65, 66, 67}},
      {"insert mode refuses the 128th character", Padded(a127), Join({{keys::kEnd}, Typed("b"), {keys::kEnter}}),
       a127 + " ", 13, {1, 128, 128}, 0, true},
      {"overwrite mode replaces it", Padded(a127), Join({{keys::kEnd}, Typed("b"), {keys::kEnter}}), a127 + "b", 13,
       {1, 128, 128}},
      {"insert mode moves the rest right", Padded("abc"), Join({{keys::kRight}, Typed("X"), {keys::kEnter}}),
       Padded("aXbc"), 13, {1, 2, 3}, 0, true},
      {"Ctrl-V switches to insert mode for this edit", Padded("abc"),
       Join({{keys::Ctrl('V'), keys::kRight}, Typed("X"), {keys::kEnter}}), Padded("aXbc"), 13, {1, 1, 2, 3}},
      {"insert three positions after the end moves nothing", Padded("ab"),
       Join({{keys::kEnd, keys::kRight, keys::kRight}, Typed("x"), {keys::kEnter}}), Padded("ab   x"), 13,
       {1, 4, 5, 6, 7}, 0, true},
      {"the mask [###] starts on 2, never on a bracket, an empty # is 0", "     ",
       Join({{keys::kLeft}, Typed("12"), {keys::kRight, keys::kEnter}}), "[120]", 13, {2, 2, 3, 4, 4}, 2, false,
       "[###]", 5, 5, 55, 0, "...", "120"},
      {"the mask refuses a letter where only digits go", "     ",
       Join({Typed("a1"), {keys::kHome, keys::kEnter}}), "[100]", 13, {2, 2, 3, 2}, 0, false, "[###]", 5, 5,
       kDigits, 0, "...", "100"},
      {"must fill holds ENTER back but never ESC", "   ",
       Join({Typed("1"), {keys::kEnter, keys::kEsc}}), "100", 27, {1, 2, 2}, 1, false, "###", 3, 3, kDigits, 1,
       "...", "100"},
      {"Del on an empty position does nothing", Padded("ab"),
       Join({{keys::kDel, keys::kEnd, keys::kDel, keys::kEnter}}), Padded("b"), 13, {1, 1, 3, 3}},
      {"Backspace at the first editable position beeps", Padded("ab"), {keys::kBackspace, keys::kEnter},
       Padded("ab"), 13, {1, 1}, 1},
      {"Backspace deletes the character before the cursor", Padded("abc"),
       {keys::kEnd, keys::kBackspace, keys::kBackspace, keys::kEnter}, Padded("ab"), 13, {1, 5, 4, 3}},
      {"Backspace in the empty part of the field leaves the text", Padded("ab"),
       {keys::kEnd, keys::kRight, keys::kBackspace, keys::kEnter}, Padded("ab"), 13, {1, 4, 5, 4}},
      {"End on a text of blanks beeps", Padded(""), {keys::kEnd, keys::kEnter}, Padded(""), 13, {1, 2}, 1},
      {"Left at the first position beeps, Right at the last beeps", a127 + "z",
       {keys::kLeft, keys::kEnd, keys::kRight, keys::kEnter}, a127 + "z", 13, {1, 1, 128, 128}, 2},
      {"Home goes back to position 1", Padded(x63), Join({{keys::kEnd, keys::kHome}, Typed("y"), {keys::kEnter}}),
       Padded("y" + x63.substr(1)), 13, {1, 65, 1, 2}},
      {"Tab moves four on, Shift-Tab four back", Padded("abcdefghij"),
       {keys::kTab, keys::kTab, keys::kShiftTab, keys::kShiftTab, keys::kEnter}, Padded("abcdefghij"), 13,
       {1, 5, 9, 5, 1}},
      {"Up and Down end the edit with their codes", Padded("a"), {keys::kUp}, Padded("a"), kExitUp, {1}},
      {"Down", Padded("a"), {keys::kDown}, Padded("a"), kExitDown, {1}},
      {"ESC ends the edit with 27 and its changes", Padded("a"), Join({Typed("b"), {keys::kEsc}}), Padded("b"), 27,
       {1, 2}},
      {"Alt-H without a help screen ends with 27", Padded("a"), {keys::Alt('H')}, Padded("a"), 27, {1}},
      {"a typed character 255 stays a character", Padded(""), {keys::Char('\xFF'), keys::kEnter}, Padded("\xFF"), 13,
       {1, 2}},
      {"control characters are not typed", Padded("a"), {Key{1, 0x1E}, keys::kEnter}, Padded("a"), 13, {1, 1}},
      {"an unbound extended key is ignored", Padded("a"), {keys::F(5), keys::kEnter}, Padded("a"), 13, {1, 1}},
      {"a text shorter than the field is written within its length", "abcdefghij",
       Join({{keys::kEnd}, Typed("xy"), {keys::kEnter}}), "abcdefghij", 13, {1, 12, 13, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LineEditorFixture run;
    if (c.insert) run.keyboard_.SetKeyboardToggles(-1, 0, 0, 0);
    std::string text = c.text;
    run.raw_ = c.raw_in;
    run.Edit(text, c.keys, c.mask, c.length, c.window, c.class_mask, c.must_fill);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(run.exit_key_, c.exit_key);
    EXPECT_EQ(run.Positions(), c.positions);
    EXPECT_EQ(run.Beeps(), c.beeps);
    if (!c.mask.empty()) {
      EXPECT_EQ(run.raw_, c.raw_out);
      EXPECT_EQ(run.length_, static_cast<int>(c.mask.size()));
    } else {
      EXPECT_EQ(run.raw_.size(), static_cast<std::size_t>(c.length));
    }
  }
}

TEST_F(QuilletLineEditor, TheFieldTheIndicatorsAndTheCursorOnTheScreen) {
  std::string text = Padded(std::string(63, 'x'));
  Edit(text, Join({{keys::kEnd}, Typed("ab"), {keys::kEnter}}));
  const auto& snaps = screen().snapshots();
  ASSERT_EQ(snaps.size(), 4u);
  // At the start: the field from position 1 in 31 (white on blue), the fill code 0 after the
  // text, the indicators on row 25.
  EXPECT_EQ(snaps[0][24].substr(6, 5), "[  1]");
  EXPECT_EQ(snaps[0][24].substr(69, 5), "[OVR]");
  // After "a" at position 65 the view shows positions 2-66, after "b" 3-67 (the last one the
  // fill code, which the snapshot drops as a trailing blank).
  EXPECT_EQ(snaps[2][11].substr(7), std::string(62, 'x') + " a");
  EXPECT_EQ(snaps[3][11].substr(7), std::string(61, 'x') + " ab");
  EXPECT_EQ(snaps[3][24].substr(6, 5), "[ 67]");
  // At the end the field is drawn from position 1 with the result, and the cursor is back at
  // the field's start in the shape it had.
  EXPECT_EQ(console().row_text(11).substr(7, 65), std::string(63, 'x') + " a");
  EXPECT_EQ(console().cell(11, 7).attr, 31);
  EXPECT_EQ(console().cell(24, 69).attr, 0x1E);
  EXPECT_EQ(console().cell(24, 70).attr, 0x1F);
  EXPECT_EQ(console().CsrLin(), 12);
  EXPECT_EQ(console().Pos(), 8);
  int start = 0, stop = 0;
  console().GetCursorShape(start, stop);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(stop, 7);
  EXPECT_EQ(length_, 66);  // the filled count
}

TEST_F(QuilletLineEditor, TheModeIndicatorAndTheCursorShapeFollowInsertAndOverwrite) {
  std::string text = Padded("a");
  // The Ins key flips the BIOS toggle as it enters the buffer; Ctrl-V leaves the toggle alone.
  Edit(text, {keys::kIns, keys::Ctrl('V'), keys::Ctrl('V'), keys::kEnter});
  const auto& snaps = screen().snapshots();
  ASSERT_EQ(snaps.size(), 4u);
  EXPECT_EQ(snaps[0][24].substr(69, 5), "[OVR]");
  EXPECT_EQ(snaps[1][24].substr(69, 5), "[INS]");
  EXPECT_EQ(snaps[2][24].substr(69, 5), "[OVR]");
  EXPECT_EQ(snaps[3][24].substr(69, 5), "[INS]");
  EXPECT_EQ(keyboard_.KeyboardToggles().insert, -1);
  // The next edit starts in insert mode, with the full-block cursor.
  board_.screen().Script({keys::kEnter});
  console().Locate(12, 8);
  int length = 128;
  editor_.MInput(text, length, 65, "", raw_, 55, 0, 15, 31, exit_key_);
  EXPECT_EQ(screen().snapshots().back()[24].substr(69, 5), "[INS]");
}

TEST_F(QuilletLineEditor, CursorShapesFromTheSettings) {
  struct Case {
    int overwrite, insert;
    bool insert_mode;
    int start;
  };
  // The bottom line is 7 in the BIOS cursor scale: underline 7, lower quarter 5, lower half 3,
  // full block 0.
  const std::vector<Case> cases = {
      {0, 0, false, 3}, {1, 0, false, 7}, {2, 0, false, 5}, {4, 0, false, 0}, {3, 0, false, 3},
      {0, 0, true, 0},  {0, 1, true, 7},  {0, 2, true, 5},  {0, 3, true, 3},  {0, 4, true, 0},
  };
  for (const Case& c : cases) {
    settings_.SetEditSettings4(0, c.overwrite, c.insert);
    keyboard_.SetKeyboardToggles(c.insert_mode ? -1 : 0, 0, 0, 0);
    int start = -1, stop = -1;
    board_.screen().OnIdle([&]() -> std::optional<Key> {
      console().GetCursorShape(start, stop);
      return keys::kEnter;
    });
    std::string text = Padded("a");
    console().Locate(12, 8);
    int length = 128;
    editor_.MInput(text, length, 65, "", raw_, 55, 0, 15, 31, exit_key_);
    EXPECT_EQ(start, c.start) << c.overwrite << " " << c.insert << " " << c.insert_mode;
    EXPECT_EQ(stop, 7);
  }
}

TEST(QuilletLineEditorHelp, AltHReturns27AfterTheHelpAndTheMainScreenWereDrawn) {
  testing::LoadedBoard t(platform::testing::CrLf({"one", "two"}));
  t.screen().Script({keys::Char('z'), keys::Alt('H'), keys::Char('x')});
  t.console().Locate(12, 8);
  std::string text = Padded("one");
  int length = 128;
  std::string raw;
  int exit_key = 0;
  t.q.editor.MInput(text, length, 65, "", raw, 55, 0, 15, 31, exit_key);
  EXPECT_EQ(exit_key, 27);
  EXPECT_EQ(text, Padded("zne"));  // the edit's text comes back; the caller saves nothing
  const auto& snaps = t.screen().snapshots();
  ASSERT_EQ(snaps.size(), 3u);
  EXPECT_EQ(snaps[2][4].substr(6, 10), "\xC9[ Help ]\xCD");  // the help window awaits its key
  // Then the main screen, with the field drawn again in it.
  EXPECT_EQ(t.Row(1).substr(0, 25), "\xC9[ Quillet Editor v1.23 ]");
  EXPECT_EQ(t.Row(6).find("Help"), std::string::npos);
  EXPECT_EQ(t.Row(12).substr(7, 3), "zne");
}

TEST_F(QuilletLineEditor, TypeAheadIsDiscardedBeforeEachKeyIsRead) {
  console().PushKey(keys::Char('z'));
  console().PushKey(keys::Char('z'));
  std::string text = Padded("");
  Edit(text, Join({Typed("ab"), {keys::kEnter}}));
  EXPECT_EQ(text, Padded("ab"));
}

TEST_F(QuilletLineEditor, AMaskWithoutEditablePositionsReturnsAtOnce) {
  std::string text = "abc";
  raw_ = "xyz";
  Edit(text, {}, "(-)", 3, 3);
  EXPECT_EQ(exit_key_, 0);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(raw_, "xyz");
  EXPECT_TRUE(screen().snapshots().empty());
  EXPECT_EQ(console().row_text(24).substr(69, 5), "[OVR]");
}

TEST_F(QuilletLineEditor, TheSettingsStoreAndWhatTheEditorDoesWithIt) {
  int fill = -1, exit_extended = -1, beep_refused = -1, beep_full = -1, no_wait = -1;
  settings_.GetEditSettings1(fill, exit_extended, beep_refused, beep_full, no_wait);
  EXPECT_EQ((std::vector<int>{fill, exit_extended, beep_refused, beep_full, no_wait}), (std::vector<int>{0, 0, 0, 0, 0}));
  settings_.SetEditSettings1("", -1, -1, -1, -1);
  settings_.GetEditSettings1(fill, exit_extended, beep_refused, beep_full, no_wait);
  EXPECT_EQ(fill, '_');
  settings_.SetEditSettings1(".x", -1, -1, -1, -1);
  settings_.GetEditSettings1(fill, exit_extended, beep_refused, beep_full, no_wait);
  EXPECT_EQ(fill, '.');
  settings_.SetEditSettings2(3, -1);
  settings_.SetEditSettings3(2, 9);
  int start = 0, auto_exit = 0, case_mode = 0, spare = 0;
  settings_.GetEditSettings2(start, auto_exit);
  settings_.GetEditSettings3(case_mode, spare);
  EXPECT_EQ((std::vector<int>{start, auto_exit, case_mode, spare}), (std::vector<int>{3, -1, 2, 9}));

  // Start at 3, letters upper-cased and the text in proper case, a refused character beeps,
  // the fill character after the text, and filling the last position ends as ENTER does.
  std::string text = "mc     ";
  Edit(text, Join({{keys::kRight}, Typed("d-xyz")}), "", 7, 7, kLetters | kBlank);
  EXPECT_EQ(text, "Mc Dxyz");
  EXPECT_EQ(exit_key_, 13);
  EXPECT_EQ(Positions(), (std::vector<int>{3, 4, 5, 5, 6, 7}));
  EXPECT_EQ(screen().snapshots()[0][11].substr(7, 7), "Mc ....");
  EXPECT_EQ(Beeps(), 1);

  // An extended key without a binding ends the edit with its negative scan code.
  settings_.SetEditSettings3(0, 0);
  text = "ab";
  Edit(text, {keys::F(5)}, "", 2, 2);
  EXPECT_EQ(exit_key_, -0x3F);

  // A full field in insert mode beeps at a typed character.
  settings_.SetEditSettings2(0, 0);
  keyboard_.SetKeyboardToggles(-1, 0, 0, 0);
  text = "abc";
  Edit(text, Join({Typed("x"), {keys::kEnter}}), "", 3, 3);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(Beeps(), 2);
}

TEST_F(QuilletLineEditor, TextKeptPastTheLengthArgumentStaysOutOfTheEdit) {
  // A mask longer than the length argument, and a start position past it that keeps the text
  // there: the edit works on the first two positions alone.
  settings_.SetEditSettings2(4, 0);
  keyboard_.SetKeyboardToggles(-1, 0, 0, 0);
  std::string text = "abcde";
  Edit(text, {keys::kDel, keys::Char('x'), keys::kEnd, keys::kBackspace, keys::kEnter}, "#####", 2, 5);
  EXPECT_EQ(exit_key_, 13);
  EXPECT_EQ(Positions(), (std::vector<int>{2, 2, 2, 2, 1}));
  EXPECT_EQ(text, "x0cde");
}

}  // namespace
}  // namespace quillet
