// Every program's command line as a shell or cron gives it: the help and version requests
// answered before anything is read or written, arguments refused where a program takes none,
// and missing arguments ended with 64.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/exit_codes.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace {

using platform::testing::Finished;
using platform::testing::OutputLines;
using platform::testing::ReadHost;
using platform::testing::Start;
using platform::testing::TempDir;
using platform::testing::WriteHost;

// Runs the built programs on throwaway boards and checks exit code, output streams and files. The
// program table drives the help, version and refusal tests; the last test brings its own cases.
// Where files are compared, they are recorded before the program starts and again after it ends,
// so each run gets a new board.
struct Program {
  const char* command;
  const char* name;
  bool takes_arguments;
  const char* reads;  // the configuration or fixed file its help names, "" for none
};

// The lower-case command is the program to start and the word its usage opens with; the upper-case
// name opens its error line. A row added here joins the help and version tests at once, and the
// refusal test too when its third field is false.
const Program kPrograms[] = {
    {"listward", "LISTWARD", true, "LISTWARD.CFG"}, {"summalog", "SUMMALOG", true, "SUMMALOG.CFG"},
    {"tallyup", "TALLYUP", true, "TALLYUP.CFG"},     {"tallydn", "TALLYDN", true, "TALLYDN.CFG"},
    {"fetchlst", "FETCHLST", true, "/magicfile"},    {"quillet", "QUILLET", true, "QUILLET.CFG"},
    {"forumist", "FORUMIST", true, "CONFMAIL.DEF"},  {"confbld", "CONFBLD", false, "CONFMAIL.NUM"},
    {"handover", "HANDOVER", true, "/deffile"},      {"descconv", "DESCCONV", false, "LINEDESC.DAT"},
    {"venddesc", "VENDDESC", true, "VENDINFO.DIZ"},  {"dirappnd", "DIRAPPND", false, "APPEND.FMS"},
    {"batchdsc", "BATCHDSC", true, "doz_file"},
};

// A board on which each program would find something to do, so that doing it shows.
struct Board {
  // Members are initialised in the order they are declared, so dir has to stand before zorv, whose
  // initialiser asks it for the path.
  TempDir dir;
  std::filesystem::path zorv = dir.path() / "C/zorv";
  Board() {
    WriteHost(zorv / "dir/append.fms", "NEW.ZIP        1000 01-01-27 waiting 001\r\n");
    WriteHost(zorv / "dir/fms.dir", "");
    WriteHost(zorv / "listward.cfg", "LOGFILE C:\\ZORV\\LISTWARD.LOG\r\n");
  }
  // Walks the whole temporary directory and keys each regular file's contents by its full host
  // path, so two maps differ when a file was added, removed, renamed or changed. Directories are
  // left out: an empty folder made by a program would not show.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
      if (entry.is_regular_file()) files[entry.path().string()] = ReadHost(entry.path());
    return files;
  }
};

