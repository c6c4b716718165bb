// The download count list: lines of a file name, a comma and a count, which TALLYDN and FETCHLST
// write and TALLYUP reads. The same item pairs make FETCHLST's magic name file, so one reader
// serves both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/file.h"
#include "platform/items.h"

namespace tally {

// How both files are read: items end at a comma or a line end, blanks before an item are passed
// over, a leading double quote groups an item up to the next quote, Ctrl-Z ends the text.
platform::ItemOptions PairItemOptions();

// The text the pairs are read from: the bytes up to Ctrl-Z without their empty (or blank) lines,
// so that empty lines between records are passed over, while a comma at a line's end still
// gives the empty item behind it ("A.ZIP," is a record with an empty count).
std::string WithoutEmptyLines(std::string_view bytes);

// Item pairs of a download count list (name, count) or a magic name file (magic name, file
// name), both items as text. The pairs run across line ends, as the items do.
class PairReader {
 public:
  enum class Result {
    kPair,      // both items read
    kEnd,       // no item left
    kUnpaired,  // the last record has its first item only
  };

  explicit PairReader(std::string_view bytes);
  PairReader(const PairReader&) = delete;
  PairReader& operator=(const PairReader&) = delete;
  Result Next(std::string& first, std::string& second);
  // Pairs read so far; the number of the pair Next gave last.
  std::size_t pairs_read() const { return pairs_; }

 private:
  std::string text_;  // read by items_
  platform::ItemReader items_;
  std::size_t pairs_ = 0;
};

// One line of a download count list: name, ",", count, CR LF.
std::string CountRecordLine(std::string_view name, std::string_view count);

// Whether a name written into a download count list reads back as the same one item in its
// place: it holds no comma, no line end and no Ctrl-Z, and does not begin (behind blanks) with a
// double quote. A name that fails would shift every later pair of the list.
bool ReadsBack(std::string_view name);

// A download count list being written: beside its place, renamed into it by Commit (or with
// others by platform::dos::CommitAll on file()); dropped unless committed.
class CountListWriter {
 public:
  CountListWriter(platform::dos::Dos& dos, std::string_view name);
  void Write(std::string_view name, std::string_view count);
  void Commit() { file_.Commit(); }
  platform::dos::ReplaceFile& file() { return file_; }
  std::size_t records() const { return records_; }

 private:
  platform::dos::ReplaceFile file_;
  std::size_t records_ = 0;
};

}  // namespace tally
