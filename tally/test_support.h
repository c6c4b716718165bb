// Test helpers of the download count tools: FMS list lines as the tally tests write them, and a
// run to the end as main runs it. Included by tests only.
#pragma once

#include <string>
#include <string_view>

#include "hostfiles/fms_test_support.h"
#include "platform/testing/board.h"

namespace tally::testing {

using fms::testing::Marked;
using platform::testing::RunToEnd;

// A file entry line dated 03-15-94: `count` (none for a list without the field), then the
// category.
inline std::string Entry(std::string_view name, std::string_view size, std::string_view description,
                         std::string_view count, std::string_view category = "001", int width = 46) {
  return fms::testing::Entry(name, size, "03-15-94", description, std::string(count) + std::string(category), width);
}

}  // namespace tally::testing
