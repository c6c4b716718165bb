// TALLYUP's download work file: the download count list as records of 20 bytes (name, count,
// CR LF), searched for a list entry's name. It is held in memory, private to the run, and
// found by an open-addressed table of record numbers keyed by the 13-character name, which
// keeps the first record that bears each name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

struct WorkRecord {
  static constexpr std::size_t kSize = 20;
  static constexpr std::size_t kNameWidth = 13;
  static constexpr std::size_t kCountWidth = 5;

  std::array<char, kSize> bytes{};

  // The name item and the count item, each left-aligned, blank-padded and cut to its width.
  static WorkRecord From(std::string_view name_item, std::string_view count_item);
  std::string_view name() const { return {bytes.data(), kNameWidth}; }
  std::string_view count() const { return {bytes.data() + kNameWidth, kCountWidth}; }
  std::string_view view() const { return {bytes.data(), kSize}; }
};
static_assert(sizeof(WorkRecord) == WorkRecord::kSize);

// The name the DOS program gave a file beside `name`: upper-cased, its drive and directory kept
// (everything up to the last "\", else a drive prefix "C:"), its file name cut at the first "."
// and ".$$$" behind it. C:\ZORV\DL.LST gives C:\ZORV\DL.$$$, C:FMS.DIR gives C:FMS.$$$.
std::string DollarName(std::string_view name);

// The name field of a list entry as the work file compares it: 13 characters, blank-padded.
std::string NameKey(std::string_view name);

class WorkFile {
 public:
  void Clear();
  void Append(const WorkRecord& record);
  std::uint32_t record_count() const { return static_cast<std::uint32_t>(records_.size()); }
  // Record n, counted from 1.
  const WorkRecord& record(std::uint32_t n) const { return records_[n - 1]; }
  // The first record whose 13 name characters equal `name_field` (blank-padded or cut to 13;
  // case matters); nullptr when there is none. The records appended since the last search are
  // entered in the table first.
  const WorkRecord* Find(std::string_view name_field);
  // Asks the memory for what a search for `name_field` will read: its slot, and (`record`, once
  // the slot is at hand) the record it names. A pass over entries in turn asks for the ones a
  // few entries ahead, so its searches do not wait on the memory one after another.
  void Prefetch(std::string_view name_field, bool record) const;

 private:
  // The slot of a name: where it stands in slots_, or the empty slot where it would go.
  std::size_t Slot(std::string_view name, std::uint64_t hash) const;
  void Enter();

  std::vector<WorkRecord> records_;
  std::size_t entered_ = 0;  // records_ up to here are in the table
  // For each name, its first record's index + 1 in the low half and the high half of the name's
  // hash in the high half; 0 for an empty slot. A power of two in size, at most half full.
  std::vector<std::uint64_t> slots_;
};

}  // namespace tally
