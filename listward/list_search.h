// The FFS index work file as the list phases search it: read whole once, searched by name in
// O(log n), its list numbers changed in memory and written back whole.
//
// A search finds the first record of a run of equal names, so a file found in two directories
// is always the record the rebuild takes, and the whole run of it can be given to one list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listward/ffs_records.h"

namespace listward {

struct RunState;

class IndexImage {
 public:
  // Reads the run's FFS index work file; a missing file reads as an empty index.
  static IndexImage Load(RunState& run);

  std::uint32_t count() const { return count_; }
  const FfsLayout& layout() const { return layout_; }
  // Record i (from 0), with its CR LF.
  std::string_view Record(std::uint32_t i) const;
  // Its 12-character name field.
  std::string_view Name(std::uint32_t i) const;
  WorkRecord Read(std::uint32_t i) const { return WorkRecord::Read(Record(i), layout_); }
  // The value of its list number (0 when the field holds no number).
  std::uint32_t ListNumber(std::uint32_t i) const;

  // The record (from 0) at a position (from 0) in name order: the file's own order once it is
  // sorted by name.
  std::uint32_t InNameOrder(std::uint32_t position) const { return At(position); }

  // The first record (from 0) whose 12-character name equals `name` (blank-padded or cut to 12
  // characters, as columns 1-12 of a list line are), or none.
  std::optional<std::uint32_t> Find(std::string_view name) const;
  // Gives every record of that name to list k ("001" for list 1); how many there were.
  std::uint32_t GiveToList(std::string_view name, int k);
  // Writes the records back over the work file.
  void Save(RunState& run) const;

 private:
  FfsLayout layout_;
  std::size_t length_ = 1;
  std::string bytes_;
  std::uint32_t count_ = 0;
  // Record numbers in name order when the file itself is not in name order (a sorter that
  // orders differently): the searches stay logarithmic and still find the first of a name.
  std::vector<std::uint32_t> order_;
  // The first eight bytes of each name in name order as a number that sorts as they do: most
  // steps of a search compare these, held together, in place of names spread over the records.
  std::vector<std::uint64_t> prefixes_;
  std::string path_;

  std::string Key(std::string_view name) const;
  // The records of a name as positions in name order: [first, last).
  std::pair<std::uint32_t, std::uint32_t> Range(std::string_view key) const;
  std::uint32_t At(std::uint32_t position) const { return order_.empty() ? position : order_[position]; }
};

// The index the rebuilds of the lists share, read once after the verification and the
// list-number pass have changed the work file for the last time.
const IndexImage& RebuildIndex(RunState& run);

}  // namespace listward
