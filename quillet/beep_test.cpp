// The beep: two tones through timer channel 2, one sound call, the speaker port as it was.
#include "quillet/beep.h"

#include <gtest/gtest.h>

#include "platform/testing/board.h"

namespace quillet {
namespace {

TEST(QuilletBeep, TwoTonesInOneSoundCall) {
  platform::testing::TestBoard board;
  platform::console::Console& console = board.machine().console();
  Multitasker multitasker(board.machine());
  const std::uint8_t before = console.InPort(0x61) & 0x0F;
  Beep(console, multitasker);
  const auto& log = board.screen().speaker_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].hz, 896);  // 1193182 / 1331
  EXPECT_EQ(log[1].hz, 752);  // 1193182 / 1587
  EXPECT_EQ(log[0].call, log[1].call);
  // Two ticks' changes of the count and then one: at most two whole ticks and one.
  EXPECT_GE(log[0].ticks, 1);
  EXPECT_LE(log[0].ticks, 2);
  EXPECT_LE(log[1].ticks, 1);
  EXPECT_EQ(console.InPort(0x61) & 0x0F, before);
  Beep(console, multitasker);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_NE(log[2].call, log[0].call);
}

}  // namespace
}  // namespace quillet
