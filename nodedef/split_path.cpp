#include "nodedef/split_path.h"

#include "nodedef/text.h"
#include "platform/text.h"

namespace handover {

PathParts SplitPath(std::string_view path, int flag) {
  PathParts parts;
  if (path.empty()) return parts;
  const std::string upper = platform::AsciiUpper(path);

  const nodedef::Occurrences slashes = nodedef::CountOccurrences(upper, "\\");
  std::size_t name_start = 0;
  if (slashes.count > 0) {
    parts.directory = upper.substr(0, slashes.last);
    name_start = slashes.last;
  } else if (upper.size() >= 2 && upper[1] == ':') {
    parts.directory = upper.substr(0, 2);
    name_start = 2;
  }

  // A path without a dot ends its name at its end, as if a dot stood behind it.
  std::size_t dot = upper.find('.', name_start);
  if (dot == std::string::npos) dot = upper.size();
  parts.name = upper.substr(name_start, dot - name_start);
  if (dot + 1 < upper.size()) parts.extension = upper.substr(dot);

  if (flag == 0) {
    if (slashes.count > 1) parts.directory.pop_back();
    if (!parts.extension.empty()) parts.extension.erase(0, 1);
  }
  return parts;
}

}  // namespace handover
