/*
 * Keeps a private copy of the variables, so Set and Unset leave the process's own environment
 * unchanged.
 */
#include "platform/environment.h"

#include <unistd.h>

namespace platform {

Environment Environment::FromProcess() {
  Environment env;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view item(*entry);
    const auto eq = item.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    // On a duplicate name emplace keeps the first entry, whereas Set overwrites.
    env.vars_.emplace(std::string(item.substr(0, eq)), std::string(item.substr(eq + 1)));
  }
  return env;
}

std::optional<std::string> Environment::Get(std::string_view name) const {
  auto it = vars_.find(name);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

void Environment::Set(std::string name, std::string value) {
  vars_.insert_or_assign(std::move(name), std::move(value));
}

void Environment::Unset(std::string_view name) {
  // The map's transparent comparator lets find take the view without building a string.
  auto it = vars_.find(name);
  if (it != vars_.end()) vars_.erase(it);
}

}  // namespace platform
