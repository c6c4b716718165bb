/*
 * Checks the day arithmetic, the simulated clock, the timer ticks and the host's clock with waits
 * turned off. Apart from the last test, which reads the host's time, the expected values are fixed
 * and come out the same on every run.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Clock, DayNumbersAndWeekdays) {
  EXPECT_EQ(DayNumber(1980, 1, 1), 0);
  EXPECT_EQ(Weekday(1980, 1, 1), 2);  // a Tuesday
  EXPECT_EQ(DayNumber(1980, 3, 1), 60);  // 1980 was a leap year
  EXPECT_EQ(DayNumber(2000, 3, 1) - DayNumber(2000, 2, 28), 2);  // and so was 2000
  EXPECT_EQ(DayNumber(2100, 3, 1) - DayNumber(2100, 2, 28), 1);  // 2100 is not
  EXPECT_EQ(Weekday(1994, 4, 3), 0);   // a Sunday
  EXPECT_EQ(Weekday(1979, 12, 31), 1);  // before the epoch: a Monday
  EXPECT_EQ(DayNumber(1994, 13, 1), DayNumber(1995, 1, 1));
  // The round trip covers days before 1980 and the edges of its leap year: 59 is 29 February, 60
  // is 1 March, 365 is 31 December and 366 is the next New Year's Day.
  for (int days : {-400, -1, 0, 59, 60, 365, 366, 7000, 36524, 80000}) {
    const DateTime t = FromDayNumber(days);
    EXPECT_EQ(DayNumber(t.year, t.month, t.day), days);
    EXPECT_EQ(t.weekday, Weekday(t.year, t.month, t.day));
  }
  const DateTime t = FromDayNumber(DayNumber(2024, 2, 29));
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
}

TEST(Clock, FixedClockMovesOnlyByWaits) {
  FixedClock clock(DateTime{1994, 12, 31, 23, 59, 59, 50, 6});
  EXPECT_EQ(clock.MonotonicMicros(), 0);
  DateTime now = clock.Now();
  EXPECT_EQ(now.second, 59);
  EXPECT_EQ(now.hundredths, 50);
  // 59.50 s plus 0.60 s passes midnight by 0.10 s, hence the 10 hundredths below.
  clock.Sleep(std::chrono::milliseconds(600));  // over midnight and the year's end
  now = clock.Now();
  EXPECT_EQ(now.year, 1995);
  EXPECT_EQ(now.month, 1);
  EXPECT_EQ(now.day, 1);
  EXPECT_EQ(now.hour, 0);
  EXPECT_EQ(now.second, 0);
  EXPECT_EQ(now.hundredths, 10);
  EXPECT_EQ(now.weekday, 0);
  EXPECT_EQ(clock.MonotonicMicros(), 600000);
  clock.Set(DateTime{2001, 6, 15, 12, 0, 0, 0, 5});
  // Counted from the Set alone, 90 s gives 12:01:30; the earlier 600 ms must not show in the date.
  clock.Advance(std::chrono::seconds(90));
  now = clock.Now();
  EXPECT_EQ(now.day, 15);
  EXPECT_EQ(now.minute, 1);
  EXPECT_EQ(now.second, 30);
  EXPECT_EQ(clock.MonotonicMicros(), 90600000);  // monotonic time never goes back on Set
}

TEST(Clock, TicksSinceMidnight) {
  FixedClock clock(DateTime{1994, 4, 3, 0, 0, 0, 0, 0});
  EXPECT_EQ(clock.TicksSinceMidnight(), 0u);
  clock.Set(DateTime{1994, 4, 3, 1, 0, 0, 0, 0});
  EXPECT_EQ(clock.TicksSinceMidnight(), 65543u);  // 3600 s at 1193182 / 65536 a second
  // The last hundredth of the day gives the highest tick count, 1573042.
  clock.Set(DateTime{1994, 4, 3, 23, 59, 59, 99, 0});
  EXPECT_EQ(clock.TicksSinceMidnight(), 0x1800B2u);
}

TEST(Clock, SystemClockWithDelaysOffDoesNotWait) {
  auto clock = MakeSystemClock(true);
  const auto before = clock->MonotonicMicros();
  clock->Sleep(std::chrono::seconds(30));
  // The bound lies well below the 30 s asked for, yet leaves room for a slow machine.
  EXPECT_LT(clock->MonotonicMicros() - before, 5'000'000);
  const DateTime now = clock->Now();
  EXPECT_GE(now.year, 2020);
  EXPECT_EQ(now.weekday, Weekday(now.year, now.month, now.day));
}

}  // namespace
}  // namespace platform
