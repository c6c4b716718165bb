#include "platform/dos/parallel_reads.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform::dos {
namespace {

// Every index is worked on exactly once, for runs too short to share and long ones, with no
// helper and with several, batch after batch on the same helpers.
TEST(ParallelReadsTest, EachIndexIsWorkedOnceWhateverTheHelpers) {
  for (unsigned helpers : {0u, 1u, 3u, 6u}) {
    ParallelReads reads(helpers);
    for (int round = 0; round < 50; ++round) {
      for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{32}, std::size_t{33},
                            std::size_t{257}, std::size_t{5000}}) {
        SCOPED_TRACE(testing::Message() << helpers << " helpers, " << n << " calls, round " << round);
        std::vector<std::atomic<int>> calls(n);
        reads.ForEach(n, [&](std::size_t i) { calls[i].fetch_add(1, std::memory_order_relaxed); });
        std::size_t wrong = 0;
        for (const std::atomic<int>& c : calls) wrong += c.load() != 1;
        ASSERT_EQ(wrong, 0u);
      }
    }
  }
}

// The work is shared out: with helpers, calls run on threads other than the caller's, and
// those threads take no signal, so every signal still reaches the program's own thread.
TEST(ParallelReadsTest, HelpersShareTheWorkAndBlockEverySignal) {
  ParallelReads reads(3);
  const pthread_t caller = ::pthread_self();
  std::atomic<int> elsewhere{0}, unblocked{0};
  reads.ForEach(2000, [&](std::size_t) {
    ::usleep(20);
    if (::pthread_equal(::pthread_self(), caller)) return;
    elsewhere.fetch_add(1);
    sigset_t mask;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM})
      if (!::sigismember(&mask, sig)) unblocked.fetch_add(1);
  });
  EXPECT_GT(elsewhere.load(), 0);
  EXPECT_EQ(unblocked.load(), 0);
}

// A child forked after the helpers started has none of them: its batches are worked on its own
// thread, and it ends without waiting for helpers it has no copy of.
TEST(ParallelReadsTest, AForkedChildWorksAlone) {
  auto reads = std::make_unique<ParallelReads>(3);
  std::atomic<int> sum{0};
  reads->ForEach(1000, [&](std::size_t) { sum.fetch_add(1); });
  ASSERT_EQ(sum.load(), 1000);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);  // a hang fails the test rather than stopping it
    const pthread_t caller = ::pthread_self();
    int alone = 0, total = 0;
    reads->ForEach(1000, [&](std::size_t) {
      ++total;
      alone += ::pthread_equal(::pthread_self(), caller) ? 1 : 0;
    });
    reads.reset();
    ::_exit(total == 1000 && alone == 1000 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The parent's helpers go on serving.
  sum = 0;
  reads->ForEach(1000, [&](std::size_t) { sum.fetch_add(1); });
  EXPECT_EQ(sum.load(), 1000);
}

}  // namespace
}  // namespace platform::dos