TEST(CommandLine, HelpIsTheUsageOnStdoutAndNothingElse) {
  for (const Program& p : kPrograms) {
    for (const char* request : {"--help", "-h", "/?"}) {
      Board board;
      const auto before = board.Files();
      const Finished run = Start(p.command, {request}, board.dir.path(), board.zorv);
      SCOPED_TRACE(std::string(p.command) + " " + request);
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_TRUE(run.out.starts_with(std::string("Usage: ") + p.command)) << run.out;
      // An empty reads is found at position 0, so a row that names no file passes here.
      EXPECT_NE(run.out.find(p.reads), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("ZORV_DRIVES"), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("Exit codes:"), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "no screen drawn: " << run.out;
      EXPECT_EQ(board.Files(), before) << "the help does nothing else";
    }
  }
}

TEST(CommandLine, VersionIsOneLine) {
  for (const Program& p : kPrograms) {
    Board board;
    const Finished run = Start(p.command, {"--version"}, board.dir.path(), board.zorv);
    EXPECT_EQ(run.exit_code, 0) << p.command << ": " << run.err;
    EXPECT_EQ(run.err, "") << p.command;
    const std::vector<std::string> lines = OutputLines(run.out);
    // ASSERT rather than EXPECT, since lines[0] below needs a line to exist; a failure here ends
    // the test for the remaining programs too.
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_TRUE(lines[0].starts_with(std::string(p.command) + " (ZORV sysop tools) ")) << lines[0];
    // The fixed text after the command, " (ZORV sysop tools) ", is 20 characters. For listward
    // that makes 8 + 20 = 28, so the line must have at least 29 and cannot stop where the version
    // should begin.
    EXPECT_GT(lines[0].size(), std::string(p.command).size() + 20) << "a version follows: " << lines[0];
  }
}

// DIRAPPND given an argument used to do its whole job; now it and the other programs without
// arguments refuse, touching nothing.
TEST(CommandLine, ProgramsWithoutArgumentsRefuseAny) {
  for (const Program& p : kPrograms) {
    if (p.takes_arguments) continue;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--hlep"}, {"C:\\ZORV\\DIR\\FMS.DIR"}, {"x", "y"}}) {
      Board board;
      const auto before = board.Files();
      const Finished run = Start(p.command, args, board.dir.path(), board.zorv);
      SCOPED_TRACE(std::string(p.command) + " " + args.front());
      EXPECT_EQ(run.exit_code, platform::kExitUsage);
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(run.err.starts_with(std::string("Usage: ") + p.command)) << run.err;
      const std::vector<std::string> lines = OutputLines(run.err);
      ASSERT_FALSE(lines.empty());
      // The usage text comes first and the reason last, hence back(). Only the first argument is
      // quoted: for "x" "y" the line ends with "x" was given.
      EXPECT_EQ(lines.back(), std::string(p.name) + ": takes no arguments; \"" + args.front() + "\" was given");
      EXPECT_EQ(board.Files(), before);
    }
  }
}

// Arguments missing or of the wrong form: the program's own usage on its screen, one line on
// stderr saying what is wrong, 64, and nothing written.
TEST(CommandLine, MissingOrWrongArgumentsEndWith64) {
  struct Case {
    const char* command;
    std::vector<std::string> args;
    const char* line;
  };
  const Case cases[] = {
      {"fetchlst", {}, "FETCHLST: no request log, output file or magic name file is given"},
      {"fetchlst", {"requests.log"}, "FETCHLST: the command line holds no \"/\": FETCHLST /infile /outfile /magicfile"},
      {"handover", {}, "HANDOVER: no definition file, directory or node is given"},
      {"handover", {"/zorv1pc.def", "/c:\\zorv", "/x"}, "HANDOVER: the node \"X\" is not a number"},
      {"batchdsc", {}, "BATCHDSC: no .DOZ file is named"},
      {"batchdsc", {"c:\\none.lst", "c:\\none.lst", "c:\\up.doz"},
       "BATCHDSC: the upload description file \"c:\\none.lst\" is not there"},
      {"venddesc", {"vendinfo.diz"}, "VENDDESC: USAGE: <vendinfo.diz> <file_id.diz>"},
  };
  for (const Case& c : cases) {
    Board board;
    const auto before = board.Files();
    const Finished run = Start(c.command, c.args, board.dir.path(), board.zorv);
    SCOPED_TRACE(c.command);
    EXPECT_EQ(run.exit_code, platform::kExitUsage) << run.err;
    // The whole of stderr is compared, newline included, so usage text printed there would fail
    // the case. BATCHDSC without arguments must give exactly "BATCHDSC: no .DOZ file is named
    // (batchdsc --help tells more)".
    EXPECT_EQ(run.err, std::string(c.line) + " (" + c.command + " --help tells more)\n");
    EXPECT_EQ(board.Files(), before);
  }
}

}  // namespace
