// The launcher a benchmark starts its measured program from: `bench_launch program args...`
// forks, runs the program with this process's environment and directory, waits for it, and
// writes "<wall ms> <peak KiB> <exit code>" on descriptor 3. A forked child's peak counts the
// memory of the process it was forked from, so the program is forked from this small process
// and never from the benchmark, whose boards and figures may take hundreds of MiB.
//
// Only the C library is used, so that the launcher itself stays a few hundred KiB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

double NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kResult = 3;
  if (argc < 2) return 2;
  const double begin = NowMs();
  const pid_t pid = ::fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    ::close(kResult);
    ::execvp(argv[1], argv + 1);
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) return 2;
  const double ms = NowMs() - begin;
  char line[96];
  const int n = std::snprintf(line, sizeof line, "%.3f %ld %d\n", ms, usage.ru_maxrss,
                              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  if (n > 0 && ::write(kResult, line, static_cast<size_t>(n)) != n) return 2;
  return 0;
}
