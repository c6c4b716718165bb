/*
 * Converts a door's upload list into a .DOZ file, one four-line entry at a time. BatchDescMain
 * checks the arguments, picks the list to read, takes the board lock and then passes entries from
 * ReadUploadEntry to WriteDozEntry. UploadList reads one line ahead so that the loop can ask for
 * the end before it starts an entry. The uploader's texts pass through DefuseMacroCodes on their
 * way into an entry, and the output counts only once it is committed.
 */
#include "desctools/batchdsc.h"

#include <stdexcept>

#include "hostfiles/macro_codes.h"
#include "platform/board_lock.h"

namespace batchdsc {

namespace {

namespace dos = platform::dos;

// The host's file name code that opens every DOZ entry.
constexpr std::string_view kEntryOpening = "{FI ";
constexpr std::string_view kEntryClosing = " X";

// The switch has no default, so a compiler can warn when a new kind is not listed; until it is,
// such a kind falls through to false and is defused.
bool IsColourCode(quillet::MacroKind kind) {
  switch (kind) {
    case quillet::MacroKind::kForeground:
    case quillet::MacroKind::kBackground:
    case quillet::MacroKind::kWhiteOn:
    case quillet::MacroKind::kReset:
      return true;
    case quillet::MacroKind::kName:
    case quillet::MacroKind::kFixedText:
      break;
  }
  return false;
}

void ShowUsage(platform::console::Console& console) {
  for (std::string_view line : kUsage) console.PrintLine(line);
}

}  // namespace

bool FileExists(dos::Dos& dos, std::string_view name) {
  if (name.empty()) return false;
  dos::Handle handle = -1;
  if (dos.Open(name, dos::kOpenRead, handle) != dos::kOk) return false;
  dos.Close(handle);
  return true;
}

UploadList::UploadList(dos::Dos& dos, std::string_view name) : reader_(dos, name) {}

// Fetches a line only when none is waiting, so repeated calls lose nothing. Once the end is seen
// it stays, and the reader is not asked again.
bool UploadList::AtEnd() {
  if (!has_next_ && !end_) {
    has_next_ = reader_.ReadLine(next_);
    end_ = !has_next_;
  }
  return end_;
}

std::string UploadList::ReadLine() {
  if (AtEnd()) return {};
  // Marks the waiting line as taken, so that the next AtEnd reads a new one.
  has_next_ = false;
  std::string line = std::move(next_);
  if (line.size() > kMaxLine) line.resize(kMaxLine);
  return line;
}

UploadEntry ReadUploadEntry(UploadList& list) {
  // The unused first line must still be read, or the other three would shift by one. In a list
  // that breaks off early the missing lines come back empty.
  list.ReadLine();
  UploadEntry entry;
  entry.line2 = list.ReadLine();
  entry.line3 = list.ReadLine();
  entry.line4 = list.ReadLine();
  return entry;
}

std::string DefuseMacroCodes(std::string_view text) {
  std::string out(text);
  // A code is a brace and two more characters. Writing i + 2 < size avoids size - 2, which would
  // wrap around for texts shorter than two.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] != '{') continue;
    const int number = quillet::LookupMacro(text[i + 1], text[i + 2]);
    // Only the brace is replaced, so the text keeps its length and the lookups go on reading the
    // unchanged input.
    if (number != 0 && !IsColourCode(quillet::Macro(number).kind)) out[i] = '(';
  }
  return out;
}

std::string DozEntry(const UploadEntry& entry) {
  std::string text(kEntryOpening);
  text += DefuseMacroCodes(entry.line2 + " " + entry.line4);
  text += kEntryClosing;
  text += "\r\n";
  text += DefuseMacroCodes(entry.line3);
  text += "\r\n";
  return text;
}

void WriteDozEntry(dos::ReplaceFile& output, const UploadEntry& entry) { output.Write(DozEntry(entry)); }

int BatchDescMain(std::span<const std::string> args, platform::Machine& machine) {
  dos::Dos& dos = machine.dos();
  // Missing arguments become empty names, which the checks below treat as absent.
  const std::string_view upload_desc_file = args.size() > 0 ? std::string_view(args[0]) : "";
  const std::string_view batch_desc_file = args.size() > 1 ? std::string_view(args[1]) : "";
  const std::string_view doz_file = args.size() > 2 ? std::string_view(args[2]) : "";

  if (!FileExists(dos, upload_desc_file) || doz_file.empty()) {
    ShowUsage(machine.console());
    // When both names are unusable, the .DOZ is the one reported.
    if (doz_file.empty()) throw platform::UsageError("no .DOZ file is named");
    throw platform::UsageError("the upload description file \"" + std::string(upload_desc_file) +
                               "\" is not there");
  }
  // A missing batch list is no error; it selects the single upload instead.
  const bool batch = FileExists(dos, batch_desc_file);
  const std::string_view input = batch ? batch_desc_file : upload_desc_file;
  // Writing the .DOZ over a list it is made from would destroy the door's record of the uploads.
  for (std::string_view list : {upload_desc_file, input}) {
    if (dos.SameFile(doz_file, list))
      throw std::runtime_error("the .DOZ file " + std::string(doz_file) + " is the list " + std::string(list) +
                               ": nothing written");
  }

  // Declared before the output and the list, so the locks are released after both on every way
  // out.
  const platform::BoardLocks locks = platform::BoardLocks::Take(machine, "BATCHDSC", {{std::string(doz_file)}});
  dos::ReplaceFile output(dos, doz_file);
  UploadList list(dos, input);
  // An empty batch list gives a .DOZ without entries, while the single upload below always writes
  // one.
  if (batch) {
    while (!list.AtEnd()) WriteDozEntry(output, ReadUploadEntry(list));
  } else {
    WriteDozEntry(output, ReadUploadEntry(list));
  }
  // Must come last: an exception before this point skips it and leaves the old .DOZ in place.
  output.Commit();
  return 0;
}

}  // namespace batchdsc
