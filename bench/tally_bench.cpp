// TALLYUP, TALLYDN and FETCHLST on a generated board: a list of 20,000 entries (its extended
// description lines besides), a download count list of 20,000 records, 20,000 file requests.
// Each program is started as the sysop starts it, stdout piped; the figures are wall time and
// peak memory, beside the system's `sort` of the same list, and beside a linear scan of the
// work records per entry (the lookup the DOS program made) timed in this process.
//
//   tally_bench [entries]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Figure {
  double ms = 0;
  long max_rss_kb = 0;
  int exit_code = -1;
};

// Starts `argv` in `cwd` with C: mapped to `drive`, stdout and stdin on /dev/null.
Figure Start(std::vector<std::string> words, const fs::path& cwd, const fs::path& drive,
             bool use_path = false) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = {"ZORV_DRIVES=C=" + drive.string(), "ZORV_DELAYS=off",
                                       "PATH=/usr/bin:/bin", "LC_ALL=C"};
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
    if (use_path)
      ::execvpe(argv[0], argv.data(), envp.data());
    else
      ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Figure figure;
  int status = 0;
  struct rusage usage {};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
    figure.exit_code = WEXITSTATUS(status);
  figure.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  figure.max_rss_kb = usage.ru_maxrss;
  return figure;
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%07d.ZIP", i);
  return name;
}

std::string Entry(const std::string& name, bool with_count, int count) {
  char line[128];
  std::snprintf(line, sizeof line, "%-13s%8d  03-15-94  %-46s", name.c_str(), 1000 + count * 7,
                "A file of the generated board");
  std::string text = line;
  if (with_count) {
    char field[8];
    std::snprintf(field, sizeof field, "%05d", count % 1000);
    text += field;
  }
  return text + "010\r\n";
}

std::string Extended(bool with_count) {
  std::string text = "  more about the file above";
  text.resize(79, ' ');
  return text + (with_count ? "    .  .\r\n" : "  .\r\n");
}

void Report(const char* what, const Figure& f) {
  std::printf("%-44s %9.1f ms %8ld KiB%s\n", what, f.ms, f.max_rss_kb, f.exit_code == 0 ? "" : "  (failed!)");
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 20000;
  char pattern[] = "/tmp/zorv-tally-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  const fs::path drive = root / "C";
  const fs::path area = drive / "ZORV";
  fs::create_directories(area);

  std::mt19937 random(1994);
  std::string with, without, counts, log;
  std::string header = "\\FMS Generated board";
  header.resize(79, ' ');
  with = header + "    .  .\r\n";
  without = header + "  .\r\n";
  for (int i = 0; i < entries; ++i) {
    const int count = static_cast<int>(random() % 500);
    with += Entry(Name(i), true, count);
    without += Entry(Name(i), false, count);
    if (i % 10 == 0) {
      with += Extended(true);
      without += Extended(false);
    }
  }
  // Count records for names in random order, one in ten for a file the list does not have.
  std::vector<int> order(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) order[static_cast<std::size_t>(i)] = i % 10 == 9 ? entries + i : i;
  std::shuffle(order.begin(), order.end(), random);
  for (int i : order) counts += Name(i) + "," + std::to_string(random() % 100 + 1) + "\r\n";
  for (int i : order) log += "04-03-94 14:05 File Request (" + Name(i) + ") by a caller\r\n";
  std::string magic;
  for (int i = 0; i < 1000; ++i) magic += "ALIAS" + std::to_string(i) + "," + Name(i) + "\r\n";

  Write(area / "FMS.DIR", with);
  Write(area / "FMSNO.DIR", without);
  Write(area / "DL.LST", counts);
  Write(area / "REQUESTS.LOG", log);
  Write(area / "MAGIC.DAT", magic);
  Write(area / "ADD.CFG", "FMSNO.DIR\r\n46\r\nDL.LST\r\nOUT.DIR\r\n");
  Write(area / "UPDATE.CFG", "FMS.DIR\r\n46\r\nDL.LST\r\n\r\n");
  Write(area / "TALLYDN.CFG", "FMS.DIR\r\n46\r\n3\r\nDOWN.DIR\r\nDOWN.CNT\r\n");

  const std::string bin = ZORV_BIN_DIR;
  std::printf("%d entries (%zu lines, %zu bytes), %zu count records, %zu requests\n", entries,
              static_cast<std::size_t>(entries + entries / 10 + 1), with.size(), order.size(), order.size());
  Report("tallyup, add mode", Start({bin + "/tallyup", "ADD.CFG"}, area, drive));
  Report("tallyup, update mode", Start({bin + "/tallyup", "UPDATE.CFG"}, area, drive));
  Report("tallydn", Start({bin + "/tallydn"}, area, drive));
  Report("fetchlst (1,000 magic records)",
         Start({bin + "/fetchlst", "/REQUESTS.LOG", "/FETCHED.LST", "/MAGIC.DAT"}, area, drive));
  Report("sort of the same list (LC_ALL=C)",
         Start({"sort", "-o", "SORTED.DIR", "FMS.DIR"}, area, drive, true));

  // The DOS program's lookup: every entry compared with the work records from the first.
  {
    std::vector<std::string> names;
    for (int i : order) {
      std::string n = Name(i);
      n.resize(13, ' ');
      names.push_back(n);
    }
    const auto begin = std::chrono::steady_clock::now();
    std::size_t found = 0;
    for (int i = 0; i < entries; ++i) {
      std::string key = Name(i);
      key.resize(13, ' ');
      for (const std::string& n : names)
        if (std::memcmp(n.data(), key.data(), 13) == 0) {
          ++found;
          break;
        }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%-44s %9.1f ms (%zu found; lookup alone, in memory)\n",
                "linear scan per entry, as the DOS program", ms, found);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
