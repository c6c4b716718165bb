/*
 * Numbers directories from both ends of one range: those that fit a location record count up from
 * 1, the others down from 9999. Two vectors hold the names in number order, and a hash map leads
 * from a name back to its number.
 */
#include "listward/location_table.h"

#include "listward/ffs_records.h"

namespace listward {

static_assert(LocationTable::kFirstOutside == kMaxLocationNumber);

int LocationTable::Find(std::string_view directory) const {
  const auto it = numbers_.find(std::string(directory));
  return it == numbers_.end() ? 0 : it->second;
}

int LocationTable::Add(std::string_view directory, bool& added, bool& in_file) {
  added = false;
  if (const int number = Find(directory); number != 0) {
    in_file = InFile(number);
    return number;
  }
  // Capping the sum of both vectors keeps the two runs of numbers from ever meeting.
  if (used() >= kCapacity) {
    in_file = false;
    return 0;
  }
  int number = 0;
  if (LocationRecord::Fits(directory)) {
    in_file_.emplace_back(directory);
    number = static_cast<int>(in_file_.size());
  } else {
    outside_.emplace_back(directory);
    // The entry is already appended, so the first gives 9999 - 1 + 1 = 9999 and the second 9998.
    number = kFirstOutside - static_cast<int>(outside_.size()) + 1;
  }
  numbers_.emplace(std::string(directory), number);
  added = true;
  in_file = InFile(number);
  return number;
}

bool LocationTable::Keep(std::string directory) {
  if (used() >= kCapacity) return false;
  in_file_.push_back(std::move(directory));
  // An existing key is left alone: a repeated directory uses up a number, but Find still returns
  // its first.
  numbers_.emplace(in_file_.back(), static_cast<int>(in_file_.size()));
  return true;
}

const std::string* LocationTable::Directory(int number) const {
  if (InFile(number)) return &in_file_[static_cast<std::size_t>(number - 1)];
  const int k = kFirstOutside - number;
  if (number > static_cast<int>(in_file_.size()) && k >= 0 && k < static_cast<int>(outside_.size()))
    return &outside_[static_cast<std::size_t>(k)];
  return nullptr;
}

void LocationTable::Clear() {
  in_file_.clear();
  outside_.clear();
  numbers_.clear();
}

}  // namespace listward
