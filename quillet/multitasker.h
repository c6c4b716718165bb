// Multitasker services: which multitasker runs, giving up the time slice while a key is awaited,
// the lock by name that holds across every program on the machine, the DESQview version that
// decides QUILLET's locking method, and waits of BIOS timer ticks.
//
// This PC runs under no multitasker: DESQview, DoubleDOS and OS/2 DOS boxes are absent, so the
// kind found is "none" and the DESQview version is 0. Giving up a time slice blocks briefly in
// the console's key wait (a key that comes ends it at once), never spins. The named lock is the
// platform's: an exclusive lock on a file named from the hex of the lock name in ZORV_LOCKDIR,
// freed by the kernel when its holder dies.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/machine.h"

namespace quillet {

enum class MultitaskerKind : std::uint8_t {
  kNone = 0,
  kDesqview = 1,
  kDoubleDos = 2,
  kOs2 = 3,
  kUnknown = 0xFF,  // not yet found out
};

class Multitasker {
 public:
  // How long one given-up time slice blocks when no key comes.
  static constexpr std::chrono::milliseconds kTimeSlice{55};
  // Lock names are kept to this many characters.
  static constexpr std::size_t kMaxLockName = 32;

  explicit Multitasker(platform::Machine& machine) : machine_(machine) {}

  void DetectMultitasker();
  MultitaskerKind kind() const { return kind_; }
  // Finds the kind first when it is still unknown, then blocks for at most one time slice,
  // returning as soon as a key reaches the keyboard buffer; with a key already there, the
  // whole slice.
  void ReleaseTimeSlice();

  // Returns once the lock of that name is held, giving up the time slice between tries while
  // another holder keeps it; 0, or the DOS error that kept the lock from being taken at all.
  platform::dos::Error AcquireNamedLock(std::string_view name);
  // One try, never a wait: `acquired` says whether the lock is now held.
  platform::dos::Error TryAcquireNamedLock(std::string_view name, bool& acquired);
  void ReleaseNamedLock(std::string_view name);

  // Major version in the high byte; 0 when DESQview is absent, as it always is here.
  void DesqviewVersion(int& version) const;

  // Waits until the BIOS tick count has changed n times (about 55 ms each), as one timed wait
  // to the moment the count reads n more. n <= 0 returns at once.
  void WaitTicks(int& n);

 private:
  platform::Machine& machine_;
  MultitaskerKind kind_ = MultitaskerKind::kUnknown;
};

}  // namespace quillet
