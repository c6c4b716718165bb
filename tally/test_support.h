// Test helpers of the download count tools, under the names their tests use: the FMS list lines
// built field by field, and a run to the end as main runs it. Included by tests only.
#pragma once

#include "hostfiles/fms_test_support.h"
#include "platform/testing/board.h"

namespace tally::testing {

using fms::testing::Entry;
using fms::testing::Marked;
using platform::testing::RunToEnd;

}  // namespace tally::testing
