// A temporary board for tests: drives mapped to a fresh temporary directory, a headless console,
// a fixed clock, and helpers to write fixtures and read back what a program wrote.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/machine.h"

namespace platform::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct BoardOptions {
  std::string drives = "C";  // letters mapped to <temp>/<letter>
  DateTime now{1994, 4, 3, 14, 5, 0, 0, 0};
  std::string cwd = "C:\\";  // DOS working directory
  bool host_drive = true;  // Z: is the host's root, where the stand-ins find the host's tools
};

// A board whose working directory is C:\ZORV, the host's own folder, where its batch files start
// the tools.
BoardOptions InZorv();

namespace detail {
// Where the build puts its programs (build/bin) and its stand-ins (QSORT.EXE and the archivers,
// build/bin/dos), known to test code only: a board's command interpreter finds the stand-ins
// first on its DOS PATH, and the end-to-end tests start the programs.
#ifdef ZORV_BIN_DIR
constexpr std::string_view kBuildPrograms = ZORV_BIN_DIR;
#else
constexpr std::string_view kBuildPrograms = "";
#endif
#ifdef ZORV_DOS_BIN_DIR
constexpr std::string_view kBuildStandins = ZORV_DOS_BIN_DIR;
#else
constexpr std::string_view kBuildStandins = "";
#endif
}  // namespace detail

class TestBoard {
 public:
  // `standins`: the folder of the stand-in programs; empty takes $ZORV_DOS_BIN_DIR when set.
  explicit TestBoard(BoardOptions options = {}, std::string_view standins = detail::kBuildStandins);
  ~TestBoard();

  // Empties the board's folder and gives it a new machine (clock, console, DOS) as the
  // constructor made them: what one input left is gone before the next, without a new folder.
  void Reset();

  Machine& machine() { return *machine_; }
  console::Headless& screen() { return *headless_; }
  FixedClock& clock() { return *clock_; }
  dos::Dos& dos() { return machine_->dos(); }
  Environment& env() { return machine_->env(); }

  // Host path of a DOS path on the board ("C:\ZORV\FMS.DIR" -> <temp>/C/ZORV/FMS.DIR as given).
  std::filesystem::path Host(std::string_view dos_path) const;
  // Writes bytes to a DOS path, creating directories; sets the DOS date/time when given.
  void Write(std::string_view dos_path, std::string_view bytes,
             std::optional<DateTime> when = std::nullopt);
  void WriteLines(std::string_view dos_path, const std::vector<std::string>& lines,
                  std::optional<DateTime> when = std::nullopt);  // CR LF each
  void SetTime(std::string_view dos_path, DateTime when);
  void MakeDir(std::string_view dos_path);
  std::string Read(std::string_view dos_path) const;  // throws when missing
  bool Exists(std::string_view dos_path) const;
  // Every regular file on the board's drives, as "C/ZORV/FMS.DIR" (the drive letter, then the
  // host path under its root) in byte order, for "nothing else written"; the board locks' lock
  // files are left out.
  std::vector<std::string> Files() const;
  // Each of Files() with its bytes, to show that a run left the board as it was.
  std::map<std::string, std::string> Snapshot() const;

  // Runs a program in process with arguments; returns its exit code (the fixed one if set).
  // A failure the program lets out is caught as RunMain catches it: failure_code is returned
  // and the line RunMain would print is kept in last_failure(); a UsageError gives 64.
  int Run(ProgramRun run, std::vector<std::string> args = {}, int failure_code = 1);
  const std::string& last_failure() const { return last_failure_; }

  // A fresh machine over the same drives, environment and clock setting, as a new process of
  // the program would start with: nothing a run before kept in its DOS layer (handles, searches,
  // directories swept of stale temporaries) carries over.
  void Restart();
  // Another such machine beside the board's own, for a second process running meanwhile, with
  // its headless console's control in `screen`.
  std::unique_ptr<Machine> OtherMachine(console::Headless*& screen) const;

  // Points the board's command interpreter at another folder of stand-in programs.
  void UseStandins(const std::filesystem::path& folder);
  // The host folder that holds the board's drive folders (C, D, ...).
  const std::filesystem::path& root() const { return dir_.path(); }

 private:
  void Build();

  TempDir dir_;
  BoardOptions options_;
  std::string standins_;
  std::string last_failure_;
  FixedClock* clock_ = nullptr;
  console::Headless* headless_ = nullptr;
  std::unique_ptr<Machine> machine_;
};

// Runs a program on the board as its main does: the console is shut down at the end, which
// puts the exit message on stderr.
inline int RunToEnd(TestBoard& board, ProgramRun run, std::vector<std::string> args = {}) {
  const int code = board.Run(run, std::move(args));
  board.machine().console().Shutdown();
  return code;
}

// A folder of the source tree's example board (examples/board, whose host names are the DOS
// names) copied onto the same place of the board, over what is there: "C:\ZORV\TALLY" copies
// examples/board/C/ZORV/TALLY. Throws when the example board has no such folder.
void CopyExampleFolder(TestBoard& board, std::string_view dos_folder);
// The whole example board (examples/board/C) copied onto C:.
inline void CopyExampleBoard(TestBoard& board) { CopyExampleFolder(board, "C:\\"); }

// Whether a host directory holds nothing but the board locks' lock files (a run leaves those).
bool EmptyButLockFiles(const std::filesystem::path& dir);

// Bytes of a file written as CR LF lines.
std::string CrLf(const std::vector<std::string>& lines);

}  // namespace platform::testing
