/*
 * Checks CommandTail with a leading blank inside an argument, with lower case and with no
 * arguments.
 */
#include "platform/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(CommandTail, JoinedUpperCasedAndTrimmed) {
  const std::vector<std::string> args = {" my.cfg", "x"};
  EXPECT_EQ(CommandTail(args), "MY.CFG X");
  EXPECT_EQ(CommandTail({}), "");
}

}  // namespace
}  // namespace platform
