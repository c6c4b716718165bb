/*
 * Measures a command by running it through the launcher and reading back the one line of figures
 * the launcher sends over a pipe. A benchmark makes a scratch directory, builds an environment for
 * it, calls Start once for each run, reduces the collected figures with Median and prints them
 * with Row. The functions share no state beyond the ZORV_BENCH_ variables, which are read afresh
 * at each call.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace bench {

namespace fs = std::filesystem;

std::vector<std::string> BoardEnvironment(const fs::path& drive, const std::vector<std::string>& more) {
  std::vector<std::string> env = {"ZORV_DRIVES=C=" + drive.string(), "ZORV_DELAYS=off", "PATH=/usr/bin:/bin"};
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

fs::path Programs() {
  if (const char* other = std::getenv("ZORV_BENCH_BIN"); other != nullptr && *other != '\0') return other;
  return ZORV_BIN_DIR;
}

int Runs() {
  // atoi gives 0 for text that is no number, so "abc", "0" and "-3" all fall back to 5.
  if (const char* runs = std::getenv("ZORV_BENCH_RUNS"); runs != nullptr && std::atoi(runs) > 0)
    return std::atoi(runs);
  return 5;
}

Figure Median(std::vector<Figure> figures) {
  // No runs give the default figure, whose exit code of -1 makes Row report a failure.
  if (figures.empty()) return {};
  std::sort(figures.begin(), figures.end(), [](const Figure& a, const Figure& b) { return a.ms < b.ms; });
  // Five runs take index 2, the middle one; four also take index 2, the slower of the middle two.
  Figure median = figures[figures.size() / 2];
  for (const Figure& f : figures) median.max_rss_kb = std::max(median.max_rss_kb, f.max_rss_kb);
  // The figures are sorted by time here, so the code kept is that of the fastest failing run.
  for (const Figure& f : figures)
    if (f.exit_code != 0) {
      median.exit_code = f.exit_code;
      break;
    }
  return median;
}

void Heading() {
  std::printf("%-52s %11s %11s %7s %9s  %s\n", "workload", "program ms", "floor ms", "ratio", "peak MiB", "note");
  std::fflush(stdout);
}

void Row(std::string_view workload, const Figure& program, const Figure* floor, std::string_view note) {
  char floor_ms[32] = "-", ratio[32] = "-";
  if (floor != nullptr) {
    std::snprintf(floor_ms, sizeof floor_ms, "%.1f", floor->ms);
    // 30 ms over a floor of 12 ms prints 2.50; a floor of 0 ms keeps the dash.
    if (floor->ms > 0) std::snprintf(ratio, sizeof ratio, "%.2f", program.ms / floor->ms);
  }
  std::string said(note);
  if (program.exit_code != 0 || (floor != nullptr && floor->exit_code != 0))
    said += (said.empty() ? "" : "; ") + std::string("a run failed!");
  char peak[32] = "-";
  if (program.max_rss_kb > 0) std::snprintf(peak, sizeof peak, "%.1f", static_cast<double>(program.max_rss_kb) / 1024.0);
  std::printf("%-52.*s %11.1f %11s %7s %9s  %s\n", static_cast<int>(workload.size()), workload.data(), program.ms,
              floor_ms, ratio, peak, said.c_str());
  std::fflush(stdout);
}

Figure Start(std::vector<std::string> words, const fs::path& cwd, const std::vector<std::string>& env) {
  std::vector<std::string> launched = {ZORV_BENCH_LAUNCHER};
  launched.insert(launched.end(), words.begin(), words.end());
  std::vector<char*> argv;
  // argv points into the strings of `launched`, which must not change or grow before execve.
  for (std::string& w : launched) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = env;
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  int result[2];
  if (::pipe(result) != 0) throw std::runtime_error("cannot make a pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::close(result[0]);
    // The launcher writes to descriptor 3. If the pipe already landed there, closing it after the
    // copy would lose the result.
    if (result[1] != 3) {
      ::dup2(result[1], 3);
      ::close(result[1]);
    }
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(result[1]);
  std::string said;
  char buffer[128];
  // Reading ends once no process holds the write end, which is why the parent closed its own copy
  // first.
  for (ssize_t got; (got = ::read(result[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    said.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(result[0]);
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  Figure figure;
  // "12.345 2048 0" fills all three fields. A failed fork or a launcher that wrote nothing leaves
  // `said` empty, and the run counts as failed with -1.
  if (std::sscanf(said.c_str(), "%lf %ld %d", &figure.ms, &figure.max_rss_kb, &figure.exit_code) != 3)
    figure.exit_code = -1;
  return figure;
}

void Settle() { ::sync(); }

fs::path ScratchDirectory(std::string_view name) {
  std::string pattern = (fs::temp_directory_path() / ("zorv-" + std::string(name) + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a directory " + pattern);
  return pattern;
}

void Discard(const fs::path& scratch) {
  if (std::getenv("ZORV_BENCH_KEEP") != nullptr) {
    std::fprintf(stderr, "kept %s\n", scratch.c_str());
    return;
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace bench
