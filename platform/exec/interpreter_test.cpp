/*
 * Tests the interpreter with real child processes: the DOS programs it starts are symlinks to this
 * same test binary. A static object looks for ZORV_EXEC_TEST_LOG before main, and a process that
 * has it acts as the child, appends what it received to that log and exits without running a test.
 * The fixture sets the variable in the board's environment, so a test installs a link, runs it and
 * reads the log back. Within a test the log grows with each run, so line counts and positions show
 * what ran. Cases that change signals, descriptors or process ancestry work in a forked process
 * and report by exit code.
 */
#include "platform/exec/interpreter.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/board.h"

namespace platform::exec {
namespace {

namespace fs = std::filesystem;

// Started by the interpreter under a DOS program name (a link to this test binary), the binary
// is the child: it writes what it received to $ZORV_EXEC_TEST_LOG, copies its input to its
// output (unless $ZORV_EXEC_TEST_NO_INPUT), says $ZORV_EXEC_TEST_SAY, and ends with
// $ZORV_EXEC_TEST_EXIT.
[[noreturn]] void BeTheChild(const char* log_path, int argc, char** argv) {
  // Append mode keeps the lines of earlier children, which tests that start several programs count
  // and index.
  std::ofstream log(log_path, std::ios::app | std::ios::binary);
  // argv[0] carries the name of the link that was started, such as ARGS.EXE; /proc/self/exe would
  // give the test binary for every program.
  log << "program=" << fs::path(argv[0]).filename().string() << "\n";
  std::error_code ec;
  log << "cwd=" << fs::current_path(ec).string() << "\n";
  const char* drives = std::getenv("ZORV_DRIVES");
  log << "drives=" << (drives ? drives : "") << "\n";
  log << "stdin_tty=" << ::isatty(0) << "\n";
  // Its signals as the kernel has them (masks in hex), and where it stands among the processes.
  std::ifstream status("/proc/self/status");
  // A status line such as "SigBlk:", a tab and the mask becomes "SigBlk=" and the mask: six
  // characters are the key, and the search for the value starts at index 7, just past the colon.
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigBlk:") || line.starts_with("SigIgn:") || line.starts_with("SigCgt:"))
      log << line.substr(0, 6) << "=" << line.substr(line.find_first_not_of(" \t", 7)) << "\n";
  // These comparisons are logged as 1 or 0: a group leader's group id equals its own pid, and so
  // does a session leader's session id.
  log << "own_group=" << (::getpgrp() == ::getpid()) << "\n";
  log << "own_session=" << (::getsid(0) == ::getpid()) << "\n";
  log << "parent=" << ::getppid() << "\n";
  for (int i = 1; i < argc; ++i) log << "arg=" << argv[i] << "\n";
  // Closed before the sleep and the copying below, so that a test polling the log sees the whole
  // record while this process is still running.
  log.close();
  if (const char* seconds = std::getenv("ZORV_EXEC_TEST_SLEEP")) ::sleep(static_cast<unsigned>(std::atoi(seconds)));
  // Reads to the end of the input before saying anything, so a run returns only if the input it
  // was given ends. A child that inherits an open terminal needs ZORV_EXEC_TEST_NO_INPUT, or it
  // would wait here.
  if (std::getenv("ZORV_EXEC_TEST_NO_INPUT") == nullptr) {
    std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::cout << input;
  }
  if (const char* say = std::getenv("ZORV_EXEC_TEST_SAY")) std::cout << say;
  // The explicit flush is needed because _Exit below runs no static destructors or exit handlers,
  // so output still buffered would be lost.
  std::cout.flush();
  const char* code = std::getenv("ZORV_EXEC_TEST_EXIT");
  std::_Exit(code ? std::atoi(code) : 0);
}

// Runs before the tests do: in a child, nothing of the test framework starts.
struct ChildEntry {
  // Static initialisation has no argc or argv, so the arguments are read back from
  // /proc/self/cmdline, where each one ends with a NUL byte. Without the log variable the
  // constructor returns at once and the tests start as usual.
  ChildEntry() {
    const char* log = std::getenv("ZORV_EXEC_TEST_LOG");
    if (log == nullptr) return;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    std::string word;
    // A word is stored at each NUL, not at blanks, so an argument "A B" stays whole and an empty
    // argument still yields an empty word.
    for (char c : all) {
      if (c == '\0') {
        words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    std::vector<char*> argv;
    // The pointers refer to the strings inside `words`, which must not change from here on; the
    // closing null matches the argv that main would receive.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    BeTheChild(log, static_cast<int>(words.size()), argv.data());
  }
};
// Constructing this object is what diverts a child, so it must stay even though nothing refers to
// it. <iostream> is included above it, which guarantees that std::cin and std::cout are ready when
// it runs.
const ChildEntry child_entry;

// One row of the parser table: the line, then what is expected of it. The last two members default
// to a plain success without ">>", so a row for a failure has to spell out `append` to reach
// `error`.
struct ParseCase {
  std::string line;
  std::vector<std::string> words;
  std::string in;
  std::string out;
  bool append = false;
  dos::Error error = dos::kOk;
};

// Pins the quoting rules by example: a\"b c\"d is one word, ab cd, since quotes group without
// splitting; \"\" gives an empty word; an unclosed quote runs to the end of the line. Shell
// characters such as &, $ and ; are ordinary text. A redirection's file is taken out of the words,
// so Y after it is still an argument.
TEST(ParseCommandLine, WordsQuotesAndRedirections) {
  const std::vector<ParseCase> cases = {
      {"QSORT C:\\WORK\\X.TMP /1:16", {"QSORT", "C:\\WORK\\X.TMP", "/1:16"}, "", ""},
      {"  QSORT \t A   B  ", {"QSORT", "A", "B"}, "", ""},
      {"PKUNZIP \"C:\\MY FILES\\A.ZIP\" FILE_ID.DIZ", {"PKUNZIP", "C:\\MY FILES\\A.ZIP", "FILE_ID.DIZ"}, "", ""},
      {"X a\"b c\"d", {"X", "ab cd"}, "", ""},
      {"X \"\" Y", {"X", "", "Y"}, "", ""},
      {"X \"a > b\"", {"X", "a > b"}, "", ""},
      {"X \"open to the end", {"X", "open to the end"}, "", ""},
      {"PKUNZIP A.ZIP > nul", {"PKUNZIP", "A.ZIP"}, "", "nul"},
      {"PKUNZIP A.ZIP >nul", {"PKUNZIP", "A.ZIP"}, "", "nul"},
      {"PKUNZIP A.ZIP>NUL", {"PKUNZIP", "A.ZIP"}, "", "NUL"},
      {"SORT < IN.TXT > OUT.TXT", {"SORT"}, "IN.TXT", "OUT.TXT"},
      {"SORT <IN.TXT >>OUT.TXT", {"SORT"}, "IN.TXT", "OUT.TXT", true},
      {"X > \"C:\\A B\\OUT\" Y", {"X", "Y"}, "", "C:\\A B\\OUT"},
      {"X A&B.ZIP $(X).ZIP `Y` ;Z", {"X", "A&B.ZIP", "$(X).ZIP", "`Y`", ";Z"}, "", ""},
      {"X -rf", {"X", "-rf"}, "", ""},
      {"", {}, "", ""},
      {"X >", {}, "", "", false, kBadCommandLine},
      {"X > < IN", {}, "", "", false, kBadCommandLine},
      {"X <", {}, "", "", false, kBadCommandLine},
      {"X | MORE", {}, "", "", false, kBadCommandLine},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.line);
    Command command;
    std::string message;
    EXPECT_EQ(ParseCommandLine(c.line, command, message), c.error);
    // For the failing rows this expects no words and no paths, although X was read before the
    // error: a failed parse hands back an empty command, not a partial one.
    EXPECT_EQ(command.words, c.words);
    EXPECT_EQ(command.stdin_path, c.in);
    EXPECT_EQ(command.stdout_path, c.out);
    EXPECT_EQ(command.append, c.append);
    // The message has to be present exactly when there is an error, so success must leave it
    // empty.
    EXPECT_EQ(message.empty(), c.error == dos::kOk);
  }
}

// A board with programs (links to this binary) on a DOS PATH of C:\BIN1 and C:\BIN2.
class InterpreterTest : public ::testing::Test {
 protected:
  // The members are initialised before this body, so `board_` and `log_` are ready here. WORK is
  // left off ZORV_PATH on purpose of the search tests: it is the current directory, and a program
  // there must not be found by its bare name.
  InterpreterTest() {
    board_.MakeDir("C:\\BIN1");
    board_.MakeDir("C:\\BIN2");
    board_.MakeDir("C:\\WORK");
    board_.env().Set("ZORV_PATH", "C:\\BIN1;C:\\BIN2");
    board_.env().Set("ZORV_EXEC_TEST_LOG", log_.string());
  }

