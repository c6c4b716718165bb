#include "platform/exec/interpreter.h"

#include <fcntl.h>
#include <signal.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sched.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/console/console.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "platform/end_signals.h"

namespace platform::exec {

namespace fs = std::filesystem;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The length of the command tail DOS would hand the program: each argument after a blank,
// quoted when it holds a blank or is empty.
std::size_t TailLength(const std::vector<std::string>& args) {
  std::size_t length = 0;
  for (const std::string& arg : args) {
    length += 1 + arg.size();
    if (arg.empty() || std::any_of(arg.begin(), arg.end(), IsBlank)) length += 2;
  }
  return length;
}

// The last component of a DOS name and whether anything stands before it.
std::string_view BaseName(std::string_view name) {
  const std::size_t cut = name.find_last_of("\\/:");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

std::string_view Extension(std::string_view name) {
  const std::string_view base = BaseName(name);
  const std::size_t dot = base.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : base.substr(dot + 1);
}

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

std::vector<char*> PointerList(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// How far a child is set apart from our terminal and process group.
enum class Apart {
  kNo,       // the user's shell: it takes the terminal over
  kGroup,    // a process group of its own: signals sent to ours (a job's kill, a Ctrl-C) miss it
  kSession,  // a session of its own as well: it cannot stop to prompt on our terminal
};

// Whether we have a controlling terminal, which a child in our session could prompt on.
bool HaveTerminal() {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (tty >= 0) {
    ::close(tty);
    return true;
  }
  return errno != ENXIO;  // ENXIO: none; anything else, as though there were one
}

// What a child does between its start and its exec, laid out before it starts.
struct ChildPlan {
  const char* path;
  char* const* argv;
  char* const* envp;
  const char* dir;  // nullptr: ours
  int fds[3];       // its 0, 1 and 2; -1 leaves ours
  Apart apart;
  pid_t parent;
  int err;  // the errno of the step that failed, written by the child
};

// The kernel's form of a signal action, for SIG_DFL, which needs no restorer.
struct KernelAction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  std::uint64_t mask;
};

// The child's side. It shares our memory and runs on a stack of its own while we wait (no page
// of ours is copied for a program that replaces itself at once), so it makes system calls only,
// writes nothing of ours but `err`, and starts with every signal blocked: none of our handlers
// can run in it before the exec. Killed with us; and when we ended before the request was made,
// not started at all.
[[gnu::noinline, gnu::no_sanitize("address", "undefined", "thread")]] int StartChild(void* arg) {
  ChildPlan& plan = *static_cast<ChildPlan*>(arg);
  if (::syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) goto failed;
  if (::syscall(SYS_getppid) != plan.parent) ::syscall(SYS_exit_group, 127);
  if (plan.apart == Apart::kSession && ::syscall(SYS_setsid) < 0) goto failed;
  if (plan.apart == Apart::kGroup && ::syscall(SYS_setpgid, 0, 0) != 0) goto failed;
  for (int to = 0; to < 3; ++to) {
    const int from = plan.fds[to];
    if (from < 0) continue;
    // A descriptor already in its place only has to stay open across the exec.
    if (from == to ? ::syscall(SYS_fcntl, to, F_SETFD, 0) != 0 : ::syscall(SYS_dup3, from, to, 0) < 0) goto failed;
  }
  // Every other descriptor closes at the exec: an inherited one would keep a file's locks alive.
  if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) != 0)
    for (int fd = 3; fd < 65536; ++fd) ::syscall(SYS_fcntl, fd, F_SETFD, FD_CLOEXEC);
  if (plan.dir != nullptr && ::syscall(SYS_chdir, plan.dir) != 0) goto failed;
  {
    // The signals' default actions (an ignored one stays ignored across an exec), then an
    // empty mask.
    const KernelAction dfl{SIG_DFL, 0, nullptr, 0};
    for (int sig = 1; sig < NSIG; ++sig)
      if (sig != SIGKILL && sig != SIGSTOP) ::syscall(SYS_rt_sigaction, sig, &dfl, nullptr, sizeof dfl.mask);
    const std::uint64_t none = 0;
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);
  }
  ::syscall(SYS_execve, plan.path, plan.argv, plan.envp);
failed:
  plan.err = errno != 0 ? errno : ENOEXEC;
  ::syscall(SYS_exit_group, 127);
  return 127;
}

