#include "conference/sounds.h"

#include <chrono>
#include <cmath>

namespace forumist {

namespace {

constexpr double kTicksPerSecond = 18.2;

// A tone of a fraction of a timer tick: the speaker's log takes whole ticks, so the tone is
// logged at its pitch and held for its exact length by a timed wait.
void Sound(platform::console::Console& console, int hz, double ticks) {
  console.Tone(hz, 0);
  console.Sleep(std::chrono::microseconds(std::llround(ticks * 1e6 / kTicksPerSecond)));
}

void Wait(platform::console::Console& console, double seconds) {
  console.Sleep(std::chrono::microseconds(std::llround(seconds * 1e6)));
}

}  // namespace

void SoundEffect(Session& session, int kind) {
  if (!session.noisy || kind < 1 || kind > 6) return;
  platform::console::Console& c = session.console;
  c.BeginSound();
  switch (kind) {
    case 1:
      for (int hz = 1000; hz <= 10000; hz += 1000) Sound(c, hz, 0.5);
      for (int hz = 11000; hz >= 2000; hz -= 1000) Sound(c, hz, 0.3);
      break;
    case 2:
      for (int run = 0; run < 10; ++run)
        for (int hz = 1500; hz <= 3000; hz += 100) Sound(c, hz, 0.2);
      break;
    case 3:
      for (int run = 0; run < 10; ++run)
        for (int hz = 2000; hz >= 500; hz -= 150) Sound(c, hz, 0.25);
      break;
    case 4:
      for (int hz = 37; hz <= 3367; hz += 370) Sound(c, hz, 0.0015);
      break;
    case 5:
      for (int group = 0; group < 3; ++group) {
        for (int chime = 0; chime < 3; ++chime) {
          Sound(c, 400, 0.1);
          Sound(c, 500, 0.4);
          Wait(c, 0.65);
        }
        Wait(c, 1.0);
      }
      break;
    case 6:
      for (int hz = 37; hz <= 100; ++hz) Sound(c, hz, 0.05);
      break;
  }
  c.EndSound();
}

}  // namespace forumist
