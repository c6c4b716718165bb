// A run-time error of FORUMIST: its number on the error screen (9 for an index outside a table,
// 62 for a file that ends inside a record, ...) and a line saying what failed.
#pragma once

#include <stdexcept>
#include <string>

namespace forumist {

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int number, const std::string& what) : std::runtime_error(what), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

}  // namespace forumist
