// What the FMS list phases (verification, backing up, analysis, rebuild, extended lines, list
// index, alphabetical listing) keep between their steps in one run.
#pragma once

namespace listward {

struct ListState {};

}  // namespace listward
