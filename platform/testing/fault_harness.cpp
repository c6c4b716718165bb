#include "platform/testing/fault_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <sstream>
#include <utility>

#include "platform/testing/process.h"

namespace platform::testing {

namespace fs = std::filesystem;
using State = std::map<std::string, std::string>;

namespace {

// The faults tried at each operation of a kind: what a disk gives there.
struct FaultKind {
  dos::OpKind kind;
  dos::Error code;
  bool from_on;  // a full disk stays full
  std::string_view what;
};

// A file a program cannot open or read is, for many of them, one they go on without (an
// archive not described, a list not there): the run may then write other complete bytes. Of
// these faults only the paths are held to old and new, and the exit code to the table. A
// failure to write, flush, close, rename or delete is never passed over.
bool MayBeGoneWithout(dos::OpKind kind) { return kind == dos::OpKind::kOpen || kind == dos::OpKind::kRead; }
constexpr FaultKind kFaults[] = {
    {dos::OpKind::kOpen, dos::kGeneralFailure, false, "general failure"},
    {dos::OpKind::kRead, dos::kReadFault, false, "read fault"},
    {dos::OpKind::kWrite, dos::kWriteFault, false, "write fault"},
    {dos::OpKind::kWrite, dos::kDiskFull, true, "full disk"},
    {dos::OpKind::kFlush, dos::kWriteFault, false, "write fault"},
    {dos::OpKind::kClose, dos::kWriteFault, false, "write fault"},
    {dos::OpKind::kRename, dos::kWriteFault, false, "write fault"},
    {dos::OpKind::kDelete, dos::kWriteFault, false, "write fault"},
};

constexpr std::size_t kMaxProblems = 40;

// The DOS layer's temporary beside a file being replaced (".zr.<pid>.<n>.<host>"): a stopped
// run may leave one, written in part, and the replaced file stays as it was; the next run of
// this host sweeps it.
constexpr std::string_view kReplacementTemporary = "**/.zr.*";
// The lock file beside each file a program holds (".zl.<name>"), naming its holder: it stays
// and says who held it last, as a log does.
constexpr std::string_view kLockFile = "**/.zl.*";

bool MatchComponent(std::string_view pattern, std::string_view text) {
  // '*' any run of characters, '?' one; iterative with one backtrack point.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string_view> Split(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

bool MatchParts(const std::vector<std::string_view>& pattern, std::size_t p, const std::vector<std::string_view>& path,
                std::size_t t) {
  if (p == pattern.size()) return t == path.size();
  if (pattern[p] == "**") {
    for (std::size_t skip = t; skip <= path.size(); ++skip)
      if (MatchParts(pattern, p + 1, path, skip)) return true;
    return false;
  }
  return t < path.size() && MatchComponent(pattern[p], path[t]) && MatchParts(pattern, p + 1, path, t + 1);
}

bool MatchesAny(const std::vector<std::string>& patterns, std::string_view path) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return MatchesPattern(pattern, path); });
}

// The log, the backups, the lock files: any bytes after any run.
bool IsLog(const CrashScenario& scenario, std::string_view path) {
  return MatchesAny(scenario.logs, path) || MatchesPattern(kLockFile, path);
}

