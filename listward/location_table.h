// The location table: the directories of the FFS index by location number, kept in memory for
// the run. Numbers from 1 up are the records of the location file, in the order the directories
// were first met (or, in keep mode, read from the previous location file). A directory the file
// cannot hold (longer than its 63-character field) still gets a number, counted down from 9999,
// so its work records name it and the FMS lists keep their entries; the FFS name file leaves its
// files out. The two share the 9999 numbers of the location number field.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace listward {

class LocationTable {
 public:
  // Numbers in all, of the location file and outside it.
  static constexpr int kCapacity = 9999;
  // The first number given to a directory outside the file; later ones count down.
  static constexpr int kFirstOutside = 9999;

  // The number of a directory (compared as text), 0 when it has none.
  int Find(std::string_view directory) const;
  // The number of a directory, added when it is new. `added` tells whether it was new and
  // `in_file` whether the location file holds it. 0 when no number is left.
  int Add(std::string_view directory, bool& added, bool& in_file);
  // Keep mode: the next record of the previous location file, taking the next number whatever
  // it holds; false when the file is full.
  bool Keep(std::string directory);

  // The directory of a number, or nullptr when the number names none.
  const std::string* Directory(int number) const;
  // Whether a number is a record of the location file.
  bool InFile(int number) const { return number >= 1 && number <= static_cast<int>(in_file_.size()); }
  // The location file's directories, record 1 first.
  const std::vector<std::string>& file_entries() const { return in_file_; }

  void Clear();

 private:
  std::vector<std::string> in_file_;  // numbers 1, 2, ...
  std::vector<std::string> outside_;  // numbers 9999, 9998, ...
  int used() const { return static_cast<int>(in_file_.size() + outside_.size()); }
  std::unordered_map<std::string, int> numbers_;  // first number of each directory
};

}  // namespace listward
