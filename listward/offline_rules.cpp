/*
 * Decides which configuration entry, if any, governs moving a listed file offline. The constructor
 * groups the entries by canonical directory and resolves each location to its directory's
 * candidates, so EntryFor only has to index by location and compare 11-character templates. The
 * entries are held by pointer: the vector given to the constructor must outlive the object and
 * must not be resized or reordered meanwhile.
 */
#include "listward/offline_rules.h"

#include "listward/common.h"
#include "platform/dos/dos.h"

namespace listward {

namespace {

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void FillPart(std::string_view text, char* part, std::size_t width, bool wildcards) {
  for (std::size_t i = 0; i < width; ++i) part[i] = ' ';
  for (std::size_t i = 0; i < width && i < text.size(); ++i) {
    if (wildcards && text[i] == '*') {
      for (std::size_t j = i; j < width; ++j) part[j] = '?';
      return;
    }
    part[i] = UpperChar(text[i]);
  }
}

}  // namespace

NameTemplate PatternTemplate(std::string_view name, std::string_view extension) {
  NameTemplate t;
  FillPart(name, t.data(), 8, true);
  FillPart(extension, t.data() + 8, 3, true);
  return t;
}

NameTemplate NameTemplateOf(std::string_view file_name) {
  const std::size_t dot = file_name.find('.');
  NameTemplate t;
  FillPart(file_name.substr(0, dot), t.data(), 8, false);
  // Without the npos test, npos + 1 would wrap to 0 and "README" would get the extension "REA"
  // instead of blanks.
  FillPart(dot == std::string_view::npos ? std::string_view{} : file_name.substr(dot + 1), t.data() + 8, 3,
           false);
  return t;
}

bool TemplateMatches(const NameTemplate& pattern, const NameTemplate& name) {
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

std::string CanonicalDirectory(const platform::dos::Dos& dos, std::string_view directory) {
  std::string path(directory);
  // "C:\" is the root; "C:" alone would be the drive's current directory.
  while (path.size() > 1 && path.back() == '\\' && !(path.size() == 3 && path[1] == ':')) path.pop_back();
  std::string full;
  // A path DOS cannot resolve still gets a key, its own text upper-cased, so equal spellings still
  // meet.
  if (path.empty() || dos.FullName(path, full) != platform::dos::kOk) full = Upper(path);
  if (full.empty() || full.back() != '\\') full += '\\';
  return full;
}

bool PlainFileName(std::string_view name) {
  return !name.empty() && name.find_first_of("*?\\/:") == std::string_view::npos && name != "." && name != "..";
}

bool OfflineDaysReadable(std::string_view days) { return !days.empty() && days[0] >= '0' && days[0] <= '9'; }

OfflineRules::OfflineRules(const platform::dos::Dos& dos, const std::vector<FileSpec>& specs,
                           const std::vector<std::string>& locations)
    : locations_(locations) {
  for (const FileSpec& spec : specs) {
    // The directory the scan files this entry's files under, and its name pattern.
    std::string path = spec.spec;
    std::string directory, name, extension;
    SplitPath(path, directory, name, extension, true);
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    by_directory_[CanonicalDirectory(dos, directory)].push_back({PatternTemplate(name, extension), &spec});
  }
  // Pointers to map values survive rehashing, but by_directory_ must be complete by now: a
  // directory added later would not reach its locations.
  by_location_.reserve(locations_.size());
  for (const std::string& directory : locations_) {
    const auto found = directory.empty() ? by_directory_.end() : by_directory_.find(CanonicalDirectory(dos, directory));
    by_location_.push_back(found == by_directory_.end() ? nullptr : &found->second);
  }
}

const std::string* OfflineRules::Directory(int location) const {
  if (location < 1 || location > static_cast<int>(locations_.size())) return nullptr;
  const std::string& directory = locations_[static_cast<std::size_t>(location - 1)];
  return directory.empty() ? nullptr : &directory;
}

const FileSpec* OfflineRules::EntryFor(int location, std::string_view file_name) const {
  if (Directory(location) == nullptr || !PlainFileName(file_name)) return nullptr;
  const std::vector<Candidate>* candidates = by_location_[static_cast<std::size_t>(location - 1)];
  if (candidates == nullptr) return nullptr;
  const NameTemplate name = NameTemplateOf(file_name);
  for (const Candidate& candidate : *candidates) {
    if (!TemplateMatches(candidate.pattern, name)) continue;
    const FileSpec& spec = *candidate.spec;
    // The first match settles it: "*.TXT" without an offline directory, placed before "*.*", keeps
    // OLD.TXT where it is.
    if (spec.offline_dir.empty() || !OfflineDaysReadable(spec.days)) return nullptr;
    return &spec;
  }
  return nullptr;
}

}  // namespace listward
