// Saving a prompt, through whole runs on a test board: the record written under its lock (the
// bytes locked, the named lock under a multitasker, none without SHARE), the text file
// rewritten at the end, every way out of the editor that saves nothing, and the lock or write
// that fails: a message, a beep, nothing written, and the browse going on.
#include "quillet/save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillet/quillet.h"
#include "quillet/test_support.h"

namespace quillet {
namespace {

using platform::console::Key;
using platform::testing::CrLf;
using platform::testing::TestBoard;
using testing::Beeps;
using testing::kAppendAndSave;
using testing::Keys;
using testing::kRecordFile;
using testing::kTextFile;
using testing::Record;
using testing::RecordingLocks;
namespace keys = platform::console::keys;

const std::vector<std::string> kLines = {"~the first prompt", "prompt 1", "prompt 2", ";hidden", "prompt 3",
                                         "prompt 4",          "~fifth",   "prompt 5", "prompt 6"};
// Ctrl-Z ends the text: a rewrite would drop it, so an untouched file shows it was not written.
const std::string kText = CrLf(kLines) + "\x1A";

std::string RecordFileWith(int changed = 0, const std::string& text = "") {
  std::string bytes;
  for (int k = 1; k <= 6; ++k) {
    const std::string prompt = k == changed ? text : "prompt " + std::to_string(k);
    // Record 5 ends in two bytes other than CR LF: a save writes them back as they were read.
    bytes += Record(prompt, k == 5 ? "XY" : "\r\n");
  }
  return bytes;
}

std::string TextWith(int changed, const std::string& text) {
  std::vector<std::string> lines = kLines;
  for (std::string& line : lines)
    if (line == "prompt " + std::to_string(changed)) line = text;
  return CrLf(lines);
}

std::vector<Key> Times(int n, Key k) { return std::vector<Key>(static_cast<std::size_t>(n), k); }

class QuilletSave : public ::testing::Test {
 protected:
  QuilletSave() {
    board_.Write(kTextFile, kText);
    board_.Write(kRecordFile, RecordFileWith());
  }

  // The run with the recording locker, as main runs it; the failure it lets out is kept.
  int Run(const std::vector<Key>& script) {
    board_.screen().Script(script);
    int code = 0;
    try {
      code = quillet::run({}, board_.machine(), locks_);
    } catch (const std::exception& e) {
      failure_ = e.what();
      code = kFailureExitCode;
    }
    board_.machine().console().Shutdown();
    return code;
  }
  // The snapshot at the key wait whose screen shows `text`.
  const std::vector<std::string>* WaitShowing(const std::string& text) {
    for (const auto& snap : board_.screen().snapshots())
      for (const std::string& row : snap)
        if (row.find(text) != std::string::npos) return &snap;
    return nullptr;
  }
  std::string LastWait(int row) { return board_.screen().snapshots().back()[static_cast<std::size_t>(row - 1)]; }

