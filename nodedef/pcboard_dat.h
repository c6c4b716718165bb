// PCBOARD.DAT, the door-information file that doors written for another host read: 150 lines,
// each one fixed, an item of the node's definition file, or a value derived from items. The
// lines are one table of rows (in pcboard_dat.cpp); a row covers one line or a run of equal lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nodedef/definition.h"

namespace handover {

inline constexpr int kPcboardLines = 150;

// The 150 lines (without line ends) for the items and the node text.
std::vector<std::string> PcboardDatLines(const nodedef::DefinitionItems& items, std::string_view node);

}  // namespace handover