bool Contains(const std::vector<int>& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A fresh board with the scenario's fixture, its temporary directory beneath it.
std::unique_ptr<TestBoard> Prepare(const CrashScenario& scenario) {
  auto board = std::make_unique<TestBoard>(scenario.board);
  const fs::path tmp = board->root() / "tmp";
  fs::create_directories(tmp);
  board->env().Set("TMPDIR", tmp.string());
  if (scenario.prepare) scenario.prepare(*board);
  // The program starts as a process of its own would, its operations counted from there.
  board->Restart();
  dos::FaultSeam& seam = board->dos().faults();
  seam.counts = {};
  seam.changes = 0;
  return board;
}

// Every version of a file that a rename put in place during a run: a file rewritten whole
// more than once in a run (the listing, once for each list) is complete at each of them.
using Versions = std::map<std::string, std::set<std::string>>;

// Keeps each version a rename puts in place under the board's folder.
void RecordRenames(const CrashScenario& scenario, TestBoard& board, Versions& versions) {
  const fs::path root = board.root();
  board.dos().faults().renamed = [&scenario, &versions, root](const fs::path& host) {
    const std::string path = host.lexically_relative(root).generic_string();
    std::string bytes = ReadHost(host);
    if (MatchesAny(scenario.archives, path)) bytes = ZipWithoutTimes(std::move(bytes));
    versions[path].insert(std::move(bytes));
  };
}

int RunOnce(const CrashScenario& scenario, TestBoard& board) {
  try {
    return scenario.run(board);
  } catch (const std::exception&) {
    return -2;  // let out of the run: no exit code of the program's own
  }
}

class Checker {
 public:
  Checker(const CrashScenario& scenario, const State& old_state, const State& new_state, CrashReport& report)
      : scenario_(scenario), old_(old_state), new_(new_state), report_(report) {}

  // The versions of the undisturbed run, and of the run being checked.
  Versions undisturbed;
  Versions current;

  // Each path old, complete new, or an allowed leftover; nothing of old and new both lost.
  void OldOrNew(const State& now, const std::string& label) {
    for (const auto& [path, bytes] : now) {
      if (IsLog(scenario_, path)) continue;
      if (Same(old_, path, bytes) || Same(new_, path, bytes)) continue;
      if (Renamed(undisturbed, path, bytes) || Renamed(current, path, bytes)) continue;
      if (MatchesAny(scenario_.leftovers, path) || MatchesPattern(kReplacementTemporary, path)) continue;
      if (OtherWriters(path, bytes)) continue;
      Problem(label + ": " + path + " is neither old nor new (" + std::to_string(bytes.size()) + " bytes)");
    }
    for (const auto& [path, bytes] : old_) {
      if (now.count(path) || !new_.count(path) || IsLog(scenario_, path)) continue;
      Problem(label + ": " + path + " is gone");
    }
  }

  // No path but those of the old and new states and the allowed leftovers.
  void OnlyOldOrNewPaths(const State& now, const std::string& label) {
    for (const auto& [path, bytes] : now) {
      if (old_.count(path) || new_.count(path) || IsLog(scenario_, path)) continue;
      if (MatchesAny(scenario_.leftovers, path) || MatchesPattern(kReplacementTemporary, path)) continue;
      Problem(label + ": " + path + " is left behind");
    }
  }

  // The bytes of an undisturbed run; with `loose`, leftovers and tolerated files aside.
  void AsUndisturbed(const State& now, const std::string& label, bool loose) {
    for (const auto& [path, bytes] : now) {
      if (IsLog(scenario_, path) || Same(new_, path, bytes)) continue;
      if (loose && (MatchesAny(scenario_.leftovers, path) || MatchesAny(scenario_.tolerated, path))) continue;
      Problem(label + ": " + path + (new_.count(path) ? " differs from an undisturbed run's" : " is left behind"));
    }
    for (const auto& [path, bytes] : new_) {
      if (now.count(path) || IsLog(scenario_, path)) continue;
      if (loose && MatchesAny(scenario_.tolerated, path)) continue;
      Problem(label + ": " + path + " is missing");
    }
  }

  // Whether `now` is `state` whole, the log, leftovers and temporaries aside.
  bool Whole(const State& now, const State& state) const {
    auto aside = [&](const std::string& path) {
      return IsLog(scenario_, path) || MatchesAny(scenario_.leftovers, path) ||
             MatchesPattern(kReplacementTemporary, path);
    };
    for (const auto& [path, bytes] : now)
      if (!aside(path) && !Same(state, path, bytes)) return false;
    for (const auto& [path, bytes] : state)
      if (!aside(path) && !now.count(path)) return false;
    return true;
  }

  void Problem(std::string line) {
    if (report_.problems.size() < kMaxProblems) report_.problems.push_back(std::move(line));
  }

 private:
  static bool Renamed(const Versions& versions, const std::string& path, const std::string& bytes) {
    auto it = versions.find(path);
    return it != versions.end() && it->second.count(bytes) != 0;
  }
  bool OtherWriters(const std::string& path, const std::string& bytes) const {
    auto it = scenario_.other_writers.find(path);
    return it != scenario_.other_writers.end() &&
           std::find(it->second.begin(), it->second.end(), bytes) != it->second.end();
  }
  static bool Same(const State& state, const std::string& path, const std::string& bytes) {
    auto it = state.find(path);
    return it != state.end() && it->second == bytes;
  }

  const CrashScenario& scenario_;
  const State& old_;
  const State& new_;
  CrashReport& report_;
};

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view path) {
  return MatchParts(Split(pattern), 0, Split(path), 0);
}

