// SUMMALOG on a generated board: an FMS directory list of 50,000 entries (a third of them with
// extended description lines above them, some offline) in 60 categories, listed by name and by
// date. The program is started as the sysop starts it, stdout on /dev/null; the figures are wall
// time and peak memory (the largest of SUMMALOG and the QSORT it ran), beside the system's
// `sort` of the same lines.
//
//   summalog_bench [entries]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Figure {
  double ms = 0;
  long max_rss_kb = 0;
  int exit_code = -1;
};

Figure Start(std::vector<std::string> words, const fs::path& cwd, const fs::path& drive, bool use_path = false) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = {"ZORV_DRIVES=C=" + drive.string(), "ZORV_DELAYS=off", "PATH=/usr/bin:/bin",
                                       "LC_ALL=C"};
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::dup2(null, 0);
    ::dup2(null, 1);
    if (use_path) ::execvpe(argv[0], argv.data(), envp.data());
    else ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Figure figure;
  int status = 0;
  struct rusage usage {};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) figure.exit_code = WEXITSTATUS(status);
  figure.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  // The child's own peak, or that of a program it ran and waited for (QSORT, PKZIP) when larger.
  figure.max_rss_kb = usage.ru_maxrss;
  return figure;
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

void Report(const char* what, const Figure& f, long long lines) {
  std::printf("%-44s %9.1f ms %8ld KiB  exit %d  (%.0f lines/s)\n", what, f.ms, f.max_rss_kb, f.exit_code,
              f.ms > 0 ? static_cast<double>(lines) * 1000.0 / f.ms : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
  constexpr int kCategories = 60;
  const fs::path program = fs::path(ZORV_BIN_DIR) / "summalog";
  const fs::path board = fs::temp_directory_path() / ("summalog-bench-" + std::to_string(::getpid()));
  fs::create_directories(board);

  std::string categories;
  for (int c = 1; c <= kCategories; ++c) {
    char line[64];
    std::snprintf(line, sizeof line, "AREA%02d,%03d,\"File area number %d\"\r\n", c, c, c);
    categories += line;
  }
  Write(board / "CATS.LST", categories);

  std::mt19937 random(1994);
  std::string list = Pad("\\FMS generated master list", 79) + "    .  .\r\n";
  long long lines = 1;
  for (int i = 0; i < entries; ++i) {
    if (i % 3 == 0) {
      list += Pad("  A second line of the description.", 79) + "    .  .\r\n";
      list += Pad("  A first line of the description.", 79) + "    .  .\r\n";
      lines += 2;
    }
    char name[16], size[16], date[16], count[8], code[8];
    std::snprintf(name, sizeof name, "F%07d.ZIP", static_cast<int>(random() % 10000000));
    if (i % 50 == 0) std::snprintf(size, sizeof size, "%9s", "*MISSING*");
    else std::snprintf(size, sizeof size, "%8u ", static_cast<unsigned>(random() % 20000000));
    const int year = 90 + static_cast<int>(random() % 16);
    std::snprintf(date, sizeof date, "%02d-%02d-%02d", 1 + static_cast<int>(random() % 12),
                  1 + static_cast<int>(random() % 28), year % 100);
    std::snprintf(count, sizeof count, "%05d", static_cast<int>(random() % 3000));
    std::snprintf(code, sizeof code, "%03d", 1 + static_cast<int>(random() % kCategories));
    list += Pad(name, 13) + size + " " + date + "  " + Pad("Generated entry of the benchmark board", 46) + count +
            code + "\r\n";
    ++lines;
  }
  Write(board / "MASTER.DIR", list);

  const std::string base =
      "CATDIR C:\\CATS.LST\r\nFMSDIR C:\\MASTER.DIR\r\nFMSLEN 46\r\nADTIMENUM 5\r\nOFFLINE YES\r\n"
      "OFFINFO File is offline\r\nOUTPUTFILE C:\\ALLFILES.TXT\r\n";
  Write(board / "NAME.CFG", base);
  Write(board / "DATE.CFG", base + "DATESORT\r\n");
  Write(board / "ZIP.CFG", base + "DATESORT\r\nZIPITUP YES\r\nZIPNAME C:\\ALLFILES.ZIP\r\n");

  std::printf("SUMMALOG on %d entries (%lld FMS lines, %.1f MiB), %d categories\n", entries, lines,
              static_cast<double>(list.size()) / (1024.0 * 1024.0), kCategories);
  const Figure by_name = Start({program.string(), "NAME.CFG"}, board, board);
  Report("summalog, name order", by_name, lines);
  const Figure by_date = Start({program.string(), "DATE.CFG"}, board, board);
  Report("summalog, date order", by_date, lines);
  const Figure zipped = Start({program.string(), "ZIP.CFG"}, board, board);
  Report("summalog, date order and ZIP", zipped, lines);
  const Figure sorted = Start({"sort", "-o", (board / "SORTED.TXT").string(), (board / "MASTER.DIR").string()}, board,
                              board, true);
  Report("sort of the same lines", sorted, lines);
  std::printf("all-files list: %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(board / "ALLFILES.TXT")));

  std::error_code ec;
  fs::remove_all(board, ec);
  return by_name.exit_code == 0 && by_date.exit_code == 0 && zipped.exit_code == 0 ? 0 : 1;
}
