// A few helper threads that share out the independent host reads of one DOS call (the stored
// attributes or the status of each entry of a directory listing), so that the call waits for
// about a share of them rather than their sum. The helpers work only inside ForEach: between
// calls they wait, holding no lock, with every signal blocked, so a child forked meanwhile and
// the signal handlers of the program see one thread only. A forked child that calls ForEach
// does the work alone, and never touches the helpers it has no copy of.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace platform::dos {

class ParallelReads {
 public:
  // `helpers` threads besides the caller's (none: ForEach works alone; kDefault: DefaultHelpers(),
  // asked of the machine at the start); they start at the first ForEach worth sharing.
  static constexpr unsigned kDefault = ~0u;
  explicit ParallelReads(unsigned helpers = kDefault);
  ~ParallelReads();
  ParallelReads(const ParallelReads&) = delete;
  ParallelReads& operator=(const ParallelReads&) = delete;

  // Calls work(i) once for every i below n, on this thread and the helpers, and returns when
  // every call has returned. Calls for different i run at the same time: each may touch only
  // what belongs to its i, and none may throw. A short run of calls is made on this thread
  // alone.
  void ForEach(std::size_t n, const std::function<void(std::size_t)>& work);

  // Up to three, fewer on a machine of fewer cores.
  static unsigned DefaultHelpers();

 private:
  struct Crew;
  bool Start();

  unsigned helpers_ = 0;
  Crew* crew_ = nullptr;  // the threads and what they share, once started
  pid_t owner_ = 0;       // the process they run in
};

}  // namespace platform::dos
