// SUMMALOG's run from start-up to its end.
#include <string>
#include <vector>

#include "platform/board_lock.h"
#include "platform/console/backend.h"
#include "platform/dos/file.h"
#include "summalog/archive.h"
#include "summalog/checks.h"
#include "summalog/console_lines.h"
#include "summalog/list.h"
#include "summalog/summalog.h"
#include "summalog/texts.h"

namespace summalog {

namespace dos = platform::dos;

namespace {

std::string YesNo(bool on) { return on ? "YES" : "NO"; }

// The work file goes whatever way the run ends.
class WorkFileGuard {
 public:
  explicit WorkFileGuard(RunState& run) : run_(run) {}
  ~WorkFileGuard() {
    // The name is read when the guard is destroyed, not when it is made, so the RunState must
    // outlive the guard. The result of the delete is ignored.
    if (!run_.work_file.empty()) run_.machine.dos().Delete(run_.work_file);
  }
  WorkFileGuard(const WorkFileGuard&) = delete;
  WorkFileGuard& operator=(const WorkFileGuard&) = delete;

 private:
  RunState& run_;
};

// Shows the settings as they stand after the configuration is read. Header and directory files get
// a line only when named, and the archive's details only when zipping is on.
void ShowSettings(RunState& run) {
  platform::console::Console& c = run.machine.console();
  const Settings& s = run.settings;
  SettingsLine(c, " Work Directory ", s.work_dir);
  SettingsLine(c, " Directory Of Categories ", s.category_file);
  SettingsLine(c, " Master List of Files ", s.fms_list);
  SettingsLine(c, " Description Length ", std::to_string(s.fms_len));
  SettingsLine(c, " Add Times File list ", YesNo(s.has_count()));
  SettingsLine(c, " Sort order of file list ", s.date_sort ? "Date" : "Alpha");
  if (!s.header_file.empty()) SettingsLine(c, " Header File ", s.header_file);
  if (!s.directory_file.empty()) SettingsLine(c, " File to place after header ", s.directory_file);
  SettingsLine(c, " OutPut File ", s.output_file);
  SettingsLine(c, " Zip OutPut File ", YesNo(s.zip));
  if (s.zip) {
    SettingsLine(c, " Zipped OutPut File Name ", s.zip_name);
    SettingsLine(c, " Kill OutPut File after Zipping ", YesNo(s.kill_output));
    SettingsLine(c, " File to include in final ZIP ", s.include_in_zip.empty() ? "None" : s.include_in_zip);
  }
  SettingsLine(c, " Add in files listed as OffLine ", YesNo(s.offline));
}

// The names the run writes may not name what it reads, nor each other: a list written over its
// own FMS list, or an archive over the list it packs, would destroy what the host keeps.
void CheckOutputNames(RunState& run) {
  const Settings& s = run.settings;
  dos::Dos& d = run.machine.dos();
  // The output names must be known to be non-empty before the comparisons below, which skip empty
  // names only on the input side.
  if (s.output_file.empty()) throw Stop(" No OUTPUTFILE is set, please correct and re-run", kStopExitCode);
  if (s.zip && s.zip_name.empty()) throw Stop(" No ZIPNAME is set, please correct and re-run", kStopExitCode);
  // Holds a reference to the name, not a copy, so the lists built from it are good only while the
  // run's settings stay in place.
  struct Named {
    const char* key;
    const std::string& name;
  };
  std::vector<Named> inputs = {{"FMSDIR", s.fms_list},         {"CATDIR", s.category_file},
                               {"HEADERFILE", s.header_file},    {"DIRECTORY", s.directory_file},
                               {"configuration", run.configuration}};
  std::vector<Named> outputs = {{"OUTPUTFILE", s.output_file}};
  if (s.zip) {
    outputs.push_back({"ZIPNAME", s.zip_name});
    inputs.push_back({"INCLUDEINZIP", s.include_in_zip});
  }
  // Each output is compared with every input and with the work file. Unset optional inputs, such
  // as a header file, are skipped.
  for (const Named& out : outputs) {
    for (const Named& in : inputs)
      if (!in.name.empty() && d.SameFile(out.name, in.name))
        throw Stop(std::string(" ") + out.key + " names the " + in.key + " file, please correct and re-run",
                   kStopExitCode);
    if (d.SameFile(out.name, run.work_file))
      throw Stop(std::string(" ") + out.key + " names the work file, please correct and re-run", kStopExitCode);
  }
  if (s.zip && d.SameFile(s.output_file, s.zip_name))
    throw Stop(" OUTPUTFILE and ZIPNAME name the same file, please correct and re-run", kStopExitCode);
  // The work file is written over and deleted at the end, so it may not be an input either.
  for (const Named& in : inputs)
    if (!in.name.empty() && d.SameFile(run.work_file, in.name))
      throw Stop(std::string(" WORKDIR's SUMMALOG.TMP is the ") + in.key + " file, please correct and re-run",
                 kStopExitCode);
  // The list and the archive are replaced whole, the work file and the made archive written
  // anew: where any would take the host's access away, nothing is begun.
  std::vector<std::string> written = {s.output_file, run.work_file};
  if (s.zip) {
    written.push_back(s.zip_name);
    written.push_back(TemporaryArchiveName(s.zip_name));
  }
  for (const std::string& name : written)
    if (const std::string refusal = d.ReplaceRefusal(name); !refusal.empty()) throw Stop(" " + refusal, kStopExitCode);
}

// The files the run writes: the list, its work file and the archive (made beside itself).
platform::BoardLocks TakeLocks(RunState& run) {
  // The returned object stands for the locks, so the caller has to keep it for as long as it
  // writes these files.
  const Settings& s = run.settings;
  std::vector<platform::BoardTarget> targets = {{s.output_file}, {run.work_file}};
  if (s.zip) targets.push_back({s.zip_name});
  return platform::BoardLocks::Take(run.machine, "SUMMALOG", targets);
}

void FindPrograms(RunState& run) {
  std::string qsort = "QSORT.EXE";
  run.qsort = FindInPath(run.machine, qsort);
  // The search counts as a success only when the name it gave back contains the program's file
  // name.
  if (run.qsort.find(qsort) == std::string::npos)
    throw Stop("QSORT Not found in your path, please correct and re-run", kStopExitCode);
  // Without zipping, PKZIP is not required and run.pkzip stays empty.
  if (!run.settings.zip) return;
  std::string pkzip = "PKZIP.EXE";
  run.pkzip = FindInPath(run.machine, pkzip);
  if (run.pkzip.find(pkzip) == std::string::npos)
    throw Stop("PKZIP Not found in your path, please correct and re-run", kStopExitCode);
}

void ReadCategories(RunState& run) {
  std::string bytes;
  if (const dos::Error e = dos::ReadWholeFile(run.machine.dos(), run.settings.category_file, bytes); e != dos::kOk)
    throw dos::DosFailure("cannot read", run.settings.category_file, e);
  // Fills run.table, which Pass then counts into, so this step has to come first.
  if (!SelectCategories(ReadCategoryRecords(bytes), run.settings, run.table))
    throw Stop(" More than " + std::to_string(kMaxCategories) + " categories to process in " +
                   run.settings.category_file,
               kStopExitCode);
  SettingsLine(run.machine.console(), " Number of Categories to process ", std::to_string(run.table.size()),
               kCounterColour);
}

void Pass(RunState& run) {
  platform::console::Console& c = run.machine.console();
  // The counter stays on one screen line, its figure rewritten (it only grows longer).
  static constexpr std::string_view kLabel = " Total Number of Files ";
  std::int64_t shown = 0;
  const auto show = [&c, &shown](std::int64_t files) {
    // The first figure opens the counter's line and later ones rewrite it, so the first call must
    // come with a count of 1.
    if (files > 1)
      SettingsValueAgain(c, kLabel, std::to_string(files), kCounterColour);
    else
      SettingsLine(c, kLabel, std::to_string(files), kCounterColour);
    shown = files;
  };
  // Where the console draws nowhere no one sees the figures between the first and the last,
  // which leave the screen as every figure in turn would.
  const bool draws = c.backend().draws();
  run.totals = RunPass(run.machine.dos(), run.settings, run.table, run.work_file, [&](std::int64_t files) {
    if (draws || shown == 0) show(files);
  });
  // Shows the last figure if it was held back. With 5 files and a console that does not draw, the
  // callback shows 1 and skips 2 to 5, then this shows 5. With a single file nothing is left to
  // show.
  if (run.totals.files > shown) show(run.totals.files);
  SettingsLine(c, " Total Number of Bytes ", Thousands(run.totals.bytes), kCounterColour);
}

int Run(RunState& run, std::span<const std::string> args) {
  platform::Machine& m = run.machine;
  platform::console::Console& c = m.console();
  dos::Dos& d = m.dos();

  c.Cls();
  std::string tail;
  // Arguments are joined with one blank between them, so a name split over several arguments is
  // read as one.
  for (const std::string& a : args) tail += (tail.empty() ? "" : " ") + a;
  // A reference into the run, so that CheckOutputNames later finds the configuration file among
  // the inputs.
  std::string& config = run.configuration;
  config = TrimUpper(tail);
  if (config.empty()) config = kDefaultConfiguration;
  if (!Exists(d, config))
    throw Stop(" Configuration File " + config + " Wasn't found, Please retry", kStopExitCode);

  c.Cls();
  BannerBox(c);
  Settings& s = run.settings;
  const std::string current = CurrentDirectory(d);
  s.work_dir = current.back() == '\\' ? current : current + "\\";
  std::vector<std::string> lines;
  {
    dos::TextReader reader(d, config);
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
  }
  const std::string today = SystemDate(m.clock().Now());
  std::vector<std::string> warnings;
  // Characters 6 and 7 of the date text are left out, which turns 03-28-1994 into 03-28-94 for
  // DayNumber.
  ReadConfiguration(lines, DayNumber(today.substr(0, 6) + today.substr(8, 2)), s, &warnings);
  ShowSettings(run);
  for (const std::string& warning : warnings) {
    c.Color(14);
    c.PrintLine(" Warning: " + config + " " + warning);
    c.AddExitWarning("SUMMALOG: warning: " + config + " " + warning);
  }

  c.Color(7);
  bool all_found = true;
  std::string missing;
  // Checking goes on after a missing file, so one message can name them all. The category file and
  // the FMS list are checked even when their names are empty; the others only when set.
  const auto check = [&](const std::string& name) {
    bool found = true;
    CheckExists(m, name, found);
    if (found) return;
    all_found = false;
    missing += (missing.empty() ? "" : ", ") + (name.empty() ? std::string("(no name)") : name);
  };
  check(s.category_file);
  check(s.fms_list);
  if (!s.header_file.empty()) check(s.header_file);
  if (!s.directory_file.empty()) check(s.directory_file);
  if (!s.include_in_zip.empty()) check(s.include_in_zip);
  if (!all_found) {
    // This stop returns instead of throwing, so the handler in run adds no message line and no
    // bell.
    c.SetExitMessage("SUMMALOG: Can't find " + missing);
    return kStopExitCode;
  }
  // Must be set before the next two calls, which lock this name and compare it with the others.
  run.work_file = s.work_dir + std::string(kWorkFileName);
  // Declared ahead of the work file guard and so destroyed after it: the work file is deleted
  // before the locks object goes.
  const platform::BoardLocks locks = TakeLocks(run);
  CheckOutputNames(run);
  FindPrograms(run);

  // Made only once CheckOutputNames has passed. Any earlier, a stop because the work file is
  // really the FMS list would delete that list on the way out.
  WorkFileGuard work(run);
  ReadCategories(run);
  Pass(run);
  SortWorkFile(run);
  WriteList(run);
  // Puts the cursor back on the sorting line, so that what follows is printed beneath it.
  c.Locate(run.sorting_row, 1);
  c.PrintLine("");
  // The archive packs the finished list, so it can only be made after WriteList.
  if (s.zip) MakeArchive(run);

  c.Color(7);
  c.PrintLine(BannerText76());
  return 0;
}

}  // namespace

int run(std::span<const std::string> args, platform::Machine& machine) {
  // Lives outside the try block because the guard inside Run still uses it while a Stop unwinds.
  // By the time the handler runs, the work file has been dealt with.
  RunState state(machine);
  try {
    return Run(state, args);
  } catch (const Stop& stop) {
    platform::console::Console& c = machine.console();
    c.Color(7);
    // A stop can come in the middle of a screen line; this ends that line so the message starts in
    // column 1.
    if (c.Pos() != 1) c.PrintLine("");
    c.PrintLine(stop.what());
    c.Beep();
    std::string line = stop.what();
    // Some stop texts begin with a blank for the screen and some do not; without it both read
    // alike after the program's name.
    line.erase(0, line.find_first_not_of(' '));
    c.SetExitMessage("SUMMALOG: " + line);
    return stop.code();
  }
}

}  // namespace summalog
