// The suite's exit codes as a shell or cron sees them: every row of the README's table produced
// by the built programs on a copy of the example board, each cause the row names where one is
// cheap to bring about, with the one line on stderr that says what happened.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/exit_codes.h"
#include "platform/testing/board.h"
#include "platform/testing/fault_harness.h"
#include "platform/testing/lock_holder.h"
#include "platform/testing/process.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::BoardEnvironment;
using platform::testing::Finished;
using platform::testing::LockHolder;
using platform::testing::OutputLines;
using platform::testing::Running;
using platform::testing::TestBoard;

// Drives one table of runs, each on its own fresh copy of the example board. For a row the test
// copies the board, lets the row's prepare step change it, and hands both to RunRow, which starts
// the program plainly, under another process's lock, or with a signal to come. The exit code and
// stderr that come back are then held against the row. Preparation has to follow the copy and
// precede the run, because it edits files the copy brings and may create the folder the program
// starts in.
struct Row {
  // For a run ended by a signal this is 128 plus the signal's number: SIGTERM is 15, so the row
  // expects 143.
  int code;
  const char* why;
  const char* program;
  std::vector<std::string> args;
  // Joined to the board's C folder, so "ZORV/TALLY" runs in C/ZORV/TALLY and an empty string in C
  // itself.
  std::string cwd;                           // the host folder it runs in, under the board's C:
  std::function<void(TestBoard&)> prepare;   // what the example board needs for this cause
  std::string input;                         // stdin
  // Compared as a prefix because the end of some lines changes from run to run, such as the
  // process number in a busy line.
  std::string err;                           // stderr's last line begins so; empty: no stderr
  // This field and those after it have defaults, so most rows stop at err. The rows are filled by
  // position: a field inserted in the middle would shift the values of the rows that go further.
  std::vector<std::string> held = {};        // DOS files another run holds meanwhile
  // Zero means no signal. RunRow does not use input or held for a row that has one.
  int signal_number = 0;                     // sent once the program waits for a key
  std::vector<std::string> env = {};         // variables set over the board's environment
  bool one_line = true;                      // stderr holds that line alone (usage adds its text)
};

// Stands in for "no preparation". The loop calls prepare for every row, and calling an empty
// std::function would throw.
void Nothing(TestBoard&) {}

std::vector<std::string> Environment(const TestBoard& board, const std::vector<std::string>& over) {
  std::vector<std::string> env = BoardEnvironment(board.root());
  for (const std::string& variable : over) {
    // The name keeps its "=", so ZORV_DRIVES=C removes only entries that begin "ZORV_DRIVES=" and
    // not a variable with a longer name. Each override must contain "=": without it npos + 1 wraps
    // to 0, the name is empty, and every entry would match and be erased.
    const std::string name = variable.substr(0, variable.find('=') + 1);
    // The old value goes before the new one is added, as a name listed twice would leave it to the
    // program which of the two it reads.
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
    env.push_back(variable);
  }
  return env;
}

Finished RunRow(TestBoard& board, const Row& row) {
  const fs::path program = fs::path(ZORV_BIN_DIR) / row.program;
  const fs::path cwd = board.root() / "C" / row.cwd;
  const std::vector<std::string> env = Environment(board, row.env);
  if (row.signal_number != 0) {
    Running run(program, row.args, env, cwd);
    // The signal may go out only once the program catches it. Sent earlier, its default action
    // would kill the process before it could write its line on stderr.
    if (!run.WaitUntilCatching(row.signal_number)) return {};
    run.Signal(row.signal_number);
    return run.Wait();
  }
  std::vector<platform::BoardTarget> targets;
  for (const std::string& file : row.held) targets.push_back({file});
  // Declared outside the if so that the lock lasts until RunProcess below has returned; inside the
  // block it would be released before the program started. It is an optional because a row that
  // holds nothing needs no second process.
  std::optional<LockHolder> holder;
  if (!targets.empty()) {
    // The holder's name has to agree with the one in the busy text that the rows expect.
    holder.emplace(board, "DIRAPPND", targets);
    if (!holder->taken()) return {};
  }
  return platform::testing::RunProcess(program, row.args, env, cwd, row.input);
}

