// HANDOVER: writes a node's PCBOARD.DAT from its definition file, so that doors which expect that
// file run under the host. Run from the node's batch file before a door starts:
//   HANDOVER /zorv1pc.def /c:\zorv /1
// A refusal or a failure ends with a non-zero exit code and leaves an existing PCBOARD.DAT as it
// was, so the batch file can stop before the door reads stale data.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "nodedef/definition.h"
#include "platform/machine.h"

namespace handover {

inline constexpr int kFailureExitCode = 1;   // a run-time failure (RunMain's report line)
inline constexpr int kRefusedExitCode = 2;   // the deny check stopped the run

// The three settings of the command tail.
struct Arguments {
  std::string definition;  // the definition file
  std::string directory;   // where PCBOARD.DAT goes
  std::string node;        // the node text, line 91
};

// The tail (the words of the command line joined by blanks): leading blanks removed, a-z
// upper-cased, split at each "/" from the first one on, each setting trimmed. A tail without
// "/" throws std::runtime_error.
Arguments ParseTail(std::string_view tail);

// The directory with a "\" behind it (none doubled; an empty one is the current drive's root),
// then PCBOARD.DAT.
std::string OutputName(std::string_view directory);

// Upper-cases items 6 and 137 in place (they are written so) and tells whether either holds a
// denied name.
bool DenyCheck(nodedef::DefinitionItems& items);

int run(std::span<const std::string> args, platform::Machine& machine);

}  // namespace handover
