// The pass over the FMS directory list into the work file SUMMALOG.TMP: every entry of a kept
// category becomes one work line led by its sort prefix, with its offline marker line above it
// and its extended description lines below it; files and bytes are counted per category and in
// all.
//
// Sort prefix: the category's index right-aligned in 3 columns, the entry's name field (13), and
// with DATESORT its date field (9). Every line of one entry carries the same prefix, so the
// stable sort keeps them together and in order.
//
// Where an entry's extended description lines stand depends on the list's kind. In a date-sorted
// list they stand above their entry, last line first; they are gathered and written below it in
// reading order. In a name-ordered list (its first line holds " TOP " or " NOSORT") they stand
// below their entry in reading order; the entry is held until the next entry or the end, and
// such lines before the first entry belong to none and are dropped. Every line of an entry is
// kept, however many there are.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "summalog/categories.h"
#include "summalog/config.h"

namespace summalog {

struct PassTotals {
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  std::int64_t work_lines = 0;  // lines written to the work file
};

// The columns the pass takes from an FMS line (from 0): the name field, the whole size field
// with the blank in front of it, and the month-day-year text of the date field with a blank.
inline constexpr std::size_t kNameAt = 0, kNameLength = 13;
inline constexpr std::size_t kSizeAt = 12, kSizeLength = 10;
inline constexpr std::size_t kDateAt = 23, kDateLength = 9;
inline constexpr std::size_t kDescriptionAt = 33;

// The size column of an offline entry (6 characters, one less than an online entry's).
std::string OfflineSizeColumn();
// The marker line's text behind the prefix: 16 blanks, "┌───« " and the OFFINFO text.
std::string OfflineMarker(std::string_view off_info);

// Reads the list and writes the work file (in its place, unflushed: the run removes it when it is
// done). `on_entry` is told the running file count after every entry listed.
PassTotals RunPass(platform::dos::Dos& dos, const Settings& settings, std::vector<Category>& table,
                   const std::string& work_file, const std::function<void(std::int64_t)>& on_entry);

}  // namespace summalog
