// What the FMS list phases (verification, backing up, analysis, rebuild, extended lines, list
// index, alphabetical listing) keep between their steps in one run.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostfiles/fms_line.h"

namespace listward {

class IndexImage;

// The list being worked on: set by its backup and analysis, read by its rebuild and the steps
// after it.
struct CurrentList {
  bool skipped = false;           // its backup failed: the list is left as it stands
  bool backup_made = false;       // this run copied the list to its backup
  std::string old_list;           // the old list the analysis reads (its backup)
  bool had_old_file = false;      // an old list was analysed: the entry sort file exists
  fms::Widths old_widths;         // the widths the old list has (D' from its first line)
  bool has_header = false;        // the old list began with an FMS header line
  std::string header;             // that line, as it stood
  fms::ListKind kind = fms::ListKind::kDateSorted;
  std::uint32_t extended_records = 0;  // records written to the extended line file
  std::uint32_t entries_extended = 0;  // entries that own extended lines after the analysis

  // The alphabetical listing: whether its backup was made (false also when there was nothing
  // to back up), and whether the listing may be rewritten (its backup did not fail). The
  // writer of the listing sets RunState::alpha_backup.made once it has replaced the listing,
  // so an abort puts the old one back; the list itself is handled the same way.
  bool alpha_backup_made = false;
  bool alpha_writable = true;

  // Left by the rebuild for the alpha listing: the list work records it may give, in index
  // (name) order as the walk made them, one behind the other (each L + 10 bytes): of an old
  // list those that matched its entries, of a new list every one; and the extended line
  // file's records (each L + 6 bytes, numbered from 1).
  std::string walked;
  std::string extended_image;
};

struct ListState {
  // The format word that decides each list's kind; it starts as FMSFORMAT at the first list
  // and each list's first line may change it for that list and the ones after it.
  bool format_started = false;
  std::string format_word;

  // The FFS index work file as the rebuilds read it, once the verification and the list-number
  // pass have changed it for the last time.
  std::shared_ptr<const IndexImage> index;

  // What the extractor gave for each archive this run (by its full name; none when it gave
  // nothing), so that an archive named by many entries, in one list or several, is extracted
  // once. Kept until its members' bytes reach kMaxRemembered in all.
  std::unordered_map<std::string, std::optional<std::string>> members;
  std::size_t members_bytes = 0;
  static constexpr std::size_t kMaxRemembered = 4u << 20;

  CurrentList list;
};

}  // namespace listward
