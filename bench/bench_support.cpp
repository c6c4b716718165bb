#include "bench/bench_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

namespace bench {

namespace fs = std::filesystem;

std::vector<std::string> BoardEnvironment(const fs::path& drive, const std::vector<std::string>& more) {
  std::vector<std::string> env = {"ZORV_DRIVES=C=" + drive.string(), "ZORV_DELAYS=off", "PATH=/usr/bin:/bin"};
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

Figure Start(std::vector<std::string> words, const fs::path& cwd, const std::vector<std::string>& env) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = env;
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Figure figure;
  int status = 0;
  struct rusage usage {};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) figure.exit_code = WEXITSTATUS(status);
  figure.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  figure.max_rss_kb = usage.ru_maxrss;
  return figure;
}

fs::path ScratchDirectory(std::string_view name) {
  std::string pattern = (fs::temp_directory_path() / ("zorv-" + std::string(name) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a directory " + pattern);
  return pattern;
}

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace bench
