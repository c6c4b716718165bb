// Runs that would write the same board file never overlap: before its first write a program
// takes a lock for every file (or directory) it will write, and refuses at once, touching
// nothing, when another run holds one. A lock is flock(2) on a dot-named lock file beside what
// it guards (".zl.NAME", or ".zl." inside a directory), so the kernel frees it when its holder
// dies, every user who may write there can take it, and no DOS search lists it. One file
// reached through two drives is one lock: the lock file is named from the file's canonical host
// path.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace platform {

class Machine;

// The names of the lock files begin so.
inline constexpr std::string_view kLockFilePrefix = ".zl.";

// A file the run will write, or a directory it will write files in. A shared target is one
// that runs of the same kind write together, each guarding its own writes (QUILLET's prompt
// files, saved record by record under a record lock): they share its lock, and every other
// run is kept out while any of them holds it.
struct BoardTarget {
  std::string path;  // DOS path
  bool directory = false;
  bool shared = false;
};

// The refusal of a run that found a lock held: its one line names the file and, where the lock
// file tells, the program that holds it.
class BoardBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class BoardLocks {
 public:
  BoardLocks() = default;
  BoardLocks(BoardLocks&& other) noexcept;
  BoardLocks& operator=(BoardLocks&& other) noexcept;
  BoardLocks(const BoardLocks&) = delete;
  BoardLocks& operator=(const BoardLocks&) = delete;
  ~BoardLocks();

  // Takes every lock, in the sorted order of their lock files, without waiting; when one is
  // held the ones taken are let go, the machine's exit code is fixed at kExitBusy and BoardBusy
  // is thrown. Targets on no mapped drive, and directories where no lock file can be made, are
  // passed by.
  static BoardLocks Take(Machine& machine, std::string_view program, const std::vector<BoardTarget>& targets);

  std::size_t size() const { return fds_.size(); }

 private:
  void Release();
  std::vector<int> fds_;
};

}  // namespace platform