// Starts `program` with the given descriptors as its 0, 1 and 2; the child gets the signals'
// default actions, an empty mask and none of our other descriptors. It never outlives us: it is
// killed when we end, so an outside program of a run that was killed cannot go on rewriting a
// work file the next run is using. Returns 0 or the errno that kept it from starting.
int Spawn(const fs::path& program, std::vector<std::string> argv, std::vector<std::string> envp,
          const fs::path& cwd, int in_fd, int out_fd, int err_fd, Apart apart, pid_t& pid) {
  std::vector<char*> args = PointerList(argv);
  std::vector<char*> env = PointerList(envp);
  ChildPlan plan{program.c_str(), args.data(), env.data(), cwd.empty() ? nullptr : cwd.c_str(),
                 {in_fd, out_fd, err_fd}, apart, ::getpid(), 0};
  // Its stack, free again when we go on: once it has made its exec or ended. Room for the
  // dynamic linker too, should the child's first call of a system call wrapper bind it (saving
  // the processor's whole register state on the way, several KiB on some machines).
  alignas(64) unsigned char stack[64 * 1024];
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  pid = ::clone(StartChild, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
  const int err = pid < 0 ? errno : plan.err;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (pid < 0) return err;
  if (err != 0) {
    // It never started: reaped here, so a failed start leaves no child behind.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    return err;
  }
  return 0;
}

// What a child wrote, shown as DOS programs' output was: CP437 text, LF ending a line.
class ConsoleSink {
 public:
  explicit ConsoleSink(console::Console& console) : console_(console) {}
  void Add(std::string_view bytes) {
    pending_ += bytes;
    const std::size_t end = pending_.rfind('\n');
    if (end == std::string::npos) return;
    Show(std::string_view(pending_).substr(0, end + 1));
    pending_.erase(0, end + 1);
  }
  void Finish() {
    if (!pending_.empty()) Show(pending_);
    pending_.clear();
  }

 private:
  void Show(std::string_view utf8) {
    std::string text;
    for (char c : Utf8ToCp437(utf8)) {
      if (c == '\n' && last_ != '\r') text += '\r';
      text += c;
      last_ = c;
    }
    console_.Print(text);
  }
  console::Console& console_;
  std::string pending_;
  char last_ = 0;
};

}  // namespace

dos::Error ParseCommandLine(std::string_view line, Command& command, std::string& message) {
  command = Command{};
  enum class Target { kWord, kStdin, kStdout };
  Target target = Target::kWord;
  std::string word;
  bool in_word = false;  // a word has begun (a quoted empty word counts)
  bool quoted = false;

  auto finish = [&]() -> bool {
    if (!in_word) return true;
    switch (target) {
      case Target::kWord:
        command.words.push_back(word);
        break;
      case Target::kStdin:
        command.stdin_path = word;
        break;
      case Target::kStdout:
        command.stdout_path = word;
        break;
    }
    target = Target::kWord;
    word.clear();
    in_word = false;
    return true;
  };
  auto fail = [&](std::string why) {
    command = Command{};
    message = std::move(why);
    return kBadCommandLine;
  };

  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      in_word = true;
    } else if (IsBlank(c)) {
      finish();
    } else if (c == '<' || c == '>') {
      finish();
      if (target != Target::kWord) return fail("a redirection without its file");
      if (c == '<') {
        target = Target::kStdin;
      } else {
        target = Target::kStdout;
        command.append = i + 1 < line.size() && line[i + 1] == '>';
        if (command.append) ++i;
      }
    } else if (c == '|') {
      return fail("pipes are not supported");
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quoted) {
    // DOS took an unclosed quote as running to the end of the line.
    in_word = true;
  }
  finish();
  if (target != Target::kWord) return fail("a redirection without its file");
  return dos::kOk;
}

Interpreter::Interpreter(dos::Dos& dos, console::Console& console, const Environment& env)
    : dos_(dos), console_(console), env_(env) {}

CommandResult Interpreter::Run(std::string_view command_line, Output output) {
  CommandResult result;
  if (command_line.size() > kMaxCommandLine) {
    result.error = kCommandTooLong;
    result.message = "command line too long (" + std::to_string(command_line.size()) + " characters, at most " +
                     std::to_string(kMaxCommandLine) + ")";
    return result;
  }
  Command command;
  result.error = ParseCommandLine(command_line, command, result.message);
  if (result.error != dos::kOk) return result;
  return RunCommand(command, output);
}

