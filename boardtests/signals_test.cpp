// A request to end (SIGINT, SIGTERM, SIGHUP, Ctrl-C at a terminal) sent to the built programs as
// a shell, cron or the system sends it: each kind of program ends at once, through the way out
// that keeps its files whole, with one line on stderr.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hostfiles/fms_test_support.h"
#include "platform/exit_codes.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"
#include "platform/testing/tmux.h"
#include "tally/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::BoardEnvironment;
using platform::testing::BuiltProgram;
using platform::testing::Finished;
using platform::testing::HostFiles;
using platform::testing::OutputLines;
using platform::testing::ReadHost;
using platform::testing::Running;
using platform::testing::TempDir;
using platform::testing::Terminal;
using platform::testing::WriteHost;

// Whether the process `pid` has a handler for `signal_number` in place.
bool Catches(int pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("SigCgt:"))
      return (std::stoull(line.substr(7), nullptr, 16) & (1ULL << (signal_number - 1))) != 0;
  return false;
}

// The two ways a request reaches a program in a terminal: Ctrl-C typed, and a kill.
struct Request {
  const char* how;
  int signal_number;
  const char* signal_name;
};
constexpr Request kTerminalRequests[] = {{"Ctrl-C", SIGINT, "SIGINT (signal 2)"},
                                         {"kill", SIGTERM, "SIGTERM (signal 15)"}};

void Send(const Terminal& t, const Request& request) {
  ASSERT_TRUE(Terminal::WaitUntil([&] { return Catches(t.Pid(), request.signal_number); }));
  if (request.signal_number == SIGINT) t.Send("C-c");
  else ::kill(t.Pid(), request.signal_number);
}

// FORUMIST on a control file of one conference in C:\ZORV, at its main menu.
void ForumistAtItsMenu(const fs::path& root, std::optional<Terminal>& t) {
  const fs::path zorv = root / "C/ZORV";
  WriteHost(zorv / "CONFMAIL.DEF", "1,GENERAL,,10,10,U,N,C:\\ZORV\\GENU.DAT,C:\\ZORV\\GENM.DAT,General chat\r\n");
  t.emplace(BuiltProgram("forumist"), std::vector<std::string>{}, BoardEnvironment(root), zorv);
  ASSERT_TRUE(t->started());
  ASSERT_TRUE(t->WaitFor(" Line 1  Has 10")) << t->Pane();
  t->Send("Enter");
  ASSERT_TRUE(t->WaitFor("Create new cross post MENU")) << t->Pane();
}

// QUILLET in C:\ on a text file of prompts and a comment, at its browse screen.
void QuilletAtItsPrompts(const fs::path& root, std::optional<Terminal>& t, const std::string& text) {
  WriteHost(root / "C/ZORV-PC.TXT", text);
  t.emplace(BuiltProgram("quillet"), std::vector<std::string>{}, BoardEnvironment(root), root / "C");
  ASSERT_TRUE(t->started());
  ASSERT_TRUE(t->WaitFor("Hello <First Name>")) << t->Pane();
}
void QuilletAtItsPrompts(const fs::path& root, std::optional<Terminal>& t) {
  QuilletAtItsPrompts(root, t, "Hello {FN\r\n~note\r\nSecond\r\n");
}

// A prompt record of QUILLET's .LNG file.
std::string Record(std::string prompt) {
  prompt.resize(128, ' ');
  return prompt + "\r\n";
}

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
    Running run(BuiltProgram(c.program), {}, BoardEnvironment(dir.path()), zorv);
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

  Running run(BuiltProgram("summalog"), {}, env, c);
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

  Running run(BuiltProgram("listward"), {}, env, c);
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
  const Terminal t(BuiltProgram("confbld"), {}, BoardEnvironment(dir.path()), zorv);
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(Terminal::WaitUntil([&] { return t.Pid() > 0; }));
  Send(t, kTerminalRequests[0]);
  ASSERT_TRUE(t.WaitForEnd());
  EXPECT_EQ(t.ExitCode(), platform::ExitForSignal(SIGINT));
  EXPECT_TRUE(t.LeftAsFound());
  EXPECT_NE(t.Pane().find("CONFBLD: ended by SIGINT (signal 2)"), std::string::npos) << t.Pane();
  EXPECT_FALSE(fs::exists(zorv / "CONFMAIL.NEW"));
}