TEST(ExitCodes, EveryRowOfTheTable) {
  // Makes a prepare step that writes the given lines to a file in C:\ZORV. The name and lines are
  // captured by copy, since the step runs in the loop below, long after these parameters are gone.
  const auto config = [](std::string name, std::vector<std::string> lines) {
    return [name, lines](TestBoard& board) { board.WriteLines("C:\\ZORV\\" + name, lines); };
  };
  // Stops before the process number, which is not known when the table is built.
  const std::string busy = " is in use by DIRAPPND (process ";
  // Several rows bring about a failed write by making a directory under the name of the file to be
  // written. That works for root as well, which permission bits would not stop.
  const std::vector<Row> rows = {
      // 0: done.
      {0, "a full run", "listward", {}, "ZORV", Nothing, "", ""},
      {0, "areas that hold no file", "listward", {"NONE.CFG"}, "ZORV",
       config("NONE.CFG", {"FILESPEC C:\\FILES\\UTIL\\*.EXE"}), "", ""},
      {0, "lines appended", "dirappnd", {}, "ZORV", Nothing, "", ""},
      {0, "a package whose own check fails", "venddesc", {"VENDINFO.DIZ", "FILE_ID.DIZ"}, "WORK",
       [](TestBoard& board) {
         // The example upload's VENDINFO.DIZ with its first text byte changed.
         const fs::path work = board.root() / "C/WORK";
         // This is also the folder the row runs in, so it must exist before RunRow starts the
         // program there.
         fs::create_directories(work);
         const Finished got = platform::testing::RunProcess(fs::path(ZORV_DOS_BIN_DIR) / "PKUNZIP.EXE",
                                                            {"C:\\UPLOADS\\SYSKIT.ZIP", "VENDINFO.DIZ"},
                                                            BoardEnvironment(board.root()), work);
         // Leaves only this lambda: the failure is recorded, but the row still runs.
         ASSERT_EQ(got.exit_code, 0) << got.out;
         std::string vendinfo = board.Read("C:\\WORK\\VENDINFO.DIZ");
         // Flips the lowest bit, so an "A" (0x41) would become "@" (0x40). The content changes
         // while the file's length stays the same.
         vendinfo[0] ^= 1;
         board.Write("C:\\WORK\\VENDINFO.DIZ", vendinfo);
       },
       "", "VENDDESC: warning: VALIDATION FAILED: Text portion"},

      // 1: a failure, or a stop the program reports.
      {1, "a stop: no configuration", "summalog", {}, "", Nothing, "",
       "SUMMALOG: Configuration File SUMMALOG.CFG Wasn't found"},
      {1, "no configuration", "tallyup", {}, "", Nothing, "", "TALLYUP: no configuration file: TALLYUP.CFG not found"},
      {1, "a stop: Esc", "tallydn", {}, "ZORV/TALLY", Nothing, "\x1b", "TALLYDN: aborted"},
      {1, "no request log", "fetchlst", {"/C:\\ZORV\\NOPE.LOG", "/C:\\ZORV\\OUT.CNT", "/C:\\ZORV\\MAGIC.DAT"}, "ZORV",
       Nothing, "", "FETCHLST: cannot open: C:\\ZORV\\NOPE.LOG"},
      {1, "no text file", "quillet", {}, "", Nothing, "", "ERROR - Could not find Text File ZORV-PC.TXT"},
      {1, "no control file", "forumist", {}, "", Nothing, "", "FORUMIST: CONFMAIL.DEF not found"},
      {1, "no number file", "confbld", {}, "ZORV", Nothing, "NOPE.NUM\r", "CONFBLD: NOPE.NUM not found"},
      {1, "no definition file", "handover", {"/c:\\zorv\\nope.def", "/c:\\doors", "/1"}, "ZORV", Nothing, "",
       "HANDOVER: cannot read the definition file: C:\\ZORV\\NOPE.DEF"},
      {1, "no definition file", "descconv", {}, "ZORV", Nothing, "NOPE.DEF\rOUT.DAT\r", "DESCCONV: Cannot find NOPE.DEF"},
      {1, "no package", "venddesc", {"C:\\NOPE.ZIP", "C:\\ZORV\\VEND.TXT"}, "ZORV", Nothing, "",
       "VENDDESC: ERROR: Unable to read DIZ file"},
      {1, "no folder for the .DOZ", "batchdsc", {"C:\\ZORV\\DOOR\\UDSC1.LST", "C:\\ZORV\\DOOR\\BTUP1.LST", "C:\\NODIR\\X.DOZ"},
       "ZORV", Nothing, "", "BATCHDSC: cannot create: C:\\NODIR\\X.DOZ"},

      // 2: a failure; HANDOVER's refused definition.
      {2, "the listing cannot be created", "summalog", {}, "ZORV",
       [](TestBoard& board) { board.MakeDir("C:\\ZORV\\ALLFILES\\ALLFILES.TXT"); }, "",
       "SUMMALOG: cannot create: C:\\ZORV\\ALLFILES\\ALLFILES.TXT"},
      {2, "a refused name in the definition", "handover", {"/c:\\zorv\\zorv-pc.def", "/c:\\doors", "/1"}, "ZORV",
       [](TestBoard& board) {
         std::string definition = board.Read("C:\\ZORV\\ZORV-PC.DEF");
         // Item 6, the sixth line, names the sysop.
         std::size_t at = 0;
         // Five passes, each moving to just after the next line end, leave at on the first
         // character of line six. With "AB" as the first line, find gives 2 and at becomes 4. The
         // file must have at least five line ends, or npos + 2 would wrap round to 1.
         for (int line = 1; line < 6; ++line) at = definition.find("\r\n", at) + 2;
         // Replaces up to the line end but not the line end itself, so the items after it keep
         // their line numbers even though the new text may differ in length.
         definition.replace(at, definition.find("\r\n", at) - at, "BRACKWOOD");
         board.Write("C:\\ZORV\\ZORV-PC.DEF", definition);
         // Makes the folder named on the command line, so that its absence cannot be what ends the
         // run.
         board.MakeDir("C:\\DOORS");
       },
       "", "HANDOVER: Program Terminated! C:\\ZORV\\ZORV-PC.DEF names a sysop or board that is refused"},

      // 1-88: DIRAPPND's DOS error numbers.
      {2, "the master list missing", "dirappnd", {}, "ZORV",
       [](TestBoard& board) { fs::remove(board.root() / "C/ZORV/DIR/FMS.DIR"); }, "",
       "DIRAPPND: cannot open: C:\\ZORV\\DIR\\FMS.DIR"},
      {3, "the list's folder missing", "dirappnd", {}, "ZORV",
       [](TestBoard& board) { fs::remove_all(board.root() / "C/ZORV/DIR"); }, "",
       "DIRAPPND: cannot open: C:\\ZORV\\DIR\\FMS.DIR"},

      // 64: the command line or the drive set-up not understood.
      {64, "an argument where none is taken", "confbld", {"x"}, "ZORV", Nothing, "",
       "CONFBLD: takes no arguments; \"x\" was given", {}, 0, {}, false},
      {64, "arguments missing", "fetchlst", {}, "ZORV", Nothing, "", "FETCHLST: no request log, output file or magic"},
      {64, "the upload list missing", "batchdsc", {"C:\\NOPE.LST", "C:\\B.LST", "C:\\X.DOZ"}, "ZORV", Nothing, "",
       "BATCHDSC: the upload description file \"C:\\NOPE.LST\" is not there"},
      {64, "ZORV_DRIVES not understood", "listward", {}, "ZORV", Nothing, "", "LISTWARD: ZORV_DRIVES: \"C\" is not a drive",
       {}, 0, {"ZORV_DRIVES=C"}},

      // 75: another run holds a file this run would write.
      {75, "its list held", "dirappnd", {}, "ZORV", Nothing, "", "DIRAPPND: C:\\ZORV\\DIR\\FMS.DIR" + busy,
       {"C:\\ZORV\\DIR\\FMS.DIR"}},
      {75, "its index held", "listward", {}, "ZORV", Nothing, "", "LISTWARD: C:\\ZORV\\FIDX.DEF" + busy,
       {"C:\\ZORV\\FIDX.DEF"}},
      {75, "its list held", "tallydn", {}, "ZORV/TALLY", Nothing, "", "TALLYDN: C:\\ZORV\\TALLY\\FMS.DIR" + busy,
       {"C:\\ZORV\\TALLY\\FMS.DIR"}},

      // 128 + n: a signal ended the run.
      {128 + SIGTERM, "SIGTERM at a key wait", "confbld", {}, "ZORV", Nothing, "",
       "CONFBLD: ended by SIGTERM (signal 15)", {}, SIGTERM},
      {128 + SIGINT, "SIGINT at a key wait", "descconv", {}, "ZORV", Nothing, "", "DESCCONV: ended by SIGINT (signal 2)",
       {}, SIGINT},

      // 255: LISTWARD's aborts, refusals and failures.
      {255, "Esc", "listward", {}, "ZORV", Nothing, "\x1b", "LISTWARD: aborted from keyboard"},
      {255, "a configuration that cannot be read", "listward", {"NOPE.CFG"}, "ZORV", Nothing, "",
       "LISTWARD: Bad or Missing configuration file NOPE.CFG!"},
      {255, "a configuration that names no area", "listward", {"EMPTY.CFG"}, "ZORV",
       config("EMPTY.CFG", {"LOGFILE C:\\ZORV\\EMPTY.LOG"}), "",
       "LISTWARD: EMPTY.CFG has no FILESPEC or FILEDIR line"},
      {255, "an area that is not there", "listward", {"LOST.CFG"}, "ZORV", config("LOST.CFG", {"FILESPEC C:\\NOWHERE\\*.*"}),
       "", "LISTWARD: LOST.CFG line 1: FILESPEC C:\\NOWHERE\\*.*: directory C:\\NOWHERE\\ not found"},
      {255, "a setting refused", "listward", {"BAD.CFG"}, "ZORV",
       config("BAD.CFG", {"FILESPEC C:\\FILES\\UTIL\\*.*", "FMSDESCLEN 0"}), "", "LISTWARD: FMSDESCLEN 0 gives no"},
      {255, "a failed backup", "listward", {}, "ZORV", [](TestBoard& board) { board.MakeDir("C:\\ZORV\\LIDX.BAK"); }, "",
       "LISTWARD: Backup of C:\\ZORV\\LIDX.DEF to C:\\ZORV\\LIDX.BAK failed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.program) + " " + std::to_string(row.code) + ": " + row.why);
    TestBoard board;
    platform::testing::CopyExampleBoard(board);
    row.prepare(board);
    const Finished end = RunRow(board, row);
    EXPECT_EQ(end.exit_code, row.code) << end.err;
    const std::vector<std::string> lines = OutputLines(end.err);
    // A row without expected text demands a silent stderr. It has to leave the loop body here,
    // because the checks below need at least one line.
    if (row.err.empty()) {
      EXPECT_EQ(end.err, "");
      continue;
    }
    // Guards lines.back(). Unlike the EXPECT checks, a failure here ends the whole test and the
    // later rows are not run.
    ASSERT_FALSE(lines.empty());
    // The last line is the one judged, since a refused argument puts the usage text before the
    // reason.
    EXPECT_TRUE(lines.back().starts_with(row.err)) << end.err;
    if (row.one_line) {
      EXPECT_EQ(lines.size(), 1u) << end.err;
    }
  }
}

}  // namespace