std::string ZipWithoutTimes(std::string bytes) {
  auto u16 = [&](std::size_t at) {
    return at + 2 <= bytes.size() ? static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) |
                                                                static_cast<unsigned char>(bytes[at + 1]) << 8)
                                  : 0u;
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  auto zero = [&](std::size_t at, std::size_t n) {
    for (std::size_t i = at; i < at + n && i < bytes.size(); ++i) bytes[i] = 0;
  };
  std::size_t at = 0;
  while (at + 30 <= bytes.size()) {
    const std::uint32_t signature = u32(at);
    if (signature == 0x04034b50) {  // a member's local header, then its data
      zero(at + 10, 4);
      at += 30 + u16(at + 26) + u16(at + 28) + u32(at + 18);
    } else if (signature == 0x02014b50) {  // its entry in the central directory
      zero(at + 12, 4);
      at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    } else {
      break;  // the end record, or no archive
    }
  }
  return bytes;
}

State TreeState(const fs::path& root) {
  State state;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec)) {
    const std::string name = it->path().lexically_relative(root).generic_string();
    std::error_code ignored;
    if (it->is_symlink(ignored)) {
      state[name] = "-> " + fs::read_symlink(it->path(), ignored).string();
      it.disable_recursion_pending();
    } else if (it->is_directory(ignored)) {
      state[name + "/"] = "";
    } else {
      state[name] = ReadHost(it->path());
    }
  }
  return state;
}

std::string CrashReport::Summary() const {
  std::ostringstream out;
  out << "operations:";
  for (std::size_t i = 0; i < counts.size(); ++i)
    if (counts[i]) out << ' ' << dos::OpKindName(static_cast<dos::OpKind>(i)) << ' ' << counts[i];
  out << "; changes " << changes << "; faults injected " << faults_injected << "; stops " << stops;
  if (partial) out << " (" << partial << " left part of the work done)";
  out << "\n";
  for (const std::string& problem : problems) out << "  " << problem << "\n";
  return out.str();
}

namespace {

// The state of a board as the scenario compares it: its archives without their members' times.
State StateOf(const CrashScenario& scenario, const fs::path& root) {
  State state = TreeState(root);
  for (auto& [path, bytes] : state)
    if (MatchesAny(scenario.archives, path)) bytes = ZipWithoutTimes(std::move(bytes));
  return state;
}

}  // namespace

