/*
 * Gives a test a throwaway PC: a temporary folder with one subfolder per drive letter, and a
 * Machine over it with a fixed clock and a headless console. The constructor and Reset go through
 * Build, which makes the folders before the machine that uses them. Host turns a DOS path into a
 * host path for the file helpers, which work on the files directly and not through the emulated
 * DOS. The machine owns its clock and console; clock_ and headless_ merely point into it and have
 * to change whenever machine_ does.
 */
#include "platform/testing/board.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/board_lock.h"
#include "platform/dos/file.h"
#include "platform/exit_codes.h"
#include "platform/testing/process.h"

namespace platform::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "zorv-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "cannot make a temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Fixtures made read-only must not keep their folder alive.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::error_code ignored;
    // Rights are added while the iterator stands on the folder, before the increment opens it.
    // Links are left out because is_directory follows them and the change would hit a target
    // outside the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ec);
}

BoardOptions InZorv() {
  BoardOptions options;
  options.cwd = "C:\\ZORV";
  return options;
}

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

TestBoard::TestBoard(BoardOptions options, std::string_view standins)
    : options_(std::move(options)), standins_(standins) {
  for (char& letter : options_.drives) letter = Upper(letter);
  // Each letter becomes a folder name and a drive key, so lower case is folded first and anything
  // else is refused before Build makes folders.
  for (char letter : options_.drives)
    if (letter < 'A' || letter > 'Z') throw std::invalid_argument("board drive letters are A-Z");
  Build();
}

// Keeps the temporary folder itself, so host paths stay the same. References taken from the old
// machine, its clock or its screen are dead after this.
void TestBoard::Reset() {
  machine_.reset();
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir_.path(), ec); !ec && it != fs::end(it); it.increment(ec)) {
    std::error_code ignored;
    // Folders a run made read-only must not keep their files.
    for (auto inner = fs::recursive_directory_iterator(it->path(), ignored); !ignored && inner != fs::end(inner);
         inner.increment(ignored)) {
      std::error_code skip;
      if (inner->is_directory(skip) && !inner->is_symlink(skip))
        fs::permissions(inner->path(), fs::perms::owner_all, fs::perm_options::add, skip);
    }
    fs::remove_all(it->path(), ignored);
  }
  last_failure_.clear();
  Build();
}

void TestBoard::Build() {
  // Only the board's letters and Z: (the host's root, for the stand-ins) are drives: nothing a
  // test runs can reach the host through C: by accident.
  dos::DriveMap drives = dos::DriveMap::Parse("");
  // Must come before the loop below, which puts C back, rooted in the board's folder, when the
  // options list it.
  drives.roots.erase('C');
  if (!options_.host_drive) drives.roots.erase('Z');
  for (char letter : options_.drives) {
    const fs::path root = dir_.path() / std::string(1, letter);
    fs::create_directories(root);
    drives.roots[letter] = root;
  }
  const fs::path locks = dir_.path() / "locks";
  fs::create_directories(locks);

  const fs::path cwd = Host(options_.cwd);
  fs::create_directories(cwd);

  Environment env;
  env.Set("ZORV_DELAYS", "off");
  // The stand-ins start host tools (the archivers' unzip and zip) by the host's PATH.
  if (const char* path = std::getenv("PATH")) env.Set("PATH", path);
  if (const char* tmp = std::getenv("TMPDIR")) env.Set("TMPDIR", tmp);
  env.Set("ZORV_LOCKDIR", locks.string());

  auto clock = std::make_unique<FixedClock>(options_.now);
  // The clock object keeps its address when its unique_ptr moves into the machine, so this pointer
  // stays good.
  clock_ = clock.get();
  std::unique_ptr<console::Console> console = console::MakeHeadlessConsole(*clock, headless_);
  auto dos = std::make_unique<dos::Dos>(std::move(drives), cwd, locks);
  machine_ = std::make_unique<Machine>(std::move(env), std::move(clock), std::move(dos),
                                       std::move(console));

  // Comes last because UseStandins writes to the machine's environment. A folder given to the
  // constructor wins over ZORV_DOS_BIN_DIR, and an empty variable counts as unset.
  if (!standins_.empty()) {
    UseStandins(fs::path(standins_));
  } else if (const char* dir = std::getenv("ZORV_DOS_BIN_DIR"); dir && *dir) {
    UseStandins(fs::path(dir));
  }
}

