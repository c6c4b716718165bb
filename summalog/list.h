// The sort of the work file through QSORT and the all-files list written from it: the header
// file, the directory text without its macro codes, one block per category with a boxed heading,
// a box of column titles and the category's entries, and the end box with the date and totals.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "summalog/run_state.h"

namespace summalog {

// QSORT's arguments for the work file. With DATESORT: by category, then year (marked with the
// year flag, so 80-99 come before 00-79), month and day, newest first; otherwise by category and
// name (one key over both).
std::vector<std::string> SortArguments(const Settings& settings, const std::string& work_file);

// Shows " Sorting Output file ", runs QSORT quietly and shows "Done". A QSORT that did not run
// or did not end with 0 stops the run.
void SortWorkFile(RunState& run);

// The texts of a category's heading box and of the end box, centred in 77 columns.
std::string HeadingLine1(const Category& category);
std::string HeadingLine2(const Category& category, const Settings& settings);
std::string EndLine1(const platform::DateTime& now);
std::string EndLine2(const PassTotals& totals);

// Writes the list (replaced whole) from the sorted work file, with the progress window on the
// screen. A work file whose category indexes do not come back in non-decreasing order, or that
// lost or gained lines, stops the run and leaves the old list as it was.
void WriteList(RunState& run);

}  // namespace summalog
