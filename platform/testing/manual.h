// The manual's pages (docs/<name>.md) as the tests read them, to hold each page to the code it
// describes: every key a configuration reader knows is named on its program's page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/process.h"

namespace platform::testing {

#ifdef ZORV_SOURCE_DIR
inline std::string ManualPage(std::string_view name) {
  return ReadHost(std::string(ZORV_SOURCE_DIR) + "/docs/" + std::string(name) + ".md");
}

inline std::string ExampleBoardFile(std::string_view host_path) {
  return ReadHost(std::string(ZORV_SOURCE_DIR) + "/examples/board/" + std::string(host_path));
}
#endif

// The keys of `keys` that a page does not name as `KEY` (in backquotes, as a table row does).
template <typename Keys>
std::vector<std::string> KeysMissingFrom(std::string_view page, const Keys& keys) {
  std::vector<std::string> missing;
  for (const auto& key : keys)
    if (page.find("`" + std::string(key) + "`") == std::string_view::npos) missing.emplace_back(key);
  return missing;
}

// The lines of a configuration file (the example board's) that begin with none of `keys`, but
// for those `passed_over` tells the reader skips as comments.
template <typename Keys, typename PassedOver>
std::vector<std::string> LinesOfNoKey(std::string_view text, const Keys& keys, PassedOver passed_over) {
  std::vector<std::string> strays;
  for (const std::string& line : OutputLines(text)) {
    if (line.empty() || passed_over(line)) continue;
    bool known = false;
    for (const auto& key : keys) known = known || line.rfind(std::string(key), 0) == 0;
    if (!known) strays.push_back(line);
  }
  return strays;
}

}  // namespace platform::testing
