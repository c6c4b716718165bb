// The manual's pages (docs/<name>.md) as the tests read them, to hold each page to the code it
// describes: every key a configuration reader knows is named on its program's page.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

#ifdef ZORV_SOURCE_DIR
inline std::string ManualPage(std::string_view name) {
  std::ifstream in(std::string(ZORV_SOURCE_DIR) + "/docs/" + std::string(name) + ".md", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ExampleBoardFile(std::string_view host_path) {
  std::ifstream in(std::string(ZORV_SOURCE_DIR) + "/examples/board/" + std::string(host_path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

}  // namespace platform::testing
