/*
 * Turns configuration lines into the settings of a run, then completes, checks and echoes them.
 * ApplyConfigLine tests a line against the key table, and the function of each matching key fills
 * run.settings or acts at once, as the log keys do. Doubts and faults gather in run.config_notes,
 * whose line number and text must be set before a line is applied, because the messages quote
 * them. ReportConfigNotes then shows them all together and stops the run if there is a fault.
 * ApplyAfterReading joins values from different lines, so it must follow the last line and precede
 * ShowSettings, which relies on the current list chosen there.
 */
#include "listward/config.h"

#include <array>
#include <cmath>
#include <string>

#include "listward/common.h"
#include "listward/date_check.h"
#include "listward/run_state.h"
#include "listward/scan.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace listward {

namespace {

// DOS attribute bits for a search: 0x10 lets it find directories.
constexpr int kDirectoryAttribute = 0x10;
// The hidden bit 0x02 and the system bit 0x04 together, so that a search also finds files marked
// that way.
constexpr int kHiddenAndSystem = 0x06;

// An empty path stays empty; a lone backslash would turn "no directory" into the root.
void AddBackslash(std::string& path) {
  if (!path.empty() && path.back() != '\\') path += '\\';
}

// Splits at the first blank into two trimmed parts; false when there is no blank.
bool SplitAtBlank(std::string_view value, std::string& first, std::string& second) {
  // Only the first blank divides, so later ones stay in the second part: "A  B C" gives "A" and "B
  // C".
  const std::size_t blank = value.find(' ');
  if (blank == std::string_view::npos) return false;
  first = Trimmed(value.substr(0, blank));
  second = Trimmed(value.substr(blank + 1));
  return true;
}

// Adds nothing unless both parts are there. For a directory pair, "C:\FILES\UTIL 12" is stored as
// "C:\FILES\UTIL\" and "12", so the directory has one fixed form whichever way it was written.
void AddPair(std::vector<CodePair>& pairs, std::string_view value, bool directory) {
  CodePair pair;
  if (!SplitAtBlank(value, pair.first, pair.second)) return;
  if (pair.first.empty() || pair.second.empty()) return;
  if (directory) AddBackslash(pair.first);
  pairs.push_back(std::move(pair));
}

// Keeps the work directory only if it can be found, or if it is a bare drive that is ready;
// otherwise it is left empty and the work drive falls back to the current one.
void SetWorkDir(RunState& run, std::string value) {
  Settings& s = run.settings;
  // The setting is held without its closing backslash, and ApplyAfterReading adds one itself when
  // it builds a prefix from it.
  if (!value.empty() && value.back() == '\\') value.pop_back();
  int error = 0;
  run.services.FindFirst(value, kDirectoryAttribute, error);
  if (error != 0) {
    // A bare drive is no directory entry a search could find, so it gets a second chance. "C"
    // becomes "C:" first and then passes the next test; "C:\" has already been cut to "C:" above.
    // The drive being ready then decides.
    if (value.size() == 1) value += ':';
    if (value.size() == 2 && value[1] == ':') {
      int ready = 0;
      run.services.DriveReady(value, ready);
      if (ready != 0) value.clear();
    } else {
      value.clear();
    }
  }
  s.work_dir = value;
  // A WORKDIR without a drive letter ("\WORK", "WORK") lies on the current drive.
  s.work_drive = value.size() >= 2 && value[1] == ':' ? value[0] : run.current_drive;
}

// The base path and the days count only together: a line lacking either clears both, including
// what an earlier line had set.
void SetBulletin(Settings& s, std::string_view value) {
  std::string base, days;
  if (!SplitAtBlank(value, base, days) || days.empty()) {
    s.bulletin_file.clear();
    s.bulletin_days.clear();
    return;
  }
  s.bulletin_file = base;
  s.bulletin_days = days;
}

// A line without a value asks for duplicates to be deleted, one with a value for them to be moved
// there. Neither kind of line undoes the other.
void SetDupePath(Settings& s, std::string value) {
  if (value.empty()) {
    s.delete_duplicates = true;
    return;
  }
  AddBackslash(value);
  s.fms_dupe_path = std::move(value);
}

// A file list that is not there would take its names out of the index, and its entries out of
// the lists: the line is a fault.
void AddFileDir(RunState& run, std::string value) {
  int error = 0;
  run.services.FindFirst(value, kHiddenAndSystem, error);
  // The list is added even after a fault. Reading goes on, so that ReportConfigNotes can name
  // every missing list at once before it stops the run.
  if (error != 0) ConfigFault(run, NotThere(run, value, "file list " + value));
  run.settings.file_dirs.push_back(std::move(value));
}

void StartFileSpec(RunState& run, std::string value) {
  auto& console = run.console;
  const int column = console.Pos();
  // Blanks fill the row from the cursor through column 78 and the cursor goes back: at column 10
  // that is 69 blanks. The test also keeps 79 - column from going negative, which the unsigned
  // cast would turn into a huge length.
  if (column <= 78) {
    console.Print(std::string(static_cast<std::size_t>(79 - column), ' '));
    console.Locate(console.CsrLin(), column);
  }
  console.Locate(console.CsrLin(), 10);
  ProgressSpinner(run);
  AddFileSpec(run, std::move(value));
}

// The form in which ApplyConfigLine hands over the value. Only kUpper changes it; with kNone the
// text is still passed, and the functions of those keys ignore it.
enum class Value { kUpper, kAsWritten, kNone };

// The text must be in upper case, because only the line is raised before the comparison. The
// function is a plain pointer, so the lambdas of the table can capture nothing and must reach
// everything through the run.
struct Key {
  std::string_view text;
  Value value;
  void (*apply)(RunState& run, std::string value);
};

// With this form a later line replaces the value of an earlier one, whereas LIST below adds to
// what is there.
#define SETTING(member) [](RunState& run, std::string value) { run.settings.member = std::move(value); }
// The key alone switches the flag on, whatever follows it: "USEEMS OFF" sets it too.
#define FLAG(member) [](RunState& run, std::string) { run.settings.member = true; }
#define NUMBER(member) [](RunState& run, std::string value) { run.settings.member = NumberValue(value); }
#define LIST(member) [](RunState& run, std::string value) { run.settings.member.push_back(std::move(value)); }

// In the order they are tested; every key a line's start matches is applied.
const std::array<Key, 45> kKeys{{
    {"LOGFILE", Value::kUpper,
     [](RunState& run, std::string value) {
       // The setting takes its copy before the next statement moves the value away, so these two
       // must keep their order. The opening entry can be written only once the log has its file.
       run.settings.log_file = value;
       run.log.SetFile(std::move(value));
       run.log.Write('+', "Begin LISTWARD version " + std::string(kVersion));
     }},
    {"LOGLEVEL", Value::kUpper,
     [](RunState& run, std::string value) {
       run.settings.log_level = NumberValue(value);
       run.log.SetLevel(run.settings.log_level);
     }},
    {"WORKDIR", Value::kUpper, [](RunState& run, std::string value) { SetWorkDir(run, std::move(value)); }},
    {"USEEMS", Value::kNone, FLAG(use_ems)},
    {"USEXMS", Value::kNone, FLAG(use_xms)},
    {"NOSWAP", Value::kNone, FLAG(no_swap)},
    {"SORTER", Value::kUpper, SETTING(sorter)},
    {"ALPHASORT", Value::kUpper, SETTING(alpha_sort)},
    {"DATESORT", Value::kAsWritten, SETTING(date_sort)},
    {"NAMEFILE", Value::kUpper, SETTING(name_file)},
    {"LOCATIONFILE", Value::kUpper, SETTING(location_file)},
    {"TABFILE", Value::kUpper, SETTING(tab_file)},
    {"WRITEMODE", Value::kUpper, SETTING(write_mode)},
    {"MAKEQDX", Value::kNone,
     [](RunState& run, std::string) {
       run.settings.make_qdx = true;
       run.settings.name_record_length = 21;
     }},
    {"CDROMDRIVE", Value::kUpper,
     [](RunState& run, std::string value) {
       run.settings.cdrom = true;
       run.settings.cdrom_drives.push_back(std::move(value));
     }},
    {"FILENAMEEXCLUDE", Value::kUpper, LIST(filename_exclude)},
    {"DIRECTORYEXCLUDE", Value::kUpper, LIST(directory_exclude)},
    {"NEVERDELETE", Value::kUpper, LIST(never_delete)},
    {"FILESPEC", Value::kUpper, [](RunState& run, std::string value) { StartFileSpec(run, std::move(value)); }},
    {"BULLETINFILE", Value::kUpper, [](RunState& run, std::string value) { SetBulletin(run.settings, value); }},
    {"DIRSTRING", Value::kUpper, SETTING(dir_string)},
    {"FILEDIR", Value::kUpper, [](RunState& run, std::string value) { AddFileDir(run, std::move(value)); }},
    {"FMSFILE", Value::kUpper, LIST(fms_files)},
    {"FMSFORMAT", Value::kUpper, SETTING(fms_format)},
    {"FMSINDEX", Value::kNone, FLAG(fms_index)},
    {"FMSALPHA ", Value::kUpper, SETTING(fms_alpha)},
    {"FMSALPHAHEADER", Value::kUpper, SETTING(fms_alpha_header)},
    {"FMSDATE", Value::kAsWritten, SETTING(fms_date)},
    {"DATESEPARATOR", Value::kAsWritten, SETTING(date_separator)},
    {"FMSMISSING", Value::kAsWritten, SETTING(fms_missing)},
    {"FMSDUPEPATH", Value::kAsWritten, [](RunState& run, std::string value) { SetDupePath(run.settings, std::move(value)); }},
    {"UNKNOWNDESC", Value::kAsWritten, SETTING(unknown_desc)},
    {"FILEID", Value::kAsWritten,
     [](RunState& run, std::string value) {
       run.settings.file_id = std::move(value);
       run.settings.file_id_flag = true;
     }},
    {"GIF", Value::kNone, FLAG(gif)},
    {"KEEPEXTENDED", Value::kNone, FLAG(keep_extended)},
    {"MAXEXTENDEDLINES", Value::kUpper,
     [](RunState& run, std::string value) {
       // The extended-line table holds 199 lines; a negative limit allows none.
       const int n = NumberValue(value);
       run.settings.max_extended_lines = n >= 200 ? 199 : n < 0 ? 0 : n;
     }},
    {"FMSCATCODE", Value::kAsWritten, SETTING(fms_cat_code)},
    {"CATEGORYCHANGE", Value::kAsWritten,
     [](RunState& run, std::string value) { AddPair(run.settings.category_change, value, false); }},
    {"CATEGORYDIRCHANGE", Value::kAsWritten,
     [](RunState& run, std::string value) { AddPair(run.settings.category_dir_change, value, true); }},
    {"FMSDESCLEN", Value::kUpper, NUMBER(fms_desc_len)},
    {"FMSEXTRA ", Value::kUpper, NUMBER(fms_extra)},
    {"FMSCATLEN", Value::kUpper, NUMBER(fms_cat_len)},
    {"ZIPCOMMAND", Value::kAsWritten, [](RunState& run, std::string value) { run.settings.zip_command = value + " "; }},
    {"ARCCOMMAND", Value::kAsWritten, [](RunState& run, std::string value) { run.settings.arc_command = value + " "; }},
    {"PAKCOMMAND", Value::kAsWritten, [](RunState& run, std::string value) { run.settings.pak_command = value + " "; }},
}};

#undef SETTING
#undef FLAG
#undef NUMBER
#undef LIST

// Compares only the start of the line, so the key may be followed by anything. The blank at the
// end of "FMSALPHA " is part of the comparison and keeps a line beginning "FMSALPHAHEADER" from
// matching it.
bool Matches(std::string_view line, std::string_view key) {
  return line.size() >= key.size() && Upper(line.substr(0, key.size())) == key;
}

// A key the line only begins with: neither a blank nor the line's end follows it.
bool MatchedAsPrefix(std::string_view line, std::string_view key) {
  // "GIFS" matches GIF and is reported, while "GIF" and "GIF X" are not. A key that ends in a
  // blank has already matched its separator. The length test must come before the look at the
  // character after the key.
  return key.back() != ' ' && line.size() > key.size() && line[key.size()] != ' ';
}

// Without a blank the search gives npos, and the whole line is the word.
std::string_view FirstWord(std::string_view line) { return line.substr(0, line.find(' ')); }

std::string Noted(const RunState& run, std::string_view what) {
  const ConfigNotes& notes = run.config_notes;
  return run.settings.config_file + " line " + std::to_string(notes.line) + ": " + std::string(what);
}

void ConfigWarning(RunState& run, std::string_view what) { run.config_notes.warnings.push_back(Noted(run, what)); }

// The label, a run of dots ending in a blank to column 50, and the value from column 51.
void EchoLine(RunState& run, std::string_view label, std::string_view value) {
  auto& console = run.console;
  console.Color(10, 0);
  console.Print(label);
  console.Color(11, 0);
  // A label of 24 characters gets 25 dots, and the blank after them fills column 50. A label of 49
  // or more gets no dots and pushes the value to the right; without the test the unsigned
  // subtraction would wrap.
  const std::size_t dots = label.size() < 49 ? 49 - label.size() : 0;
  console.Print(std::string(dots, '.') + " ");
  console.Color(14, 0);
  console.PrintLine(value);
}

void LogSetting(RunState& run, std::string_view text) { run.log.Write(':', text, LogClass::kDetail); }

}  // namespace