  // Puts a program on the board as a link to the test binary. The link to /proc/self/exe is
  // resolved first, because a link to that path itself would mean a different file for each
  // process that opens it. Creating a link that already exists throws, so a name can be installed
  // once per board.
  void Install(std::string_view dos_path) {
    const fs::path host = board_.Host(dos_path);
    fs::create_directories(host.parent_path());
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), host);
  }

  // What the children wrote, "key=value" lines.
  std::vector<std::string> Log() const {
    // A log that no child has created reads as an empty list, which is how tests show that nothing
    // ran.
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Matches the key together with its "=", and cuts only there, so a value may hold more of them:
  // "drives=C=/x" gives "C=/x". The file is read again on each call, so the result covers the
  // children that have run so far.
  std::vector<std::string> LogValues(std::string_view key) const {
    std::vector<std::string> values;
    for (const std::string& line : Log())
      if (line.starts_with(std::string(key) + "=")) values.push_back(line.substr(key.size() + 1));
    return values;
  }

  Interpreter& exec() { return board_.machine().exec(); }

  // Must be declared before `log_`, whose initialiser asks the board for its root. The log lies in
  // that root beside the drive folders, so it does not show up in the board's list of files.
  testing::TestBoard board_{{.drives = "CD", .cwd = "C:\\WORK"}};
  fs::path log_ = board_.root() / "child.log";
};

// If a shell saw this line, touch would create PWNED files in the working directory. Instead
// blanks and the tab split it into seven arguments, and the file list still holds just the
// installed program.
TEST_F(InterpreterTest, HostileNamesArriveAsOneArgumentEach) {
  Install("C:\\BIN1\\ARGS.EXE");
  const CommandResult result = exec().Run("ARGS A&B.ZIP $(touch PWNED).ZIP ;touch\tPWNED2 `X` -rf");
  ASSERT_EQ(result.error, dos::kOk) << result.message;
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(LogValues("arg"), (std::vector<std::string>{"A&B.ZIP", "$(touch", "PWNED).ZIP", ";touch",
                                                         "PWNED2", "`X`", "-rf"}));
  // One program ran, and nothing else: no file appeared anywhere on the board.
  EXPECT_EQ(LogValues("program"), (std::vector<std::string>{"ARGS.EXE"}));
  EXPECT_EQ(board_.Files(), std::vector<std::string>{"C/BIN1/ARGS.EXE"});

  const CommandResult quoted = exec().RunArgs("ARGS", {"$(X).ZIP", "A B"});
  ASSERT_EQ(quoted.error, dos::kOk) << quoted.message;
  EXPECT_EQ(LogValues("arg").back(), "A B");
  // The log now holds both runs: the first left seven arguments at 0 to 6, so the second run's
  // begin at index 7.
  EXPECT_EQ(LogValues("arg")[7], "$(X).ZIP");
}

TEST_F(InterpreterTest, ChildGetsTheDosDirectoryTheDriveMapAndNoTerminal) {
  Install("C:\\BIN1\\ARGS.EXE");
  ASSERT_EQ(exec().Run("ARGS").error, dos::kOk);
  EXPECT_EQ(LogValues("cwd"), std::vector<std::string>{board_.Host("C:\\WORK").string()});
  EXPECT_EQ(LogValues("stdin_tty"), std::vector<std::string>{"0"});
  const std::vector<std::string> drives = LogValues("drives");
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_NE(drives[0].find("C=" + board_.Host("C:\\").string()), std::string::npos) << drives[0];
  EXPECT_NE(drives[0].find("D=" + board_.Host("D:\\").string()), std::string::npos) << drives[0];

  ASSERT_EQ(board_.dos().ChangeDirectory("D:\\"), dos::kOk);
  ASSERT_EQ(exec().Run("ARGS").error, dos::kOk);
  EXPECT_EQ(fs::path(LogValues("cwd").back()), board_.Host("D:\\"));

  // A directory of its own, ours staying; one that is not there runs nothing.
  Command command;
  command.words = {"ARGS"};
  // The directory applies to this one run. Our own current directory is the root of D:, reported
  // as an empty string, and the check below would see "BIN2" if the call had moved us.
  ASSERT_EQ(exec().RunCommand(command, Output::kConsole, "C:\\BIN2").error, dos::kOk);
  EXPECT_EQ(fs::path(LogValues("cwd").back()), board_.Host("C:\\BIN2"));
  std::string ours;
  ASSERT_EQ(board_.dos().CurrentDirectory(0, ours), dos::kOk);
  EXPECT_EQ(ours, "");
  EXPECT_EQ(exec().RunCommand(command, Output::kConsole, "C:\\NOWHERE").error, dos::kPathNotFound);
  // The path exists but is a file, which counts as a missing directory. Three cwd lines in the log
  // confirm that neither refused call started the program.
  EXPECT_EQ(exec().RunCommand(command, Output::kConsole, "C:\\BIN1\\ARGS.EXE").error, dos::kPathNotFound);
  EXPECT_EQ(LogValues("cwd").size(), 3u);
}

// The child gets every signal's default action and an empty mask whatever we ignore, block or
// catch, a process group of its own (a signal to ours misses it), and a session of its own only
// when we have a terminal it could prompt on.
TEST_F(InterpreterTest, ChildStartsWithDefaultSignalsApartFromOurGroup) {
  Install("C:\\BIN1\\ARGS.EXE");
  for (const bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "with a terminal" : "without a terminal");
    // Each round starts with a fresh log, so every key below is expected to have exactly one
    // value.
    fs::remove(log_);
    const pid_t checker = ::fork();
    ASSERT_GE(checker, 0);
    if (checker == 0) {
      // Works because a freshly forked process is not a group leader. The new session has no
      // controlling terminal, so both rounds begin without one, whatever the tests were started
      // from.
      if (::setsid() < 0) std::_Exit(10);
      if (terminal) {
        // A session leader that opens a terminal takes it as its controlling one.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::_Exit(11);
        if (::open(::ptsname(master), O_RDWR) < 0) std::_Exit(12);
      }
      // Three different states are set up because exec treats them differently: a caught signal
      // returns to its default by itself, while ignored signals and the blocked mask pass on to
      // the new program unless they are reset before it.
      struct sigaction caught {};
      caught.sa_handler = [](int) {};
      ::sigaction(SIGTERM, &caught, nullptr);
      ::signal(SIGUSR1, SIG_IGN);
      ::signal(SIGPIPE, SIG_IGN);
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, SIGUSR2);
      ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
      const CommandResult result = exec().Run("ARGS");
      std::_Exit(result.error == dos::kOk && result.exit_code == 0 ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(checker, &status, 0), checker);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "10-12: set-up failed; 13: the program did not run";
    EXPECT_EQ(LogValues("SigBlk"), std::vector<std::string>{"0000000000000000"});
    EXPECT_EQ(LogValues("SigIgn"), std::vector<std::string>{"0000000000000000"});
    EXPECT_EQ(LogValues("own_group"), std::vector<std::string>{"1"});
    EXPECT_EQ(LogValues("own_session"), std::vector<std::string>{terminal ? "1" : "0"});
    // The program's parent is the process that called Run, so no intermediate process stands
    // between them.
    EXPECT_EQ(LogValues("parent"), std::vector<std::string>{std::to_string(checker)});
  }
}

TEST_F(InterpreterTest, ExitCodeComesBack) {
  Install("C:\\BIN1\\ARGS.EXE");
  board_.env().Set("ZORV_EXEC_TEST_EXIT", "3");
  const CommandResult result = exec().Run("ARGS");
  EXPECT_EQ(result.error, dos::kOk);
  EXPECT_EQ(result.exit_code, 3);
}

// The order is directory first, then extension: SECOND comes from BIN1 although BIN2 has it too,
// and BOTH picks .COM over .EXE in the same folder. An extension given in the name is kept, and
// one other than .COM or .EXE finds nothing here, even where the file exists.
TEST_F(InterpreterTest, SearchFollowsDosRules) {
  Install("C:\\BIN1\\BOTH.EXE");
  Install("C:\\BIN1\\BOTH.COM");
  Install("C:\\BIN2\\LATER.COM");
  Install("C:\\BIN2\\SECOND.EXE");
  Install("C:\\BIN1\\SECOND.EXE");
  Install("C:\\WORK\\HERE.EXE");  // the working directory
  Install("C:\\BIN1\\TEXT.TXT");
  Install("C:\\BIN1\\lower.exe");
  board_.MakeDir("C:\\BIN1\\DIRONLY.EXE");
  Install("C:\\BIN2\\DIRONLY.EXE");

  EXPECT_EQ(exec().FindProgram("BOTH"), "C:\\BIN1\\BOTH.COM");
  // The file on disk is BOTH.EXE: the match ignores case, and the answer keeps the spelling that
  // was asked for. LOWER, below, finds lower.exe in the same way.
  EXPECT_EQ(exec().FindProgram("both.exe"), "C:\\BIN1\\both.exe");
  EXPECT_EQ(exec().FindProgram("LATER"), "C:\\BIN2\\LATER.COM");
  EXPECT_EQ(exec().FindProgram("SECOND"), "C:\\BIN1\\SECOND.EXE");
  EXPECT_EQ(exec().FindProgram("HERE"), "");
  EXPECT_EQ(exec().FindProgram("HERE.EXE"), "");
  EXPECT_EQ(exec().FindProgram("TEXT.TXT"), "");
  EXPECT_EQ(exec().FindProgram("TEXT"), "");
  EXPECT_EQ(exec().FindProgram("LOWER"), "C:\\BIN1\\LOWER.EXE");
  // BIN1 has a directory of this name, which is passed over so that the search goes on to the file
  // in BIN2.
  EXPECT_EQ(exec().FindProgram("DIRONLY"), "C:\\BIN2\\DIRONLY.EXE");
  EXPECT_EQ(exec().FindProgram("*"), "");
  EXPECT_EQ(exec().FindProgram(""), "");
  // A name with a directory is taken where it says.
  EXPECT_EQ(exec().FindProgram("C:\\WORK\\HERE"), "C:\\WORK\\HERE.EXE");
  EXPECT_EQ(exec().FindProgram("C:\\BIN2\\SECOND.EXE"), "C:\\BIN2\\SECOND.EXE");

  ASSERT_EQ(exec().Run("BOTH").error, dos::kOk);
  ASSERT_EQ(exec().Run("HERE").error, dos::kFileNotFound);
  EXPECT_EQ(LogValues("program"), std::vector<std::string>{"BOTH.COM"});
}

// JOB.BAT lies in BIN1 and JOB.EXE in BIN2, so the bare name meets the batch file first. The run
// is refused there instead of moving on to the later .EXE, and the empty log shows that neither
// was started.
TEST_F(InterpreterTest, BatchFilesAreRefused) {
  board_.Write("C:\\BIN1\\JOB.BAT", "ARGS RAN\r\n");
  Install("C:\\BIN2\\JOB.EXE");
  Install("C:\\BIN2\\ARGS.EXE");
  for (const char* line : {"JOB", "JOB.BAT", "C:\\BIN1\\JOB.BAT"}) {
    SCOPED_TRACE(line);
    const CommandResult result = exec().Run(line);
    EXPECT_EQ(result.error, kInvalidFormat);
    EXPECT_NE(result.message.find("JOB.BAT"), std::string::npos) << result.message;
    EXPECT_EQ(result.message.find('\n'), std::string::npos);
  }
  EXPECT_EQ(Log(), std::vector<std::string>{});
}

TEST_F(InterpreterTest, TooLongLineIsNotRunNorCut) {
  Install("C:\\BIN1\\ARGS.EXE");
  // "ARGS " takes 5 characters and 121 x's fill the rest, exactly 126; one more makes 127 and is
  // refused. The program name therefore counts towards the limit.
  const std::string fits = "ARGS " + std::string(Interpreter::kMaxCommandLine - 5, 'x');
  ASSERT_EQ(fits.size(), Interpreter::kMaxCommandLine);
  EXPECT_EQ(exec().Run(fits).error, dos::kOk);
  const CommandResult long_line = exec().Run(fits + "x");
  EXPECT_EQ(long_line.error, kCommandTooLong);
  EXPECT_FALSE(long_line.message.empty());
  // The argument alone has 126 characters, which leaves no room for the program name: words passed
  // already split are held to the limit as well.
  const CommandResult long_args = exec().RunArgs("ARGS", {std::string(Interpreter::kMaxCommandLine, 'y')});
  EXPECT_EQ(long_args.error, kCommandTooLong);
  EXPECT_EQ(LogValues("program").size(), 1u);
}

TEST_F(InterpreterTest, RedirectionsUseDosPaths) {
  Install("C:\\BIN1\\CAT.EXE");
  board_.Write("C:\\WORK\\in.txt", "line one\r\n");
  // The input file is found without regard to case; the output is created as named.
  ASSERT_EQ(exec().Run("CAT < IN.TXT > D:\\OUT.TXT").error, dos::kOk);
  EXPECT_EQ(board_.Read("D:\\OUT.TXT"), "line one\r\n");
  ASSERT_EQ(exec().Run("CAT <C:\\WORK\\IN.TXT >>D:\\OUT.TXT").error, dos::kOk);
  EXPECT_EQ(board_.Read("D:\\OUT.TXT"), "line one\r\nline one\r\n");
  ASSERT_EQ(exec().Run("CAT < IN.TXT > D:\\OUT.TXT").error, dos::kOk);
  EXPECT_EQ(board_.Read("D:\\OUT.TXT"), "line one\r\n");
  ASSERT_EQ(exec().Run("CAT < IN.TXT >nul").error, dos::kOk);
  // Output sent to nul leaves no file of that name in the working directory.
  EXPECT_EQ(board_.Files(), (std::vector<std::string>{"C/BIN1/CAT.EXE", "C/WORK/in.txt", "D/OUT.TXT"}));

  const CommandResult missing = exec().Run("CAT < NONE.TXT");
  EXPECT_EQ(missing.error, dos::kFileNotFound);
  EXPECT_FALSE(missing.message.empty());

  ::chmod(board_.Host("D:\\OUT.TXT").c_str(), 0444);
  EXPECT_EQ(exec().Run("CAT < IN.TXT > D:\\OUT.TXT").error, dos::kAccessDenied);
  // The refused run must not have emptied the file. Four program lines in the log match the four
  // successful runs above, so the two failures stopped before starting CAT.
  EXPECT_EQ(board_.Read("D:\\OUT.TXT"), "line one\r\n");
  EXPECT_EQ(LogValues("program").size(), 4u);
}

// A caller started with its standard input and output closed opens the redirections into those
// very numbers: the child still gets them.
TEST_F(InterpreterTest, RedirectionsReachTheChildWhenOurOwnStreamsAreClosed) {
  // New descriptors take the lowest free number, so with 0 and 1 closed an opened file can already
  // sit where the child expects it. Calling dup2 with the same number twice changes nothing, not
  // even a close-on-exec flag, so that case needs its own handling.
  Install("C:\\BIN1\\CAT.EXE");
  board_.Write("C:\\WORK\\IN.TXT", "line one\r\n");
  const pid_t checker = ::fork();
  ASSERT_GE(checker, 0);
  if (checker == 0) {
    ::close(0);
    ::close(1);
    const CommandResult result = exec().Run("CAT < IN.TXT > OUT.TXT");
    std::_Exit(result.error == dos::kOk && result.exit_code == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(checker, &status, 0), checker);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(board_.Read("C:\\WORK\\OUT.TXT"), "line one\r\n");
}

TEST_F(InterpreterTest, OutputShowsOnTheConsoleUnlessDiscarded) {
  Install("C:\\BIN1\\SAY.EXE");
  board_.env().Set("ZORV_EXEC_TEST_SAY", "first\nsecond\n");
  ASSERT_EQ(exec().Run("SAY").error, dos::kOk);
  console::Console& screen = board_.machine().console();
  // The blank after each word is part of the check: the line feed moved to the next row and left
  // no character of its own.
  EXPECT_EQ(screen.row_text(0).substr(0, 6), "first ");
  EXPECT_EQ(screen.row_text(1).substr(0, 7), "second ");

  screen.Cls();
  ASSERT_EQ(exec().Run("SAY", Output::kDiscard).error, dos::kOk);
  EXPECT_EQ(screen.row_text(0), std::string(80, ' '));
  EXPECT_EQ(screen.row_text(1), std::string(80, ' '));
}

TEST_F(InterpreterTest, DosPathWithoutZorvPath) {
  board_.env().Unset("ZORV_PATH");
  board_.UseStandins(board_.Host("C:\\BIN2"));
  // /usr/bin stands twice in this PATH but once in the result. It lies outside the roots of C: and
  // D:, so it is named through Z:, while the host folder of D: gets its own letter back.
  board_.env().Set("PATH", "/usr/bin::relative/dir:" + board_.Host("D:\\").string() + ":/usr/bin");
  const std::vector<std::string> path = exec().DosPath();
  // The stand-ins first; relative and empty host entries (the working directory) left out.
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path[0], "C:\\BIN2");
  EXPECT_EQ(path[1], "Z:\\usr\\bin");
  EXPECT_EQ(path[2], "D:\\");

  // Installed after DosPath was already asked, so the search has to look into the folder again and
  // not rely on an earlier listing.
  Install("C:\\BIN2\\STANDIN.EXE");
  EXPECT_EQ(exec().FindProgram("STANDIN"), "C:\\BIN2\\STANDIN.EXE");
}

TEST_F(InterpreterTest, ShellIsTheUsersInteractiveShell) {
  // SHELL holds a host path, so the program needs no .COM or .EXE and does not have to be on the
  // DOS PATH.
  Install("C:\\SHELLS\\MYSHELL");
  board_.env().Set("SHELL", board_.Host("C:\\SHELLS\\MYSHELL").string());
  // The shell is given our own input, which may not end; without this the child would wait for it.
  board_.env().Set("ZORV_EXEC_TEST_NO_INPUT", "1");
  board_.env().Set("ZORV_EXEC_TEST_EXIT", "4");
  EXPECT_EQ(exec().RunShell(), 4);
  EXPECT_EQ(LogValues("program"), std::vector<std::string>{"MYSHELL"});
  EXPECT_EQ(LogValues("arg"), std::vector<std::string>{"-i"});
  EXPECT_EQ(LogValues("cwd"), std::vector<std::string>{board_.Host("C:\\WORK").string()});

  board_.env().Set("SHELL", board_.Host("C:\\SHELLS\\NONE").string());
  EXPECT_EQ(exec().RunShell(), -1);
}

// The drive map a child reads from ZORV_DRIVES is the parent's, letters taken away included.
// The run that started an outside program is killed: the program ends with it, and only then
// does the checking process (a subreaper, so the orphan comes to it) go on.
TEST_F(InterpreterTest, AnOutsideProgramDoesNotOutliveItsCaller) {
  Install("C:\\BIN1\\WAIT.EXE");
  // The sleep must be much longer than the waits below, about 10 seconds each, so that a program
  // ending on its own cannot pass for one that was killed.
  board_.env().Set("ZORV_EXEC_TEST_SLEEP", "60");
  const pid_t checker = ::fork();
  ASSERT_GE(checker, 0);
  if (checker == 0) {
    // Without this the orphan would go to init or another ancestor, and the waitpid calls below
    // could not see it.
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) std::_Exit(10);
    const pid_t caller = ::fork();
    if (caller < 0) std::_Exit(11);
    if (caller == 0) {
      exec().Run("WAIT");
      std::_Exit(0);
    }
    // Killed once the program has started (it has written its log).
    for (int i = 0; i < 2000 && LogValues("program").empty(); ++i) ::usleep(5000);
    if (LogValues("program").empty()) std::_Exit(12);
    ::kill(caller, SIGKILL);
    int status = 0;
    // The killed caller is collected here first, so the loop below counts the orphaned program
    // alone.
    if (::waitpid(caller, &status, 0) != caller) std::_Exit(13);
    // The orphaned program, reparented here, must end by the death signal, well before its sleep.
    int ended = 0;
    for (int i = 0; i < 1000; ++i) {
      // With WNOHANG, 0 means that a child is still running, and a negative result that there are
      // no children left, which ends the loop early.
      const pid_t pid = ::waitpid(-1, &status, WNOHANG);
      if (pid < 0) break;  // no children left
      if (pid > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++ended;
      if (pid == 0) ::usleep(10000);
    }
    // Passes if exactly one orphan died by SIGKILL and no child remains; a program still asleep
    // makes waitpid return 0 and the result 14.
    std::_Exit(ended == 1 && ::waitpid(-1, &status, WNOHANG) < 0 ? 0 : 14);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(checker, &status, 0), checker);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10-13: set-up failed; 14: the program outlived its caller";
}

TEST(ChildEnvironment, CarriesTheDriveMapWhole) {
  for (const char* letters : {"CD", "D", "Z"}) {
    SCOPED_TRACE(letters);
    // The current directory is the root of the first letter, so the boards without C: still start
    // on a drive they have.
    testing::TestBoard board{{.drives = letters, .cwd = std::string(1, letters[0]) + ":\\"}};
    const std::vector<std::string> env = board.machine().exec().ChildEnvironment();
    std::vector<std::string> maps;
    for (const std::string& variable : env)
      if (variable.starts_with("ZORV_DRIVES=")) maps.push_back(variable.substr(12));
    // A second ZORV_DRIVES entry would leave it to the child which one it reads, so exactly one is
    // required. Its value is then parsed back and compared with the board's own roots.
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(dos::DriveMap::Parse(maps[0]).roots, board.dos().drives().roots) << maps[0];
  }
}

// The test binary has no dos/ beside it, so it looks where an installed program would; the
// build tree's dos/ and a moved install prefix are shown by the programs' own runs.
TEST(StandinDirectory, EnvironmentElseBesideTheExecutableElseTheInstalledFolder) {
  Environment env;
  env.Set("ZORV_STANDINS", "/opt/zorv/dos");
  EXPECT_EQ(StandinDirectory(env), fs::path("/opt/zorv/dos"));
  env.Unset("ZORV_STANDINS");
  const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
  // A dos folder beside the binary would be chosen before the installed one, so its absence is a
  // precondition of the last check.
  ASSERT_FALSE(fs::exists(self / "dos"));
  // The expected path is normalised as text, without touching the disk: a binary in /p/bin gives
  // /p/libexec/zorv, whether or not that folder exists.
  EXPECT_EQ(StandinDirectory(env), (self / ".." / "libexec/zorv").lexically_normal());
}

}  // namespace
}  // namespace platform::exec