CrashReport RunCrashScenario(const CrashScenario& scenario, CrashOptions options) {
  CrashReport report;
  auto TreeState = [&](const fs::path& root) { return StateOf(scenario, root); };

  // The undisturbed run: the old and new states and the operations it makes.
  State old_state, new_state;
  Versions undisturbed;
  {
    std::unique_ptr<TestBoard> board = Prepare(scenario);
    old_state = TreeState(board->root());
    RecordRenames(scenario, *board, undisturbed);
    const int code = RunOnce(scenario, *board);
    board->dos().faults().renamed = nullptr;
    new_state = TreeState(board->root());
    const dos::FaultSeam& seam = board->dos().faults();

    report.counts = seam.counts;
    report.changes = seam.changes;
    if (!Contains(scenario.success, code)) {
      report.problems.push_back("the undisturbed run ended with " + std::to_string(code) + " " +
                                board->last_failure());
      return report;
    }
  }
  Checker check(scenario, old_state, new_state, report);
  check.undisturbed = std::move(undisturbed);

  // The runs to make: each fault at each operation of its kind, then each stop.
  std::uint64_t total = options.stops ? report.changes : 0;
  if (options.faults)
    for (const FaultKind& fault : kFaults) total += report.counts[static_cast<std::size_t>(fault.kind)];
  const char* full = std::getenv("ZORV_CRASH_FULL");
  const bool bounded = options.budget != 0 && !(full && std::string_view(full) == "1");
  const std::uint64_t stride = bounded ? std::max<std::uint64_t>(1, (total + options.budget - 1) / options.budget) : 1;
  const int shards = std::max(options.shards, 1);
  std::uint64_t seen = 0, picked = 0;
  // Whether the next run in order is made: every stride-th of all of them (so the runs spread
  // over every kind and over each kind's operations), and of those, this shard's share.
  auto take = [&] {
    if (seen++ % stride != 0) return false;
    return static_cast<int>(picked++ % static_cast<std::uint64_t>(shards)) == options.shard;
  };

  if (options.faults) {
    for (const FaultKind& fault : kFaults) {
      const std::uint64_t count = report.counts[static_cast<std::size_t>(fault.kind)];
      for (std::uint64_t k = 1; k <= count; ++k) {
        if (!take()) continue;
        std::unique_ptr<TestBoard> board = Prepare(scenario);
        board->dos().faults().counted_fault = dos::FaultSeam::CountedFault{fault.kind, k, fault.from_on, fault.code};
        check.current.clear();
        RecordRenames(scenario, *board, check.current);
        const int code = RunOnce(scenario, *board);
        board->dos().faults().renamed = nullptr;
        ++report.faults_injected;
        const std::string label = std::string(dos::OpKindName(fault.kind)) + " #" + std::to_string(k) + " (" +
                                  std::string(fault.what) + (fault.from_on ? " from there on" : "") + ")";
        const State now = TreeState(board->root());
        if (MayBeGoneWithout(fault.kind) || scenario.passes_over_failures) {
          check.OnlyOldOrNewPaths(now, label);
        } else {
          check.OldOrNew(now, label);
        }
        if (Contains(scenario.success, code)) {
          if (!MayBeGoneWithout(fault.kind) && !scenario.passes_over_failures)
            check.AsUndisturbed(now, label + ", passed as success", true);
        } else if (!Contains(scenario.failures, code)) {
          check.Problem(label + ": ended with " + std::to_string(code) + ", no failure code " + board->last_failure());
        }
      }
    }
  }

  if (options.stops) {
    for (std::uint64_t k = 1; k <= report.changes; ++k) {
      if (!take()) continue;
      std::unique_ptr<TestBoard> board = Prepare(scenario);
      const std::string label = "stop at change " + std::to_string(k) + " of " + std::to_string(report.changes);
      const pid_t pid = ::fork();
      if (pid < 0) {
        check.Problem(label + ": cannot fork");
        break;
      }
      if (pid == 0) {
        dos::FaultSeam& seam = board->dos().faults();
        seam.stop_at_change = k;
        const int code = RunOnce(scenario, *board);
        std::_Exit(code == seam.stop_exit_code ? 0 : code & 0xFF);
      }
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0) {
      }
      ++report.stops;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != board->dos().faults().stop_exit_code) {
        check.Problem(label + ": the run did not reach it (status " + std::to_string(status) + ")");
        continue;
      }
      const State stopped = TreeState(board->root());
      check.current.clear();
      check.OldOrNew(stopped, label);
      // A run that adds to what it finds is run again only when the stop left all of its work
      // undone; each file is still old or new, and a next run would add again what stands.
      if (!scenario.repeatable && !check.Whole(stopped, old_state)) {
        if (!check.Whole(stopped, new_state)) ++report.partial;
        continue;
      }
      board->Restart();
      const int code = RunOnce(scenario, *board);
      if (!Contains(scenario.success, code)) {
        check.Problem(label + ": the next run ended with " + std::to_string(code) + " " + board->last_failure());
        continue;
      }
      check.AsUndisturbed(TreeState(board->root()), label + ", then a run", false);
    }
  }
  return report;
}

void ExpectCrashSafe(std::string_view name, const CrashScenario& scenario, CrashOptions options) {
  const CrashReport report = RunCrashScenario(scenario, options);
  std::string head(name);
  if (options.shards > 1) head += " shard " + std::to_string(options.shard) + "/" + std::to_string(options.shards);
  std::printf("crash %s: %s", head.c_str(), report.Summary().c_str());
  EXPECT_TRUE(report.problems.empty()) << head << ": " << report.Summary();
  EXPECT_GT(report.faults_injected + report.stops, 0) << head << ": nothing was tried";
}

