// Pieces the library's modules share: the critical-error trap a routine runs under, the name
// buffer DOS is handed, and two-digit fields.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/dos/dos.h"

namespace dosserv::internal {

// Armed for the time of one library call, so that a device condition met by any DOS step (not
// ready, write-protected, a read or write fault) is the call's result even when the steps after
// it succeed, and the program's own handling is back in force when control returns.
class CriticalTrap {
 public:
  explicit CriticalTrap(platform::dos::Dos& dos) : dos_(dos) { dos_.ArmCriticalTrap(); }
  ~CriticalTrap() { dos_.DisarmCriticalTrap(); }
  CriticalTrap(const CriticalTrap&) = delete;
  CriticalTrap& operator=(const CriticalTrap&) = delete;

  // A DOS step's result as the call reports it: a critical error met so far in the call wins
  // over what DOS answered.
  platform::dos::Error Code(platform::dos::Error dos_result) const {
    const platform::dos::Error recorded = dos_.RecordedCriticalError();
    return recorded != platform::dos::kOk ? recorded : dos_result;
  }
  bool Tripped() const { return dos_.RecordedCriticalError() != platform::dos::kOk; }

 private:
  platform::dos::Dos& dos_;
};

inline constexpr std::size_t kNameBuffer = 80;

// A name as DOS sees it in an 80-byte buffer: its first 79 characters, ending at a zero byte.
inline std::string_view AsciizName(std::string_view name, std::array<char, kNameBuffer>& buffer) {
  std::size_t length = 0;
  while (length < name.size() && length < kNameBuffer - 1 && name[length] != '\0') {
    buffer[length] = name[length];
    ++length;
  }
  buffer[length] = '\0';
  return std::string_view(buffer.data(), length);
}

// A value as two ASCII digits, tens first; values outside 0-99 are taken modulo 100.
inline void PutTwoDigits(int value, char* out) {
  value = ((value % 100) + 100) % 100;
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

}  // namespace dosserv::internal
