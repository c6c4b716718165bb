// QUILLET, failed at every file operation and stopped dead at every change: a prompt saved into
// its record and its text file, and the text file rewritten at the end, the same with another
// writer's change to merge, and the record file built from the text file; and a run killed
// after a save.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/fault_harness.h"
#include "quillet/quillet.h"
#include "quillet/test_support.h"

namespace quillet {
namespace {

using platform::console::Key;
using platform::testing::CrashScenario;
using platform::testing::CrLf;
using platform::testing::ExpectCrashSafe;
using platform::testing::TestBoard;
using testing::kRecordFile;
using testing::kTextFile;
using testing::Records;
namespace keys = platform::console::keys;

const std::vector<std::string> kLines = {"~the first prompt", "prompt 1", "prompt 2", ";hidden",
                                         "prompt 3",          "prompt 4", "~last",    "prompt 5"};
const std::vector<std::string> kPrompts = {"prompt 1", "prompt 2", "prompt 3", "prompt 4", "prompt 5"};

// To prompt 4, ENTER, "NEW" over its first three characters, ENTER: saved the same way whether
// the record shows the prompt as it was or as a stopped run saved it; then ESC.
const std::vector<Key> kSaveFourth = {keys::kUp,      keys::kUp,      keys::kUp,      keys::kEnter,
                                      keys::Char('N'), keys::Char('E'), keys::Char('W'), keys::kEnter,
                                      keys::kEsc};

// One run of QUILLET, keys given one per key wait. A save that did not happen shows its window,
// which takes a key of its own; the run still ends 0, as the sysop was told on the screen, and
// that is the failure the run reports: it counts as one here. `meanwhile` is another writer,
// coming before the last key.
int RunQuillet(TestBoard& board, const std::vector<Key>& keys, const std::function<void()>& meanwhile = {}) {
  std::size_t next = 0;
  bool not_saved = false;
  board.screen().OnIdle([&]() -> std::optional<Key> {
    platform::console::Console& console = board.machine().console();
    for (int row = 0; row < 25; ++row) {
      if (console.row_text(row).find("was not saved.") != std::string::npos) {
        not_saved = true;
        return keys::Char('x');
      }
    }
    if (next + 1 == keys.size() && meanwhile) meanwhile();
    if (next < keys.size()) return keys[next++];
    return std::nullopt;
  });
  const int code = board.Run(&quillet::run, {}, kFailureExitCode);
  board.machine().console().Shutdown();
  board.screen().OnIdle(nullptr);
  return code == 0 && not_saved ? kFailureExitCode : code;
}

CrashScenario PromptFiles(std::function<void(TestBoard&)> prepare, std::function<int(TestBoard&)> run) {
  CrashScenario scenario;
  scenario.prepare = std::move(prepare);
  scenario.run = std::move(run);
  scenario.failures = {kFailureExitCode};
  return scenario;
}

void BothFiles(TestBoard& board) {
  board.Write(kTextFile, CrLf(kLines));
  board.Write(kRecordFile, Records(kPrompts));
}

TEST(QuilletCrash, ASaveIntoItsRecordAndTheTextFileRewrittenAtTheEnd) {
  ExpectCrashSafe("QUILLET save and end", PromptFiles(BothFiles, [](TestBoard& board) {
                    return RunQuillet(board, kSaveFourth);
                  }));
}

TEST(QuilletCrash, ARunKilledAfterASaveLeavesBothFilesHoldingIt) {
  TestBoard board(platform::testing::InZorv());
  BothFiles(board);
  // The run saves prompt 4 and dies at its next key wait, as a kill leaves it: no end.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    RunQuillet(board, kSaveFourth, [] { std::_Exit(0); });
    std::_Exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::vector<std::string> saved = {"prompt 1", "prompt 2", "prompt 3", "NEWmpt 4", "prompt 5"};
  std::vector<std::string> lines = kLines;
  lines[5] = "NEWmpt 4";
  EXPECT_EQ(board.Read(kRecordFile), Records(saved));
  EXPECT_EQ(board.Read(kTextFile), CrLf(lines));
  // The next run finds the two files agreeing: no rebuild, and nothing to write.
  board.Restart();
  EXPECT_EQ(RunQuillet(board, {keys::kEsc}), 0);
  EXPECT_EQ(board.Read(kRecordFile), Records(saved));
  EXPECT_EQ(board.Read(kTextFile), CrLf(lines));
}

TEST(QuilletCrash, TheEndMergesTheSaveIntoAnotherWritersChange) {
  // The other writer changes prompt 2 while the sysop edits prompt 4: the text file keeps both.
  std::vector<std::string> lines = kLines;
  lines[2] = "their prompt 2";
  const std::string theirs = CrLf(lines);
  CrashScenario scenario = PromptFiles(BothFiles, [theirs](TestBoard& board) {
    return RunQuillet(board, kSaveFourth, [&board, theirs] { board.Write(kTextFile, theirs); });
  });
  scenario.other_writers["C/ZORV/ZORV-PC.TXT"] = {theirs};
  ExpectCrashSafe("QUILLET end with another writer", scenario);
}

TEST(QuilletCrash, TheRecordFileBuiltAndRebuiltFromTheTextFile) {
  const auto run = [](TestBoard& board) { return RunQuillet(board, {keys::kEsc}); };
  ExpectCrashSafe("QUILLET build", PromptFiles([](TestBoard& board) { board.Write(kTextFile, CrLf(kLines)); }, run));
  // A record file of another count is built anew at the restart.
  ExpectCrashSafe("QUILLET rebuild", PromptFiles(
                                         [](TestBoard& board) {
                                           board.Write(kTextFile, CrLf(kLines));
                                           board.Write(kRecordFile, Records({"prompt 1", "prompt 2"}));
                                         },
                                         run));
}

}  // namespace
}  // namespace quillet
