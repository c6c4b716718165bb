// What the FMS list phases (verification, backing up, analysis, rebuild, extended lines, list
// index, alphabetical listing) keep between their steps in one run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "listward/fms_line.h"

namespace listward {

struct ListState {
  // The format word that decides each list's kind; it starts as FMSFORMAT at the first list
  // and each list's first line may change it for that list and the ones after it.
  bool format_started = false;
  std::string format_word;

  // --- The list at hand, set by its backup and analysis, read by its rebuild.
  bool skipped = false;           // its backup failed: the list is left as it stands
  std::string old_list;           // the old list the analysis read (its backup), or empty
  bool had_old_file = false;      // an old list was analysed: the entry sort file exists
  fms::Widths old_widths;         // the widths the old list has (D' from its first line)
  bool has_header = false;        // the old list began with an FMS header line
  std::string header;             // that line, as it stood
  fms::ListKind kind = fms::ListKind::kDateSorted;
  std::uint32_t extended_records = 0;  // records written to the extended line file
  std::uint32_t entries_extended = 0;  // entries that own extended lines after the analysis
  bool alpha_backed_up = false;        // the alphabetical listing's backup was made (or none needed)

  // --- Left by the rebuild for the steps after it (the alphabetical listing): the list work
  // records in index (name) order as the walk made them, whether each matched an entry of the
  // old list, and the extended line file's records (each L + 6 bytes, numbered from 1).
  std::vector<std::string> walked;
  std::vector<bool> walked_matched;
  std::string extended_image;

  // Back to the state before the first step of a list.
  void StartList() {
    const bool started = format_started;
    std::string word = std::move(format_word);
    *this = ListState{};
    format_started = started;
    format_word = std::move(word);
  }
};

}  // namespace listward
