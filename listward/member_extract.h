// An archive's FILEID member, extracted by the configured extractor into a private directory:
// one that LISTWARD makes for the run (in WORKDIR, else the system temp directory) under a name
// no other run can hold at the same time, empties of whatever the extractor left in it once the
// member is read, and removes at the end (or when it cannot be emptied, making another for the
// next archive). So no member one archive left behind is ever read as another's, and the
// sysop's own directories are never written: a FILE_ID.DIZ of theirs stays where it is.
//
// The extractor is started with an argument list (its configured words, the archive's full
// name, the member's name), never through a shell, with its output to NUL; it runs in the
// private directory, which is its current directory while LISTWARD's stays as it was; the names
// the call hands over are made full names first.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace listward {

struct RunState;

// The most of a member that is read: a FILE_ID.DIZ holds a few hundred bytes.
inline constexpr std::size_t kMaxMemberBytes = 64 * 1024;

// Whether a name may be handed to the extractor as the member to write: a valid 8.3 name (no
// "\", "/" or ":", no wildcard) that is not a DOS device.
bool IsMemberName(std::string_view name);

class MemberExtractor {
 public:
  explicit MemberExtractor(RunState& run);
  ~MemberExtractor();
  MemberExtractor(const MemberExtractor&) = delete;
  MemberExtractor& operator=(const MemberExtractor&) = delete;

  // Runs `extractor` (a command word with its options, as ZIPCOMMAND gives it) on `archive`
  // for `member` and returns the member's bytes (at most kMaxMemberBytes); none when the member
  // name is not one to hand over, the private directory cannot be made, the extractor did not
  // run, or it did not write the member as a regular file (a symbolic link is never followed).
  std::optional<std::string> Extract(std::string_view extractor, const std::string& archive,
                                     const std::string& member);

  // Removes the private directory and what the extractor left in it.
  void Remove();

 private:
  bool Ready();
  std::string MakeDirectory();
  void RemoveStaleDirectories();
  // Empties the private directory for the next archive; one that cannot be emptied goes.
  void Empty();
  bool RemoveFilesByHost(const std::filesystem::path& host);
  bool RemoveTree(const std::string& directory, int depth);
  bool RemoveContents(const std::string& directory, int depth);

  RunState& run_;
  std::string base_;       // where private directories are made, full DOS name ending in "\"
  std::string directory_;  // the private directory, kept empty between archives
  bool unusable_ = false;  // none can be made: no member is extracted this list
  std::set<std::string> refused_;  // extractors already reported as not run
};

}  // namespace listward
