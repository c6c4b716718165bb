/*
 * Runs commands in forked children and brings back their exit codes and output, beside helpers
 * that read and write host files and split output into lines. RunProcess blocks until its child
 * ends, while Running leaves one going that can be watched, signalled and then collected with
 * Wait. Both prepare their exec lists and paths before forking and send output to files in a
 * temporary directory, which are read back once the child is reaped. Start and StartAs are
 * RunProcess with a board's environment.
 */
#include "platform/testing/process.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/board_lock.h"
#include "platform/testing/board.h"

namespace platform::testing {

namespace fs = std::filesystem;

bool Become(const Credentials& who) {
  ::umask(who.umask);
  // The order matters: setting groups needs the privilege that setuid gives up, so with the user
  // changed first the group calls would be refused. The first call that fails ends the chain.
  return ::setgroups(who.groups.size(), who.groups.data()) == 0 && ::setgid(who.gid) == 0 && ::setuid(who.uid) == 0;
}

ExecLists::ExecLists(const fs::path& program, const std::vector<std::string>& args, const std::vector<std::string>& env)
    : words{program.string()}, variables(env) {
  words.insert(words.end(), args.begin(), args.end());
  // Pointers are taken only once every string is in place, since a growing vector moves its
  // strings and would leave them dangling. They point into this object's own strings, so it must
  // live until the exec.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
}

namespace {

int WaitFor(pid_t pid) {
  int status = 0;
  pid_t waited = 0;
  do {
    // A signal arriving in the parent may interrupt the wait, which says nothing about the child,
    // so it is taken up again.
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  return waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool CanChangeUser() { return ::geteuid() == 0; }

int RunAs(const Credentials& who, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!Become(who)) ::_exit(125);
    int code = 1;
    // An exception must not leave the child, or it would unwind into the caller's copied stack and
    // a second copy of the test would run on. It becomes exit code 1.
    try {
      code = body();
    } catch (...) {
      code = 1;
    }
    ::_exit(code);
  }
  return WaitFor(pid);
}

Finished RunProcess(const fs::path& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, const fs::path& cwd, std::string_view input,
                    const Credentials* as) {
  // The streams are files of the run's own: nothing to drain while the child runs, so no output
  // of any size can block it.
  const TempDir io;
  const std::string in_path = (io.path() / "stdin").string();
  const std::string out_path = (io.path() / "stdout").string();
  const std::string err_path = (io.path() / "stderr").string();
  WriteHost(in_path, input);

  // Everything the child touches is made before the fork: after it, only system calls.
  ExecLists lists(program, args, env);
  char** argv = lists.argv.data();
  char** envp = lists.envp.data();
  const std::string directory = cwd.string();

  const pid_t pid = ::fork();
  if (pid == 0) {
    // The streams are opened before the change of user, so they need only the caller's rights to
    // the temporary directory. The chdir comes after it and so tests the new user's access to the
    // folder.
    const int in = ::open(in_path.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || (as != nullptr && !Become(*as)) || ::chdir(directory.c_str()) != 0)
      ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
  }
  Finished done;
  if (pid > 0) done.exit_code = WaitFor(pid);
  done.out = ReadHost(out_path);
  done.err = ReadHost(err_path);
  return done;
}

Running::Running(const fs::path& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env, const fs::path& cwd) {
  const std::string out_path = (io_.path() / "stdout").string();
  const std::string err_path = (io_.path() / "stderr").string();
  ExecLists lists(program, args, env);
  char** argv = lists.argv.data();
  char** envp = lists.envp.data();
  const std::string directory = cwd.string();
  int in[2];
  // Close-on-exec keeps both pipe ends out of the started program; the copy dup2 makes as
  // descriptor 0 does not carry the flag and stays open.
  if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");

  pid_ = ::fork();
  if (pid_ == 0) {
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(in[0], 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
  }
  ::close(in[0]);
  stdin_ = in[1];
  if (pid_ < 0) throw std::runtime_error("cannot start " + program.string());
}

Running::~Running() {
  // Wait sets pid_ to -1 after reaping, so a number the system may have given to another process
  // is not killed here.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (stdin_ >= 0) ::close(stdin_);
}

bool Running::WaitUntilCatching(int signal_number) const {
  const std::string status_path = "/proc/" + std::to_string(pid_) + "/status";
  for (int i = 0; i < 6000; ++i) {
    std::ifstream status(status_path);
    std::string line;
    bool found = false;
    while (std::getline(status, line)) {
      if (!line.starts_with("SigCgt:")) continue;
      found = true;
      // The mask is hexadecimal, with signal n at bit n - 1: SIGTERM, 15, is bit 14, or 0x4000.
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      if (mask & (1ULL << (signal_number - 1))) return true;
    }
    if (!found) return false;  // it has ended
    ::usleep(10000);
  }
  return false;
}

bool Running::WaitForChild() const {
  // The kernel lists children by thread, and this path names the main one, so a child started from
  // another thread does not show.
  const std::string children = "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children";
  for (int i = 0; i < 6000; ++i) {
    if (!ReadHost(children).empty()) return true;
    if (!fs::exists("/proc/" + std::to_string(pid_))) return false;
    ::usleep(10000);
  }
  return false;
}

void Running::Signal(int signal_number) const { ::kill(pid_, signal_number); }

Finished Running::Wait(std::chrono::milliseconds guard) {
  Finished done;
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + guard;
  for (;;) {
    // Polled every 5 ms without blocking, so that the guard can be checked between looks.
    const pid_t waited = ::waitpid(pid_, &status, WNOHANG);
    if (waited == pid_) break;
    if (waited < 0 && errno != EINTR) return done;
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      done.exit_code = -1;
      done.out = ReadHost(io_.path() / "stdout");
      done.err = ReadHost(io_.path() / "stderr");
      return done;
    }
    ::usleep(5000);
  }
  pid_ = -1;
  if (WIFEXITED(status)) done.exit_code = WEXITSTATUS(status);
  // Unlike RunProcess, which gives -1 for any signal, this keeps the number: a SIGKILL from
  // elsewhere, 9, gives 137.
  if (WIFSIGNALED(status)) done.exit_code = 128 + WTERMSIG(status);
  done.out = ReadHost(io_.path() / "stdout");
  done.err = ReadHost(io_.path() / "stderr");
  return done;
}

std::vector<std::string> BoardEnvironment(const fs::path& root) {
  const fs::path locks = root / "io";
  // The lock folder is made here, by the calling process, so under StartAs it belongs to the
  // test's user and not to `who`. The drive folder C is not created.
  fs::create_directories(locks);
  return {"ZORV_DRIVES=C=" + (root / "C").string(), "ZORV_DELAYS=off", "ZORV_LOCKDIR=" + locks.string(),
          "PATH=/usr/bin:/bin"};
}

Finished Start(std::string_view name, const std::vector<std::string>& args, const fs::path& root,
               const fs::path& cwd, std::string_view input, std::string_view programs) {
  return RunProcess(fs::path(programs) / name, args, BoardEnvironment(root), cwd, input);
}

Finished StartAs(const Credentials& who, std::string_view name, const std::vector<std::string>& args,
                 const fs::path& root, const fs::path& cwd, std::string_view input, std::string_view programs) {
  return RunProcess(fs::path(programs) / name, args, BoardEnvironment(root), cwd, input, &who);
}

void WriteHost(const fs::path& path, std::string_view bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a write that fails only then is seen by the check
  // below.
  out.close();
  if (!out) throw std::runtime_error("cannot write the host file " + path.string());
}

std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> HostFiles(const fs::path& root) {
  std::map<std::string, std::string> files;
  // Only files are recorded, so an empty directory leaves no trace in the result.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().filename().string().rfind(kLockFilePrefix, 0) != 0)
      files[entry.path().lexically_relative(root).string()] = ReadHost(entry.path());
  return files;
}

std::vector<std::string> OutputLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    // Steps past the LF. "a \r\n\nb" gives "a", "" and "b"; without a last LF, `at` ends beyond
    // the size and the loop stops.
    at = end + 1;
  }
  return lines;
}

bool HasLine(std::string_view text, std::string_view line) {
  const std::vector<std::string> lines = OutputLines(text);
  // Only the lines of `text` are trimmed, so a `line` passed with trailing blanks matches nothing.
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace platform::testing
