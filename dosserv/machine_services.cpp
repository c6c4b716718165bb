// The drive test, the retrace delay and the program's exit code.
#include <string>

#include "dosserv/dosserv.h"
#include "dosserv/internal.h"

namespace dosserv {

namespace dos = platform::dos;

void DosServices::DriveReady(std::string_view drive, int& result) {
  internal::CriticalTrap trap(dos_);
  const int number = drive.empty() ? 0 : static_cast<unsigned char>(drive[0]) & 0x1F;
  std::string directory;
  dos::Error code = trap.Code(dos_.CurrentDirectory(number, directory));
  // The current directory is known without reading the disk, so the drive is also asked for
  // its free space, which a drive that is not ready cannot answer. Nothing is changed either way.
  if (code == dos::kOk) {
    dos::DiskSpace space;
    code = trap.Code(dos_.DiskFree(number, space));
  }
  if (code == dos::kOk)
    result = 0;
  else if (code == dos::kNotReady)
    result = 2;
  else if (dos::IsCriticalError(code))
    result = 1;
  else
    result = 3;
}

void DosServices::RetraceDelay(std::uint32_t count) {
  if (count == 0) return;
  machine_.console().RetraceWait(count);
}

void DosServices::SetExitCode(int code) { machine_.SetExitCode(code & 0xFF); }

}  // namespace dosserv