CommandResult Interpreter::RunArgs(std::string_view program, const std::vector<std::string>& args,
                                   std::string_view stdin_path, std::string_view stdout_path,
                                   Output output) {
  Command command;
  command.words.emplace_back(program);
  command.words.insert(command.words.end(), args.begin(), args.end());
  command.stdin_path = stdin_path;
  command.stdout_path = stdout_path;
  return RunCommand(command, output);
}

CommandResult Interpreter::RunCommand(const Command& command, Output output, std::string_view directory) {
  CommandResult result;
  auto refuse = [&result](dos::Error code, std::string message) {
    result.error = code;
    result.message = std::move(message);
    return result;
  };
  if (command.words.empty() || command.words.front().empty())
    return refuse(kBadCommandLine, "no program named");
  const std::string& name = command.words.front();
  const std::vector<std::string> args(command.words.begin() + 1, command.words.end());
  if (TailLength(args) > kMaxCommandLine)
    return refuse(kCommandTooLong, "command line too long for " + name);

  const std::string found = FindProgram(name);
  if (found.empty()) {
    // A bare name is looked for on the DOS PATH only, which the line shows, so a missing
    // stand-in folder or a ZORV_PATH without it is plain to see.
    std::string message = "bad command or file name: " + name;
    if (BaseName(name).size() == name.size()) {
      std::string searched;
      for (const std::string& dir : DosPath()) searched += (searched.empty() ? "" : ";") + dir;
      message += ", not found on the DOS PATH " + (searched.empty() ? std::string("(empty)") : searched);
    }
    return refuse(dos::kFileNotFound, std::move(message));
  }
  if (AsciiUpper(Extension(found)) == "BAT")
    return refuse(kInvalidFormat, "batch files cannot be run: " + found);
  fs::path program;
  if (dos::Error e = dos_.HostPath(found, program); e != dos::kOk)
    return refuse(e, "cannot reach " + found);
  const fs::path cwd = ChildDirectory(directory);
  if (cwd.empty()) return refuse(dos::kPathNotFound, "cannot reach " + std::string(directory));

  // Standard input: the named file, else nothing at all.
  Fd in;
  {
    fs::path host = "/dev/null";
    if (!command.stdin_path.empty()) {
      if (dos::Error e = dos_.HostPath(command.stdin_path, host); e != dos::kOk)
        return refuse(e, "cannot read " + command.stdin_path);
    }
    in.reset(::open(host.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
      const dos::Error e = dos::FromErrno(errno, dos::IoOp::kRead);
      return refuse(e, "cannot read " + (command.stdin_path.empty() ? "/dev/null" : command.stdin_path));
    }
  }

  // Standard output: the named file, else the console or nothing; errors go the same way.
  Fd out;
  if (!command.stdout_path.empty()) {
    fs::path host;
    if (dos::Error e = dos_.HostPath(command.stdout_path, host); e != dos::kOk)
      return refuse(e, "cannot write " + command.stdout_path);
    std::uint8_t attribute = 0;
    if (dos_.GetAttributes(command.stdout_path, attribute) == dos::kOk) {
      if (attribute & dos::kDirectory) return refuse(dos::kAccessDenied, "cannot write " + command.stdout_path);
      if (attribute & dos::kReadOnly) return refuse(dos::kAccessDenied, "cannot write " + command.stdout_path);
    }
    const int mode = command.append ? O_APPEND : O_TRUNC;
    out.reset(::open(host.c_str(), O_WRONLY | O_CREAT | mode | O_CLOEXEC, 0666));
    if (out.get() < 0) return refuse(dos::FromErrno(errno, dos::IoOp::kWrite), "cannot write " + command.stdout_path);
  }
  Fd pipe_read;
  Fd pipe_write;
  if (output == Output::kConsole) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return refuse(dos::FromErrno(errno), "cannot start " + found);
    pipe_read.reset(ends[0]);
    pipe_write.reset(ends[1]);
  } else {
    pipe_write.reset(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (pipe_write.get() < 0) return refuse(dos::FromErrno(errno), "cannot start " + found);
  }
  const int out_fd = out.get() >= 0 ? out.get() : pipe_write.get();

  std::vector<std::string> argv;
  argv.push_back(program.string());
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = -1;
  const int requests_before = EndSignals::count();
  const int rc = Spawn(program, std::move(argv), ChildEnvironment(), cwd, in.get(), out_fd,
                       pipe_write.get(), HaveTerminal() ? Apart::kSession : Apart::kGroup, pid);
  in.reset();
  out.reset();
  pipe_write.reset();
  if (rc != 0) {
    const dos::Error e = rc == ENOEXEC ? kInvalidFormat : dos::FromErrno(rc);
    return refuse(e, "cannot start " + found + ": " + std::error_code(rc, std::generic_category()).message());
  }

  // A request to end goes to the program running now, which a Ctrl-C at the terminal or a signal
  // to our process group does not reach; we act on it once it has ended.
  const ForwardEndRequests forward(pid, requests_before);
  if (pipe_read.get() >= 0) {
    ConsoleSink sink(console_);
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(pipe_read.get(), buffer, sizeof buffer);
      if (n > 0) {
        sink.Add(std::string_view(buffer, static_cast<std::size_t>(n)));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    sink.Finish();
  }
  result.exit_code = WaitFor(pid);
  return result;
}

std::vector<std::string> Interpreter::DosPath() const {
  std::vector<std::string> entries;
  if (std::optional<std::string> zorv_path = env_.Get("ZORV_PATH")) {
    std::size_t start = 0;
    while (start <= zorv_path->size()) {
      std::size_t end = zorv_path->find(';', start);
      if (end == std::string::npos) end = zorv_path->size();
      std::string entry = zorv_path->substr(start, end - start);
      while (!entry.empty() && IsBlank(entry.back())) entry.pop_back();
      const std::size_t first = entry.find_first_not_of(" \t");
      if (first != std::string::npos) entries.push_back(entry.substr(first));
      start = end + 1;
    }
    return entries;
  }
  // The host PATH's entries in DOS form, worked out again only when it or the stand-ins' folder
  // changes (the drive map does not).
  const fs::path standins = StandinDirectory(env_);
  std::optional<std::string> host_path = env_.Get("PATH");
  if (path_memo_ && path_memo_->standins == standins && path_memo_->host_path == host_path)
    return path_memo_->entries;
  auto add = [&](const fs::path& host) {
    // A relative entry would mean the working directory, which is never searched.
    if (host.empty() || !host.is_absolute()) return;
    std::string dos = DosFormOf(host);
    if (!dos.empty() && std::find(entries.begin(), entries.end(), dos) == entries.end())
      entries.push_back(std::move(dos));
  };
  add(standins);
  if (host_path) {
    std::size_t start = 0;
    while (start <= host_path->size()) {
      std::size_t end = host_path->find(':', start);
      if (end == std::string::npos) end = host_path->size();
      add(fs::path(host_path->substr(start, end - start)));
      start = end + 1;
    }
  }
  path_memo_ = PathMemo{standins, std::move(host_path), entries};
  return entries;
}

std::string Interpreter::FindProgram(std::string_view name) const {
  if (name.empty() || name.find_first_of("*?") != std::string_view::npos) return "";
  const std::string_view base = BaseName(name);
  if (base.empty()) return "";
  const std::string extension = AsciiUpper(Extension(name));
  std::vector<std::string> candidates;
  if (extension.empty()) {
    // DOS tries each directory for .COM, .EXE and .BAT before the next one.
    for (const char* ext : {".COM", ".EXE", ".BAT"}) candidates.push_back(std::string(name) + ext);
  } else if (extension == "COM" || extension == "EXE" || extension == "BAT") {
    candidates.emplace_back(name);
  } else {
    return "";
  }

  auto exists = [this](const std::string& path) {
    std::uint8_t attribute = 0;
    return dos_.GetAttributes(path, attribute) == dos::kOk && !(attribute & dos::kDirectory);
  };
  // A name with a drive or a directory is taken where it says; a bare name only on the PATH.
  if (base.size() != name.size()) {
    for (const std::string& candidate : candidates)
      if (exists(candidate)) return candidate;
    return "";
  }
  for (std::string dir : DosPath()) {
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
    for (const std::string& candidate : candidates) {
      const std::string path = dir + candidate;
      if (exists(path)) return path;
    }
  }
  return "";
}

int Interpreter::RunShell() {
  // The shell gets the terminal as the user left it before we started, and we take it back redrawn.
  console_.Suspend();
  std::string shell = env_.Get("SHELL").value_or("");
  if (shell.empty()) shell = "/bin/sh";

  // As system() does: the shell's Ctrl-C and Ctrl-\ are its own, not ours.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old_int {};
  struct sigaction old_quit {};
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);

  pid_t pid = -1;
  const int requests_before = EndSignals::count();
  const int rc = Spawn(fs::path(shell), {shell, "-i"}, ChildEnvironment(), ChildDirectory(), -1, -1, -1,
                       Apart::kNo, pid);
  int code = -1;
  if (rc == 0) {
    // A request to end (SIGTERM, SIGHUP) hangs the shell up, which an interactive shell obeys.
    const ForwardEndRequests forward(pid, requests_before, SIGHUP);
    code = WaitFor(pid);
  }
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  console_.Resume();
  return code;
}

std::vector<std::string> Interpreter::ChildEnvironment() const {
  std::string drives;
  for (const auto& [letter, root] : dos_.drives().roots) {
    if (!drives.empty()) drives += ';';
    drives += letter;
    drives += '=';
    drives += root.string();
  }
  // The child reads its map on top of the defaults: a default drive taken away here ("C=")
  // stays away there, so no outside program reaches the host through a letter we hid.
  for (const char letter : {'C', 'Z'}) {
    if (dos_.drives().roots.count(letter) != 0) continue;
    if (!drives.empty()) drives += ';';
    drives += letter;
    drives += '=';
  }
  std::vector<std::string> envp;
  for (const auto& [name, value] : env_.all())
    if (name != "ZORV_DRIVES") envp.push_back(name + "=" + value);
  envp.push_back("ZORV_DRIVES=" + drives);
  return envp;
}

fs::path Interpreter::ChildDirectory(std::string_view given) const {
  if (!given.empty()) {
    fs::path host;
    std::error_code ec;
    if (dos_.HostPath(given, host) != dos::kOk || !fs::is_directory(host, ec)) return {};
    return host;
  }
  std::string directory;
  const int drive = dos_.CurrentDrive();
  if (drive >= 0 && drive < 26 && dos_.CurrentDirectory(0, directory) == dos::kOk) {
    fs::path host;
    const std::string dos_path = std::string(1, static_cast<char>('A' + drive)) + ":\\" + directory;
    if (dos_.HostPath(dos_path, host) == dos::kOk) return host;
  }
  return dos_.host_cwd();
}

std::string Interpreter::DosFormOf(const fs::path& host) const {
  const fs::path target = host.lexically_normal();
  // The drive whose root holds the folder most closely, the earlier letter on a tie; the rest
  // keeps the host's spelling, which the DOS view finds exactly.
  char best = 0;
  std::size_t best_depth = 0;
  fs::path best_rest;
  for (const auto& [letter, root] : dos_.drives().roots) {
    const fs::path base = root.lexically_normal();
    const fs::path rest = target.lexically_relative(base);
    if (rest.empty() || *rest.begin() == "..") continue;
    const auto depth = static_cast<std::size_t>(std::distance(base.begin(), base.end()));
    if (best == 0 || depth > best_depth) {
      best = letter;
      best_depth = depth;
      best_rest = rest;
    }
  }
  if (best == 0) return "";
  std::string dos(1, best);
  dos += ":\\";
  if (best_rest != ".") {
    std::string rest = best_rest.string();
    std::replace(rest.begin(), rest.end(), '/', '\\');
    dos += rest;
  }
  return dos;
}

fs::path StandinDirectory(const Environment& env) {
  if (std::optional<std::string> dir = env.Get("ZORV_STANDINS"); dir && !dir->empty()) return *dir;
  // The program's own file, read once: it stays what it was for as long as the process runs.
  static const fs::path self = [] {
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : path;
  }();
  if (self.empty()) return {};
  std::error_code ec;
  // "dos" beside the program in the build tree; installed, the stand-ins' own folder.
  const fs::path beside = self.parent_path() / "dos";
  if (fs::is_directory(beside, ec)) return beside;
  return (self.parent_path() / ZORV_STANDINS_FROM_BIN).lexically_normal();
}

}  // namespace platform::exec
