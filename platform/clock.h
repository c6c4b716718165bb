// The PC's clock: local date and time as DOS and the BIOS gave it, and timed waits.
// Tests inject a fixed clock whose time moves only when a wait asks it to.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace platform {

struct DateTime {
  int year = 1980;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0, minute = 0, second = 0;
  int hundredths = 0;
  int weekday = 2;  // 0 = Sunday, as DOS reports it (1 Jan 1980 was a Tuesday)
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Local date and time now.
  virtual DateTime Now() = 0;
  // Waits; with delays off (ZORV_DELAYS=off) returns at once. A fixed clock advances instead.
  virtual void Sleep(std::chrono::microseconds d) = 0;
  // Monotonic microseconds, for rate-limiting screen updates and measuring waits.
  virtual std::int64_t MonotonicMicros() = 0;
  // Whether timed waits are skipped (ZORV_DELAYS=off): also those that a key may end early,
  // which wait in the console's key wait rather than in Sleep.
  virtual bool delays_off() const { return false; }

  // BIOS timer ticks since midnight (18.2065 a second), as 0040:006C holds them.
  std::uint32_t TicksSinceMidnight();
};

// The host's clock (local time zone). delays_off skips every Sleep.
std::unique_ptr<Clock> MakeSystemClock(bool delays_off);

// A clock that stands at `start` and moves only by Sleep (and by Advance).
class FixedClock : public Clock {
 public:
  explicit FixedClock(DateTime start);
  DateTime Now() override;
  void Sleep(std::chrono::microseconds d) override;
  std::int64_t MonotonicMicros() override;
  void Advance(std::chrono::microseconds d);
  void Set(DateTime t);
  // The ZORV_DELAYS setting the clock reports. Its Sleep still advances by every wait asked
  // for, so a test reads from the time which waits were skipped.
  bool delays_off() const override { return delays_off_; }
  void SetDelaysOff(bool off) { delays_off_ = off; }

 private:
  DateTime start_;
  bool delays_off_ = false;
  std::int64_t elapsed_us_ = 0;  // the monotonic time: every Sleep and Advance
  std::int64_t set_at_us_ = 0;   // elapsed_us_ when start_ was last set
};

// Days since 1 Jan 1980 for a date (proleptic Gregorian), and back; for age arithmetic.
int DayNumber(int year, int month, int day);
DateTime FromDayNumber(int days);
// Day of week, 0 = Sunday.
int Weekday(int year, int month, int day);

}  // namespace platform
