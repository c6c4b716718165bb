// Which FILESPEC entry rules a file of the previous index for offline moving: the first entry,
// in table order, whose directory is the file's directory and whose name pattern the file's
// name matches. The file's location number names only its directory, never an entry: entries
// and location records are numbered apart (a file list, a keep-mode location file or a changed
// FILESPEC order all part the two numberings).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "listward/config.h"

namespace platform::dos { class Dos; }

namespace listward {

// An 8.3 name or search pattern as a directory entry holds it: 8 characters of name and 3 of
// extension, blank-filled, upper-case; in a pattern "?" stands for any character.
using NameTemplate = std::array<char, 11>;

// The template of a pattern's name and extension parts (without the dot): "*" fills the rest
// of its part with "?", a part is cut at 8 or 3 characters.
NameTemplate PatternTemplate(std::string_view name, std::string_view extension);
// The template of a file name ("README.TXT").
NameTemplate NameTemplateOf(std::string_view file_name);
// DOS wildcard rules: "?" matches any character, the blank padding included, so "*.*" also
// matches a name without an extension and "?" at the end of a part matches no character.
bool TemplateMatches(const NameTemplate& pattern, const NameTemplate& name);

// A directory as DOS names it in full (upper-case, "." and ".." resolved), with its trailing
// "\": the form in which two spellings of one directory compare equal.
std::string CanonicalDirectory(const platform::dos::Dos& dos, std::string_view directory);

// Whether a name names a file of its directory: no wildcard (it would reach other files) and no
// path part (another directory), not "." or "..".
bool PlainFileName(std::string_view name);

// Whether a days text can be read as a number of days: it begins with a digit. Any other text
// ("X", "-5", "") would count as 0 days, and 0 days move every file added before today.
bool OfflineDaysReadable(std::string_view days);

class OfflineRules {
 public:
  // `locations`: the previous location file's directories, record 1 first.
  OfflineRules(const platform::dos::Dos& dos, const std::vector<FileSpec>& specs,
               const std::vector<std::string>& locations);

  // The directory (as the location record holds it) of a location number, or nullptr when
  // the number names no record or an empty one: such a file has no directory to move from.
  const std::string* Directory(int location) const;

  // The entry ruling a file, or nullptr when the file has no directory, when its name is not a
  // plain file name, when no entry covers it, or when the first entry that covers it moves
  // nothing offline.
  const FileSpec* EntryFor(int location, std::string_view file_name) const;

 private:
  struct Candidate {
    NameTemplate pattern;
    const FileSpec* spec;
  };
  std::vector<std::string> locations_;
  // The entries of each directory, in table order, and those of each location (nullptr: none).
  std::unordered_map<std::string, std::vector<Candidate>> by_directory_;
  std::vector<const std::vector<Candidate>*> by_location_;
};

}  // namespace listward