std::vector<std::string_view> ConfigKeys() {
  std::vector<std::string_view> keys;
  for (const Key& key : kKeys) {
    // This shortens a copy of the view, not the table's own key. The views returned point into
    // string literals and stay valid for the whole program.
    std::string_view text = key.text;
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    keys.push_back(text);
  }
  return keys;
}

std::string_view OnOffText(bool flag) {
  // Both words are cut from one literal: "On" is the two characters from offset 3, "Off" the three
  // from offset 0. The literal outlives the call, so the view returned stays valid.
  constexpr std::string_view kOffOn = "OffOn";
  return flag ? kOffOn.substr(3, 2) : kOffOn.substr(0, 3);
}

// Reads a sign, digits and a fraction, and stops at the first character that fits none of them:
// "12AB" is 12, "-2.5X" is -2.5 and becomes -2. Blanks in front are not skipped, so the value must
// come trimmed.
int NumberValue(std::string_view value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  double number = 0;
  bool digits = false;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    digits = true;
    // Beyond 1e9 further digits are read but no longer counted. The number is far over the limit
    // by then, and this keeps a very long row of digits from growing without end.
    if (number < 1e9) number = number * 10 + (value[i] - '0');
  }
  if (i < value.size() && value[i] == '.') {
    double scale = 0.1;
    // Each digit after the point weighs a tenth of the one before it: ".25" adds 0.2 and then
    // 0.05.
    for (++i; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i, scale /= 10) {
      digits = true;
      number += (value[i] - '0') * scale;
    }
  }
  // A sign or a point alone is no number and gives 0.
  if (!digits) return 0;
  if (negative) number = -number;
  // Halves go to the even neighbour, as the DOS programs' integer conversion took them.
  const double rounded = std::nearbyint(number);
  // The limits are applied while the number is still a double, since converting one that an int
  // cannot hold is undefined. 40000 gives 32767.
  if (rounded > 32767) return 32767;
  if (rounded < -32768) return -32768;
  return static_cast<int>(rounded);
}

