// FORUMIST's conference table: one slot for each conference number 0-500, each holding the ten
// fields of the record filed there, the list line the editor builds and the menu writers' work
// text. Slots 1-499 are shown and saved; 0 and 500 are filled by a load but never written.
//
// Every index is checked: a slot outside 0-500 is run-time error 9, as an array index out of
// its bounds was.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "conference/conference_line.h"

namespace forumist {

inline constexpr int kFirstSlot = 0;
inline constexpr int kLastSlot = 500;
inline constexpr int kFirstSaved = 1;
inline constexpr int kLastSaved = 499;
inline constexpr char kEmptyMark[] = "* EMPTY *";

struct TableSlot {
  conference::ConferenceRecord record;
  std::string list_line;
  std::string work;
  // The line of the control file this slot's fields were loaded from (1 the first), 0 for
  // none; it moves with the fields, so the save can name what it leaves out.
  int line = 0;
};

// A record the load put aside because a later record carried the same slot number.
struct ReplacedRecord {
  int line = 0;        // its line in the file
  std::string number;  // its number field as it stood
  int by_line = 0;     // the later record that took its slot
};

class ConferenceTable {
 public:
  ConferenceTable();

  // Every slot empty, nothing replaced.
  void Clear();

  TableSlot& slot(int index);
  const TableSlot& slot(int index) const;
  std::string& entry(int index, conference::Field field) { return slot(index).record[field]; }

  // The slot a number field files its record under: its value rounded, halves to the even
  // number; a text that is no number is 0. Error 9 outside 0-500.
  static int SlotOf(std::string_view number);

  // Files a record read from the file's `line`-th line; the description is cut to 30.
  void Store(const conference::ConferenceRecord& record, int line);

  // The mark of an empty slot in slots 1-499 (one without a number): "* EMPTY *" in its nine
  // other fields, which the save passes over; the editor marks them each time it lists them.
  void MarkEmptySlots();

  // The ten fields (with their line) of slots index+1..500 move one slot down; 500 is emptied.
  void RemoveAt(int index);
  // The ten fields of slots index..499 move one slot up, 500's are lost; `index` is emptied.
  void InsertEmptyAt(int index);

  const std::vector<ReplacedRecord>& replaced() const { return replaced_; }

 private:
  static int Checked(int index);
  std::array<TableSlot, kLastSlot + 1> slots_;
  std::vector<ReplacedRecord> replaced_;
};

}  // namespace forumist
