// The built DIRAPPND and BATCHDSC started as a node's batch file or the sysop's cron starts them:
// stdout piped (the plain console), C: mapped by ZORV_DRIVES to a temporary board.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/board.h"

namespace desctools {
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

// Starts `program` from the build's bin folder in `cwd` with the board's C: mapped and stdin
// empty, and waits for it.
Finished Start(const std::string& program, const std::vector<std::string>& args, const fs::path& root,
               const fs::path& cwd) {
  const fs::path io = root / "io";
  fs::create_directories(io);
  WriteHost(io / "stdin", "");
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

std::vector<std::string> OutLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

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

  // A missing list: one line on stderr and the DOS error number as the exit code.
  fs::remove(dir.path() / "C/zorv/dir/fms.dir");
  const Finished missing = Start("dirappnd", {}, dir.path(), dir.path());
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.err, "DIRAPPND: cannot open: C:\\ZORV\\DIR\\FMS.DIR: DOS error 2 (File not found)\n");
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
  EXPECT_EQ(usage.exit_code, 0) << usage.err;
  std::vector<std::string> shown = OutLines(usage.out);
  while (!shown.empty() && shown.back().empty()) shown.pop_back();
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "", "BATCHDSC Version 1.0  Mossgate to .DOZ Converter", "", "COMMAND LINE:", "",
                       "BATCHDSC upload_desc_file batch_desc_file doz_file", "", "EXAMPLE:", "",
                       "BATCHDSC C:\\ZORV\\NODE1\\UDSC1.LST C:\\ZORV\\NODE1\\BTUP1.LST C:\\FILES\\UP\\NODE1.DOZ"}))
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
