// A temporary board for tests: drives mapped to a fresh temporary directory, a headless console,
// a fixed clock, and helpers to write fixtures and read back what a program wrote.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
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
};

class TestBoard {
 public:
  explicit TestBoard(BoardOptions options = {});
  ~TestBoard();

  Machine& machine() { return *machine_; }
  console::Headless& screen() { return *headless_; }
  FixedClock& clock() { return *clock_; }
  dos::Dos& dos() { return machine_->dos(); }
  Environment& env() { return machine_->env(); }

  // Host path of a DOS path on the board ("C:\ZORV\FMS.DIR" -> <temp>/C/ZORV/FMS.DIR as given).
  std::filesystem::path Host(std::string_view dos_path) const;
  // Writes bytes to a DOS path, creating directories; sets the DOS date/time when given.
  void Write(std::string_view dos_path, std::string_view bytes);
  void WriteLines(std::string_view dos_path, const std::vector<std::string>& lines);  // CR LF each
  void SetTime(std::string_view dos_path, DateTime when);
  void MakeDir(std::string_view dos_path);
  std::string Read(std::string_view dos_path) const;  // throws when missing
  bool Exists(std::string_view dos_path) const;
  // Every regular file under the board, relative host paths in order, for "nothing else written".
  std::vector<std::string> Files() const;

  // Runs a program in process with arguments; returns its exit code (the fixed one if set).
  int Run(ProgramRun run, std::vector<std::string> args = {});

 private:
  TempDir dir_;
  FixedClock* clock_ = nullptr;
  console::Headless* headless_ = nullptr;
  std::unique_ptr<Machine> machine_;
};

// Bytes of a file written as CR LF lines.
std::string CrLf(const std::vector<std::string>& lines);

}  // namespace platform::testing
