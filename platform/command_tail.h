// The command tail a program reads its arguments from, as DOS hands it over.
#pragma once

#include <span>
#include <string>

namespace platform {

// The arguments joined by blanks, a-z upper-cased, blanks at both ends removed.
std::string CommandTail(std::span<const std::string> args);

}  // namespace platform
