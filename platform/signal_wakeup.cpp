#include "platform/signal_wakeup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

namespace platform {
namespace {

// The pipe's ends, as a handler may read them; -1 until it is open.
volatile std::sig_atomic_t g_read_end = -1;
volatile std::sig_atomic_t g_write_end = -1;

}  // namespace

int WakeupFd() {
  static std::once_flag opened;
  std::call_once(opened, [] {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_read_end = ends[0];
    g_write_end = ends[1];
  });
  return static_cast<int>(g_read_end);
}

void WakeUp() {
  const int fd = static_cast<int>(g_write_end);
  if (fd < 0) return;
  const int saved_errno = errno;
  // A full pipe already wakes the next poll: the byte that does not fit is not needed.
  [[maybe_unused]] const ssize_t n = ::write(fd, "", 1);
  errno = saved_errno;
}

void DrainWakeups() {
  const int fd = static_cast<int>(g_read_end);
  if (fd < 0) return;
  char buffer[64];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace platform
