/*
 * Sounds two tones by programming the PC timer and speaker ports through the console, with the
 * multitasker timing each tone.
 */
#include "quillet/beep.h"

namespace quillet {
namespace {

constexpr std::uint16_t kTimerControl = 0x43;
constexpr std::uint16_t kTimerChannel2 = 0x42;
constexpr std::uint16_t kSpeakerPort = 0x61;
constexpr std::uint8_t kChannel2SquareWave = 0xB6;
constexpr std::uint16_t kHighDivisor = 0x0533;  // 1331: about 896 Hz
constexpr std::uint16_t kLowDivisor = 0x0633;   // 1587: about 752 Hz

// The timer takes the count through one 8-bit port, low byte first: 0x0533 goes out as 33 and then
// 05.
void LoadDivisor(platform::console::Console& console, std::uint16_t divisor) {
  console.OutPort(kTimerChannel2, static_cast<std::uint8_t>(divisor & 0xFF));
  console.OutPort(kTimerChannel2, static_cast<std::uint8_t>(divisor >> 8));
}

}  // namespace

void Beep(platform::console::Console& console, Multitasker& multitasker) {
  // One sound call: the terminal rings once for both tones.
  console.BeginSound();
  console.OutPort(kTimerControl, kChannel2SquareWave);
  LoadDivisor(console, kHighDivisor);
  // The port is read before bits 0 and 1 are set, which let the timer drive the speaker; writing
  // `kept` back at the end silences it and restores the other bits.
  const std::uint8_t kept = console.InPort(kSpeakerPort);
  console.OutPort(kSpeakerPort, kept | 3);
  int ticks = 2;
  multitasker.WaitTicks(ticks);
  // The speaker stays on while the count changes, so the second tone follows without a gap.
  LoadDivisor(console, kLowDivisor);
  ticks = 1;
  multitasker.WaitTicks(ticks);
  console.OutPort(kSpeakerPort, kept);
  console.EndSound();
}

}  // namespace quillet
