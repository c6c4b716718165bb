// LISTWARD.CFG: the settings of a run, the line rules and keys that fill them, the rules applied
// once the file is read, and the settings echo.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace listward {

struct RunState;

// One FILESPEC entry (given as a line, or added by the sub-directory walk).
struct FileSpec {
  std::string spec;         // upper-case search specification, C:\FILES\UTIL\*.*
  std::string offline_dir;  // ends with "\"; empty = no offline moving
  std::string days;         // days text; empty when there is no offline directory
};

// CATEGORYCHANGE (old code, new code) and CATEGORYDIRCHANGE (directory, code).
struct CodePair {
  std::string first;
  std::string second;
};

// Every value a run takes from the configuration file, with the built-in defaults.
struct Settings {
  std::string config_file = "LISTWARD.CFG";

  std::string log_file;  // LOGFILE
  int log_level = 0;     // LOGLEVEL
  std::string work_dir;  // WORKDIR, without its trailing "\"
  char work_drive = 'C';  // the drive the FFS index work file lies on

  // The swap choices for outside programs: read, and of no effect, as nothing is swapped here.
  bool use_ems = false;  // USEEMS
  bool use_xms = false;  // USEXMS
  bool no_swap = false;  // NOSWAP

  std::string sorter = "QSORT";  // SORTER
  std::string alpha_sort;        // ALPHASORT
  // DATESORT: the year key (Y) orders 80-99 before 00-79, so the centuries sort right.
  std::string date_sort = "/30:2Y /24:5 /-1";

  std::string name_file = "FIDX.DEF";      // NAMEFILE
  std::string location_file = "LIDX.DEF";  // LOCATIONFILE
  std::string tab_file = "FIDXT.DEF";      // TABFILE; empty = no tab file
  std::string write_mode = "REPLACE";      // WRITEMODE
  bool make_qdx = false;                   // MAKEQDX
  int name_record_length = 18;             // 21 with MAKEQDX; the CD flag adds 1 at the backups

  bool cdrom = false;                      // any CDROMDRIVE line
  std::vector<std::string> cdrom_drives;   // CDROMDRIVE
  std::vector<std::string> filename_exclude;   // FILENAMEEXCLUDE
  std::vector<std::string> directory_exclude;  // DIRECTORYEXCLUDE
  std::vector<std::string> never_delete;       // NEVERDELETE
  std::vector<FileSpec> file_specs;            // FILESPEC, with the walk's additions
  bool offline_moving = false;                 // some FILESPEC line has an offline part

  std::string bulletin_file;  // BULLETINFILE base path; empty = no bulletin
  std::string bulletin_days;  // its warning days text
  std::string dir_string = "DIRECTORY OF";  // DIRSTRING
  std::vector<std::string> file_dirs;       // FILEDIR
  std::vector<std::string> fms_files;       // FMSFILE

  std::string fms_format;                             // FMSFORMAT
  bool fms_index = false;                             // FMSINDEX
  std::string fms_alpha;                              // "FMSALPHA "
  std::string fms_alpha_header = "\\FMS TOP NOSORT";  // FMSALPHAHEADER
  std::string fms_date;                               // FMSDATE
  std::string date_separator = "-";                   // DATESEPARATOR
  std::string fms_missing;                            // FMSMISSING; empty = entries deleted
  std::string fms_dupe_path;                          // FMSDUPEPATH, ending with "\"
  bool delete_duplicates = false;                     // a FMSDUPEPATH line without a value
  std::string unknown_desc = "<Description Unavailable>";  // UNKNOWNDESC
  std::string file_id;                                // FILEID member name
  bool file_id_flag = false;                          // any FILEID line
  bool gif = false;                                   // GIF
  bool keep_extended = false;                         // KEEPEXTENDED
  int max_extended_lines = 10;                        // MAXEXTENDEDLINES, 0-199
  std::string fms_cat_code = "999";                   // FMSCATCODE
  std::vector<CodePair> category_change;              // CATEGORYCHANGE
  std::vector<CodePair> category_dir_change;          // CATEGORYDIRCHANGE, directory ends with "\"
  int fms_desc_len = 46;                              // FMSDESCLEN
  int fms_extra = 0;                                  // "FMSEXTRA "
  int fms_cat_len = 3;                                // FMSCATLEN
  // The extractors; a configured one carries a trailing blank, the defaults none.
  std::string zip_command = "PKUNZIP";  // ZIPCOMMAND
  std::string arc_command = "PKXARC";   // ARCCOMMAND
  std::string pak_command = "PKUNPAK";  // PAKCOMMAND
};

// What reading the configuration found to say, each naming the file, the line's number and the
// line: warnings about a line that matches no key or matches one only as a prefix (the run goes
// on, reading it as before), and faults, lines naming a directory, list or drive that is not
// there (the run stops before it writes anything, so no area is emptied by a typo).
struct ConfigNotes {
  int line = 0;      // the number of the line being read, from 1
  std::string text;  // the line itself
  std::vector<std::string> warnings;
  std::vector<std::string> faults;
  bool table_full = false;  // the FILESPEC table's fault is noted once
};

// Notes a fault of the line being read.
void ConfigFault(RunState& run, std::string_view what);

// Why the directory or file list that `path` names cannot be read: its drive is not ready, or
// (`thing`) it is not there.
std::string NotThere(RunState& run, std::string_view path, std::string_view thing);

// Shows every warning (screen, log, stderr) and every fault (a "!" line on the screen and in the
// log, and stderr); when there is a fault, the run stops there with exit code 255.
void ReportConfigNotes(RunState& run);

// "On" or "Off".
std::string_view OnOffText(bool flag);

// A number key's value: its leading decimal number (0 when there is none), rounded to a whole
// number and held to the 16-bit range.
int NumberValue(std::string_view value);

// Applies one configuration line: skipped when empty or beginning "*" or ";", else every key of
// the table that the line's start matches (without regard to case) is applied, in table order.
void ApplyConfigLine(RunState& run, std::string_view line);

// The keys the configuration reader knows, in the order they are tried, without the blank that
// two of them ("FMSALPHA ", "FMSEXTRA ") carry to tell them from longer keys.
std::vector<std::string_view> ConfigKeys();

// The settings that no run can use, refused before anything is written: one line saying which,
// or empty when all is well.
std::string RefusedSetting(const Settings& settings);

// The rules applied once the whole file is read.
void ApplyAfterReading(RunState& run);

// The settings echo on the screen and its ":" log lines.
void ShowSettings(RunState& run);

}  // namespace listward
