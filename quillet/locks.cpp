/*
 * Routes lock requests to three back ends: the multitasker for the version and the named lock, the
 * DOS services for SHARE, the machine's DOS for regions. Region errors pass through unchanged.
 */
#include "quillet/locks.h"

namespace quillet {

int SystemLocks::DesqviewVersion() {
  int version = 0;
  multitasker_.DesqviewVersion(version);
  return version;
}

int SystemLocks::ShareInstalled() { return services_.ShareInstalled(); }

platform::dos::Error SystemLocks::TryNamedLock(std::string_view name) {
  bool acquired = false;
  const platform::dos::Error error = multitasker_.TryAcquireNamedLock(name, acquired);
  // A busy lock is no error at this level: it arrives as kOk with acquired false, and becomes
  // kLockViolation below.
  if (error != platform::dos::kOk) return error;
  return acquired ? platform::dos::kOk : platform::dos::kLockViolation;
}

void SystemLocks::ReleaseNamedLock(std::string_view name) { multitasker_.ReleaseNamedLock(name); }

platform::dos::Error SystemLocks::LockRegion(platform::dos::Handle handle, std::uint32_t offset, std::uint32_t length) {
  return machine_.dos().LockRegion(handle, offset, length);
}

platform::dos::Error SystemLocks::UnlockRegion(platform::dos::Handle handle, std::uint32_t offset,
                                               std::uint32_t length) {
  return machine_.dos().UnlockRegion(handle, offset, length);
}

}  // namespace quillet