TestBoard::~TestBoard() = default;

// A second machine over the same drive folders and lock folder, with a copy of the current
// environment. Its clock starts again at options_.now and its directory at options_.cwd, wherever
// the board's machine has got to. The screen belongs to the returned machine and must not be used
// after it.
std::unique_ptr<Machine> TestBoard::OtherMachine(console::Headless*& screen) const {
  auto clock = std::make_unique<FixedClock>(options_.now);
  clock->SetDelaysOff(clock_->delays_off());
  std::unique_ptr<console::Console> console = console::MakeHeadlessConsole(*clock, screen);
  auto dos = std::make_unique<dos::Dos>(machine_->dos().drives(), Host(options_.cwd), dir_.path() / "locks");
  return std::make_unique<Machine>(machine_->env(), std::move(clock), std::move(dos), std::move(console));
}

// Replaces the machine but keeps the files, unlike Reset. The old machine has to live until the
// new one is built, since OtherMachine reads its drives, environment and clock; the members change
// after that, so a throw there leaves the board as it was.
void TestBoard::Restart() {
  console::Headless* headless = nullptr;
  std::unique_ptr<Machine> machine = OtherMachine(headless);
  clock_ = static_cast<FixedClock*>(&machine->clock());  // OtherMachine's clock is a fixed one
  machine_ = std::move(machine);
  headless_ = headless;
}

void TestBoard::UseStandins(const fs::path& folder) { env().Set("ZORV_STANDINS", folder.string()); }

// Works on the text alone; apart from the drive letter, case is kept. With the working directory
// C:\ZORV, "A.TXT" gives C/ZORV/A.TXT under the temporary folder, "\A.TXT" gives C/A.TXT, and
// "D:A.TXT" gives D/A.TXT.
fs::path TestBoard::Host(std::string_view dos_path) const {
  // The drive: the one named, else the drive of the board's working directory.
  char drive = options_.cwd.size() >= 2 && options_.cwd[1] == ':' ? Upper(options_.cwd[0]) : 'C';
  std::string_view rest = dos_path;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = Upper(rest[0]);
    rest.remove_prefix(2);
  }
  fs::path host = dir_.path() / std::string(1, drive);
  const bool absolute = !rest.empty() && (rest.front() == '\\' || rest.front() == '/');
  if (!absolute) {
    // Relative to the board's working directory when that is on the same drive.
    std::string_view cwd = options_.cwd;
    if (cwd.size() >= 2 && cwd[1] == ':' && Upper(cwd[0]) == drive) {
      cwd.remove_prefix(2);
      std::string part;
      for (char c : cwd) {
        if (c == '\\' || c == '/') {
          if (!part.empty()) host /= part;
          part.clear();
        } else {
          part += c;
        }
      }
      if (!part.empty()) host /= part;
    }
  }
  std::string part;
  auto flush = [&] {
    // A ".." at the drive's own folder is dropped, so "C:\ZORV\..\..\A.TXT" ends as C/A.TXT.
    if (part == "..") {
      if (host != dir_.path() / std::string(1, drive)) host = host.parent_path();
    } else if (!part.empty() && part != ".") {
      host /= part;
    }
    part.clear();
  };
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      flush();
    } else {
      part += c;
    }
  }
  flush();
  return host;
}

void TestBoard::Write(std::string_view dos_path, std::string_view bytes, std::optional<DateTime> when) {
  const fs::path host = Host(dos_path);
  fs::create_directories(host.parent_path());
  {
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a failed write shows in the stream's state. It must also
    // happen before SetTime, as a later write would renew the file's time.
    out.close();
    if (!out) throw std::runtime_error("cannot write the fixture " + host.string());
  }
  if (when) SetTime(dos_path, *when);
}

