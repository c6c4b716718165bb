/*
 * Takes one variable through copying, overwriting and removal, on an Environment filled from the
 * real process.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace platform {
namespace {

TEST(Environment, ProcessVariablesAndATestsOwnSet) {
  ::setenv("ZORV_ENV_TEST", "a=b", 1);
  Environment env = Environment::FromProcess();
  EXPECT_EQ(env.Get("ZORV_ENV_TEST"), "a=b");  // only the first '=' separates
  env.Set("ZORV_ENV_TEST", "c");
  EXPECT_EQ(env.Get("ZORV_ENV_TEST"), "c");
  env.Unset("ZORV_ENV_TEST");
  EXPECT_FALSE(env.Get("ZORV_ENV_TEST").has_value());
  // Removing an absent name must do nothing.
  env.Unset("ZORV_NOT_THERE");
  // A default-built set starts empty; only FromProcess reads the process.
  EXPECT_EQ(Environment().all().size(), 0u);
  ::unsetenv("ZORV_ENV_TEST");
}

}  // namespace
}  // namespace platform
