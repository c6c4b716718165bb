// The built programs started as a node's batch file starts them: stdout piped (the plain
// console), the drives mapped by ZORV_DRIVES, DESCCONV's answers on stdin.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "nodedef/definition_fixture.h"
#include "platform/testing/board.h"

namespace nodedef {
namespace {

namespace fs = std::filesystem;

struct Finished {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteHost(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Starts `program` from the build's bin folder in `cwd` with the board's C: mapped, `input` on
// stdin, and waits for it.
Finished Start(const std::string& program, const std::vector<std::string>& args, const fs::path& root,
               const fs::path& cwd, std::string_view input = "") {
  const fs::path io = root / "io";
  fs::create_directories(io);
  WriteHost(io / "stdin", input);
  std::vector<std::string> words = {std::string(ZORV_BIN_DIR) + "/" + program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = {"ZORV_DRIVES=C=" + (root / "C").string(), "ZORV_DELAYS=off",
                                       "ZORV_LOCKDIR=" + io.string(), "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open((io / "stdin").c_str(), O_RDONLY);
    const int out = ::open((io / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open((io / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Finished done;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) done.exit_code = WEXITSTATUS(status);
  done.out = ReadHost(io / "stdout");
  done.err = ReadHost(io / "stderr");
  return done;
}

bool HasLine(const std::string& text, const std::string& line) {
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string got = text.substr(at, end - at);
    while (!got.empty() && (got.back() == ' ' || got.back() == '\r')) got.pop_back();
    if (got == line) return true;
    at = end + 1;
  }
  return false;
}

TEST(NodedefEndToEnd, HandoverWritesPcboardDat) {
  platform::testing::TempDir dir;
  WriteHost(dir.path() / "C/zorv/zorv1pc.def", testing::DefinitionFixture().OneLine());
  fs::create_directories(dir.path() / "C/doors");
  const Finished run = Start("handover", {"/c:\\zorv\\zorv1pc.def", "/c:\\doors", "/2"}, dir.path(),
                             dir.path() / "C");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* line : {"HandOver (v1.11) - PCBORED 14.x ZORV-PC.DEF -> PCBOARD.DAT", "Node       : 2",
                           "Input File : C:\\ZORV\\ZORV1PC.DEF", "OutPut File: C:\\DOORS\\PCBOARD.DAT",
                           "Reading C:\\ZORV\\ZORV1PC.DEF...", "Writing C:\\DOORS\\PCBOARD.DAT...", "Done!"})
    EXPECT_TRUE(HasLine(run.out, line)) << line << " in:\n" << run.out;
  const std::string written = ReadHost(dir.path() / "C/doors/PCBOARD.DAT");
  EXPECT_EQ(written.substr(0, 62), "*** PCBored Version 14.0 bogus data file ***\r\nAnn DE LA MOOR\r\n");
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 150);

  // A failure is one line on stderr and a non-zero exit code.
  const Finished missing = Start("handover", {"/c:\\zorv\\none.def", "/c:\\doors", "/2"}, dir.path(),
                                 dir.path() / "C");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
  EXPECT_EQ(missing.err.rfind("HANDOVER: ", 0), 0u) << missing.err;
  EXPECT_EQ(ReadHost(dir.path() / "C/doors/PCBOARD.DAT"), written);
}

TEST(NodedefEndToEnd, DescconvReadsItsAnswersFromStdin) {
  platform::testing::TempDir dir;
  WriteHost(dir.path() / "C/zorv/zorv-pc.def", "Ann,-1,0,\r\n");
  WriteHost(dir.path() / "C/zorv/linedesc.dat", "Sysop's Public First Name..:\r\nA..:\r\nB..:\r\nC..:\r\n");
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
