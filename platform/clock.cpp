/*
 * Converts dates to day counts and back, and implements one clock over the host's time and one
 * over simulated time. Day counts from 1970 are the inner form; DayNumber and FromDayNumber shift
 * them to start at 1980. The simulated clock keeps a start date and a running count of
 * microseconds, and its Now adds the two by way of the day counts. TicksSinceMidnight works from
 * whatever Now returns, so both clocks share it.
 */
#include "platform/clock.h"

#include <time.h>

#include <cerrno>

namespace platform {
namespace {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;

// Days from 1 Jan 1970 of a proleptic Gregorian date (H. Hinnant's civil-days algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, so a leap day falls at the end and shifts no later month. 1 Jan
  // 1980 becomes year 1979, day 306 of it, and the result is 3652.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 +
                       static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  // Division rounds toward zero, so a negative count is lowered first to land in the 400-year era
  // (146097 days) that contains it.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Month 0 is March here; 10 and 11 are January and February, which belong to the next calendar
  // year.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

constexpr std::int64_t kDay1980 = DaysFromCivil(1980, 1, 1);

// The remainder takes the sign of a, so a negative one is moved up into 0 to b - 1: -1 modulo 7
// gives 6. b must be positive.
int FloorMod(std::int64_t a, int b) {
  const auto r = static_cast<int>(a % b);
  return r < 0 ? r + b : r;
}

// A date and time `micros` after `base`, with every field carried into range.
DateTime AddMicros(const DateTime& base, std::int64_t micros) {
  std::int64_t day = DayNumber(base.year, base.month, base.day);
  std::int64_t us = ((base.hour * 60LL + base.minute) * 60 + base.second) * 1'000'000LL +
                    base.hundredths * 10'000LL + micros;
  day += us / kMicrosPerDay;
  us %= kMicrosPerDay;
  // A sum before midnight leaves a negative remainder, so one day is borrowed to keep the time
  // within 0 to 24 hours.
  if (us < 0) {
    us += kMicrosPerDay;
    --day;
  }
  DateTime t = FromDayNumber(static_cast<int>(day));
  const std::int64_t cs = us / 10'000;
  t.hundredths = static_cast<int>(cs % 100);
  t.second = static_cast<int>(cs / 100 % 60);
  t.minute = static_cast<int>(cs / 6000 % 60);
  t.hour = static_cast<int>(cs / 360000);
  return t;
}

class SystemClock : public Clock {
 public:
  explicit SystemClock(bool delays_off) : delays_off_(delays_off) {}

  DateTime Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    DateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // A leap second shows as the last second of its minute, as DOS's clock never knew one.
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    t.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
    t.weekday = local.tm_wday;
    return t;
  }

  void Sleep(std::chrono::microseconds d) override {
    if (delays_off_ || d.count() <= 0) return;
    timespec req{};
    req.tv_sec = static_cast<time_t>(d.count() / 1'000'000);
    // nanosleep rejects a nanosecond part of a full second or more, hence the split: 1,500,000 us
    // is 1 s and 500,000,000 ns.
    req.tv_nsec = static_cast<long>(d.count() % 1'000'000 * 1000);
    // A signal cuts the wait short: the console turns it into a key the program sees at once.
    nanosleep(&req, nullptr);
  }

  std::int64_t MonotonicMicros() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
  }

  bool delays_off() const override { return delays_off_; }

 private:
  bool delays_off_;
};

}  // namespace

std::uint32_t Clock::TicksSinceMidnight() {
  const DateTime t = Now();
  // Hundredths need 64 bits: late in the day their product with the timer rate is about 10^13.
  // Multiplying before dividing keeps the fraction until the end.
  const std::uint64_t cs =
      ((static_cast<std::uint64_t>(t.hour) * 60 + static_cast<std::uint64_t>(t.minute)) * 60 +
       static_cast<std::uint64_t>(t.second)) * 100 + static_cast<std::uint64_t>(t.hundredths);
  // The timer runs at 1193182 / 65536 ticks a second.
  return static_cast<std::uint32_t>(cs * 1193182 / (65536ULL * 100));
}

std::unique_ptr<Clock> MakeSystemClock(bool delays_off) {
  return std::make_unique<SystemClock>(delays_off);
}

FixedClock::FixedClock(DateTime start) : start_(start) {}

// Only the time passed since the last Set counts toward the date.
DateTime FixedClock::Now() { return AddMicros(start_, elapsed_us_ - set_at_us_); }

void FixedClock::Sleep(std::chrono::microseconds d) {
  if (d.count() > 0) elapsed_us_ += d.count();
}

std::int64_t FixedClock::MonotonicMicros() { return elapsed_us_; }

void FixedClock::Advance(std::chrono::microseconds d) { Sleep(d); }

void FixedClock::Set(DateTime t) {
  start_ = t;
  set_at_us_ = elapsed_us_;
}

int DayNumber(int year, int month, int day) {
  // Months out of range carry into the year, so callers can step a month without care.
  std::int64_t y = year + (month - 1) / 12;
  // Month 0 gives -1 here and becomes December of the year before. The day is added to the first
  // of the month, so it may run out of range too.
  int m = (month - 1) % 12;
  if (m < 0) {
    m += 12;
    --y;
  }
  return static_cast<int>(DaysFromCivil(y, m + 1, 1) + (day - 1) - kDay1980);
}

DateTime FromDayNumber(int days) {
  DateTime t;
  CivilFromDays(kDay1980 + days, t.year, t.month, t.day);
  t.hour = t.minute = t.second = t.hundredths = 0;
  t.weekday = FloorMod(static_cast<std::int64_t>(days) + 2, 7);
  return t;
}

int Weekday(int year, int month, int day) {
  return FloorMod(static_cast<std::int64_t>(DayNumber(year, month, day)) + 2, 7);
}

}  // namespace platform