  TestBoard board_{platform::testing::InZorv()};
  RecordingLocks locks_{board_};
  std::string failure_;
};

TEST_F(QuilletSave, EnterAChangeEnterWritesTheRecordUnderItsLockAndTheTextFileAtTheEnd) {
  ASSERT_EQ(Run(Keys({Times(4, keys::kUp), kAppendAndSave, {keys::kEsc}})), 0) << failure_;
  // Prompt 5: bytes 520 to 649, locked around the one write.
  EXPECT_EQ(locks_.log, (std::vector<std::string>{"lock 520 130", "unlock 520 130"}));
  EXPECT_EQ(locks_.records_at[0], RecordFileWith());
  EXPECT_EQ(locks_.records_at[1], RecordFileWith(5, "prompt 5 +"));
  // 128 characters and the 2-byte field as read.
  EXPECT_EQ(board_.Read(kRecordFile), RecordFileWith(5, "prompt 5 +"));
  EXPECT_EQ(board_.Read(kTextFile), TextWith(5, "prompt 5 +"));
  EXPECT_EQ(board_.Files(), (std::vector<std::string>{"C/ZORV/ZORV-PC.LNG", "C/ZORV/ZORV-PC.TXT"}));
  // The browse shows the saved prompt.
  EXPECT_EQ(LastWait(12).substr(7, 11), "prompt 5 + ");
  EXPECT_EQ(Beeps(board_.screen()), 0);
}

TEST_F(QuilletSave, EditsThatEndWithoutASaveWriteNothing) {
  struct Case {
    std::string label;
    std::vector<Key> keys;
    std::string number;  // shown at the last key wait
    std::string raw;
  };
  const std::vector<Key> change = {keys::kEnter, keys::Char('z'), keys::Char('z')};
  const std::vector<Case> cases = {
      {"ESC in the editor", Keys({Times(4, keys::kUp), change, {keys::kEsc, keys::kEsc}}), "5   ", "prompt 5 "},
      {"Up moves on", Keys({change, {keys::kUp, keys::kEsc}}), "2   ", "prompt 2 "},
      {"Up on the last prompt stays", Keys({{keys::kEnd}, change, {keys::kUp, keys::kEsc}}), "6   ", "prompt 6 "},
      {"Down on prompt 1 stays", Keys({change, {keys::kDown, keys::kEsc}}), "1   ", "prompt 1 "},
      {"Alt-H shows the help", Keys({change, {keys::Alt('H'), keys::Char('x'), keys::kEsc}}), "1   ", "prompt 1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestBoard board(platform::testing::InZorv());
    board.Write(kTextFile, kText);
    board.Write(kRecordFile, RecordFileWith());
    RecordingLocks locks(board);
    board.screen().Script(c.keys);
    ASSERT_EQ(quillet::run({}, board.machine(), locks), 0);
    board.machine().console().Shutdown();
    EXPECT_TRUE(locks.log.empty());
    EXPECT_EQ(board.Read(kRecordFile), RecordFileWith());
    EXPECT_EQ(board.Read(kTextFile), kText);
    EXPECT_EQ(Beeps(board.screen()), 0);
    const auto& last = board.screen().snapshots().back();
    EXPECT_EQ(last[2].substr(28, 4), c.number);
    EXPECT_EQ(last[11].substr(7, 9), c.raw);
  }
}

TEST_F(QuilletSave, TheHelpFromTheEditorIsFollowedByTheMainScreen) {
  ASSERT_EQ(Run({keys::kEnter, keys::Char('z'), keys::Alt('H'), keys::Char('x'), keys::kEsc}), 0) << failure_;
  const auto& snaps = board_.screen().snapshots();
  ASSERT_EQ(snaps.size(), 5u);
  EXPECT_EQ(snaps[3][4].substr(6, 10), "\xC9[ Help ]\xCD");
  EXPECT_EQ(snaps[4][0].substr(0, 25), "\xC9[ Quillet Editor v1.23 ]");
  EXPECT_EQ(snaps[4][11].substr(7, 9), "prompt 1 ");
  // The editor's indicators are gone from the bottom frame.
  EXPECT_EQ(snaps[4][24].substr(6, 5), std::string(5, '\xCD'));
  EXPECT_EQ(snaps[4][24].substr(69, 5), std::string(5, '\xCD'));
}

TEST_F(QuilletSave, TheLockFollowsTheMachine) {
  struct Case {
    std::string label;
    int desqview;
    int share;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"a multitasker's named lock, no record lock", 0x0200, -1, {"named MISC", "release MISC"}},
      {"SHARE: the record's bytes", 0, -1, {"lock 0 130", "unlock 0 130"}},
      {"neither: no lock", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestBoard board(platform::testing::InZorv());
    board.Write(kTextFile, kText);
    board.Write(kRecordFile, RecordFileWith());
    RecordingLocks locks(board);
    locks.desqview_version = c.desqview;
    locks.share = c.share;
    board.screen().Script(Keys({kAppendAndSave, {keys::kEsc}}));
    ASSERT_EQ(quillet::run({}, board.machine(), locks), 0);
    board.machine().console().Shutdown();
    EXPECT_EQ(locks.log, c.log);
    EXPECT_EQ(board.Read(kRecordFile), RecordFileWith(1, "prompt 1 +"));
    EXPECT_EQ(board.Read(kTextFile), TextWith(1, "prompt 1 +"));
  }
}

TEST_F(QuilletSave, ALockHeldElsewhereIsTriedForHalfASecondThenReportedAndNothingIsWritten) {
  locks_.region_result = platform::dos::kLockViolation;
  const std::int64_t start = board_.clock().MonotonicMicros();
  ASSERT_EQ(Run(Keys({Times(4, keys::kUp), kAppendAndSave, {keys::Char('x'), keys::kEsc}})), 0) << failure_;
  EXPECT_EQ(locks_.log, std::vector<std::string>(kLockTries, "lock 520 130"));
  EXPECT_GE(board_.clock().MonotonicMicros() - start, 500'000);
  EXPECT_EQ(board_.Read(kRecordFile), RecordFileWith());
  EXPECT_EQ(board_.Read(kTextFile), kText);
  EXPECT_EQ(Beeps(board_.screen()), 1);
  const auto* message = WaitShowing("[ Not Saved ]");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ((*message)[10].substr(7, 23), "Prompt 5 was not saved.");
  EXPECT_EQ((*message)[11].substr(7, 40), "Another program holds its record locked.");
  // The browse went on, on the prompt as its record holds it.
  EXPECT_EQ(LastWait(12).substr(7, 9), "prompt 5 ");
  EXPECT_EQ(LastWait(3).substr(28, 4), "5   ");
}

TEST_F(QuilletSave, ANamedLockHeldElsewhereIsReportedTheSameWay) {
  locks_.desqview_version = 0x0200;
  locks_.named_result = platform::dos::kLockViolation;
  ASSERT_EQ(Run(Keys({kAppendAndSave, {keys::Char('x'), keys::kEsc}})), 0) << failure_;
  EXPECT_EQ(locks_.log, std::vector<std::string>(kLockTries, "named MISC"));
  EXPECT_EQ(board_.Read(kRecordFile), RecordFileWith());
  EXPECT_EQ(board_.Read(kTextFile), kText);
  const auto* message = WaitShowing("[ Not Saved ]");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ((*message)[11].substr(7, 36), "Another program holds the lock MISC.");
}

TEST_F(QuilletSave, ASecondProgramHoldingTheRecordsLockKeepsThatRecordOnly) {
  // Another program on the machine, with its own open of the record file, locks prompt 5.
  platform::dos::Dos other(board_.dos().drives(), board_.dos().host_cwd(), board_.root() / "locks");
  platform::dos::Handle h = -1;
  ASSERT_EQ(other.Open(kRecordFile, platform::dos::kOpenReadWrite | platform::dos::kShareDenyNone, h), 0);
  ASSERT_EQ(other.LockRegion(h, 520, 130), platform::dos::kOk);

  board_.screen().Script(Keys({Times(3, keys::kUp), kAppendAndSave,  // prompt 4: saved
                               {keys::kUp}, kAppendAndSave,          // prompt 5: held
                               {keys::Char('x'), keys::kEsc}}));
  ASSERT_EQ(board_.Run(&quillet::run), 0) << board_.last_failure();
  board_.machine().console().Shutdown();
  EXPECT_EQ(board_.Read(kRecordFile), RecordFileWith(4, "prompt 4 +"));
  EXPECT_EQ(board_.Read(kTextFile), TextWith(4, "prompt 4 +"));
  EXPECT_EQ(Beeps(board_.screen()), 1);
  ASSERT_NE(WaitShowing("Another program holds its record locked."), nullptr);
  // The save took its lock and gave it back: the other program can lock prompt 4 now.
  EXPECT_EQ(other.LockRegion(h, 390, 130), platform::dos::kOk);
  other.Close(h);
}

TEST_F(QuilletSave, AWriteThatFailsIsReportedAndTheRunGoesOn) {
  board_.dos().faults().io_faults.push_back({"ZORV-PC.LNG", platform::dos::IoOp::kWrite, platform::dos::kWriteFault});
  ASSERT_EQ(Run(Keys({kAppendAndSave, {keys::Char('x'), keys::kEsc}})), 0) << failure_;
  board_.dos().faults().io_faults.clear();
  EXPECT_EQ(locks_.log, (std::vector<std::string>{"lock 0 130", "unlock 0 130"}));
  EXPECT_EQ(board_.Read(kRecordFile), RecordFileWith());
  EXPECT_EQ(board_.Read(kTextFile), kText);
  EXPECT_EQ(Beeps(board_.screen()), 1);
  const auto* message = WaitShowing("Its record could not be written");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ((*message)[10].substr(7, 23), "Prompt 1 was not saved.");
}

TEST_F(QuilletSave, APromptTheTextFileCannotHoldAsOnePromptLineIsNotSaved) {
  struct Case {
    std::string label;
    int prompt;
    std::vector<Key> keys;  // in the editor, before the ENTER that saves
    std::string reason;
  };
  // Record 6 came from another program with a line end and a Ctrl-Z in it.
  const std::string record6 = Record("prompt\r\n6\x1A");
  const std::vector<Case> cases = {
      {"begins with ~", 1, {keys::Char('~')}, "A prompt beginning with ~ or ; would be a comment line."},
      {"begins with ;", 1, {keys::Char(';')}, "A prompt beginning with ~ or ; would be a comment line."},
      {"holds a line end and a Ctrl-Z", 6, {keys::kEnd, keys::Char('!')},
       "A prompt cannot hold a line end or a Ctrl-Z."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestBoard board(platform::testing::InZorv());
    board.Write(kTextFile, kText);
    const std::string records = RecordFileWith().substr(0, 5 * 130) + record6;
    board.Write(kRecordFile, records);
    RecordingLocks locks(board);
    // The overwrite of the first character, or a change at the end, then ENTER; a key for the
    // message, then a save of prompt 2 that goes through, and ESC.
    board.screen().Script(Keys({c.prompt == 6 ? std::vector<Key>{keys::kEnd} : std::vector<Key>{}, {keys::kEnter},
                                c.keys, {keys::kEnter, keys::Char('x'), keys::kHome, keys::kUp}, kAppendAndSave,
                                {keys::kEsc}}));
    ASSERT_EQ(quillet::run({}, board.machine(), locks), 0);
    board.machine().console().Shutdown();
    // Only prompt 2 was locked and written, and the text file takes it alone.
    EXPECT_EQ(locks.log, (std::vector<std::string>{"lock 130 130", "unlock 130 130"}));
    EXPECT_EQ(board.Read(kRecordFile), records.substr(0, 130) + Record("prompt 2 +") + records.substr(260));
    EXPECT_EQ(board.Read(kTextFile), TextWith(2, "prompt 2 +"));
    EXPECT_EQ(Beeps(board.screen()), 1);
    const std::vector<std::string>* message = nullptr;
    for (const auto& snap : board.screen().snapshots())
      if (snap[11].find(c.reason) != std::string::npos) message = &snap;
    ASSERT_NE(message, nullptr);
    EXPECT_EQ((*message)[10].substr(7, 23), "Prompt " + std::to_string(c.prompt) + " was not saved.");
  }
}

TEST_F(QuilletSave, EveryWayOutAfterASaveRewritesTheTextFileFirst) {
  // The keys end after the save: the run ends with its report, the text file already agreeing.
  EXPECT_EQ(Run(kAppendAndSave), kFailureExitCode);
  EXPECT_NE(failure_.find("no more input"), std::string::npos) << failure_;
  EXPECT_EQ(board_.Read(kRecordFile), RecordFileWith(1, "prompt 1 +"));
  EXPECT_EQ(board_.Read(kTextFile), TextWith(1, "prompt 1 +"));
  EXPECT_EQ(board_.Files(), (std::vector<std::string>{"C/ZORV/ZORV-PC.LNG", "C/ZORV/ZORV-PC.TXT"}));
}

TEST_F(QuilletSave, AnEndOfInputWithoutASaveLeavesTheTextFileAlone) {
  EXPECT_EQ(Run({keys::kEnter, keys::Char('z'), keys::kEsc}), kFailureExitCode);
  EXPECT_EQ(board_.Read(kTextFile), kText);
  EXPECT_EQ(board_.Read(kRecordFile), RecordFileWith());
}

}  // namespace
}  // namespace quillet
