// The built DIRAPPND and BATCHDSC started as a node's batch file or the sysop's cron starts them:
// stdout piped (the plain console), C: mapped by ZORV_DRIVES to a temporary board.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/exit_codes.h"
#include "platform/board_lock.h"
#include "platform/testing/board.h"
#include "platform/testing/lock_holder.h"
#include "platform/testing/process.h"

namespace desctools {
namespace {

namespace fs = std::filesystem;
using platform::testing::Finished;
using platform::testing::OutputLines;
using platform::testing::ReadHost;
using platform::testing::Start;
using platform::testing::WriteHost;

const std::string kDesc(46, 'd');

TEST(DesctoolsEndToEnd, DirappndAppendsOnADriveMap) {
  platform::testing::TempDir dir;
  const std::string old_list = std::string(79, 'o') + "00001" "001\r\n";
  WriteHost(dir.path() / "C/zorv/dir/fms.dir", old_list + "\x1A");
  WriteHost(dir.path() / "C/zorv/dir/append.fms", "NEW.ZIP      " "     100 " " 04-03-94  " + kDesc + "007\r\n");
  const Finished run = Start("dirappnd", {}, dir.path(), dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadHost(dir.path() / "C/zorv/dir/fms.dir"),
            old_list + "NEW.ZIP      " "     100 " " 04-03-94  " + kDesc + "00000" "007\r\n");
  EXPECT_EQ(ReadHost(dir.path() / "C/zorv/dir/append.fms"), "");
  EXPECT_TRUE(fs::exists(dir.path() / "C/zorv/dir/READTEMP.TXT"));

  // A missing list: one line on stderr, naming the DOS name and the host path it was looked for
  // at (the board's own spelling of the directories), and the DOS error number as the exit code.
  fs::remove(dir.path() / "C/zorv/dir/fms.dir");
  const Finished missing = Start("dirappnd", {}, dir.path(), dir.path());
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.err, "DIRAPPND: cannot open: C:\\ZORV\\DIR\\FMS.DIR (" + (dir.path() / "C/zorv/dir/FMS.DIR").string() +
                             "): DOS error 2 (File not found)\n");
}

TEST(DesctoolsEndToEnd, DirappndRefusesAtOnceWhileAnotherRunHoldsItsList) {
  platform::testing::TestBoard board;
  board.Write("C:\\ZORV\\DIR\\FMS.DIR", std::string(79, 'o') + "00001" "001\r\n");
  board.Write("C:\\ZORV\\DIR\\APPEND.FMS", "NEW.ZIP      " "     100 " " 04-03-94  " + kDesc + "007\r\n");
  platform::testing::LockHolder holder(board, "LISTWARD", {{"C:\\ZORV\\DIR\\FMS.DIR"}});
  ASSERT_TRUE(holder.taken());
  const auto before = board.Snapshot();
  const Finished busy = Start("dirappnd", {}, board.root(), board.root());
  EXPECT_EQ(busy.exit_code, 75);
  EXPECT_EQ(busy.err, "DIRAPPND: C:\\ZORV\\DIR\\FMS.DIR is in use by LISTWARD (process " + std::to_string(holder.pid()) +
                          "), try again later\n");
  EXPECT_EQ(board.Snapshot(), before);
  // Of the lock files, the holder's says who holds it; one the refused run made is empty.
  EXPECT_EQ(ReadHost(board.root() / "C/ZORV/DIR/.zl.FMS.DIR").rfind("LISTWARD " + std::to_string(holder.pid()) + " ", 0), 0u);
  EXPECT_EQ(ReadHost(board.root() / "C/ZORV/DIR/.zl.APPEND.FMS"), "");
  holder.Kill();
  const Finished after = Start("dirappnd", {}, board.root(), board.root());
  EXPECT_EQ(after.exit_code, 0) << after.err;
  EXPECT_EQ(board.Read("C:\\ZORV\\DIR\\APPEND.FMS"), "");
}

TEST(DesctoolsEndToEnd, DirappndNeverAppendsThroughALinkOutOfTheBoard) {
  platform::testing::TempDir dir;
  const fs::path outside = dir.path() / "outside.txt";
  WriteHost(outside, "the host's own file\r\n");
  fs::create_directories(dir.path() / "C/zorv/dir");
  fs::create_symlink(outside, dir.path() / "C/zorv/dir/fms.dir");
  const std::string waiting = "NEW.ZIP      " "     100 " " 04-03-94  " + kDesc + "007\r\n";
  WriteHost(dir.path() / "C/zorv/dir/append.fms", waiting);
  // Z: is "/" as always, so the outside file is on a mapped drive: the link, reached through
  // C:, still leaves C:'s root.
  const Finished run = Start("dirappnd", {}, dir.path(), dir.path());
  EXPECT_EQ(run.exit_code, 5) << run.err;
  EXPECT_EQ(ReadHost(outside), "the host's own file\r\n");
  EXPECT_EQ(ReadHost(dir.path() / "C/zorv/dir/append.fms"), waiting);
}

TEST(DesctoolsEndToEnd, BatchdscWritesTheDozAndShowsItsUsage) {
  platform::testing::TempDir dir;
  WriteHost(dir.path() / "C/zorv/door/udsc1.lst", "1\r\nONE.ZIP\r\nOne {PW\r\n10\r\n");
  WriteHost(dir.path() / "C/zorv/door/btup1.lst", "1\r\nA.ZIP\r\n{CEYellow\r\n1\r\n1\r\nB.ZIP\r\nplain\r\n2\r\n");
  fs::create_directories(dir.path() / "C/files/up");
  const Finished run = Start("batchdsc", {"c:\\zorv\\door\\udsc1.lst", "c:\\zorv\\door\\btup1.lst",
                                          "c:\\files\\up\\node1.doz"},
                             dir.path(), dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadHost(dir.path() / "C/files/up/node1.doz"), "{FI A.ZIP 1 X\r\n{CEYellow\r\n{FI B.ZIP 2 X\r\nplain\r\n");

  const Finished single = Start("batchdsc", {"c:\\zorv\\door\\udsc1.lst", "none", "c:\\files\\up\\node1.doz"},
                                dir.path(), dir.path());
  EXPECT_EQ(single.exit_code, 0) << single.err;
  EXPECT_EQ(ReadHost(dir.path() / "C/files/up/node1.doz"), "{FI ONE.ZIP 10 X\r\nOne (PW\r\n");

  const Finished usage = Start("batchdsc", {}, dir.path(), dir.path());
  EXPECT_EQ(usage.exit_code, platform::kExitUsage) << usage.err;
  EXPECT_EQ(usage.err, "BATCHDSC: no .DOZ file is named (batchdsc --help tells more)\n");
  // Eleven lines, the last one empty, each with its line end.
  EXPECT_EQ(std::count(usage.out.begin(), usage.out.end(), '\n'), 11) << usage.out;
  EXPECT_EQ(OutputLines(usage.out), (std::vector<std::string>{
                       "", "BATCHDSC Version 1.0  Mossgate to .DOZ Converter", "", "COMMAND LINE:", "",
                       "BATCHDSC upload_desc_file batch_desc_file doz_file", "", "EXAMPLE:", "",
                       "BATCHDSC C:\\ZORV\\NODE1\\UDSC1.LST C:\\ZORV\\NODE1\\BTUP1.LST C:\\FILES\\UP\\NODE1.DOZ", ""}))
      << usage.out;

  const Finished same = Start("batchdsc", {"c:\\zorv\\door\\udsc1.lst", "c:\\zorv\\door\\btup1.lst",
                                           "C:\\ZORV\\DOOR\\BTUP1.LST"},
                              dir.path(), dir.path());
  EXPECT_EQ(same.exit_code, 1);
  EXPECT_EQ(std::count(same.err.begin(), same.err.end(), '\n'), 1) << same.err;
  EXPECT_EQ(same.err.rfind("BATCHDSC: ", 0), 0u) << same.err;
  EXPECT_EQ(ReadHost(dir.path() / "C/zorv/door/btup1.lst"),
            "1\r\nA.ZIP\r\n{CEYellow\r\n1\r\n1\r\nB.ZIP\r\nplain\r\n2\r\n");
}

}  // namespace
}  // namespace desctools