void ConfigFault(RunState& run, std::string_view what) {
  run.config_notes.faults.push_back(Noted(run, Trimmed(run.config_notes.text) + ": " + std::string(what)));
}

std::string NotThere(RunState& run, std::string_view path, std::string_view thing) {
  // A path without a drive letter is looked for on the current drive, so that is the drive to ask
  // about.
  const char drive = path.size() >= 2 && path[1] == ':' ? path[0] : run.current_drive;
  const std::string name = std::string(1, drive) + ":";
  int ready = 0;
  run.services.DriveReady(name, ready);
  // The drive is asked first, because on a drive that is not ready every path would seem to be
  // missing.
  if (ready != 0) return "drive " + name + " is not ready";
  return std::string(thing) + " not found";
}

// Warnings alone let the caller go on. With any fault the function does not return: it throws
// RunStopped, after all the warnings and faults have been shown.
void ReportConfigNotes(RunState& run) {
  const ConfigNotes& notes = run.config_notes;
  auto& console = run.console;
  for (const std::string& warning : notes.warnings) {
    console.Color(14, 0);
    console.Print("Warning: " + warning);
    console.Color(7, 0);
    PrintBlankLines(console, 1);
    run.log.Write('!', "Warning: " + warning);
    console.AddExitWarning("LISTWARD: warning: " + warning);
  }
  if (notes.faults.empty()) return;
  std::string message;
  for (const std::string& fault : notes.faults) {
    ShowFault(run, " " + fault + " ", fault);
    // The faults are joined, one to a row, into a single exit message that is set once after the
    // loop.
    message += (message.empty() ? "" : "\n") + std::string("LISTWARD: ") + fault;
  }
  console.SetExitMessage(message);
  throw RunStopped{};
}

