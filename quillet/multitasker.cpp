#include "quillet/multitasker.h"

#include <algorithm>
#include <string>

namespace quillet {
namespace {

// The BIOS timer: 1193182 / 65536 ticks a second, so tick t begins at centisecond
// t x 6553600 / 1193182 (rounded up), as the count is read from the time of day.
constexpr std::int64_t kTickDenominator = 1193182;
constexpr std::int64_t kCentisecondsNumerator = 65536LL * 100;

}  // namespace

void Multitasker::DetectMultitasker() {
  // No OS/2 DOS box (the DOS version is not 20), no DESQview signature on the set-date call
  // and no DoubleDOS answer: none of them exists on this PC.
  kind_ = MultitaskerKind::kNone;
}

void Multitasker::ReleaseTimeSlice() {
  if (kind_ == MultitaskerKind::kUnknown) DetectMultitasker();
  platform::console::Console& console = machine_.console();
  // A key already waiting would end the key wait at once: a caller that waits for something
  // else (a lock) would then spin, so the slice is given up whole.
  if (console.KeyAvailable()) console.Sleep(kTimeSlice);
  else console.KeyWait(kTimeSlice);
}

platform::dos::Error Multitasker::AcquireNamedLock(std::string_view name) {
  for (;;) {
    bool acquired = false;
    const platform::dos::Error error = TryAcquireNamedLock(name, acquired);
    if (error != platform::dos::kOk) return error;
    if (acquired) return platform::dos::kOk;
    ReleaseTimeSlice();
  }
}

platform::dos::Error Multitasker::TryAcquireNamedLock(std::string_view name, bool& acquired) {
  const std::string work(name.substr(0, kMaxLockName));
  acquired = false;
  return machine_.dos().AcquireNamedLock(work, acquired);
}

void Multitasker::ReleaseNamedLock(std::string_view name) {
  machine_.dos().ReleaseNamedLock(name.substr(0, kMaxLockName));
}

void Multitasker::DesqviewVersion(int& version) const { version = 0; }

void Multitasker::WaitTicks(int& n) {
  if (n <= 0) return;
  platform::Clock& clock = machine_.clock();
  const platform::DateTime now = clock.Now();
  const std::int64_t cs =
      ((static_cast<std::int64_t>(now.hour) * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths;
  const std::int64_t tick = clock.TicksSinceMidnight();
  // The first centisecond at which the count reads n more.
  const std::int64_t target_cs = ((tick + n) * kCentisecondsNumerator + kTickDenominator - 1) / kTickDenominator;
  const std::int64_t micros = std::max<std::int64_t>(target_cs - cs, 0) * 10'000;
  machine_.console().Sleep(std::chrono::microseconds(micros));
}

}  // namespace quillet
