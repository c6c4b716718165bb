// SUMMALOG's run: the settings, the category table, the totals and the outside programs found,
// held for the whole run and handed to each step.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "dirscreen/screen.h"
#include "platform/machine.h"
#include "summalog/categories.h"
#include "summalog/config.h"
#include "summalog/pass.h"

namespace summalog {

// Exit codes: 0 the list (and archive) were written; kStopExitCode a stop before anything was
// written (configuration, input files, file names, outside programs); kFailureExitCode a step
// that failed once the run was under way (the sort, the archive, a file operation).
inline constexpr int kStopExitCode = 1;
inline constexpr int kFailureExitCode = 2;

// A stop with its one-line message: shown in colour 7 with the bell, and the exit code.
class Stop : public std::runtime_error {
 public:
  Stop(std::string message, int code) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

struct RunState {
  explicit RunState(platform::Machine& m) : machine(m), screen(m.console()) {}

  platform::Machine& machine;
  dirscreen::Screen screen;
  std::string configuration;  // the configuration file's name
  Settings settings;
  std::vector<Category> table;
  PassTotals totals;
  std::string work_file;  // work directory + "SUMMALOG.TMP"
  std::string qsort;      // the full names FindInPath gave
  std::string pkzip;
  int sorting_row = 0;    // the screen row of the " Sorting Output file " line (from 1)
};

}  // namespace summalog
