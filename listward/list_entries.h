// New entries, categories and date sorting: the list-number pass that gives each indexed file
// to one list, and the rebuild of each list from the index and its old lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace listward {

struct RunState;

// Phase 10, second half: the list-number pass (with two or more FMSFILE lists). Every record of
// a name one list names goes to that list, the last list naming it winning.
void AssignListNumbers(RunState& run);

// Phase 11 for list k (from 0): new entries, date sorting, extended lines and the list written
// beside the old one and renamed into place.
void RebuildList(RunState& run, std::size_t k);

// --- The date key that orders list dates: (year - 1980) x 372 + month x 31 + day, a two-digit
// year 80-99 being 19xx and 00-79 20xx, so dates on both sides of 2000 compare in order.
int DateKey(int month, int day, int two_digit_year);
// The key of a list's date field (" mm-dd-yy  ", any separator); none when its year is not two
// digits.
std::optional<int> DateKeyOfField(std::string_view date_field);
// The key of an index record's date text (mm/dd/yy); none when it is blank or not a date.
std::optional<int> DateKeyOfIndexDate(std::string_view index_date);

}  // namespace listward