void ApplyConfigLine(RunState& run, std::string_view line) {
  // The comment marks count only in the first column. A line that begins with a blank matches no
  // key either, and passes without a warning because its first character is no letter.
  if (line.empty() || line[0] == '*' || line[0] == ';') return;
  bool matched = false;
  // The loop does not end at the first match, so a line could serve more than one key. The value
  // is cut afresh from the line for each, since applying a key moves it away.
  for (const Key& key : kKeys) {
    if (!Matches(line, key.text)) continue;
    matched = true;
    if (MatchedAsPrefix(line, key.text))
      ConfigWarning(run, std::string(FirstWord(line)) + " is read as " + std::string(key.text));
    // The value begins right after the key's own length, even when no blank divides them:
    // "LOGFILE=X" gives the value "=X" along with the prefix warning.
    std::string value = Trimmed(line.substr(key.text.size()));
    if (key.value == Value::kUpper) value = Upper(value);
    key.apply(run, std::move(value));
  }
  // Lines beginning with anything but a letter are comments; a word that is no key is said once.
  if (!matched && platform::IsAsciiLetter(line[0]))
    ConfigWarning(run, std::string(FirstWord(line)) + " is not a key; the line is ignored");
}

// Names only the first setting that fails. A value that is no number counts as 0, so "FMSDESCLEN
// ABC" is refused here, while an extra width of 0 is accepted.
std::string RefusedSetting(const Settings& s) {
  if (s.fms_desc_len < 1)
    return "FMSDESCLEN " + std::to_string(s.fms_desc_len) + " gives no description field; 1 or more is needed";
  if (s.fms_cat_len < 1)
    return "FMSCATLEN " + std::to_string(s.fms_cat_len) + " gives no category field; 1 or more is needed";
  if (s.fms_extra < 0)
    return "FMSEXTRA " + std::to_string(s.fms_extra) + " is a negative width; 0 or more is needed";
  return {};
}

