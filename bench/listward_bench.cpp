// LISTWARD's scan and FFS index build on a generated board: files spread over 200 directories
// under one FILESPEC with "/S", names in no order across the directories so that the sort has
// work to do. Beside it, the floor: `find ROOT -type f -printf '%f %s %T@\n' | sort` over the
// same tree. Each is run three times and the median shown, with LISTWARD's peak memory (its sort
// program included), at 10,000 and 100,000 files unless other counts are given.
//
//   listward_bench [files...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kDirectories = 200;
constexpr int kRuns = 3;

struct Figure {
  double ms = 0;
  long max_rss_kb = 0;
  int exit_code = -1;
};

// Starts `words` in `cwd` with C: mapped to `drive`, stdin and stdout on /dev/null.
Figure Start(std::vector<std::string> words, const fs::path& cwd, const fs::path& drive) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = {"ZORV_DRIVES=C=" + drive.string(), "ZORV_DELAYS=off", "PATH=/usr/bin:/bin"};
  if (const char* lang = std::getenv("LANG")) env_text.push_back(std::string("LANG=") + lang);
  if (const char* all = std::getenv("LC_ALL")) env_text.push_back(std::string("LC_ALL=") + all);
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

Figure Median(std::vector<Figure> figures) {
  std::sort(figures.begin(), figures.end(), [](const Figure& a, const Figure& b) { return a.ms < b.ms; });
  Figure median = figures[figures.size() / 2];
  for (const Figure& f : figures) median.max_rss_kb = std::max(median.max_rss_kb, f.max_rss_kb);
  for (const Figure& f : figures)
    if (f.exit_code != 0) median.exit_code = f.exit_code;
  return median;
}

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// A file name of 8 letters and digits and a common extension, the same for the same number.
std::string Name(std::uint64_t n) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static constexpr const char* kExtensions[] = {".ZIP", ".ARJ", ".TXT", ".EXE", ".LZH", ".GIF"};
  std::uint64_t h = Mix(n);
  std::string name;
  for (int i = 0; i < 8; ++i, h /= 36) name += kChars[h % 36];
  return name + kExtensions[Mix(n ^ 0x5555) % 6];
}

// root/C/BENCH/Dnnn with `files` files in all, unique names, sizes up to 4 MB (sparse) and
// dates over some years; root/C/ZORV with the configuration.
void Generate(const fs::path& root, int files) {
  const fs::path area = root / "C" / "BENCH";
  const fs::path zorv = root / "C" / "ZORV";
  fs::create_directories(zorv);
  std::ofstream(zorv / "LISTWARD.CFG", std::ios::binary)
      << "NAMEFILE C:\\ZORV\\FIDX.DEF\r\nLOCATIONFILE C:\\ZORV\\LIDX.DEF\r\nTABFILE C:\\ZORV\\FIDXT.DEF\r\n"
         "FILESPEC C:\\BENCH\\*.* /S\r\n";
  std::unordered_set<std::string> used;
  std::uint64_t serial = 0;
  const auto epoch = fs::file_time_type::clock::now();
  for (int d = 0; d < kDirectories; ++d) {
    char dir_name[16];
    std::snprintf(dir_name, sizeof dir_name, "D%03d", d);
    const fs::path dir = area / dir_name;
    fs::create_directories(dir);
    const int here = files / kDirectories + (d < files % kDirectories ? 1 : 0);
    for (int i = 0; i < here; ++i) {
      std::string name;
      do name = Name(serial++);
      while (!used.insert(name).second);
      const fs::path file = dir / name;
      { std::ofstream(file, std::ios::binary); }
      fs::resize_file(file, Mix(serial) % (4u << 20));
      fs::last_write_time(file, epoch - std::chrono::hours(static_cast<long>(Mix(serial ^ 0xAAAA) % 40000)));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {10'000, 100'000};
  const fs::path listward = fs::path(ZORV_BIN_DIR) / "listward";
  if (!fs::exists(listward)) {
    std::fprintf(stderr, "listward_bench: %s is not built\n", listward.c_str());
    return 1;
  }

  std::printf("LISTWARD scan and FFS index build beside find | sort, %d directories, median of %d runs\n",
              kDirectories, kRuns);
  std::printf("%9s %12s %14s %7s %12s %14s\n", "files", "floor ms", "LISTWARD ms", "ratio", "peak MB", "us per file");
  for (int files : counts) {
    const fs::path root = fs::temp_directory_path() / ("zorv-lwbench-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(files));
    fs::remove_all(root);
    Generate(root, files);
    const fs::path drive = root / "C";
    const std::string tree = (drive / "BENCH").string();

    std::vector<Figure> floors, runs;
    for (int r = 0; r < kRuns; ++r) {
      floors.push_back(Start({"/bin/sh", "-c", "find '" + tree + "' -type f -printf '%f %s %T@\\n' | sort"},
                             root, drive));
      runs.push_back(Start({listward.string()}, drive / "ZORV", drive));
    }
    const Figure floor = Median(floors);
    const Figure run = Median(runs);
    std::uintmax_t names = 0;
    std::error_code ec;
    names = fs::file_size(drive / "ZORV" / "FIDX.DEF", ec) / 18;
    std::printf("%9d %12.1f %14.1f %7.2f %12.1f %14.2f%s\n", files, floor.ms, run.ms, run.ms / floor.ms,
                static_cast<double>(run.max_rss_kb) / 1024.0, 1000.0 * run.ms / files,
                run.exit_code != 0 || floor.exit_code != 0 || names != static_cast<std::uintmax_t>(files)
                    ? "  (a run failed or the index is short)"
                    : "");
    fs::remove_all(root);
  }
  return 0;
}
