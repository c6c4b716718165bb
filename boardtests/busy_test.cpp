// Every program that writes the board's files, started as the host's batch files start it while
// another process holds one of the files it would write: it refuses at once with exit 75 and one
// line naming the holder, and leaves the board as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exit_codes.h"
#include "platform/testing/board.h"
#include "platform/testing/lock_holder.h"
#include "platform/testing/process.h"

namespace {

using platform::BoardTarget;
using platform::testing::BoardOptions;
using platform::testing::Finished;
using platform::testing::LockHolder;
using platform::testing::OutputLines;
using platform::testing::Start;
using platform::testing::TestBoard;

struct BusyCase {
  const char* program;  // the program's name as it names itself
  const char* command;  // the built program
  std::vector<std::string> args;
  std::string input;  // answers on stdin, for the programs that ask
  BoardTarget held;
  const char* shown;  // the held file as the refusal names it
};

TEST(BusyBoard, EveryWritingProgramRefusesWhileAnotherRunHoldsAFileItWrites) {
  const std::vector<BusyCase> cases = {
      {"SUMMALOG", "summalog", {}, "", {"C:\\ZORV\\ALLFILES\\ALLFILES.ZIP"}, "C:\\ZORV\\ALLFILES\\ALLFILES.ZIP"},
      {"SUMMALOG", "summalog", {}, "", {"C:\\ZORV\\ALLFILES\\SUMMALOG.TMP"}, "C:\\ZORV\\ALLFILES\\SUMMALOG.TMP"},
      {"FETCHLST",
       "fetchlst",
       {"/C:\\ZORV\\TALLY\\REQUESTS.LOG", "/C:\\ZORV\\TALLY\\FETCHED.LST", "/C:\\ZORV\\TALLY\\MAGIC.DAT"},
       "",
       {"C:\\ZORV\\TALLY\\FETCHED.LST"},
       "C:\\ZORV\\TALLY\\FETCHED.LST"},
      {"BATCHDSC",
       "batchdsc",
       {"C:\\ZORV\\DOOR\\UDSC1.LST", "C:\\ZORV\\DOOR\\BTUP1.LST", "C:\\ZORV\\DOOR\\UPLOADS.DOZ"},
       "",
       {"C:\\ZORV\\DOOR\\UPLOADS.DOZ"},
       "C:\\ZORV\\DOOR\\UPLOADS.DOZ"},
      // Another QUILLET shares the prompt files; a run that writes one alone keeps it out.
      {"QUILLET", "quillet", {}, "", {"C:\\ZORV\\ZORV-PC.LNG"}, "C:\\ZORV\\ZORV-PC.LNG"},
      {"FORUMIST", "forumist", {"CONFMAIL.DEF"}, "", {"C:\\ZORV\\CONFMAIL.BAK"}, "C:\\ZORV\\CONFMAIL.BAK"},
      {"CONFBLD", "confbld", {}, "CONFMAIL.NUM\n", {"C:\\ZORV\\CONFMAIL.NEW"}, "C:\\ZORV\\CONFMAIL.NEW"},
      {"HANDOVER", "handover", {"/ZORV-PC.DEF", "/C:\\ZORV", "/1"}, "", {"C:\\ZORV\\PCBOARD.DAT"}, "C:\\ZORV\\PCBOARD.DAT"},
      {"DESCCONV", "descconv", {}, "ZORV-PC.DEF\nDESC.TXT\n", {"C:\\ZORV\\DESC.TXT"}, "C:\\ZORV\\DESC.TXT"},
      {"VENDDESC", "venddesc", {"VENDINFO.DIZ", "FILE_ID.DIZ"}, "", {"C:\\ZORV\\FILE_ID.DIZ"}, "C:\\ZORV\\FILE_ID.DIZ"},
      {"VENDDESC", "venddesc", {"VENDINFO.DIZ", "FILE_ID.DIZ"}, "", {"C:\\ZORV\\VI_TEMP.ZIP"}, "C:\\ZORV\\VI_TEMP.ZIP"},
      {"LISTWARD", "listward", {}, "", {"C:\\ZORV\\DIRS\\ALPHA.LST"}, "C:\\ZORV\\DIRS\\ALPHA.LST"},
      {"LISTWARD", "listward", {}, "", {"C:\\ZORV\\OFFLINEG.TXT"}, "C:\\ZORV\\OFFLINEG.TXT"},
      // A directory files are moved into is held as a whole.
      {"LISTWARD", "listward", {}, "", {"C:\\OFFLINE", true}, "C:\\OFFLINE"},
  };
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " with " + c.held.path + " held");
    TestBoard board(BoardOptions{.cwd = "C:\\ZORV"});
    platform::testing::CopyExampleBoard(board);
    LockHolder holder(board, "TALLYUP", {c.held});
    ASSERT_TRUE(holder.taken());
    const auto before = board.Snapshot();
    const Finished end = Start(c.command, c.args, board.root(), board.Host("C:\\ZORV"), c.input);
    EXPECT_EQ(end.exit_code, platform::kExitBusy) << end.err;
    EXPECT_EQ(OutputLines(end.err), std::vector<std::string>{std::string(c.program) + ": " + c.shown +
                                                             " is in use by TALLYUP (process " +
                                                             std::to_string(holder.pid()) + "), try again later"});
    EXPECT_EQ(board.Snapshot(), before);
  }
}

}  // namespace
