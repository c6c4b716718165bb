#include "platform/dos/parallel_reads.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform::dos {

namespace {

// Fewer calls than this are made on the caller's thread: waking the helpers would cost more.
constexpr std::size_t kWorthSharing = 32;
// Each taker takes this many calls at a time, so the shared counter is not fought over.
constexpr std::size_t kTake = 8;

}  // namespace

// The helpers and the batch they share: its work, its size, the next index not yet taken.
struct ParallelReads::Crew {
  std::vector<std::thread> threads;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  const std::function<void(std::size_t)>* work = nullptr;
  std::size_t size = 0;
  std::atomic<std::size_t> next{0};
  unsigned long long batch = 0;
  unsigned busy = 0;
  std::size_t started = 0;  // helpers that have begun to wait for work
  bool stop = false;

  void Drain() {
    for (;;) {
      const std::size_t first = next.fetch_add(kTake, std::memory_order_relaxed);
      if (first >= size) return;
      const std::size_t end = std::min(size, first + kTake);
      for (std::size_t i = first; i < end; ++i) (*work)(i);
    }
  }

  void Serve() {
    std::unique_lock lock(mutex);
    ++started;
    idle.notify_one();
    unsigned long long seen = 0;
    for (;;) {
      wake.wait(lock, [&] { return stop || batch != seen; });
      if (stop) return;
      seen = batch;
      // A helper that wakes after its batch was done finds none to join.
      if (work == nullptr) continue;
      ++busy;
      lock.unlock();
      Drain();
      lock.lock();
      if (--busy == 0) idle.notify_one();
    }
  }
};

unsigned ParallelReads::DefaultHelpers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : std::min(3u, cores - 1);
}

ParallelReads::ParallelReads(unsigned helpers) : helpers_(helpers) {}

ParallelReads::~ParallelReads() {
  if (crew_ == nullptr) return;
  if (::getpid() != owner_) {
    // A forked child has none of the threads, and its copies of their waits would wait for
    // them: the crew is kept, untouched, to the end.
    static auto* orphans = new std::vector<Crew*>;
    orphans->push_back(crew_);
    return;
  }
  {
    std::lock_guard lock(crew_->mutex);
    crew_->stop = true;
  }
  crew_->wake.notify_all();
  for (std::thread& thread : crew_->threads) thread.join();
  delete crew_;
}

bool ParallelReads::Start() {
  if (crew_ != nullptr) return true;
  if (helpers_ == kDefault) helpers_ = DefaultHelpers();
  if (helpers_ == 0) return false;
  auto* crew = new Crew;
  // The helpers take no signal: each reaches the program's own thread, as without them.
  sigset_t all, before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    for (unsigned i = 0; i < helpers_; ++i) crew->threads.emplace_back([crew] { crew->Serve(); });
  } catch (const std::system_error&) {
    // As many as the host gave; none, and the work is done alone.
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (crew->threads.empty()) {
    delete crew;
    helpers_ = 0;
    return false;
  }
  // Once all are waiting, none is still starting (inside the C library's locks) should the
  // program fork.
  {
    std::unique_lock lock(crew->mutex);
    crew->idle.wait(lock, [&] { return crew->started == crew->threads.size(); });
  }
  crew_ = crew;
  owner_ = ::getpid();
  return true;
}

void ParallelReads::ForEach(std::size_t n, const std::function<void(std::size_t)>& work) {
  if (n < kWorthSharing || (crew_ != nullptr && ::getpid() != owner_) || !Start()) {
    for (std::size_t i = 0; i < n; ++i) work(i);
    return;
  }
  Crew& crew = *crew_;
  {
    std::lock_guard lock(crew.mutex);
    crew.work = &work;
    crew.size = n;
    crew.next.store(0, std::memory_order_relaxed);
    ++crew.batch;
  }
  crew.wake.notify_all();
  crew.Drain();
  // Every call is taken; those the helpers took are done when no helper is busy. A helper
  // still to wake finds the batch gone, so none is in it once this returns.
  std::unique_lock lock(crew.mutex);
  crew.idle.wait(lock, [&] { return crew.busy == 0; });
  crew.work = nullptr;
  crew.size = 0;
}

}  // namespace platform::dos