void ApplyAfterReading(RunState& run) {
  Settings& s = run.settings;
  // The text for unknown descriptions must fit the description field, and the field's length may
  // come on a later line, so the cut waits until now. With FMSDESCLEN 20 the default text becomes
  // "<Description Unavail".
  if (s.unknown_desc.size() > static_cast<std::size_t>(s.fms_desc_len))
    s.unknown_desc.resize(static_cast<std::size_t>(s.fms_desc_len));
  // When both memory choices are given, XMS wins.
  if (s.use_xms) s.use_ems = false;
  // The first FMSFILE line gives the list to begin with; without one the current list is left as
  // it was.
  if (!s.fms_files.empty()) run.current_list = s.fms_files.front();

  // Takes the path by value because SplitPath changes its argument, and the settings must keep
  // their own text. The normalised form leaves the dot on the extension: "FIDX.DEF" gives "FIDX"
  // and ".DEF", which can simply be joined again.
  auto name_of = [](std::string path) {
    std::string directory, name, extension;
    SplitPath(path, directory, name, extension, true);
    return std::pair{name, extension};
  };
  // Taking the substring is harmless when the text is shorter than the prefix; the two then just
  // differ.
  auto begins = [](std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
  };

  if (!s.work_dir.empty()) {
    // The closing backslash keeps "C:\WORK" from matching a specification such as "C:\WORKS\*.*".
    const std::string prefix = s.work_dir + "\\";
    for (const FileSpec& entry : s.file_specs) {
      if (!begins(entry.spec, prefix)) continue;
      // The work file carries the name file's name with ".WRK". One exclusion serves all the
      // specifications, so the loop ends at the first that lies below the work directory.
      s.filename_exclude.push_back(name_of(s.name_file).first + ".WRK");
      break;
    }
  }

  // The index files in the directory LISTWARD runs in are not files of an area. In the root the
  // directory part is "C:\" itself, not "C:\\".
  std::string here = std::string(1, run.current_drive) + ":\\" + run.current_directory;
  if (!run.current_directory.empty()) here += '\\';
  for (const FileSpec& entry : s.file_specs) {
    if (!begins(entry.spec, here)) continue;
    const auto [name, name_ext] = name_of(s.name_file);
    const auto [location, location_ext] = name_of(s.location_file);
    const auto [tab, tab_ext] = name_of(s.tab_file);
    // With the default names these are FIDX.DEF, FIDX.WRK, LIDX.DEF, LIDX.BAK, FIDXT.DEF and
    // FIDXT.BAK.
    for (std::string excluded : {name + name_ext, name + ".WRK", location + location_ext,
                                 location + ".BAK", tab + tab_ext, tab + ".BAK"})
      s.filename_exclude.push_back(std::move(excluded));
    break;
  }

  RefuseUnreadableOfflineDays(run);
}

