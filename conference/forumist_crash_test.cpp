// FORUMIST, failed at every file operation and stopped dead at every change: the save of the
// edited list with its backup, and each of the two menus of the main menu.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conference/forumist.h"
#include "conference/forumist_fixture.h"
#include "platform/testing/fault_harness.h"

namespace forumist {
namespace {

using namespace forumist::testing;
using platform::testing::CrashScenario;
using platform::testing::CrLf;
using platform::testing::ExpectCrashSafe;

constexpr char kControl[] = "C:\\ZORV\\CONFMAIL.DEF";

// A key of a run, given at a key wait; one with a question is given only while the screen asks
// it, and passed over otherwise.
struct Step {
  Key key;
  std::string_view only_while = {};
};

std::vector<Step> Typed(std::string_view text, std::string_view only_while = {}) {
  std::vector<Step> typed;
  for (const char c : text) typed.push_back({c == '\r' ? keys::kEnter : keys::Char(c), only_while});
  return typed;
}

std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

bool ScreenShows(TestBoard& board, std::string_view text) {
  for (int row = 0; row < 25; ++row)
    if (board.machine().console().row_text(row).find(text) != std::string::npos) return true;
  return false;
}

// FORUMIST on a control file of three conferences, an older backup and older menus beside
// it: past the checking pass's screen of each line, the keys of one action, then ESC and Y at
// the quit dialog.
CrashScenario ControlFileRun(std::vector<Step> action) {
  CrashScenario scenario;
  scenario.prepare = [](TestBoard& board) {
    board.Write(kControl, CrLf({Conference(1, "GENERAL", "General chat"), Conference(2, "SYSOP", "To the sysop"),
                                Conference(3, "FILES", "Files and more")}));
    board.Write("C:\\ZORV\\CONFMAIL.BAK", "an older backup\r\n");
    board.Write("C:\\ZORV\\CONFMENU.ANS", "an older menu\r\n");
    board.Write("C:\\ZORV\\XPOST.ANS", "an older cross-post menu\r\n");
    board.Write("C:\\ZORV\\MAIL\\C2U.DAT", "");
    board.Write("C:\\ZORV\\MAIL\\C2M.DAT", "");
  };
  std::vector<Step> steps = Then({{keys::kEnter}, {keys::kEnter}, {keys::kEnter}}, action);
  steps.insert(steps.end(), {{keys::kEsc}, {keys::Char('y')}});
  scenario.run = [steps](TestBoard& board) {
    std::size_t next = 0;
    board.screen().OnIdle([&]() -> std::optional<Key> {
      while (next < steps.size() && !steps[next].only_while.empty() && !ScreenShows(board, steps[next].only_while))
        ++next;
      if (next == steps.size()) return std::nullopt;
      return steps[next++].key;
    });
    const int code = board.Run(&forumist::run, {}, kFailureExitCode);
    board.machine().console().Shutdown();
    board.screen().OnIdle(nullptr);
    return code;
  };
  scenario.failures = {kFailureExitCode};
  return scenario;
}

TEST(ForumistCrash, TheSaveOfTheEditedListKeepsTheOldFileAsItsBackup) {
  // Item 1, down to conference 2, ENTER, Y (edit), ENTER through eight fields, the description
  // deleted and typed anew, ESC, and Y at the save's question: a run over its own result asks
  // no question, as nothing changes.
  std::vector<Step> edit = Then({{keys::kEnter}, {keys::kDown}, {keys::kEnter}}, Typed("y\r\r\r\r\r\r\r\r\r"));
  edit.insert(edit.end(), 12, Step{keys::kDel});
  edit = Then(Then(edit, Typed("Sysop only\r")), {{keys::kEsc}});
  ExpectCrashSafe("FORUMIST save", ControlFileRun(Then(edit, Typed("y\r", "Do you wish to save changes"))));
}

TEST(ForumistCrash, TheConferenceMenuReplacesTheOldOne) {
  ExpectCrashSafe("FORUMIST conference menu",
                  ControlFileRun(Then({{keys::kDown}, {keys::kEnter}}, Typed("confmenu.ans\r"))));
}

TEST(ForumistCrash, TheCrossPostMenuReplacesTheOldOneUnderItsNameAsTyped) {
  ExpectCrashSafe("FORUMIST cross-post menu",
                  ControlFileRun(Then({{keys::kDown}, {keys::kDown}, {keys::kEnter}}, Typed("xpost.ans\r"))));
}

}  // namespace
}  // namespace forumist
