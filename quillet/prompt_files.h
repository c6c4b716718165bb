// The host's prompts in their two files: the prompt text file (ZORV-PC.TXT), which people edit
// and which carries comment lines, and the prompt record file (ZORV-PC.LNG), 130-byte records
// that the host reads by prompt number. Both must hold the same prompts in the same order.
//
// Text file: every line that begins with "~" (a shown comment) or ";" (a hidden one) is a
// comment line; every other line, the empty one included, is a prompt line, numbered from 1 in
// file order. The comment lines before a prompt line belong to it. Ctrl-Z ends the text.
//
// Record file: record k is prompt k, its text padded with blanks to 128 characters, then CR LF.
// A partial last record counts as a record.
//
// Both files are only ever replaced whole: the record file is built beside itself and renamed
// into place when complete, and the text file is rewritten the same way, so the host always
// finds the old file or the new one, never a part.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/file.h"
#include "quillet/locks.h"
#include "quillet/video.h"

namespace quillet {

// A start-up or build step that ends the run with one line (shown, then on stderr).
struct Stop {
  std::string message;
};

// Prompt numbers are 16-bit integers.
inline constexpr int kMaxPrompts = 32767;

struct PromptRecord {
  static constexpr std::size_t kTextLength = 128;
  static constexpr std::size_t kEndLength = 2;
  static constexpr std::size_t kSize = kTextLength + kEndLength;

  std::array<char, kTextLength> text;
  std::array<char, kEndLength> end{'\r', '\n'};

  PromptRecord() { text.fill(' '); }
  // A record from its stored bytes; what a partial record lacks reads as blanks and CR LF.
  static PromptRecord Read(std::string_view bytes);
  std::string Write() const;

  std::string_view Text() const { return {text.data(), text.size()}; }
  // The text padded with blanks (or cut) to 128 characters.
  void SetText(std::string_view prompt);
};
static_assert(sizeof(PromptRecord) == PromptRecord::kSize);

// The record file open for reading and writing records by number (from 1).
class PromptRecordFile {
 public:
  // Opens the file (closing what was open) and counts it: length / 130, plus 1 for a partial
  // last record. Deny-none sharing when SHARE is installed, else compatibility mode. Throws
  // platform::dos::DosFailure when the file cannot be opened.
  void OpenPromptRecords(platform::dos::Dos& dos, std::string_view name, bool share);
  void ReopenPromptRecords(platform::dos::Dos& dos, std::string_view name, bool share);
  void Close() { file_.Close(); }
  bool is_open() const { return file_.is_open(); }

  std::uint32_t count() const { return count_; }
  // The length of the last record: the partial record's bytes, or 130.
  int last_length() const { return last_length_; }

  PromptRecord Read(int number);
  void Write(int number, const PromptRecord& record);
  // DOS record locks on the record's 130 bytes, (n - 1) x 130 to n x 130 - 1, taken through
  // `locks`; 0 or the DOS error (33 when another holds them).
  platform::dos::Error Lock(int number, LockServices& locks);
  platform::dos::Error Unlock(int number, LockServices& locks);

 private:
  platform::dos::File file_;
  std::uint32_t count_ = 0;
  int last_length_ = static_cast<int>(PromptRecord::kSize);
};

// The prompts and comments of the text file, as loaded, with what the run saved since.
struct PromptStore {
  std::vector<std::string> prompts;   // [1..n]; [0] stays empty
  std::vector<std::string> comments;  // [1..n]: the prompt's comment lines, each with CR LF
  // Comment lines after the last prompt line, each with CR LF: written after it again.
  std::string trailing_comments;
  bool modified = false;  // a prompt was saved: the text file is rewritten at the end
  // The text file's bytes as this run last read or wrote them: they tell whether another
  // writer changed the file since.
  std::string text_as_read;
  // Every prompt saved in this run, by number: the text the load read, and the text this run
  // last wrote into the text file for it (the text read until then).
  struct Saved {
    std::string as_read;
    std::string written;
  };
  std::map<int, Saved> saved;

  int count() const { return prompts.empty() ? 0 : static_cast<int>(prompts.size()) - 1; }
  // A saved prompt: its text without trailing blanks, and the run marked as modified.
  void Save(int number, std::string_view text);
};

// The progress window of the build, the load and the rewrite: interior rows 10-12, columns
// 4-77, a bar of 72 cells on row 11 (columns 5-76) drawn in a dim colour and filled in a bright
// one, cell by cell at the cursor.
class ProgressWindow {
 public:
  static constexpr int kCells = 72;

  ProgressWindow(Video& video, std::string title, int dim, int bright);
  // For the bar of a file read line by line: its length in bytes.
  void BeginFile(std::uint64_t length);
  // A line (without its line end) was read.
  void Advance(std::size_t line_length);
  // After the last line: cells up to column 71.
  void CompleteRead();
  // One cell more, when fewer than 72 stand (the rewrite's steps).
  void Step();
  // The cells still missing of 72.
  void Fill();
  int cells() const { return cells_; }

 private:
  void WriteCell();

  Video& video_;
  std::int64_t quantum_ = 0;
  std::int64_t counter_ = 0;
  int cells_ = 0;
};

// Draws the main screen and the " Creating " window, then builds the record file from the text
// file beside its place and renames it in when complete. A line longer than 128 characters
// (comment lines included) stops the build with "ERROR!  Line n Exceeds 128 characters!" (n
// the number of the prompt it would be), and so do more prompts than 32767; a stopped build
// leaves the old record file, or none where there was none.
std::optional<Stop> CreatePromptRecords(Video& video, platform::dos::Dos& dos, std::string_view text_file,
                                        std::string_view record_file);

// Whether the text file can hold the prompt as one prompt line: a line that begins with "~" or
// ";" is a comment, a line end splits it, and a Ctrl-Z ends the text.
bool FitsOnePromptLine(std::string_view prompt);

// Whether the text file holds at least one prompt line.
bool HasPromptLine(platform::dos::Dos& dos, std::string_view text_file);

// Loads the prompts and comments of the text file for a record count of n, in the " Loading "
// window. `read` is the number of prompt lines the file held.
PromptStore LoadPrompts(Video& video, platform::dos::Dos& dos, std::string_view text_file, int count,
                        int& read);

// Puts the prompts saved in this run into the text file: for each prompt its comment lines and
// its line, then the trailing comment lines; written beside the file and renamed over it, so a
// failure leaves the old file whole. The file as this run last read or wrote it is rewritten
// with the saved prompts in it. Where another writer changed it since, its file is the base:
// each saved prompt goes into the prompt line of its number only where that line still holds
// the text the load read or the one this run wrote there (so an edit of that prompt, a line
// removed or lines moved are kept as the other writer left them), and the file is rewritten only when a saved prompt
// goes in. The result: the saved prompts the text file does not hold, which stand in the
// record file only (empty when the two files agree on every saved prompt). `progress` takes a
// cell for every step of the rewrite.
std::vector<int> WriteSavedPrompts(platform::dos::Dos& dos, std::string_view text_file, PromptStore& store,
                                   ProgressWindow* progress = nullptr);

// WriteSavedPrompts in the " Saving " window, its bar filled at the end.
std::vector<int> RewriteTextFile(Video& video, platform::dos::Dos& dos, std::string_view text_file,
                                 PromptStore& store);

}  // namespace quillet
