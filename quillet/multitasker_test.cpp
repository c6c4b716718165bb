// The multitasker services: no multitasker found, time slices given up in the key wait, the
// named lock held across processes, and tick waits.
#include "quillet/multitasker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/testing/board.h"

namespace quillet {
namespace {

using platform::console::Key;
using platform::testing::TestBoard;

class QuilletMultitasker : public ::testing::Test {
 protected:
  std::int64_t Now() { return board_.clock().MonotonicMicros(); }
  std::filesystem::path LockDir() { return board_.env().Get("ZORV_LOCKDIR").value_or(""); }

  TestBoard board_;
  Multitasker multitasker_{board_.machine()};
};

TEST_F(QuilletMultitasker, NoMultitaskerIsFoundOnceAndTheVersionIs0) {
  EXPECT_EQ(multitasker_.kind(), MultitaskerKind::kUnknown);
  board_.screen().Script({platform::console::kNoKey, platform::console::kNoKey});
  multitasker_.ReleaseTimeSlice();
  EXPECT_EQ(multitasker_.kind(), MultitaskerKind::kNone);
  multitasker_.ReleaseTimeSlice();
  EXPECT_EQ(multitasker_.kind(), MultitaskerKind::kNone);
  int version = -1;
  multitasker_.DesqviewVersion(version);
  EXPECT_EQ(version, 0);
}

TEST_F(QuilletMultitasker, GivingUpATimeSliceBlocksInTheKeyWaitUntilAKeyOrTheSliceEnds) {
  board_.screen().Script({platform::console::kNoKey, platform::console::keys::Char('a')});
  const std::int64_t start = Now();
  multitasker_.ReleaseTimeSlice();  // no key: the whole slice passes
  EXPECT_EQ(Now() - start, 55'000);
  EXPECT_FALSE(board_.machine().console().KeyAvailable());
  multitasker_.ReleaseTimeSlice();  // a key ends it at once and waits in the buffer
  EXPECT_EQ(Now() - start, 55'000);
  ASSERT_TRUE(board_.machine().console().KeyAvailable());
  // With the key still waiting, the slice is given up whole: a loop waiting for something else
  // never spins.
  multitasker_.ReleaseTimeSlice();
  EXPECT_EQ(Now() - start, 2 * 55'000);
  EXPECT_EQ(board_.machine().console().ReadKey().ch, 'a');
}

TEST_F(QuilletMultitasker, TheNamedLockWaitsWhileAnotherHolderKeepsIt) {
  // Another program on the machine: its own DOS, the same lock directory.
  platform::dos::Dos other(board_.dos().drives(), board_.dos().host_cwd(), LockDir());
  bool held = false;
  ASSERT_EQ(other.AcquireNamedLock("MISC", held), platform::dos::kOk);
  ASSERT_TRUE(held);
  // The lock file is named from the hex of the name.
  EXPECT_TRUE(std::filesystem::exists(LockDir() / "ZL4D495343.LCK"));

  int slices = 0;
  board_.screen().OnIdle([&]() -> std::optional<Key> {
    if (++slices == 3) other.ReleaseNamedLock("MISC");
    return std::nullopt;
  });
  const std::int64_t start = Now();
  EXPECT_EQ(multitasker_.AcquireNamedLock("MISC"), platform::dos::kOk);
  EXPECT_EQ(slices, 3);
  EXPECT_EQ(Now() - start, 3 * 55'000);  // a slice given up after each busy try

  // Now this program holds it: the other one cannot take it until it is released.
  ASSERT_EQ(other.AcquireNamedLock("MISC", held), platform::dos::kOk);
  EXPECT_FALSE(held);
  multitasker_.ReleaseNamedLock("MISC");
  ASSERT_EQ(other.AcquireNamedLock("MISC", held), platform::dos::kOk);
  EXPECT_TRUE(held);
  other.ReleaseNamedLock("MISC");
}

TEST_F(QuilletMultitasker, NamesAreKeptTo32CharactersAndReleasingAFreeNameDoesNothing) {
  multitasker_.ReleaseNamedLock("NOBODY");
  const std::string long_name(40, 'A');
  ASSERT_EQ(multitasker_.AcquireNamedLock(long_name), platform::dos::kOk);
  std::string hex;
  for (int i = 0; i < 32; ++i) hex += "41";
  EXPECT_TRUE(std::filesystem::exists(LockDir() / ("ZL" + hex + ".LCK")));
  platform::dos::Dos other(board_.dos().drives(), board_.dos().host_cwd(), LockDir());
  bool held = true;
  ASSERT_EQ(other.AcquireNamedLock(std::string(32, 'A'), held), platform::dos::kOk);
  EXPECT_FALSE(held);
  multitasker_.ReleaseNamedLock(long_name);
  ASSERT_EQ(other.AcquireNamedLock(std::string(32, 'A'), held), platform::dos::kOk);
  EXPECT_TRUE(held);
}

TEST_F(QuilletMultitasker, ALockThatCannotBeTakenAtAllReportsItsError) {
  std::filesystem::remove_all(LockDir());
  EXPECT_NE(multitasker_.AcquireNamedLock("MISC"), platform::dos::kOk);
}

TEST_F(QuilletMultitasker, WaitTicksEndsAtTheNthChangeOfTheTickCount) {
  platform::Clock& clock = board_.clock();
  int n = 0;
  const std::int64_t start = Now();
  multitasker_.WaitTicks(n);
  EXPECT_EQ(Now(), start);

  // One tick: less than a whole one when the count was part way through.
  board_.clock().Advance(std::chrono::microseconds(30'000));
  const std::uint32_t before = clock.TicksSinceMidnight();
  const std::int64_t t1 = Now();
  n = 1;
  multitasker_.WaitTicks(n);
  EXPECT_EQ(clock.TicksSinceMidnight(), before + 1);
  EXPECT_LT(Now() - t1, 54'925);

  n = 3;
  const std::uint32_t at = clock.TicksSinceMidnight();
  multitasker_.WaitTicks(n);
  EXPECT_EQ(clock.TicksSinceMidnight(), at + 3);
}

}  // namespace
}  // namespace quillet
