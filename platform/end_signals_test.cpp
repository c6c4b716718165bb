#include "platform/end_signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace platform {
namespace {

// A program that ends at its next call: the first file call after a request fails, once per
// request; a key call takes every request so far, so that the way out it starts (a rewrite
// after a save) fails no file call.
TEST(EndSignals, EachRequestFailsOneCall) {
  EndSignals signals(false);
  SetEndAtNextCall(false);
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_EQ(signals.seen(), 1);
  EXPECT_EQ(EndSignals::first_signal(), SIGTERM);
  EXPECT_FALSE(TakeEndRequestAtFileCall()) << "a program that takes requests as Esc fails none";
  EXPECT_FALSE(TakeEndRequestAtKeyCall());

  SetEndAtNextCall(true);
  EXPECT_TRUE(TakeEndRequestAtFileCall());
  EXPECT_FALSE(TakeEndRequestAtFileCall()) << "the way out goes on";
  EXPECT_TRUE(EndRequestTaken());
  ASSERT_EQ(::raise(SIGHUP), 0);
  EXPECT_TRUE(TakeEndRequestAtKeyCall());
  EXPECT_TRUE(TakeEndRequestAtKeyCall()) << "every key call after a request ends the run";
  EXPECT_FALSE(TakeEndRequestAtFileCall()) << "the key call took the second request";
  EXPECT_EQ(EndSignals::first_signal(), SIGTERM);
  EXPECT_EQ(EndLine(EndSignals::first_signal()), "ended by SIGTERM (signal 15)");
  EXPECT_EQ(SignalName(0), "a request to end");
  SetEndAtNextCall(false);
}

}  // namespace
}  // namespace platform
