// The environment a program sees: the process's variables, or a test's own set.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Environment {
 public:
  static Environment FromProcess();
  std::optional<std::string> Get(std::string_view name) const;
  void Set(std::string name, std::string value);
  void Unset(std::string_view name);
  const std::map<std::string, std::string, std::less<>>& all() const { return vars_; }

 private:
  std::map<std::string, std::string, std::less<>> vars_;
};

}  // namespace platform
