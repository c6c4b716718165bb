// QUILLET run in process on a temporary board: the record file it builds byte for byte, the
// count check and rebuild, the configuration it reads, and each start-up stop with its message
// and nothing written.
#include "quillet/quillet.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/board.h"
#include "platform/testing/lock_holder.h"

namespace quillet {
namespace {

using platform::testing::BoardOptions;
using platform::testing::TestBoard;

// A record: the prompt padded to 128 characters, then CR LF.
std::string Record(const std::string& prompt) {
  std::string r = prompt;
  r.resize(128, ' ');
  return r + "\r\n";
}

std::string Records(const std::vector<std::string>& prompts) {
  std::string bytes;
  for (const std::string& p : prompts) bytes += Record(p);
  return bytes;
}

BoardOptions InZorv() {
  BoardOptions options;
  options.cwd = "C:\\ZORV";
  return options;
}

// A board in C:\ZORV with the helpers of the run tests.
struct Board {
  Board() : board_(InZorv()) {}

  // Runs with ESC as the only key, as main does: the console is shut down at the end.
  int RunQuillet(std::vector<std::string> args = {}) {
    board_.screen().Script({platform::console::keys::kEsc});
    const int code = board_.Run(&quillet::run, std::move(args));
    board_.machine().console().Shutdown();
    return code;
  }
  std::string Err() { return board_.screen().stderr_text(); }
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const std::string& f : board_.Files()) {
      std::ifstream in(board_.root() / f, std::ios::binary);
      files[f] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
  }
  // The screen at the key wait that ended the run (ESC), row from 1.
  std::string AtEsc(int row) {
    const auto& snaps = board_.screen().snapshots();
    if (snaps.empty()) return "<no key wait>";
    return snaps.back()[static_cast<std::size_t>(row - 1)];
  }
  bool ScreenShows(const std::string& text) {
    for (int r = 0; r < 25; ++r)
      if (board_.machine().console().row_text(r).find(text) != std::string::npos) return true;
    return false;
  }
  void ReadOnly(const std::string& dos_path) {
    std::filesystem::permissions(board_.Host(dos_path), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
  }

  TestBoard board_;
};

class QuilletRun : public ::testing::Test, protected Board {};

const char kText[] = "C:\\ZORV\\ZORV-PC.TXT";
const char kRecords[] = "C:\\ZORV\\ZORV-PC.LNG";

TEST_F(QuilletRun, BuildsTheRecordFileFromTheTextAndShowsPrompt1) {
  const std::string text =
      "Welcome {FN, to [ENTER] the board\r\n"
      "~A shown comment\r\n"
      "~Another one\r\n"
      ";A hidden one\r\n"
      "Second prompt\r\n"
      "\r\n";
  board_.Write(kText, text);
  ASSERT_EQ(RunQuillet(), 0) << board_.last_failure() << Err();
  EXPECT_EQ(Err(), "");
  const std::string records = board_.Read(kRecords);
  EXPECT_EQ(records.size(), 390u);
  EXPECT_EQ(records, Records({"Welcome {FN, to [ENTER] the board", "Second prompt", ""}));
  EXPECT_EQ(board_.Read(kText), text);
  // Nothing else was written: no temporary file is left beside them.
  EXPECT_EQ(board_.Files(), (std::vector<std::string>{"C/ZORV/ZORV-PC.LNG", "C/ZORV/ZORV-PC.TXT"}));

  // The main screen, prompt 1 formatted and raw.
  EXPECT_EQ(AtEsc(1).substr(0, 25), "\xC9[ Quillet Editor v1.23 ]");
  EXPECT_EQ(AtEsc(25).substr(32, 12), "[ALT/H Help]");
  EXPECT_EQ(AtEsc(3).substr(4, 30), "\xC9[ Formatted Text Line: 1    ]");
  EXPECT_EQ(AtEsc(5).substr(7, 42), "Welcome <First Name>, to [ENTER] the board");
  EXPECT_EQ(AtEsc(10).substr(4, 32), "\xC9[ Unformatted Text Line: 1    ]");
  EXPECT_EQ(AtEsc(12).substr(7, 33), "Welcome {FN, to [ENTER] the board");
  EXPECT_EQ(AtEsc(17).substr(4, 14), "\xC9[ Comments ]\xCD");
  // At the end the screen is cleared.
  EXPECT_FALSE(ScreenShows("Quillet"));
}

TEST_F(QuilletRun, A128CharacterLineIsAPromptA129CharacterLineStopsTheBuild) {
  const std::string line128(128, 'L');
  board_.Write(kText, "one\r\n" + line128 + "\r\n");
  ASSERT_EQ(RunQuillet(), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read(kRecords), Record("one") + line128 + "\r\n");
}

TEST_F(QuilletRun, ALineTooLongStopsWithItsPromptNumberAndLeavesNoRecordFile) {
  // Comment lines do not count: the long line would be prompt 3.
  board_.Write(kText, "one\r\n~c\r\n;d\r\ntwo\r\n~e\r\n" + std::string(129, 'x') + "\r\nfour\r\n");
  const auto before = Files();
  EXPECT_EQ(RunQuillet(), kStopExitCode);
  const std::string message = "ERROR!  Line 3 Exceeds 128 characters!";
  EXPECT_EQ(Err(), message + "\n");
  EXPECT_TRUE(ScreenShows(message));
  EXPECT_EQ(Files(), before);  // none where there was none
}

TEST_F(QuilletRun, ALongCommentLineStopsTooAndTheOldRecordFileStays) {
  board_.Write(kText, "one\r\ntwo\r\n;" + std::string(128, 'c') + "\r\nthree\r\n");
  board_.Write(kRecords, Records({"old one", "old two"}));  // two records: the counts differ
  const auto before = Files();
  EXPECT_EQ(RunQuillet(), kStopExitCode);
  EXPECT_EQ(Err(), "ERROR!  Line 3 Exceeds 128 characters!\n");
  EXPECT_EQ(Files(), before);
  // Every later start stops at the same line.
  EXPECT_EQ(RunQuillet(), kStopExitCode);
  EXPECT_EQ(Files(), before);
}

TEST_F(QuilletRun, A391ByteRecordFileCounts4) {
  // Against a text of three prompts it is rebuilt...
  board_.Write(kText, "a\r\nb\r\nc\r\n");
  board_.Write(kRecords, std::string(391, 'z'));
  ASSERT_EQ(RunQuillet(), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read(kRecords), Records({"a", "b", "c"}));
  // ... against a text of four it is what the host reads, and stays.
  board_.Write(kText, "a\r\nb\r\nc\r\nd\r\n");
  board_.Write(kRecords, std::string(391, 'z'));
  ASSERT_EQ(RunQuillet(), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read(kRecords), std::string(391, 'z'));
}

TEST_F(QuilletRun, ACountMismatchRebuildsTheRecordFileInPlace) {
  board_.Write(kText, "first\r\nsecond\r\n");
  board_.Write(kRecords, Records({"first", "second", "a third the text no longer has"}));
  ASSERT_EQ(RunQuillet(), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read(kRecords), Records({"first", "second"}));
  EXPECT_EQ(board_.Files(), (std::vector<std::string>{"C/ZORV/ZORV-PC.LNG", "C/ZORV/ZORV-PC.TXT"}));
  EXPECT_EQ(AtEsc(5).substr(7, 5), "first");
}

// Another QUILLET on the same prompts shares their locks: both edit, each save under its record
// lock. A start that must build the record file anew replaces it whole, under the other's
// saves: it is refused, its files as they were.
TEST_F(QuilletRun, AnotherQuilletSharesThePromptFilesButNotTheirRebuild) {
  board_.Write(kText, "first\r\nsecond\r\n");
  board_.Write(kRecords, Records({"first", "second"}));
  platform::testing::LockHolder other(board_, "QUILLET", {{kText, false, true}, {kRecords, false, true}});
  ASSERT_TRUE(other.taken());
  EXPECT_EQ(RunQuillet(), 0) << board_.last_failure();
  EXPECT_EQ(AtEsc(5).substr(7, 5), "first");

  board_.Write(kRecords, Records({"first", "second", "a third the text no longer has"}));
  const auto before = board_.Snapshot();
  EXPECT_EQ(RunQuillet(), 75);
  EXPECT_EQ(board_.last_failure(), std::string(kRecords) + " is in use by QUILLET (process " +
                                       std::to_string(other.pid()) + "), try again later");
  EXPECT_EQ(board_.Snapshot(), before);
}

TEST_F(QuilletRun, ARebuildThatCannotFinishLeavesTheOldRecordFileWhole) {
  board_.Write(kText, "first\r\nsecond\r\nthird\r\n");
  const std::string old = Records({"first", "second"});
  board_.Write(kRecords, old);
  board_.dos().faults().bytes_left = 200;  // the disk fills within the second record
  EXPECT_EQ(RunQuillet(), kFailureExitCode);
  EXPECT_NE(board_.last_failure().find("ZORV-PC.LNG"), std::string::npos) << board_.last_failure();
  board_.dos().faults().bytes_left.reset();
  EXPECT_EQ(board_.Read(kRecords), old);
  EXPECT_EQ(board_.Files(), (std::vector<std::string>{"C/ZORV/ZORV-PC.LNG", "C/ZORV/ZORV-PC.TXT"}));
}

TEST_F(QuilletRun, ACountThatStillDiffersAfterARebuildEndsTheRun) {
  // The host's editor adds a prompt line just after the rebuild, each time: a restart would meet
  // the same mismatch again.
  struct EditingHost : SystemLocks {
    explicit EditingHost(TestBoard& b) : SystemLocks(b.machine()), board(b) {}
    int DesqviewVersion() override {
      board.Write(kText, board.Read(kText) + "added\r\n");
      return SystemLocks::DesqviewVersion();
    }
    TestBoard& board;
  };
  board_.Write(kText, "a\r\nb\r\n");
  board_.Write(kRecords, Records({"a", "b"}));
  EditingHost host(board_);
  board_.screen().Script({platform::console::keys::kEsc});
  EXPECT_EQ(quillet::run({}, board_.machine(), host), kStopExitCode);
  board_.machine().console().Shutdown();
  EXPECT_EQ(Err(), "ERROR - ZORV-PC.LNG still differs from ZORV-PC.TXT after a rebuild\n");
  // The one rebuild took the text as it stood then; the text file is the host's.
  EXPECT_EQ(board_.Read(kRecords), Records({"a", "b", "added"}));
  EXPECT_EQ(board_.Read(kText), "a\r\nb\r\nadded\r\nadded\r\n");
  EXPECT_EQ(board_.Files(), (std::vector<std::string>{"C/ZORV/ZORV-PC.LNG", "C/ZORV/ZORV-PC.TXT"}));
}

TEST_F(QuilletRun, MorePromptsThanANumberHoldsStopTheBuild) {
  std::string text;
  for (int k = 0; k < 32768; ++k) text += "p\r\n";
  board_.Write(kText, text);
  EXPECT_EQ(RunQuillet(), kStopExitCode);
  EXPECT_EQ(Err(), "ERROR!  More than 32767 prompts!\n");
  EXPECT_FALSE(board_.Exists(kRecords));
}

TEST_F(QuilletRun, CtrlZEndsTheText) {
  board_.Write(kText, "a\r\n~note\r\nb\r\n\x1A" "c\r\nd\r\n");
  ASSERT_EQ(RunQuillet(), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read(kRecords), Records({"a", "b"}));
}

TEST_F(QuilletRun, TheDefaultConfigurationFileIsReadFromTheCurrentDirectory) {
  board_.Write("C:\\ZORV\\QUILLET.CFG",
               "* the example board's prompts\r\n"
               "textfile c:\\zorv\\lang\\prompts.txt\r\n"
               "LANGUAGEFILE   lang\\prompts.lng  \r\n"
               "FN The Caller\r\n");
  board_.Write("C:\\ZORV\\LANG\\PROMPTS.TXT", "Hi {FN\r\n");
  ASSERT_EQ(RunQuillet(), 0) << board_.last_failure() << Err();
  EXPECT_EQ(board_.Read("C:\\ZORV\\LANG\\PROMPTS.LNG"), Record("Hi {FN"));
  EXPECT_EQ(AtEsc(5).substr(7, 14), "Hi The Caller ");
  EXPECT_FALSE(board_.Exists(kRecords));
}

TEST_F(QuilletRun, TheCommandTailNamesTheConfigurationFile) {
  board_.Write("C:\\ZORV\\OTHER.CFG", "TEXTFILE OTHER.TXT\r\nLANGUAGEFILE OTHER.LNG\r\n");
  board_.Write("C:\\ZORV\\OTHER.TXT", "other\r\n");
  ASSERT_EQ(RunQuillet({"  other.cfg"}), 0) << board_.last_failure() << Err();
  EXPECT_EQ(board_.Read("C:\\ZORV\\OTHER.LNG"), Record("other"));
}

TEST_F(QuilletRun, StartUpStopsSayWhatStoppedThemAndWriteNothing) {
  struct Case {
    std::string label;
    std::function<void(Board&)> setup;
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing named configuration", [](Board& t) { t.board_.Write(kText, "a\r\n"); }, {"my.cfg"},
       "ERROR - Could not find Config File MY.CFG"},
      {"missing text file", [](Board&) {}, {}, "ERROR - Could not find Text File ZORV-PC.TXT"},
      {"missing configured text file",
       [](Board& t) { t.board_.Write("C:\\ZORV\\QUILLET.CFG", "TEXTFILE prompts.txt\r\n"); }, {},
       "ERROR - Could not find Text File PROMPTS.TXT"},
      {"read-only text file",
       [](Board& t) {
         t.board_.Write(kText, "a\r\n");
         t.ReadOnly(kText);
       },
       {}, "ERROR - ZORV-PC.TXT is READ ONLY"},
      {"read-only record file",
       [](Board& t) {
         t.board_.Write("C:\\ZORV\\QUILLET.CFG", "LANGUAGEFILE zorv-pc.lng\r\n");
         t.board_.Write(kText, "a\r\nb\r\n");
         t.board_.Write(kRecords, Record("a"));
         t.ReadOnly(kRecords);
       },
       {}, "ERROR - ZORV-PC.LNG is READ ONLY"},
      {"no prompt line", [](Board& t) { t.board_.Write(kText, "~only\r\n;comments\r\n"); }, {},
       "ERROR - ZORV-PC.TXT holds no prompt lines"},
      {"empty text file", [](Board& t) { t.board_.Write(kText, ""); }, {},
       "ERROR - ZORV-PC.TXT holds no prompt lines"},
      {"one file for both",
       [](Board& t) {
         t.board_.Write("C:\\ZORV\\QUILLET.CFG", "LANGUAGEFILE .\\zorv-pc.txt\r\n");
         t.board_.Write(kText, "a\r\nb\r\n");
       },
       {}, "ERROR - ZORV-PC.TXT is both the Text File and the Language File"},
  };
  for (const Case& c : cases) {
    Board t;
    c.setup(t);
    const auto before = t.Files();
    EXPECT_EQ(t.RunQuillet(c.args), kStopExitCode) << c.label << ": " << t.board_.last_failure();
    EXPECT_EQ(t.Err(), c.message + "\n") << c.label;
    EXPECT_TRUE(t.ScreenShows(c.message)) << c.label;
    // Before the screen: no window was drawn, no key was awaited.
    EXPECT_FALSE(t.ScreenShows("Quillet Editor")) << c.label;
    EXPECT_TRUE(t.board_.screen().snapshots().empty()) << c.label;
    EXPECT_EQ(t.Files(), before) << c.label;
  }
}

TEST_F(QuilletRun, APipedEndOfInputEndsTheRunWithAReport) {
  board_.Write(kText, "a\r\n");
  const int code = board_.Run(&quillet::run);
  EXPECT_EQ(code, kFailureExitCode);
  EXPECT_NE(board_.last_failure().find("no more input"), std::string::npos) << board_.last_failure();
  EXPECT_EQ(board_.Read(kRecords), Record("a"));
}

}  // namespace
}  // namespace quillet
