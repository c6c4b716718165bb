// Test helpers of the screen library: a headless console at a fixed time with the library's
// Screen on it, the fixture of the library's own screen tests and of the programs' over it.
// Included by tests only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "dirscreen/screen.h"
#include "platform/clock.h"
#include "platform/console/console.h"

namespace dirscreen::testing {

class HeadlessScreenTest : public ::testing::Test {
 protected:
  HeadlessScreenTest()
      : clock_(platform::DateTime{1994, 4, 3, 14, 5, 0, 0, 0}),
        console_(platform::console::MakeHeadlessConsole(clock_, control_)),
        screen_(*console_) {}

  // The attribute of a cell, row and column from 1.
  std::uint8_t Attr(int row, int column) const { return console_->cell(row - 1, column - 1).attr; }

  platform::FixedClock clock_;
  platform::console::Headless* control_ = nullptr;
  std::unique_ptr<platform::console::Console> console_;
  Screen screen_;
};

}  // namespace dirscreen::testing