// Changes no setting. Nearly every value goes out twice, to the screen through EchoLine and to the
// log through LogSetting, so a new setting needs both calls.
void ShowSettings(RunState& run) {
  const Settings& s = run.settings;
  // The FMS settings further down are shown only when there is a current list to apply them to.
  const bool list = !run.current_list.empty();
  const std::string n = std::to_string(s.file_specs.size());

  EchoLine(run, "Configuration File Used ", s.config_file);
  LogSetting(run, "Configuration File: " + s.config_file);
  // The log's own name is shown on the screen only.
  if (!s.log_file.empty()) EchoLine(run, "LogFile ", s.log_file);
  EchoLine(run, "QDX Style FFS ", OnOffText(s.make_qdx));
  LogSetting(run, "QDX Style FFS " + std::string(OnOffText(s.make_qdx)));
  EchoLine(run, "Name of FFS Name File ", s.name_file);
  LogSetting(run, "Name File: " + s.name_file);
  EchoLine(run, "Name of FFS List File ", s.location_file);
  LogSetting(run, "Location File: " + s.location_file);
  EchoLine(run, "Name of FFS Tab File ", s.tab_file);
  LogSetting(run, "Tab File: " + s.tab_file);
  EchoLine(run, "# of DOS Directories to Process ", n);
  LogSetting(run, "# of DOS Directories to Process: " + n);
  const std::string lists = std::to_string(s.file_dirs.size());
  EchoLine(run, "# of File Lists to Process ", lists);
  LogSetting(run, "# of File Lists to Process: " + lists);
  if (!s.fms_dupe_path.empty()) {
    EchoLine(run, "Duplicate FFS files will be moved to ", s.fms_dupe_path);
    LogSetting(run, "Duplicate FFS files will be moved to: " + s.fms_dupe_path);
  }
  if (s.delete_duplicates) {
    EchoLine(run, "Duplicate FFS files will be deleted ", "On");
    LogSetting(run, "Duplicate FFS files will be deleted");
  }
  if (list) {
    EchoLine(run, "FMS File to Process ", run.current_list);
    LogSetting(run, "FMS File to Process: " + run.current_list);
  }
  // A single list has already been named above; the count is worth a row only from two on.
  if (s.fms_files.size() >= 2) {
    const std::string count = std::to_string(s.fms_files.size());
    EchoLine(run, "# of FMS Directory Files to Process ", count);
    LogSetting(run, "# of FMS Directory Files to Process: " + count);
  }
  if (list) {
    // An empty format is shown as "DATE", but the setting itself stays empty.
    const std::string format = s.fms_format.empty() ? "DATE" : s.fms_format;
    EchoLine(run, "FMS File Format ", format);
    LogSetting(run, "FMS File Format: " + format);
    if (!s.fms_alpha.empty()) {
      EchoLine(run, "Alphabetical Listing to Process ", s.fms_alpha);
      LogSetting(run, "Alphabetical Listing to Porcess: " + s.fms_alpha);
    }
    // An empty label means that entries without a file are dropped, so the echo says so rather
    // than showing an empty value.
    if (!s.fms_missing.empty()) {
      EchoLine(run, "Missing FMS File Entries will be Labeled  ", s.fms_missing);
      LogSetting(run, "Missing FMS File Entries will be Labeled: " + s.fms_missing);
    } else {
      EchoLine(run, "Missing FMS File Entries will be ", "Deleted");
      LogSetting(run, "Missing FMS File Entries will be Deleted");
    }
    if (s.file_id_flag) {
      EchoLine(run, "Look for FILE_ID.DIZ for Extended Descriptions ", "On");
      LogSetting(run, "Look for FILE_ID.DIZ for Extended Descriptions");
    }
    if (s.gif) {
      EchoLine(run, "Import GIF Dimensions for Main Descriptions ", "On");
      LogSetting(run, "Import GIF Dimensions for Main Descriptions");
    }
    EchoLine(run, "Unknown FMS Files Category Code is ", s.fms_cat_code);
    LogSetting(run, "Unknown FMS Files Category Code: " + s.fms_cat_code);
    const std::string desc = std::to_string(s.fms_desc_len);
    EchoLine(run, "FMS Description Length will be set to ", desc);
    LogSetting(run, "FMS Description Length will be set to: " + desc);
    // Extra fields are mentioned only when there are some; the default of 0 gives no row.
    if (s.fms_extra >= 1) {
      const std::string extra = std::to_string(s.fms_extra);
      EchoLine(run, "Extra FMS Field(s) set to ", extra);
      LogSetting(run, "Extra FMS Field(s) set to: " + extra);
    }
    const std::string cat = std::to_string(s.fms_cat_len);
    EchoLine(run, "FMS Category Length set to ", cat);
    LogSetting(run, "FMS Category Length set to: " + cat);
  }
  PrintBlankLines(run.console, 1);
}

}  // namespace listward
