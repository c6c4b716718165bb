// The built programs started as a node's batch file starts them: stdout piped (the plain
// console), the drives mapped by ZORV_DRIVES, DESCCONV's answers on stdin.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "nodedef/definition_fixture.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace nodedef {
namespace {

namespace fs = std::filesystem;
using platform::testing::Finished;
using platform::testing::HasLine;
using platform::testing::ReadHost;
using platform::testing::Start;
using platform::testing::WriteHost;

// Runs the built program twice in one directory: the second, failing run is judged against the
// file the first one wrote.
TEST(NodedefEndToEnd, HandoverWritesPcboardDat) {
  platform::testing::TempDir dir;
  WriteHost(dir.path() / "C/zorv/zorv1pc.def", testing::DefinitionFixture().OneLine());
  // The output directory has to exist beforehand, since HANDOVER fails on a missing one.
  fs::create_directories(dir.path() / "C/doors");
  const Finished run = Start("handover", {"/c:\\zorv\\zorv1pc.def", "/c:\\doors", "/2"}, dir.path(),
                             dir.path() / "C");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The paths go in lower-case and come back upper-cased, because ParseTail folds the whole tail
  // before it is split.
  for (const char* line : {"HandOver (v1.11) - PCBORED 14.x ZORV-PC.DEF -> PCBOARD.DAT", "Node       : 2",
                           "Input File : C:\\ZORV\\ZORV1PC.DEF", "OutPut File: C:\\DOORS\\PCBOARD.DAT",
                           "Reading C:\\ZORV\\ZORV1PC.DEF...", "Writing C:\\DOORS\\PCBOARD.DAT...", "Done!"})
    EXPECT_TRUE(HasLine(run.out, line)) << line << " in:\n" << run.out;
  const std::string written = ReadHost(dir.path() / "C/doors/PCBOARD.DAT");
  // 62 is 46 for the heading (44 characters and CR LF) plus 16 for the name line (14 and CR LF).
  EXPECT_EQ(written.substr(0, 62), "*** PCBored Version 14.0 bogus data file ***\r\nAnn DE LA MOOR\r\n");
  // Empty lines carry a line end too, so the count equals the number of lines.
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 150);

  // A failure is one line on stderr and a non-zero exit code.
  const Finished missing = Start("handover", {"/c:\\zorv\\none.def", "/c:\\doors", "/2"}, dir.path(),
                                 dir.path() / "C");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
  EXPECT_EQ(missing.err.rfind("HANDOVER: ", 0), 0u) << missing.err;
  EXPECT_EQ(ReadHost(dir.path() / "C/doors/PCBOARD.DAT"), written);
}

// The output of the first run is what makes the second one fail, so their order matters.
TEST(NodedefEndToEnd, DescconvReadsItsAnswersFromStdin) {
  platform::testing::TempDir dir;
  // Four items for the four labels below: text stays as it is, -1 becomes Yes, 0 becomes No, and
  // the empty item behind the last comma becomes <None>.
  WriteHost(dir.path() / "C/zorv/zorv-pc.def", "Ann,-1,0,\r\n");
  WriteHost(dir.path() / "C/zorv/linedesc.dat", "Sysop's Public First Name..:\r\nA..:\r\nB..:\r\nC..:\r\n");
  // One answer ends in LF and the other in CR LF; both must be read without a stray CR in the file
  // name.
  const Finished run = Start("descconv", {}, dir.path(), dir.path() / "C/zorv", "zorv-pc.def\nout.txt\r\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadHost(dir.path() / "C/zorv/OUT.TXT"),
            "Sysop's Public First Name..: Ann\r\nA..: Yes\r\nB..: No\r\nC..: <None>\r\n");
  EXPECT_TRUE(HasLine(run.out, "ALL DONE! Ann")) << run.out;

  const Finished again = Start("descconv", {}, dir.path(), dir.path() / "C/zorv", "zorv-pc.def\nout.txt\n");
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_TRUE(HasLine(again.out, "Already have OUT.TXT Please Delete/Rename before running")) << again.out;
}

}  // namespace
}  // namespace nodedef
