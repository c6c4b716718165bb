/*
 * Converts between file bytes and records. Both Next overloads only list pointers to their fields
 * in file order; Items then fills them from the one reader_, so each call goes on where the last
 * one stopped.
 */
#include "conference/conference_line.h"

namespace conference {

bool ConferenceRecord::empty() const {
  for (const std::string& f : fields)
    if (!f.empty()) return false;
  return true;
}

// Nothing is quoted or checked here: a field holding "A,B" would read back as two items.
std::string ConferenceRecord::Line() const {
  std::string line;
  for (int i = 0; i < kFieldCount; ++i) {
    if (i > 0) line += ',';
    line += fields[static_cast<std::size_t>(i)];
  }
  return line;
}

platform::ItemOptions ConferenceItemOptions() {
  platform::ItemOptions options;
  options.keep_trailing_blanks = true;
  options.dropped = "\t";
  // As long as a BASIC string may be: no field is cut on its way through the table.
  options.max_length = 32767;
  return options;
}

ConferenceReader::ConferenceReader(std::string_view bytes) : reader_(bytes, ConferenceItemOptions()) {}

ReadResult ConferenceReader::Items(std::string* const* items, int count) {
  for (int i = 0; i < count; ++i) {
    if (!reader_.NextText(*items[i])) {
      // Callers reuse one record, so items not reached are cleared: with two of four read, the
      // last two end up empty instead of keeping the previous record's text.
      for (int j = i; j < count; ++j) items[j]->clear();
      return i == 0 ? ReadResult::kEnd : ReadResult::kPartial;
    }
  }
  return ReadResult::kRecord;
}

ReadResult ConferenceReader::Next(ConferenceRecord& record) {
  std::string* items[kFieldCount];
  for (int i = 0; i < kFieldCount; ++i) items[i] = &record.fields[static_cast<std::size_t>(i)];
  return Items(items, kFieldCount);
}

ReadResult ConferenceReader::Next(ConferenceNumberRecord& record) {
  std::string* items[] = {&record.number, &record.users_file, &record.message_file, &record.description};
  return Items(items, 4);
}

}  // namespace conference
