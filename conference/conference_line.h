// The conference line of the host's conference mail control file (CONFMAIL.DEF, and the
// CONFMAIL.NEW that CONFBLD writes): ten fields joined by single commas, no quotes, CR LF at the
// end. The file carries the fields as they stand; the rules below are what the tools check or
// warn about, never what the reader enforces.
//
//   1 conference number   decimal text; the slot the record is filed under (0-500)
//   2 conference name     at most 7 characters, upper case
//   3 area tag            the echomail area name, no blanks, upper case, may be empty
//   4 cross-post OUT level, 5 cross-post IN level   decimal, at least 1
//   6 cross-post type     "U" public only, "R" public and private
//   7 echo flag           "Y" echomail (the recipient is not looked up), "N" local
//   8 users file          exists, with a "U" just before the dot of its name
//   9 message file        exists, with an "M" just before the dot
//  10 description         at most 30 characters, shown in the generated menus
//
// The file is read as a stream of comma-separated items, ten to a record, as the host's BASIC
// read it: an item ends at a comma or a line end (CR LF, a lone LF or a lone CR), blanks in front
// of it are passed over and those behind it kept, tabs are never taken into it, a leading double
// quote groups it up to its closing quote, and Ctrl-Z ends the file. A line with a comma too few
// or too many therefore shifts every later record; the checking pass runs first for that reason.
//
// Usage:
//   conference::ConferenceReader reader(bytes);
//   conference::ConferenceRecord record;
//   while (reader.Next(record) == conference::ReadResult::kRecord) use(record);
//   out += record.Line() + "\r\n";
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/items.h"

namespace conference {

inline constexpr int kFieldCount = 10;
// The description's length in the table and the generated menus.
inline constexpr std::size_t kDescriptionLength = 30;

// Field positions, from 0.
enum Field : int {
  kNumber = 0,
  kName,
  kAreaTag,
  kOutLevel,
  kInLevel,
  kCrossPostType,
  kEchoFlag,
  kUsersFile,
  kMessageFile,
  kDescription,
};

struct ConferenceRecord {
  std::array<std::string, kFieldCount> fields;

  std::string& operator[](Field f) { return fields[f]; }
  const std::string& operator[](Field f) const { return fields[f]; }
  bool empty() const;  // every field empty

  // The ten fields joined by ",", without a line end.
  std::string Line() const;
  friend bool operator==(const ConferenceRecord&, const ConferenceRecord&) = default;
};

// One record of the conference number file that CONFBLD reads (CONFMAIL.NUM): four items read
// the same way: number, users file, message file, description.
struct ConferenceNumberRecord {
  std::string number;
  std::string users_file;
  std::string message_file;
  std::string description;
  friend bool operator==(const ConferenceNumberRecord&, const ConferenceNumberRecord&) = default;
};

enum class ReadResult {
  kRecord,   // a whole record was read
  kEnd,      // no item was left
  kPartial,  // the file ended inside a record (BASIC's "input past end")
};

// The item reader's options for these files.
platform::ItemOptions ConferenceItemOptions();

// Reads the records of file bytes, which must outlive the reader.
class ConferenceReader {
 public:
  explicit ConferenceReader(std::string_view bytes);
  ReadResult Next(ConferenceRecord& record);
  ReadResult Next(ConferenceNumberRecord& record);

 private:
  ReadResult Items(std::string* const* items, int count);
  platform::ItemReader reader_;
};

}  // namespace conference
