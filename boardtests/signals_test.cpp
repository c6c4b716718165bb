// A request to end (SIGINT, SIGTERM, SIGHUP, Ctrl-C at a terminal) sent to the built programs as
// a shell, cron or the system sends it: each kind of program ends at once, through the way out
// that keeps its files whole, with one line on stderr.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "hostfiles/fms_test_support.h"
#include "platform/exit_codes.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"
#include "platform/testing/tmux.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::BoardEnvironment;
using platform::testing::Finished;
using platform::testing::HostFiles;
using platform::testing::OutputLines;
using platform::testing::ReadHost;
using platform::testing::Running;
using platform::testing::TempDir;
using platform::testing::Terminal;
using platform::testing::WriteHost;

fs::path Program(std::string_view name) { return fs::path(ZORV_BIN_DIR) / name; }

// A sort that takes its time, in place of the stand-in: the request must reach it.
fs::path SlowSortFolder(const fs::path& root) {
  const fs::path folder = root / "slow";
  WriteHost(folder / "QSORT.EXE", "#!/bin/sh\nexec sleep 60\n");
  fs::permissions(folder / "QSORT.EXE", fs::perms::owner_all);
  return folder;
}

// Programs that end at their next file or key call, stopped at a key wait: the first request
// ends them with 128 + its number and one line, and nothing is written.
TEST(Signals, AtAKeyWaitTheFirstRequestEndsTheRun) {
  struct Case {
    const char* program;
    const char* name;
    int signal_number;
    const char* signal_name;
  };
  const Case cases[] = {
      {"confbld", "CONFBLD", SIGTERM, "SIGTERM (signal 15)"},  // one kill used not to be enough
      {"descconv", "DESCCONV", SIGINT, "SIGINT (signal 2)"},   // Ctrl-C did nothing
      {"descconv", "DESCCONV", SIGHUP, "SIGHUP (signal 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.signal_name);
    TempDir dir;
    const fs::path zorv = dir.path() / "C/zorv";
    WriteHost(zorv / "confmail.num", "1,C:\\ZORV\\GENU.DAT,C:\\ZORV\\GENM.DAT,General chat\r\n");
    const auto before = HostFiles(dir.path() / "C");
    Running run(Program(c.program), {}, BoardEnvironment(dir.path()), zorv);
    ASSERT_TRUE(run.WaitUntilCatching(c.signal_number));
    run.Signal(c.signal_number);
    const Finished end = run.Wait();
    EXPECT_EQ(end.exit_code, platform::ExitForSignal(c.signal_number)) << end.err;
    EXPECT_EQ(end.err, std::string(c.name) + ": ended by " + c.signal_name + "\n");
    EXPECT_EQ(HostFiles(dir.path() / "C"), before);
  }
}

// A request that comes while an outside program runs goes on to it; the caller waits for it to
// end and then ends itself, its files as they were and its work files gone.
TEST(Signals, TheOutsideProgramGetsTheRequestFirst) {
  TempDir dir;
  const fs::path c = dir.path() / "C";
  WriteHost(c / "CATS.LST", "GAMES,001,Games\r\n");
  WriteHost(c / "MASTER.DIR", fms::testing::Entry("CHESS.ZIP", "31822", "03-28-94", "Chess", "00041001") + "\r\n" +
                                  fms::testing::Entry("SORTER.ZIP", "8811", "03-02-94", "Sorts", "00002001") + "\r\n");
  WriteHost(c / "SUMMALOG.CFG",
            "CATDIR C:\\CATS.LST\r\nFMSDIR C:\\MASTER.DIR\r\nFMSLEN 46\r\nOUTPUTFILE C:\\ALLFILES.TXT\r\n");
  WriteHost(c / "ALLFILES.TXT", "the list of yesterday\r\n");
  std::vector<std::string> env = BoardEnvironment(dir.path());
  env.push_back("ZORV_STANDINS=" + SlowSortFolder(dir.path()).string());
  const auto before = HostFiles(c);

  Running run(Program("summalog"), {}, env, c);
  ASSERT_TRUE(run.WaitForChild());
  run.Signal(SIGTERM);
  const Finished end = run.Wait();
  EXPECT_EQ(end.exit_code, platform::ExitForSignal(SIGTERM)) << end.err << end.out;
  EXPECT_EQ(end.err, "SUMMALOG: ended by SIGTERM (signal 15)\n");
  EXPECT_EQ(HostFiles(c), before);
}

// LISTWARD takes a request as Esc: its backups go back, it ends with 255, and the log and stderr
// say a signal ended it, here one passed on to its sort.
TEST(Signals, ListwardAbortsAndSaysASignalEndedIt) {
  TempDir dir;
  const fs::path c = dir.path() / "C";
  const std::string index = "A.ZIP          1\r\n";
  WriteHost(c / "LISTWARD.CFG", "LOGFILE C:\\RUN.LOG\r\nLOGLEVEL 2\r\nFILESPEC C:\\FILES\\*.*\r\n");
  WriteHost(c / "FIDX.DEF", index);
  WriteHost(c / "FILES/ONE.ZIP", "1");
  WriteHost(c / "FILES/TWO.ZIP", "22");
  std::vector<std::string> env = BoardEnvironment(dir.path());
  env.push_back("ZORV_STANDINS=" + SlowSortFolder(dir.path()).string());

  Running run(Program("listward"), {}, env, c);
  ASSERT_TRUE(run.WaitForChild());
  run.Signal(SIGTERM);
  const Finished end = run.Wait();
  EXPECT_EQ(end.exit_code, 255) << end.err;
  const std::vector<std::string> err = OutputLines(end.err);
  ASSERT_FALSE(err.empty()) << end.err;
  EXPECT_EQ(err.back(), "LISTWARD: aborted by SIGTERM (signal 15); the lists were put back from their backups");
  EXPECT_EQ(ReadHost(c / "FIDX.DEF"), index);
  EXPECT_NE(ReadHost(c / "RUN.LOG").find("aborted by SIGTERM (signal 15)\r\n"), std::string::npos)
      << ReadHost(c / "RUN.LOG");
}

// At a terminal Ctrl-C is SIGINT for every program: here one that waits for a line.
TEST(Signals, CtrlCAtATerminal) {
  if (!platform::testing::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const fs::path zorv = dir.path() / "C/zorv";
  fs::create_directories(zorv);
  const Terminal t(Program("confbld"), {}, BoardEnvironment(dir.path()), zorv);
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(Terminal::WaitUntil([&] { return t.Pid() > 0; }));
  ASSERT_TRUE(Terminal::WaitUntil([&] {
    std::ifstream status("/proc/" + std::to_string(t.Pid()) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.starts_with("SigCgt:")) return (std::stoull(line.substr(7), nullptr, 16) & (1ULL << (SIGINT - 1))) != 0;
    return false;
  }));
  t.Send("C-c");
  ASSERT_TRUE(t.WaitForEnd());
  EXPECT_EQ(t.ExitCode(), platform::ExitForSignal(SIGINT));
  EXPECT_TRUE(t.LeftAsFound());
  EXPECT_NE(t.Pane().find("CONFBLD: ended by SIGINT (signal 2)"), std::string::npos) << t.Pane();
  EXPECT_FALSE(fs::exists(zorv / "CONFMAIL.NEW"));
}

}  // namespace
