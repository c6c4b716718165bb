// A process that holds board locks, for the tests of runs refused as busy.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "platform/board_lock.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace platform::testing {

// A forked process that takes `targets` as `program` (as the user `as` where one is given) and
// holds them until it is killed (at the latest when it goes out of scope).
class LockHolder {
 public:
  LockHolder(TestBoard& board, const char* program, std::vector<BoardTarget> targets,
             const Credentials* as = nullptr) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      if (as != nullptr && !Become(*as)) ::_exit(125);
      BoardLocks locks;
      try {
        locks = BoardLocks::Take(board.machine(), program, targets);
      } catch (...) {
        ::_exit(3);
      }
      (void)!::write(ready[1], "1", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    taken_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~LockHolder() { Kill(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  bool taken() const { return taken_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool taken_ = false;
};

}  // namespace platform::testing
