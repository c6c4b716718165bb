#include "listward/scan.h"

#include <algorithm>

#include "listward/common.h"
#include "listward/run.h"

namespace listward {

namespace {
constexpr int kDirectoryAttribute = 0x10;
constexpr int kNoMoreFiles = 18;
}  // namespace

void AddFileSpec(RunState& run, std::string value) {
  Settings& s = run.settings;
  FileSpec entry;
  std::string offline;
  const bool walk = value.find("/S") != std::string::npos;
  if (walk) {
    const std::size_t at = value.find("/S");
    entry.spec = Trimmed(std::string_view(value).substr(0, at));
    const std::string_view behind = std::string_view(value).substr(at + 2);
    if (const std::size_t blank = behind.find(' '); blank != std::string_view::npos)
      offline = Trimmed(behind.substr(blank + 1));
  } else if (const std::size_t blank = value.find(' '); blank != std::string::npos) {
    entry.spec = Trimmed(std::string_view(value).substr(0, blank));
    offline = Trimmed(std::string_view(value).substr(blank + 1));
  } else {
    entry.spec = value;
  }

  if (!offline.empty()) {
    s.offline_moving = true;
    if (const std::size_t blank = offline.find(' '); blank != std::string::npos) {
      entry.offline_dir = Trimmed(std::string_view(offline).substr(0, blank));
      entry.days = Trimmed(std::string_view(offline).substr(blank + 1));
    } else {
      entry.offline_dir = offline;
    }
    if (entry.days.empty()) entry.offline_dir.clear();
    if (!entry.offline_dir.empty() && entry.offline_dir.back() != '\\') entry.offline_dir += '\\';
  }

  const int found = run.services.DirFindFirst(entry.spec, kDirectoryAttribute);
  if (found != 0 && found != kNoMoreFiles) return;
  if (std::find(s.directory_exclude.begin(), s.directory_exclude.end(), entry.spec) !=
      s.directory_exclude.end())
    return;
  const std::string spec = entry.spec;
  s.file_specs.push_back(std::move(entry));
  if (walk) WalkSubdirectories(run, spec);
}

// The sub-directory walk belongs to the scan of the FFS index; until it is built, "/S" scans
// the named directory alone.
void WalkSubdirectories(RunState&, const std::string&) {}

// The FILESPEC scan: until it is built, each entry is polled for ESC and finds nothing.
void ScanFileSpecs(RunState& run) {
  for (std::size_t i = 0; i < run.settings.file_specs.size(); ++i) PollAbortKey(run);
}

// The FILEDIR scan: until it is built, each list is polled for ESC and gives no names.
void ScanFileLists(RunState& run) {
  for (std::size_t i = 0; i < run.settings.file_dirs.size(); ++i) PollAbortKey(run);
}

}  // namespace listward
