// HANDOVER's own SplitPath: directory, name and extension of a DOS path, upper-cased. It is not
// LISTWARD's: with flag 0 a drive-only or root directory keeps its "\" (C:\X.DEF gives C:\) while
// a deeper one loses it (C:\ZORV\ gives C:\ZORV), and C:\ZORV\ has an empty name.
#pragma once

#include <string>
#include <string_view>

namespace handover {

struct PathParts {
  std::string directory;
  std::string name;
  std::string extension;
  friend bool operator==(const PathParts&, const PathParts&) = default;
};

// flag 0: a directory behind more than one "\" loses its trailing "\", and the extension its
// leading "."; any other flag keeps both.
PathParts SplitPath(std::string_view path, int flag);

}  // namespace handover