namespace {

// Starts `program` in `cwd` with `env` and stdin, stdout and stderr on /dev/null; -1 when it
// could not be started.
pid_t StartProcess(const fs::path& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const fs::path& cwd) {
  ExecLists lists(program, args, env);
  const std::string directory = cwd.string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execve(lists.argv[0], lists.argv.data(), lists.envp.data());
    ::_exit(127);
  }
  return pid;
}

// Waits for every child and every orphan handed to us, `first`'s status kept.
int ReapAll(pid_t first) {
  int first_status = -1;
  for (;;) {
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;  // no child left
    }
    if (pid == first) first_status = status;
  }
  return first_status;
}

}  // namespace

std::string KillReport::Summary() const {
  std::ostringstream out;
  out << "kills " << kills << " (" << killed_running << " while it ran)\n";
  for (const std::string& problem : problems) out << "  " << problem << "\n";
  return out.str();
}

KillReport RunKillScenario(const KillScenario& scenario) {
  KillReport report;
  CrashReport crash;
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  const CrashScenario& checks = scenario.checks;
  const fs::path program = fs::path(detail::kBuildPrograms) / scenario.program;
  auto environment = [&](TestBoard& board) {
    std::vector<std::string> env = BoardEnvironment(board.root());
    env.push_back("TMPDIR=" + (board.root() / "tmp").string());
    env.push_back("ZORV_STANDINS=" + std::string(detail::kBuildStandins));
    return env;
  };
  auto run = [&](TestBoard& board) {
    const pid_t pid = StartProcess(program, scenario.args, environment(board), board.Host(scenario.cwd));
    const int status = ReapAll(pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  // The undisturbed run: the states and how long it takes.
  State old_state, new_state;
  std::int64_t micros = 0;
  {
    std::unique_ptr<TestBoard> board = Prepare(checks);
    old_state = StateOf(checks, board->root());
    const auto start = std::chrono::steady_clock::now();
    const int code = run(*board);
    micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    new_state = StateOf(checks, board->root());
    if (!Contains(checks.success, code)) {
      report.problems.push_back("the undisturbed run ended with " + std::to_string(code));
      return report;
    }
  }
  Checker check(checks, old_state, new_state, crash);
  std::mt19937 moments(scenario.seed);
  for (int i = 0; i < scenario.kills; ++i) {
    std::unique_ptr<TestBoard> board = Prepare(checks);
    std::int64_t delay = static_cast<std::int64_t>(moments() % static_cast<std::uint64_t>(std::max<std::int64_t>(micros, 1)));
    // A moment past the end of a run that went faster than the measured one kills nothing: the
    // kill is tried again, on a fresh board, at half the moment, a few times at most.
    bool running = false;
    for (int attempt = 0;; ++attempt) {
      const pid_t pid = StartProcess(program, scenario.args, environment(*board), board->Host(scenario.cwd));
      ::usleep(static_cast<useconds_t>(delay));
      running = ::waitpid(pid, nullptr, WNOHANG) == 0;
      ::kill(pid, SIGKILL);
      ReapAll(pid);  // the program and everything it started have ended
      if (running || attempt == 3) break;
      delay /= 2;
      board = Prepare(checks);
    }
    if (running) ++report.killed_running;
    const std::string label = "kill " + std::to_string(i + 1) + " at " + std::to_string(delay / 1000) + " ms of " +
                              std::to_string(micros / 1000);
    ++report.kills;
    const State killed = StateOf(checks, board->root());
    check.OldOrNew(killed, label);
    if (!checks.repeatable && !check.Whole(killed, old_state)) continue;
    const int code = run(*board);
    if (!Contains(checks.success, code)) {
      check.Problem(label + ": the next run ended with " + std::to_string(code));
      continue;
    }
    check.AsUndisturbed(StateOf(checks, board->root()), label + ", then a run", false);
  }
  report.problems = std::move(crash.problems);
  return report;
}

void ExpectKillSafe(std::string_view name, const KillScenario& scenario) {
  const KillReport report = RunKillScenario(scenario);
  std::printf("kill %.*s: %s", static_cast<int>(name.size()), name.data(), report.Summary().c_str());
  EXPECT_TRUE(report.problems.empty()) << name << ": " << report.Summary();
  EXPECT_GT(report.killed_running, 0) << name << ": no kill came while the program ran";
}

}  // namespace platform::testing
