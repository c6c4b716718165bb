// TALLYDN and TALLYUP as the built programs, as a sysop's batch file starts them: stdout piped,
// the drives mapped by ZORV_DRIVES, the board's names in lower case on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/board_lock.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"
#include "tally/test_support.h"

namespace tally {
namespace {

namespace fs = std::filesystem;
using platform::testing::CrLf;
using platform::testing::Finished;
using platform::testing::HasLine;
using platform::testing::ReadHost;
using platform::testing::Start;
using platform::testing::WriteHost;
using testing::Entry;
using testing::Marked;

// Three runs build on one folder: TALLYDN takes the counts out of fms.dir, TALLYUP puts them back
// into a new list, and a second TALLYUP adds fresh counts to fms.dir itself.
TEST(TallyEndToEnd, RoundTripUnderTheHostSpelling) {
  platform::testing::TempDir dir;
  const fs::path area = dir.path() / "C/zorv/files";
  // One entry has downloads, one has none, and the lines that begin with a backslash or a blank
  // carry the mark, so the run meets digits, zero and mark.
  const std::string list =
      CrLf({Marked("\\FMS New uploads", true), Entry("GAME.ZIP", "123456", "A game", "00012"),
             Marked("  more about the game", true), Entry("TOOL.ZIP", "4096", "A tool", "00000", "002")});
  WriteHost(area / "fms.dir", list);
  WriteHost(area / "fmsno.dir", "an older copy\r\n");
  WriteHost(area / "tallydn.cfg", "C:\\ZORV\\FILES\\FMS.DIR\r\n46\r\n3\r\nFMSNO.DIR\r\nFMS.CNT\r\n");
  // fms.cnt differs in case from the FMS.CNT the first run creates, so the lookup has to ignore
  // case.
  WriteHost(area / "back.cfg", "fmsno.dir\r\n46\r\nfms.cnt\r\nFMSBACK.DIR\r\n");

  // No argument is given, so the configuration is found as TALLYDN.CFG in the working folder,
  // where it is stored in lower case.
  const Finished down = Start("tallydn", {}, dir.path(), area);
  ASSERT_EQ(down.exit_code, 0) << down.err;
  EXPECT_EQ(down.err, "");
  for (const char* line : {"Config File...... TALLYDN.CFG", "Input File....... C:\\ZORV\\FILES\\FMS.DIR",
                           "OutPut File...... FMSNO.DIR", "Data File........ FMS.CNT", "FileName"})
    EXPECT_TRUE(HasLine(down.out, line)) << line << " in:\n" << down.out;
  // The older copy is rewritten under its own spelling; the new count list is named as given.
  EXPECT_EQ(ReadHost(area / "fmsno.dir"),
            CrLf({Marked("\\FMS New uploads", false), Entry("GAME.ZIP", "123456", "A game", ""),
                   Marked("  more about the game", false), Entry("TOOL.ZIP", "4096", "A tool", "", "002")}));
  // 00012 is written as 12; TOOL.ZIP is absent because WriteCopies skips a count of 0.
  EXPECT_EQ(ReadHost(area / "FMS.CNT"), "GAME.ZIP,12\r\n");
  EXPECT_FALSE(fs::exists(area / "FMSNO.DIR"));

  const Finished up = Start("tallyup", {"back.cfg"}, dir.path(), area);
  ASSERT_EQ(up.exit_code, 0) << up.err;
  EXPECT_TRUE(HasLine(up.out, "WorkDLList$=FMS.$$$")) << up.out;
  EXPECT_TRUE(HasLine(up.out, "DLList$=FMS.CNT")) << up.out;
  // TOOL.ZIP is not in the count list, yet gets 00000 back: the result equals the first list byte
  // for byte.
  EXPECT_EQ(ReadHost(area / "FMSBACK.DIR"), list);

  // Update mode rewrites the list in place, under its host spelling, with nothing left beside it.
  WriteHost(area / "more.lst", "TOOL.ZIP,3\r\n");
  // The empty fourth line, where back.cfg names an output, selects the update of fms.dir.
  WriteHost(area / "tallyup.cfg", "fms.dir\r\n46\r\nMORE.LST\r\n\r\n");
  const Finished update = Start("tallyup", {}, dir.path(), area);
  ASSERT_EQ(update.exit_code, 0) << update.err;
  // 00000 plus 3 gives 00003; GAME.ZIP is not in more.lst and keeps 00012.
  EXPECT_EQ(
      ReadHost(area / "fms.dir"),
      CrLf({Marked("\\FMS New uploads", true), Entry("GAME.ZIP", "123456", "A game", "00012"),
             Marked("  more about the game", true), Entry("TOOL.ZIP", "4096", "A tool", "00003", "002")}));
  // Lock files are left out of the comparison, and the names are sorted since a directory iterator
  // promises no order.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(area))
    if (entry.path().filename().string().rfind(platform::kLockFilePrefix, 0) != 0)
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"FMS.CNT", "FMSBACK.DIR", "back.cfg", "fms.dir", "fmsno.dir",
                                             "more.lst", "tallydn.cfg", "tallyup.cfg"}));
}

TEST(TallyEndToEnd, FailuresExitNonZeroWithOneLine) {
  platform::testing::TempDir dir;
  const fs::path area = dir.path() / "C/zorv";
  fs::create_directories(area);
  const Finished usage = Start("tallyup", {}, dir.path(), area);
  EXPECT_EQ(usage.exit_code, 1);
  EXPECT_EQ(usage.err, "TALLYUP: no configuration file: TALLYUP.CFG not found\n");
  EXPECT_TRUE(HasLine(usage.out, "USEAGE:")) << usage.out;

  // The settings are valid and NONE asks for no count list, so the run gets as far as reading the
  // missing list.
  WriteHost(area / "tallydn.cfg", "missing.dir\r\n46\r\n3\r\nOUT.DIR\r\nNONE\r\n");
  const Finished missing = Start("tallydn", {}, dir.path(), area);
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
  EXPECT_NE(missing.err.find("cannot open: missing.dir: DOS error 2"), std::string::npos) << missing.err;
  // ReadWhole fails before WriteCopies opens the output, so no file is made.
  EXPECT_FALSE(fs::exists(area / "OUT.DIR"));
}

}  // namespace
}  // namespace tally
