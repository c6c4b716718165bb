/*
 * Files records in a fixed array of slots, picked by the rounded value of their number field.
 * Indexed access goes through Checked, which throws before the array is touched. RemoveAt and
 * InsertEmptyAt shift a record together with its line but leave list_line, work and the number
 * text alone, so a slot's index and its number can differ afterwards.
 */
#include "conference/conference_table.h"

#include <cmath>
#include <utility>

#include "conference/runtime_error.h"
#include "conference/text_helpers.h"

namespace forumist {

ConferenceTable::ConferenceTable() = default;

void ConferenceTable::Clear() {
  for (TableSlot& s : slots_) s = TableSlot{};
  replaced_.clear();
}

int ConferenceTable::Checked(int index) {
  if (index < kFirstSlot || index > kLastSlot)
    throw RuntimeError(9, "slot " + std::to_string(index) + " is outside the conference table (0-500)");
  return index;
}

TableSlot& ConferenceTable::slot(int index) { return slots_[static_cast<std::size_t>(Checked(index))]; }
const TableSlot& ConferenceTable::slot(int index) const {
  return slots_[static_cast<std::size_t>(Checked(index))];
}

int ConferenceTable::SlotOf(std::string_view number) {
  const double value = conference::RoundHalfEven(conference::NumericValue(number));
  // Tested as a double, before the cast, because converting an out-of-range value to int is
  // undefined; the negated form also rejects NaN. "500.5" rounds to 500 and passes, "501" throws.
  if (!(value >= kFirstSlot && value <= kLastSlot))
    throw RuntimeError(9, "conference number " + conference::Trimmed(number) +
                              " is outside the conference table (0-500)");
  return static_cast<int>(value);
}

void ConferenceTable::Store(const conference::ConferenceRecord& record, int line) {
  int index = 0;
  try {
    index = SlotOf(record[conference::kNumber]);
  } catch (const RuntimeError& e) {
    throw RuntimeError(e.number(), std::string(e.what()) + " (line " + std::to_string(line) + ")");
  }
  TableSlot& s = slot(index);
  if (s.line != 0) replaced_.push_back({s.line, s.record[conference::kNumber], line});
  s.record = record;
  std::string& description = s.record[conference::kDescription];
  if (description.size() > conference::kDescriptionLength) description.resize(conference::kDescriptionLength);
  s.line = line;
}

void ConferenceTable::MarkEmptySlots() {
  for (int index = kFirstSaved; index <= kLastSaved; ++index) {
    conference::ConferenceRecord& record = slot(index).record;
    if (!record[conference::kNumber].empty()) continue;
    // The number stays empty, so a marked slot is still recognised on the next call.
    for (int f = conference::kName; f < conference::kFieldCount; ++f) record.fields[static_cast<std::size_t>(f)] = kEmptyMark;
  }
}

void ConferenceTable::RemoveAt(int index) {
  // Goes upward so that each record is moved out before its slot is overwritten; for 500 only the
  // clearing below runs.
  for (int i = Checked(index); i < kLastSlot; ++i) {
    slot(i).record = std::move(slot(i + 1).record);
    slot(i).line = slot(i + 1).line;
  }
  slot(kLastSlot).record = {};
  slot(kLastSlot).line = 0;
}

void ConferenceTable::InsertEmptyAt(int index) {
  // Goes downward for the same reason: inserting at 498 moves 499 to 500, then 498 to 499.
  for (int i = kLastSlot; i > Checked(index); --i) {
    slot(i).record = std::move(slot(i - 1).record);
    slot(i).line = slot(i - 1).line;
  }
  slot(index).record = {};
  slot(index).line = 0;
}

}  // namespace forumist
