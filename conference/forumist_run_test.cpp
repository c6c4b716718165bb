// FORUMIST run whole in process on a temporary board: start, the checking pass, the main menu
// and its actions, help, Noisy and Stealth Mode, the shell, the quit dialog and the failures.
#include "conference/forumist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conference/forumist_fixture.h"

namespace forumist {
namespace {

using namespace forumist::testing;

// InZorv makes C:\ZORV the current directory, so a run with no arguments finds this file under its
// default name, CONFMAIL.DEF.
constexpr char kControl[] = "C:\\ZORV\\CONFMAIL.DEF";

platform::testing::BoardOptions InZorv() {
  platform::testing::BoardOptions options;
  options.cwd = "C:\\ZORV";
  return options;
}

// A board whose control file has two well-formed lines. The checking pass waits for a key at each
// line, so kThroughThePass holds two ENTERs. A test that writes a file with another number of
// lines has to script its own count, or the keys after the pass reach the wrong screen.
struct RunBoard {
  RunBoard() : board(InZorv()) {
    board.WriteLines(kControl, {Conference(1, "GENERAL", "General chat"), Conference(2, "SYSOP", "To the sysop")});
  }
  int Run(std::vector<std::string> args = {}) {
    const int code = board.Run(&forumist::run, std::move(args));
    // The console is shut down before the exit code goes back, so what a test reads afterwards
    // with Row or full_screen() is what the user is left with, not the program's working screen.
    board.machine().console().Shutdown();
    return code;
  }
  // The snapshots taken while the main menu waited for a key.
  std::vector<std::vector<std::string>> MenuScreens() {
    std::vector<std::vector<std::string>> menus;
    // A menu screen must show both the mode box on row 6 and the third item on row 13. The second
    // condition keeps the quit dialog out of the count, because its question is drawn over row 13
    // while other parts of the menu may still stand.
    for (const auto& s : board.screen().snapshots())
      if (s[5].find(" F-2 TOGGLES ") != std::string::npos && s[12].find("Create new cross post MENU") != std::string::npos)
        menus.push_back(s);
    return menus;
  }
  TestBoard board;
};

// One ENTER for each of the two lines that the RunBoard constructor writes.
const std::vector<Key> kThroughThePass = {keys::kEnter, keys::kEnter};

// Takes `first` by value, so kThroughThePass can be passed again and again without growing.
std::vector<Key> Keys(std::vector<Key> first, const std::vector<Key>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

TEST(ForumistRun, FromTheCheckingPassToTheMainMenuAndOut) {
  RunBoard b;
  // Kept to show at the end that looking at the menu and quitting leaves the control file byte for
  // byte as it was.
  const std::string before = b.board.Read(kControl);
  b.board.screen().Script(Keys(kThroughThePass, {keys::kEsc, keys::Char('y')}));
  EXPECT_EQ(b.Run(), 0);
  EXPECT_EQ(b.board.screen().stderr_text(), "");

  const auto& shots = b.board.screen().snapshots();
  // A snapshot is taken at each key wait, so the four scripted keys give four: 0 and 1 are the
  // checking pass, 2 the main menu, 3 the quit dialog. The indexes below rest on this, hence
  // ASSERT rather than EXPECT.
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[0][5], " Line 1  Has 10 Parameters, which is correct");
  EXPECT_EQ(shots[1][5], " Line 2  Has 10 Parameters, which is correct");
  const std::vector<std::string>& menu = shots[2];
  EXPECT_EQ(menu[1], "\xBA        FORUMIST 1.0  -  conference mail control file editor for ZORV        \xBA");
  // The prefix and the name take 11 + 12 = 23 columns and 23 blanks follow, so the help hint
  // starts at column 47. A longer name pushes it to the right, as ALongControlFileNameIsShownWhole
  // checks.
  EXPECT_EQ(menu[3], "  Using... CONFMAIL.DEF" + std::string(23, ' ') + " Enter F-1 for help");
  EXPECT_EQ(menu[4], " \xD6" + std::string(76, '\xC4') + "\xB7");
  // From offset 33 the label takes 13 columns, the blanks 32 and the border 1, which ends at
  // column 79, the same column as the corner of the frame above (1 + 1 + 76 + 1). The mode's label
  // below is one shorter and has one blank more.
  EXPECT_EQ(menu[5].substr(33), " F-2 TOGGLES " + std::string(32, ' ') + "\xBA");
  EXPECT_EQ(menu[6].substr(33), " Noisy MODE " + std::string(33, ' ') + "\xBA");
  // The items stand on rows 11 to 14 from column 25. The comparison is with the whole item, so an
  // item that is not exactly 31 characters long fails here.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(menu[static_cast<std::size_t>(10 + i)].substr(24, 31), kMainMenuItems[static_cast<std::size_t>(i)]);
  EXPECT_EQ(menu[24], " \xD3" + std::string(76, '\xC4') + "\xBD");

  const std::vector<std::string>& quit = shots[3];
  EXPECT_EQ(quit[4].substr(10, 31), "\xD6[ Quiting TopicBoard Program ]");
  EXPECT_EQ(quit[12].substr(24, 1), "\xBA");
  EXPECT_EQ(quit[12].substr(29, 20), " Quit program (y/n) ");

  // The wipe left a blank screen and the farewell, which stands on the normal screen, where
  // the terminal keeps it once the program has ended.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(b.board, row), row == 2 ? "  Hasta..." : "") << row;
  EXPECT_FALSE(b.board.screen().full_screen());
  // Fourteen steps of the wipe, each with its click.
  EXPECT_EQ(b.board.screen().speaker_log().size(), 140u);
  EXPECT_EQ(b.board.Read(kControl), before);
  // The list of files is complete, so a stray backup or temporary file left by the run would show
  // up here.
  EXPECT_EQ(b.board.Files(), std::vector<std::string>{"C/ZORV/CONFMAIL.DEF"});
}

// The cursor shows while an answer is typed (the questions of the list and the save, the menu's
// file name, the form's fields) and is hidden at every other key: the menus, the list, the quit
// dialog, the checking pass.
TEST(ForumistRun, TheCursorShowsOnlyWhileAnAnswerIsTyped) {
  RunBoard b;
  struct Step {
    Key key;
    bool cursor;  // shown while the key is awaited
    const char* where;
  };
  // The path through the run: conference 1 is deleted with a space left in its place, an insert is
  // turned down with a bare ENTER, and conference 2 is opened and its nine fields left with ESC.
  // The answer "n" then drops these changes, and a conference menu named M is written. A new
  // question or field in the program shifts every later step, so the first entry in `wrong` is the
  // one to look at.
  const Step steps[] = {
      {keys::kEnter, false, "the checking pass"},
      {keys::kEnter, false, "the checking pass"},
      {keys::kEnter, false, "the main menu"},
      {keys::kDel, false, "the list"},
      {keys::Char('y'), true, "Delete Conference Number 1 ? (y/n)"},
      {keys::kEnter, true, "Delete Conference Number 1 ? (y/n)"},
      {keys::Char('y'), true, "Leave a Space for Conference Number 1 ? (y/n)"},
      {keys::kEnter, true, "Leave a Space for Conference Number 1 ? (y/n)"},
      {keys::kIns, false, "the list"},
      {keys::kEnter, true, "Insert Before Conference Number 1 (y/n)"},
      {keys::kDown, false, "the list"},
      {keys::kEnter, false, "the list"},
      {keys::Char('y'), true, "Edit this Conference (Y/N)?"},
      {keys::kEnter, true, "Edit this Conference (Y/N)?"},
      {keys::kEsc, true, "the name's field"},
      {keys::kEsc, true, "the area tag's field"},
      {keys::kEsc, true, "the level out's field"},
      {keys::kEsc, true, "the level in's field"},
      {keys::kEsc, true, "the cross-post type's field"},
      {keys::kEsc, true, "the echo flag's field"},
      {keys::kEsc, true, "the users file's field"},
      {keys::kEsc, true, "the message file's field"},
      {keys::kEsc, true, "the description's field"},
      {keys::kEsc, false, "the list"},
      {keys::Char('n'), true, "Now Exiting, Do you wish to save changes (y/n)?"},
      {keys::kEnter, true, "Now Exiting, Do you wish to save changes (y/n)?"},
      {keys::kDown, false, "the main menu"},
      {keys::kEnter, false, "the main menu"},
      {keys::Char('m'), true, "Enter Name of new Conference Mail Menu file"},
      {keys::kEnter, true, "Enter Name of new Conference Mail Menu file"},
      {keys::kEsc, false, "the main menu"},
      {keys::Char('y'), false, "Quit program (y/n)"},
  };
  std::size_t step = 0;
  std::vector<std::string> wrong;
  // The callback runs while the program waits for a key, so the cursor is read in the state the
  // user would see at that wait, before the key is handed over. With the steps used up it gives no
  // more keys.
  b.board.screen().OnIdle([&]() -> std::optional<Key> {
    if (step == std::size(steps)) return std::nullopt;
    const Step& s = steps[step++];
    int start = 0, end = 0;
    b.board.machine().console().GetCursorShape(start, end);
    // Bit 5 (0x20) of the cursor's start line is the PC BIOS convention for a hidden cursor.
    const bool shown = (start & 0x20) == 0;
    // `step` has already moved on, so the reported key numbers count from 1.
    if (shown != s.cursor) wrong.push_back("key " + std::to_string(step) + " at " + s.where);
    return s.key;
  });
  EXPECT_EQ(b.Run(), 0) << b.board.last_failure();
  // Without this, a run that ended early would pass with its last steps never checked.
  EXPECT_EQ(step, std::size(steps));
  EXPECT_EQ(wrong, std::vector<std::string>{});
  // "n" at the save's question must not stop later actions: the menu file is still written, in the
  // current directory and under the bare name typed.
  EXPECT_TRUE(b.board.Exists("C:\\ZORV\\M"));
}

// A field's check message stands 2 or 3 seconds unless a key ends it; with delays off
// (ZORV_DELAYS=off) it does not stand at all, and the run is the same otherwise.
TEST(ForumistRun, DelaysOffSkipsTheWaitOfAFieldCheckMessage) {
  // Runs the same keys on a fresh board and returns the time spent and the number of key waits, so
  // that the two runs differ in the delay setting alone.
  auto run = [](bool delays_off) {
    RunBoard b;
    b.board.clock().SetDelaysOff(delays_off);
    // The name made eight characters long, the message, the extra character taken out again.
    std::vector<Key> script = Keys(kThroughThePass, {keys::kEnter, keys::kEnter, keys::Char('y'), keys::kEnter,
                                                     keys::Char('X'), keys::kEnter, platform::console::kNoKey,
                                                     keys::kDel, keys::kEnter});
    // The form has nine fields. The name took the keys above, and ESC leaves the other eight as
    // they are.
    for (int field = 0; field < 8; ++field) script.push_back(keys::kEsc);
    script.insert(script.end(), {keys::kEsc, keys::Char('n'), keys::kEnter, keys::kEsc, keys::Char('y')});
    b.board.screen().Script(script);
    const std::int64_t start = b.board.clock().MonotonicMicros();
    EXPECT_EQ(b.Run(), 0) << b.board.last_failure();
    EXPECT_TRUE(Shown(b.board, 24, " Excuse me, But... Conference Name must be 7 Chars or less")) << delays_off;
    return std::pair{b.board.clock().MonotonicMicros() - start, b.board.screen().snapshots().size()};
  };
  const auto [with_delays, shots_with] = run(false);
  const auto [without, shots_without] = run(true);
  // The time is read from the board's own clock, which allows an exact comparison. Whatever else
  // takes time is the same in both runs and cancels out, leaving the message's 3 seconds in
  // microseconds.
  EXPECT_EQ(with_delays - without, 3'000'000);
  // Equal counts show that skipping the delay neither adds nor drops a key wait, so one script
  // fits both settings.
  EXPECT_EQ(shots_with, shots_without);
}

TEST(ForumistRun, NoAtTheQuitDialogGoesBackToTheMenu) {
  RunBoard b;
  // The dialog passes over "x" and ENTER and goes on waiting. "N" returns to the menu, and "Y"
  // after the second ESC ends the run, so both answers are also accepted in upper case. The menu
  // waits once before each ESC, which makes the two screens counted below.
  b.board.screen().Script(
      Keys(kThroughThePass, {keys::kEsc, keys::Char('x'), keys::kEnter, keys::Char('N'), keys::kEsc, keys::Char('Y')}));
  EXPECT_EQ(b.Run(), 0);
  EXPECT_EQ(b.MenuScreens().size(), 2u);
}

TEST(ForumistRun, F2SwitchesNoisyAndStealthMode) {
  RunBoard b;
  // Six keys reach the menu: F2, down, F2, down, F2, ESC. The first move happens in Stealth Mode
  // and is silent, the second in Noisy MODE and clicks. The last F2 goes back to Stealth Mode so
  // that the closing wipe adds nothing to the speaker log, which leaves the ten entries of one
  // click.
  b.board.screen().Script(Keys(kThroughThePass, {keys::F(2), keys::kDown, keys::F(2), keys::kDown, keys::F(2),
                                                 keys::kEsc, keys::Char('y')}));
  EXPECT_EQ(b.Run(), 0);
  const auto menus = b.MenuScreens();
  ASSERT_EQ(menus.size(), 6u);
  const std::vector<std::string> modes = {" Noisy MODE ", " Stealth Mode ", " Stealth Mode ", " Noisy MODE ",
                                          " Noisy MODE ", " Stealth Mode "};
  for (std::size_t i = 0; i < menus.size(); ++i) {
    EXPECT_EQ(menus[i][6].substr(33, modes[i].size()), modes[i]) << i;
    // The banner and the control file's line stay as they were.
    EXPECT_EQ(menus[i][3].substr(0, 23), "  Using... CONFMAIL.DEF") << i;
  }
  // Only the move in Noisy MODE clicked; the wipe in Stealth Mode was silent.
  EXPECT_EQ(b.board.screen().speaker_log().size(), 10u);
}

TEST(ForumistRun, F1ShowsTheMainHelp) {
  RunBoard b;
  b.board.screen().Script(Keys(kThroughThePass, {keys::F(1), keys::Char('q'), keys::kEsc, keys::Char('y')}));
  EXPECT_EQ(b.Run(), 0);
  // Index 3 because two screens of the checking pass and one of the menu come first.
  const auto& help = b.board.screen().snapshots()[3];
  EXPECT_EQ(help[1], std::string(31, ' ') + "MEETPLUS Help");
  // The first two texts run on one line: the second begins at column 69.
  EXPECT_EQ(help[2], " FORUMIST will edit, Create Conference menus, and create XPOST Menu.At the main");
  EXPECT_EQ(help[3], "menu you have 4 selections. Escape quits the program.");
  EXPECT_EQ(help[5], " Selection 1 will take you to the edit menu.");
  EXPECT_EQ(help[22], std::string(30, ' ') + " Any key returns...");
  EXPECT_EQ(b.MenuScreens().size(), 2u);
}

// Every action ends with a fresh load: a control file spoilt while the action ran stops the next
// load with error 9.
TEST(ForumistRun, EveryActionLoadsTheFileAgain) {
  // Each script opens an action from the main menu and leaves it without saving or writing
  // anything, so the spoilt file is still in place when the menu loads it again.
  const std::vector<std::vector<Key>> actions = {
      {keys::kEnter, keys::kEsc},                                // the list, left unchanged
      {keys::kDown, keys::kEnter, keys::kEnter},                 // the conference menu, no name
      {keys::kDown, keys::kDown, keys::kEnter, keys::kEnter},    // the cross-post menu, no name
      {keys::F(1), keys::kEnter},                                // the help, any key
  };
  for (const auto& action : actions) {
    RunBoard b;
    // Only the checking pass is scripted. Once these keys are used up, the callback below supplies
    // the rest, and its first call therefore comes at the main menu, after the first load has
    // succeeded.
    b.board.screen().Script(kThroughThePass);
    std::size_t step = 0;
    b.board.screen().OnIdle([&]() -> std::optional<Key> {
      // The replacement has ten fields, but its number lies just past the table's limit of 500.
      // `step` is 0 for one call only, so the file is spoilt once, before the action's first key
      // is given.
      if (step == 0) b.board.WriteLines(kControl, {Conference(501, "BAD", "Out of the table")});
      if (step < action.size()) return action[step++];
      // With an action of two keys, steps 0 and 1 give those keys, step 2 gives this ENTER, and
      // any further wait gets no key. The increment inside the condition is what keeps the ENTER
      // from being given twice.
      if (step++ == action.size()) return keys::kEnter;  // the error screen's key
      return std::nullopt;
    });
    EXPECT_EQ(b.Run(), kFailureExitCode) << action.size() << " " << b.board.last_failure();
    EXPECT_NE(b.board.screen().stderr_text().find("FORUMIST: error 9 SEGMENT OR STACK EXPIRED: conference number 501"),
              std::string::npos)
        << action.size() << " " << b.board.last_failure();
  }
}

TEST(ForumistRun, TheShellRunsTheUsersShell) {
  RunBoard b;
  const std::filesystem::path shell = b.board.root() / "shell.sh";
  const std::filesystem::path marker = b.board.root() / "shell-ran";
  std::ofstream(shell) << "#!/bin/sh\necho \"$@\" > '" << marker.string() << "'\n";
  std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
  b.board.env().Set("SHELL", shell.string());
  b.board.screen().Script(
      Keys(kThroughThePass, {keys::kEnd, keys::kEnter, keys::kEsc, keys::Char('y')}));
  EXPECT_EQ(b.Run(), 0);
  // If the shell never ran there is no marker, the line read stays empty and the comparison below
  // fails.
  std::ifstream in(marker);
  std::string arguments;
  std::getline(in, arguments);
  EXPECT_EQ(arguments, "-i");
  // The menu waited for End and Enter, then again after the shell.
  EXPECT_EQ(b.MenuScreens().size(), 3u);
}

TEST(ForumistRun, AShellThatCannotStartBeeps) {
  RunBoard b;
  b.board.env().Set("SHELL", (b.board.root() / "no-such-shell").string());
  // F2 after the failed start switches to Stealth Mode, so the wipe on quitting is silent and the
  // beep stays the last entry in the speaker log. Without it, back() would find a click of the
  // wipe.
  b.board.screen().Script(Keys(kThroughThePass, {keys::kEnd, keys::kEnter, keys::F(2), keys::kEsc, keys::Char('y')}));
  EXPECT_EQ(b.Run(), 0);
  // ASSERT, because back() on an empty log would be undefined behaviour.
  ASSERT_FALSE(b.board.screen().speaker_log().empty());
  EXPECT_EQ(b.board.screen().speaker_log().back().hz, 800);
  // The failed start returns to the menu, which waits for End, ENTER, F2 and ESC.
  EXPECT_EQ(b.MenuScreens().size(), 4u);
}

TEST(ForumistRun, TheControlFileFromTheCommandTail) {
  RunBoard b;
  // The constructor's CONFMAIL.DEF is there too, so the name shown proves that the argument was
  // preferred to the default. This file has one line and needs one ENTER.
  b.board.WriteLines("C:\\ZORV\\MYCONF.DEF", {Conference(3, "THREE", "Three")});
  b.board.screen().Script({keys::kEnter, keys::kEsc, keys::Char('y')});
  // Given in lower case and expected in upper case on the screen.
  EXPECT_EQ(b.Run({"myconf.def"}), 0);
  EXPECT_EQ(b.MenuScreens().at(0)[3].substr(0, 21), "  Using... MYCONF.DEF");
}

TEST(ForumistRun, ALongControlFileNameIsShownWhole) {
  RunBoard b;
  const std::string name = "C:\\ZORVBBS\\CONFDATA\\MAILCTRL\\CONFMAIL.DEF";
  b.board.WriteLines(name, {Conference(3, "THREE", "Three")});
  b.board.screen().Script({keys::kEnter, keys::kEsc, keys::Char('y')});
  EXPECT_EQ(b.Run({name}), 0);
  // The prefix and the name take 11 + 41 = 52 columns, past column 47 where the hint usually
  // starts. The hint then follows the name directly and the line ends at column 71.
  EXPECT_EQ(b.MenuScreens().at(0)[3], "  Using... " + name + " Enter F-1 for help");
}

TEST(ForumistRun, AControlFileNotFound) {
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::string shown;
  };
  const Case cases[] = {
      {"no tail and no CONFMAIL.DEF", {}, "CONFMAIL.DEF"},
      {"a name that is not there", {"c:\\zorv\\other.def"}, "C:\\ZORV\\OTHER.DEF"},
      {"wildcards count as not found", {"*.DEF"}, "*.DEF"},
      {"a directory is no control file", {"C:\\ZORV"}, "C:\\ZORV"},
  };
  for (const Case& c : cases) {
    TestBoard board;
    // Where a name is given, a well-formed CONFMAIL.DEF also exists, to show that a wrong name is
    // reported and not replaced by another control file.
    if (!c.args.empty()) board.WriteLines("C:\\CONFMAIL.DEF", {Conference(1, "A", "a")});
    // Needed by the last case, where the name does exist but is a directory.
    board.MakeDir("C:\\ZORV");
    EXPECT_EQ(board.Run(&forumist::run, c.args), kFailureExitCode) << c.why;
    board.machine().console().Shutdown();
    EXPECT_EQ(Row(board, 6), " " + c.shown + " Not Found") << c.why;
    EXPECT_EQ(Row(board, 7), " Enter the Conference mail control file name when running program") << c.why;
    EXPECT_EQ(Row(board, 8), " Like FORUMIST MYCONF.DEF") << c.why;
    // No snapshot means no key wait: the program reports the missing file and ends at once.
    EXPECT_TRUE(board.screen().snapshots().empty()) << c.why;
    EXPECT_EQ(board.screen().stderr_text(), "FORUMIST: " + c.shown + " not found\n") << c.why;
  }
}

TEST(ForumistRun, ALineWithoutTenFieldsStopsTheRun) {
  RunBoard b;
  // The comma inside the description splits it in two, which makes 11 fields of the intended 10.
  b.board.WriteLines(kControl, {Conference(1, "GENERAL", "General"), Conference(2, "B", "Chat, games")});
  const std::string before = b.board.Read(kControl);
  b.board.screen().Script({keys::kEnter});
  EXPECT_EQ(b.Run(), kFailureExitCode);
  EXPECT_EQ(Row(b.board, 6), " WHOOPS !, Line 2  Does not have the proper number of comma's");
  EXPECT_EQ(b.board.screen().stderr_text(), "FORUMIST: line 2 of CONFMAIL.DEF has 11 fields, not 10\n");
  EXPECT_EQ(b.board.Read(kControl), before);
  EXPECT_EQ(b.board.Files(), std::vector<std::string>{"C/ZORV/CONFMAIL.DEF"});
}

TEST(ForumistRun, ANumberOutsideTheTableEndsOnTheErrorScreen) {
  RunBoard b;
  b.board.WriteLines(kControl, {Conference(1, "GENERAL", "General"), Conference(501, "BIG", "Too big")});
  // Both lines have ten fields, so the checking pass lets them through and takes the two ENTERs.
  // The number is refused only when the file is loaded into the table, and "x" answers the error
  // screen.
  b.board.screen().Script(Keys(kThroughThePass, {keys::Char('x')}));
  EXPECT_EQ(b.Run(), kFailureExitCode);
  const std::string line = " ERROR 9 SEGMENT OR STACK EXPIRED";
  // The text is centred on row 15: it is 33 characters long, so it starts at offset 40 - 16 - 1 =
  // 23.
  EXPECT_EQ(b.board.screen().snapshots().back()[14].substr(40 - line.size() / 2 - 1, line.size()), line);
  EXPECT_EQ(b.board.screen().stderr_text(),
            "FORUMIST: error 9 SEGMENT OR STACK EXPIRED: conference number 501 is outside the conference table "
            "(0-500) (line 2)\n");
  // Noisy MODE: sound effect 2 before the key.
  EXPECT_EQ(b.board.screen().speaker_log().size(), 160u);
}

TEST(ForumistRun, AFileThatCannotBeReadEndsOnTheErrorScreen) {
  RunBoard b;
  // The fault is tied to the file's name and to reading, so the file is still found and the run
  // gets past the "not found" case.
  b.board.dos().faults().io_faults.push_back({"CONFMAIL.DEF", platform::dos::IoOp::kRead, platform::dos::kReadFault});
  b.board.screen().Script({keys::kEnter});
  EXPECT_EQ(b.Run(), kFailureExitCode);
  EXPECT_NE(b.board.screen().snapshots().back()[14].find(" ERROR 57 DEVICE I/O"), std::string::npos);
  // rfind with position 0 matches at the start of the text only. The wording after "cannot " is
  // left open.
  EXPECT_EQ(b.board.screen().stderr_text().rfind("FORUMIST: error 57 DEVICE I/O: cannot ", 0), 0u)
      << b.board.screen().stderr_text();
}

}  // namespace
}  // namespace forumist