void TestBoard::WriteLines(std::string_view dos_path, const std::vector<std::string>& lines,
                           std::optional<DateTime> when) {
  Write(dos_path, CrLf(lines), when);
}

void TestBoard::SetTime(std::string_view dos_path, DateTime when) {
  std::tm local{};
  local.tm_year = when.year - 1900;
  local.tm_mon = when.month - 1;
  local.tm_mday = when.day;
  local.tm_hour = when.hour;
  local.tm_min = when.minute;
  local.tm_sec = when.second;
  // -1 lets mktime work out whether summer time applied on that date.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  if (seconds == static_cast<std::time_t>(-1)) throw std::invalid_argument("no such local time");
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  const fs::path host = Host(dos_path);
  if (::utimensat(AT_FDCWD, host.c_str(), times, 0) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot set the time of " + host.string());
}

void TestBoard::MakeDir(std::string_view dos_path) { fs::create_directories(Host(dos_path)); }

std::string TestBoard::Read(std::string_view dos_path) const {
  const fs::path host = Host(dos_path);
  std::ifstream in(host, std::ios::binary);
  if (!in) throw std::runtime_error("the board has no file " + std::string(dos_path));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TestBoard::Exists(std::string_view dos_path) const {
  std::error_code ec;
  return fs::exists(Host(dos_path), ec);
}

// Names start with the drive letter, as in "C/ZORV/A.TXT", so Snapshot can append them to root().
// They are sorted because directory order is unspecified.
std::vector<std::string> TestBoard::Files() const {
  std::vector<std::string> files;
  for (char letter : options_.drives) {
    const fs::path root = dir_.path() / std::string(1, letter);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      std::error_code ignored;
      // The board locks' files stay once made, and say nothing of what a run wrote.
      if (it->path().filename().string().rfind(kLockFilePrefix, 0) == 0) continue;
      if (it->is_regular_file(ignored))
        files.push_back(std::string(1, letter) + "/" + it->path().lexically_relative(root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::map<std::string, std::string> TestBoard::Snapshot() const {
  std::map<std::string, std::string> files;
  for (const std::string& f : Files()) files[f] = ReadHost(root() / f);
  return files;
}

// Handles failures much as RunMain does, but keeps the text in last_failure_. A usage error
// returns before the fixed code is looked at. A fixed code stays in the machine, so it overrides
// later runs too, until Reset or Restart.
int TestBoard::Run(ProgramRun run, std::vector<std::string> args, int failure_code) {
  last_failure_.clear();
  int code = failure_code;
  try {
    code = run(args, *machine_);
  } catch (const UsageError& usage) {
    last_failure_ = usage.what();
    return kExitUsage;
  } catch (const std::exception& failure) {
    last_failure_ = FailureLine(failure);
    code = failure_code;
  }
  if (machine_->fixed_exit_code()) return *machine_->fixed_exit_code();
  return code;
}

bool EmptyButLockFiles(const fs::path& dir) {
  // rfind at position 0 tests for a prefix. Subfolders count as content, and a folder that cannot
  // be opened throws.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(kLockFilePrefix, 0) != 0) return false;
  return true;
}

void CopyExampleFolder(TestBoard& board, std::string_view dos_folder) {
  if (dos_folder.size() < 2 || dos_folder[1] != ':') throw std::invalid_argument("no drive in " + std::string(dos_folder));
  fs::path below(std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(dos_folder[0])))));
  std::string rest(dos_folder.substr(2));
  std::replace(rest.begin(), rest.end(), '\\', '/');
  // relative_path drops the leading slash; with it, /= would replace the drive part. "c:\ZORV"
  // thus becomes C/ZORV.
  below /= fs::path(rest).relative_path();
  const fs::path from = fs::path(ZORV_SOURCE_DIR) / "examples/board" / below;
  if (!fs::is_directory(from)) throw std::runtime_error("no example board folder " + from.string());
  const fs::path to = board.root() / below;
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The last line gets its CR LF too: {"a", "b"} gives 6 bytes, and no lines give an empty string.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace platform::testing
