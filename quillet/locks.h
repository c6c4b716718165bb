// The services a prompt save's locks go through: whether a multitasker or SHARE is there, the
// named lock that holds across every program of a multitasker, and DOS record locks on the open
// record file. QUILLET's own reach the multitasker services and DOS; tests put in one that
// records what was locked.
//
// Here DOS record locks are OFD byte-range locks of the host: they keep out every program that
// locks the same bytes, the host among them where it locks too, never one that writes without
// locking.
#pragma once

#include <cstdint>
#include <string_view>

#include "dosserv/dosserv.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "quillet/multitasker.h"

namespace quillet {

class LockServices {
 public:
  virtual ~LockServices() = default;
  // Asked once at start-up: the DESQview version (0 when none runs) and -1 when SHARE is
  // installed, else 0.
  virtual int DesqviewVersion() = 0;
  virtual int ShareInstalled() = 0;
  // One try each, never a wait: 0 when taken, 33 (lock violation) while another program holds
  // it, or the DOS error that kept it from being taken.
  virtual platform::dos::Error TryNamedLock(std::string_view name) = 0;
  virtual void ReleaseNamedLock(std::string_view name) = 0;
  virtual platform::dos::Error LockRegion(platform::dos::Handle handle, std::uint32_t offset,
                                          std::uint32_t length) = 0;
  virtual platform::dos::Error UnlockRegion(platform::dos::Handle handle, std::uint32_t offset,
                                            std::uint32_t length) = 0;
};

class SystemLocks : public LockServices {
 public:
  explicit SystemLocks(platform::Machine& machine) : machine_(machine), services_(machine), multitasker_(machine) {}

  int DesqviewVersion() override;
  int ShareInstalled() override;
  platform::dos::Error TryNamedLock(std::string_view name) override;
  void ReleaseNamedLock(std::string_view name) override;
  platform::dos::Error LockRegion(platform::dos::Handle handle, std::uint32_t offset, std::uint32_t length) override;
  platform::dos::Error UnlockRegion(platform::dos::Handle handle, std::uint32_t offset, std::uint32_t length) override;

 private:
  platform::Machine& machine_;
  dosserv::DosServices services_;
  Multitasker multitasker_;
};

}  // namespace quillet