// FORUMIST at its main menu ends at the first request, the terminal as it found it and its
// control file as it was.
TEST(Signals, ForumistAtItsMenu) {
  if (!platform::testing::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  for (const Request& request : kTerminalRequests) {
    SCOPED_TRACE(request.how);
    TempDir dir;
    std::optional<Terminal> t;
    ForumistAtItsMenu(dir.path(), t);
    if (HasFatalFailure()) return;
    const auto before = HostFiles(dir.path() / "C");
    Send(*t, request);
    ASSERT_TRUE(t->WaitForEnd()) << t->Pane();
    EXPECT_EQ(t->ExitCode(), platform::ExitForSignal(request.signal_number));
    EXPECT_TRUE(t->LeftAsFound());
    EXPECT_NE(t->Pane().find(std::string("FORUMIST: ended by ") + request.signal_name), std::string::npos)
        << t->Pane();
    EXPECT_EQ(HostFiles(dir.path() / "C"), before);
  }
}

// QUILLET saves a prompt into its record file and its text file at once and rewrites the text
// file on the way out: a request after a save still rewrites it (a new file in its place), and
// the two files agree. The text is long enough that the rewrite's progress window is shown while
// it runs.
TEST(Signals, QuilletAfterASaveRewritesItsTextFileFirst) {
  if (!platform::testing::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  std::string prompts, records;
  for (int i = 3; i <= 30'000; ++i) {
    prompts += "Prompt " + std::to_string(i) + "\r\n";
    records += Record("Prompt " + std::to_string(i));
  }
  const std::string text = "Hello {FN\r\n~note\r\nSecond\r\n" + prompts;
  for (const Request& request : kTerminalRequests) {
    SCOPED_TRACE(request.how);
    TempDir dir;
    const fs::path c = dir.path() / "C";
    std::optional<Terminal> t;
    QuilletAtItsPrompts(dir.path(), t, text);
    if (HasFatalFailure()) return;
    t->Send("Up");
    ASSERT_TRUE(t->WaitFor("Unformatted Text Line: 2 ")) << t->Pane();
    t->Send("Enter");
    ASSERT_TRUE(t->WaitFor("[OVR]")) << t->Pane();
    t->Send("End");
    ASSERT_TRUE(t->WaitFor("[  8]")) << t->Pane();
    t->Type("line");
    ASSERT_TRUE(t->WaitFor("[ 12]")) << t->Pane();
    t->Send("Enter");
    ASSERT_TRUE(t->WaitFor("Second line")) << t->Pane();
    ASSERT_TRUE(Terminal::WaitUntil([&] { return t->Pane().find("[OVR]") == std::string::npos; })) << t->Pane();
    const std::string saved = Record("Hello {FN") + Record("Second line") + records;
    const std::string saved_text = "Hello {FN\r\n~note\r\nSecond line\r\n" + prompts;
    // Compared whole, but never printed: the files are megabytes long.
    ASSERT_TRUE(Terminal::WaitUntil([&] { return ReadHost(c / "ZORV-PC.TXT") == saved_text; }));
    ASSERT_TRUE(ReadHost(c / "ZORV-PC.LNG") == saved);
    struct stat before {};
    ASSERT_EQ(::stat((c / "ZORV-PC.TXT").c_str(), &before), 0);

    Send(*t, request);
    ASSERT_TRUE(t->WaitForEnd()) << t->Pane();
    EXPECT_EQ(t->ExitCode(), platform::ExitForSignal(request.signal_number));
    EXPECT_TRUE(t->LeftAsFound());
    EXPECT_NE(t->Pane().find(std::string("QUILLET: ended by ") + request.signal_name), std::string::npos)
        << t->Pane();
    EXPECT_TRUE(ReadHost(c / "ZORV-PC.TXT") == saved_text);
    EXPECT_TRUE(ReadHost(c / "ZORV-PC.LNG") == saved);
    struct stat after {};
    ASSERT_EQ(::stat((c / "ZORV-PC.TXT").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the way out did not rewrite the text file";
  }
}

// A terminal made smaller or larger while an editor waits for a key: the screen is drawn for
// the new size at once, with no key pressed, and the editor goes on as before.
TEST(Signals, TheEditorsRedrawAtOnceWhenTheTerminalIsResized) {
  if (!platform::testing::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* program;
    void (*start)(const fs::path&, std::optional<Terminal>&);
    const char* shown;  // on the screen's top left, in 60 x 20 too
    const char* leave;
    const char* confirm;  // the question that follows, and its answer
    const char* answer;
  };
  const Case cases[] = {
      {"forumist", ForumistAtItsMenu, "Create new cross post MENU", "Escape", "Quit program (y/n)", "y"},
      {"quillet", QuilletAtItsPrompts, "Hello <First Name>", "Escape", nullptr, nullptr},
  };
  const std::string note = "Terminal 60x20: showing the top left of the 80x25 screen";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TempDir dir;
    std::optional<Terminal> t;
    c.start(dir.path(), t);
    if (HasFatalFailure()) return;
    t->Resize(60, 20);
    ASSERT_TRUE(t->WaitFor(note)) << t->Pane();
    EXPECT_NE(t->Pane().find(c.shown), std::string::npos) << t->Pane();
    t->Resize(80, 25);
    ASSERT_TRUE(Terminal::WaitUntil([&] { return t->Pane().find(note) == std::string::npos; })) << t->Pane();
    EXPECT_NE(t->Pane().find(c.shown), std::string::npos) << t->Pane();
    t->Send(c.leave);
    if (c.confirm) {
      ASSERT_TRUE(t->WaitFor(c.confirm)) << t->Pane();
      t->Send(c.answer);
    }
    ASSERT_TRUE(t->WaitForEnd()) << t->Pane();
    EXPECT_EQ(t->ExitCode(), 0);
    EXPECT_TRUE(t->LeftAsFound());
  }
}

// TALLYDN and TALLYUP take the first request as Esc at their next poll, as the sysop's Esc: the
// pass stops, every file stays as it was, and the run ends as an Esc ends it.
TEST(Signals, TheDownloadCountToolsTakeTheFirstRequestAsEsc) {
  struct Case {
    const char* program;
    const char* name;
    const char* config;
    int signal_number;
  };
  const Case cases[] = {
      {"tallydn", "TALLYDN", "FMS.DIR\r\n46\r\n3\r\nFMSNO.DIR\r\nFMS.CNT\r\n", SIGTERM},
      {"tallyup", "TALLYUP", "FMS.DIR\r\n46\r\nCOUNTS.LST\r\n\r\n", SIGINT},
      {"tallyup", "TALLYUP", "FMS.DIR\r\n46\r\nCOUNTS.LST\r\n\r\n", SIGHUP},
  };
  // A list long enough that the request comes while the pass still runs.
  std::string list, counts;
  for (int i = 0; i < 20'000; ++i) {
    const std::string name = "F" + std::to_string(i) + ".ZIP";
    list += tally::testing::Entry(name, "1024", "A file", "00001") + "\r\n";
    counts += name + ",2\r\n";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.signal_number));
    TempDir dir;
    const fs::path area = dir.path() / "C/ZORV";
    WriteHost(area / "FMS.DIR", list);
    WriteHost(area / "COUNTS.LST", counts);
    WriteHost(area / (std::string(c.name) + ".CFG"), c.config);
    const auto before = HostFiles(dir.path() / "C");
    Running run(BuiltProgram(c.program), {}, BoardEnvironment(dir.path()), area);
    ASSERT_TRUE(run.WaitUntilCatching(c.signal_number));
    run.Signal(c.signal_number);
    const Finished end = run.Wait();
    EXPECT_EQ(end.exit_code, 1) << end.err;
    EXPECT_EQ(end.err, std::string(c.name) + ": aborted\n");
    EXPECT_EQ(HostFiles(dir.path() / "C"), before);
  }
}

}  // namespace
