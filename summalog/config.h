// SUMMALOG.CFG: one setting a line, the key at the line's start (any case, matched as a prefix,
// so DATESORTED is a DATESORT line), the value straight behind it (no "="). Empty lines and
// lines whose first byte sorts below "A" are comments; the first key that matches takes the
// line; a line matching none is passed over. Both slips are said: a line beginning with a letter
// that matches no key, and a key matched as a prefix (neither a blank nor the line's end behind
// it), each give a warning naming the line's first word.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace summalog {

struct Settings {
  std::string work_dir;        // WORKDIR, ends in "\"; the current directory unless set
  std::string category_file;   // CATDIR
  std::string fms_list;        // FMSDIR
  std::vector<std::string> include;  // INCLUDECAT lines, in order
  bool date_sort = false;      // DATESORT: any value switches it on
  int files_since = 0;         // FILESSINCE days (counted only after a DATESORT line)
  int cutoff = 0;              // today's day number less FILESSINCE
  std::string header_file;     // HEADERFILE
  std::string directory_file;  // DIRECTORY
  int fms_len = 0;             // FMSLEN: the list's description width
  int ad_time_num = 0;         // ADTIMENUM: the download count width; above 0 adds the count column
  std::string output_file;     // OUTPUTFILE
  bool zip = false;            // ZIPITUP YES
  std::string zip_name;        // ZIPNAME
  std::string include_in_zip;  // INCLUDEINZIP
  bool kill_output = false;    // KILLOUTPUTFILE YES
  bool offline = false;        // OFFLINE YES
  std::string off_info;        // OFFINFO, case kept

  // The widths the pass takes fields by: never negative.
  int description_width() const { return fms_len > 0 ? fms_len : 0; }
  int count_width() const { return ad_time_num > 0 ? ad_time_num : 0; }
  bool has_count() const { return ad_time_num > 0; }
  // FILESSINCE days that select entries (they need DATESORT).
  bool selects_recent() const { return date_sort && files_since != 0; }
  // Whether the include list selects categories: its first entry is not empty.
  bool filters_categories() const { return !include.empty() && !include.front().empty(); }
};

// Blanks removed at both ends; TrimUpper also turns a-z into A-Z.
std::string TrimValue(std::string_view text);
std::string TrimUpper(std::string_view text);

// The configuration's keys in the order they are tried.
inline constexpr std::string_view kKeys[] = {"WORKDIR",    "CATDIR",     "FMSDIR",       "INCLUDECAT",
                                             "DATESORT",   "FILESSINCE", "HEADERFILE",   "DIRECTORY",
                                             "FMSLEN",     "ADTIMENUM",  "OUTPUTFILE",   "ZIPITUP",
                                             "ZIPNAME",    "INCLUDEINZIP", "KILLOUTPUTFILE", "OFFLINE",
                                             "OFFINFO"};

// Takes the configuration's lines into `settings` (which holds the start values: the work
// directory is the current one). `today` is today's day number, for the FILESSINCE cutoff.
// The warnings ("line 3: COLOR is not a key; the line is ignored") go to `warnings`
// when given.
void ReadConfiguration(std::span<const std::string> lines, int today, Settings& settings,
                       std::vector<std::string>* warnings = nullptr);

}  // namespace summalog
