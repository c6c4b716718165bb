#include "quillet/prompt_files.h"

#include <algorithm>

#include "quillet/main_screen.h"
#include "quillet/window.h"

namespace quillet {
namespace {

using platform::dos::Error;
using platform::dos::File;

constexpr char kDimCell = '\xB0';     // ░
constexpr char kBrightCell = '\xB2';  // ▓
constexpr int kBarRow = 11;
constexpr int kBarColumn = 5;
// A file's bytes per bar cell: 77 - 4 + 13.
constexpr std::int64_t kBytesPerCellDivisor = 86;
constexpr int kRewriteSteps = 68;

bool IsCommentLine(std::string_view line) { return !line.empty() && (line[0] == '~' || line[0] == ';'); }

std::uint64_t FileLength(platform::dos::Dos& dos, std::string_view name) {
  File file = File::Open(dos, name);
  return file.Size();
}

// The text file's bytes; a failure throws, as every file failure of the run does. With
// `missing`, a file that is not there reads as none, and `missing` says so.
std::string ReadText(platform::dos::Dos& dos, std::string_view text_file, bool* missing = nullptr) {
  std::string bytes;
  const Error e = platform::dos::ReadWholeFile(dos, text_file, bytes);
  if (missing != nullptr) *missing = e == platform::dos::kFileNotFound;
  if (e != platform::dos::kOk && !(missing != nullptr && *missing))
    throw platform::dos::DosFailure("cannot read", std::string(text_file), e);
  return bytes;
}

// The prompts and comments of the text's lines for a prompt count of n: prompt lines after the
// n-th are counted in `prompt_lines` but not kept, and comment lines after the n-th prompt are
// the trailing ones.
PromptStore ParseText(const std::vector<std::string>& lines, std::size_t n, ProgressWindow* progress,
                      std::size_t& prompt_lines) {
  PromptStore store;
  store.prompts.assign(n + 1, std::string());
  store.comments.assign(n + 1, std::string());
  std::size_t i = 1;
  for (const std::string& line : lines) {
    if (progress != nullptr) progress->Advance(line.size());
    if (IsCommentLine(line)) {
      if (i <= n) store.comments[i] += line + "\r\n";
      else store.trailing_comments += line + "\r\n";
    } else {
      if (i <= n) store.prompts[i] = line;
      ++i;
    }
  }
  prompt_lines = i - 1;
  return store;
}

// For each prompt its comment lines and its line, then the trailing comment lines.
std::string TextOf(const PromptStore& store, ProgressWindow* progress) {
  std::string text;
  const int n = store.count();
  const int step = std::max(n / kRewriteSteps, 1);
  for (int k = 1; k <= n; ++k) {
    if (progress != nullptr && k % step == 0) progress->Step();
    text += store.comments[static_cast<std::size_t>(k)];
    text += store.prompts[static_cast<std::size_t>(k)];
    text += "\r\n";
  }
  text += store.trailing_comments;
  return text;
}

// The text to write and the saved prompts it does not hold.
struct Merged {
  PromptStore text;
  std::vector<int> not_held;
  bool changed = false;  // a saved prompt went into the text
};

// The saved prompts of `store` put into the text file as it stands (`base`): each only into the
// prompt line of its number that still holds the text the load read or this run wrote there.
Merged MergeSaved(const std::string& base, const PromptStore& store) {
  const std::vector<std::string> lines = platform::dos::SplitTextLines(base);
  const auto prompt_lines = static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return !IsCommentLine(line); }));
  std::size_t counted = 0;
  Merged merged{ParseText(lines, prompt_lines, nullptr, counted), {}, false};
  for (const auto& [number, known] : store.saved) {
    const auto k = static_cast<std::size_t>(number);
    const std::string& saved = store.prompts[k];
    std::string* line = k <= prompt_lines ? &merged.text.prompts[k] : nullptr;
    if (line != nullptr && (*line == known.as_read || *line == known.written) && *line != saved) {
      *line = saved;
      merged.changed = true;
    } else if (line == nullptr || *line != saved) {
      merged.not_held.push_back(number);
    }  // else the line holds the saved text already: the two files agree on it
  }
  return merged;
}

}  // namespace

// --- PromptRecord.

PromptRecord PromptRecord::Read(std::string_view bytes) {
  PromptRecord record;
  const std::size_t n = std::min(bytes.size(), kSize);
  for (std::size_t i = 0; i < n; ++i) {
    if (i < kTextLength) record.text[i] = bytes[i];
    else record.end[i - kTextLength] = bytes[i];
  }
  return record;
}

std::string PromptRecord::Write() const {
  std::string bytes(text.data(), text.size());
  bytes.append(end.data(), end.size());
  return bytes;
}

void PromptRecord::SetText(std::string_view prompt) {
  text.fill(' ');
  std::copy_n(prompt.begin(), std::min(prompt.size(), kTextLength), text.begin());
}

// --- PromptRecordFile.

void PromptRecordFile::ReopenPromptRecords(platform::dos::Dos& dos, std::string_view name, bool share) {
  file_.Close();
  const std::uint8_t sharing = share ? platform::dos::kShareDenyNone : platform::dos::kShareCompat;
  file_ = File::Open(dos, name, platform::dos::kOpenReadWrite | sharing);
}

void PromptRecordFile::OpenPromptRecords(platform::dos::Dos& dos, std::string_view name, bool share) {
  ReopenPromptRecords(dos, name, share);
  const std::uint32_t length = file_.Size();
  const auto remainder = static_cast<int>(length % PromptRecord::kSize);
  count_ = length / PromptRecord::kSize + (remainder != 0 ? 1 : 0);
  last_length_ = remainder != 0 ? remainder : static_cast<int>(PromptRecord::kSize);
}

PromptRecord PromptRecordFile::Read(int number) {
  file_.Seek(static_cast<std::int64_t>(number - 1) * static_cast<std::int64_t>(PromptRecord::kSize));
  std::array<char, PromptRecord::kSize> buffer{};
  const std::size_t got = file_.Read(buffer.data(), buffer.size());
  return PromptRecord::Read(std::string_view(buffer.data(), got));
}

void PromptRecordFile::Write(int number, const PromptRecord& record) {
  file_.Seek(static_cast<std::int64_t>(number - 1) * static_cast<std::int64_t>(PromptRecord::kSize));
  file_.Write(record.Write());
}

Error PromptRecordFile::Lock(int number, LockServices& locks) {
  return locks.LockRegion(file_.handle(), static_cast<std::uint32_t>(number - 1) * PromptRecord::kSize,
                          PromptRecord::kSize);
}

Error PromptRecordFile::Unlock(int number, LockServices& locks) {
  return locks.UnlockRegion(file_.handle(), static_cast<std::uint32_t>(number - 1) * PromptRecord::kSize,
                            PromptRecord::kSize);
}

// --- PromptStore.

void PromptStore::Save(int number, std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  std::string& prompt = prompts[static_cast<std::size_t>(number)];
  saved.try_emplace(number, Saved{prompt, prompt});  // the first save keeps the text as read
  prompt = std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
  modified = true;
}

// --- ProgressWindow.

ProgressWindow::ProgressWindow(Video& video, std::string title, int dim, int bright) : video_(video) {
  Window w;
  w.top = 10;
  w.left = 4;
  w.bottom = 12;
  w.right = 77;
  w.style = kDoubleFrame;
  w.foreground = 14;
  w.background = 0;
  w.title_colour = 15;
  w.title = std::move(title);
  w.page = 0;
  w.no_wait = -1;
  DrawWindow(video, w);
  platform::console::Console& console = video.console();
  console.Color(dim, 0);
  console.Locate(kBarRow, kBarColumn);
  console.Print(std::string(kCells, kDimCell));
  console.Locate(kBarRow, kBarColumn);
  console.Color(bright, 0);
}

void ProgressWindow::WriteCell() {
  video_.console().Print(std::string(1, kBrightCell));
  ++cells_;
}

void ProgressWindow::BeginFile(std::uint64_t length) {
  quantum_ = static_cast<std::int64_t>(length / kBytesPerCellDivisor);
  counter_ = 0;
}

void ProgressWindow::Advance(std::size_t line_length) {
  counter_ += static_cast<std::int64_t>(line_length);
  if (counter_ < quantum_) return;
  if (video_.console().Pos() < 77) WriteCell();
  counter_ = quantum_ - counter_;
}

void ProgressWindow::CompleteRead() {
  while (video_.console().Pos() < 72) WriteCell();
}

void ProgressWindow::Step() {
  if (cells_ < kCells) WriteCell();
}

void ProgressWindow::Fill() {
  while (cells_ < kCells) WriteCell();
}

// --- The build, the load and the rewrite.

std::optional<Stop> CreatePromptRecords(Video& video, platform::dos::Dos& dos, std::string_view text_file,
                                        std::string_view record_file) {
  DrawMainScreen(video);
  ProgressWindow progress(video, " Creating " + std::string(record_file) + "... ", 3, 11);
  progress.BeginFile(FileLength(dos, text_file));

  platform::dos::TextReader reader(dos, text_file);
  platform::dos::ReplaceFile records(dos, record_file);
  platform::console::Console& console = video.console();
  PromptRecord record;
  int prompts = 0;
  std::string line;
  while (reader.ReadLine(line)) {
    progress.Advance(line.size());
    std::string failure;
    if (line.size() > PromptRecord::kTextLength) {
      failure = "ERROR!  Line " + std::to_string(prompts + 1) + " Exceeds 128 characters!";
    } else if (!IsCommentLine(line) && prompts == kMaxPrompts) {
      failure = "ERROR!  More than " + std::to_string(kMaxPrompts) + " prompts!";
    }
    if (!failure.empty()) {
      // The record file stays as it was: the replacement is dropped unrenamed.
      console.PrintLine("");
      console.PrintLine("");
      console.Color(15, 4);
      console.Print(failure);
      console.Color(15, 0);
      console.PrintLine("");
      return Stop{failure};
    }
    if (IsCommentLine(line)) continue;
    record.SetText(line);
    records.Write(record.Write());
    ++prompts;
  }
  progress.CompleteRead();
  records.Commit();
  return std::nullopt;
}

bool FitsOnePromptLine(std::string_view prompt) {
  return !IsCommentLine(prompt) && prompt.find_first_of("\n\x1A") == std::string_view::npos;
}

bool HasPromptLine(platform::dos::Dos& dos, std::string_view text_file) {
  platform::dos::TextReader reader(dos, text_file);
  std::string line;
  while (reader.ReadLine(line))
    if (!IsCommentLine(line)) return true;
  return false;
}

PromptStore LoadPrompts(Video& video, platform::dos::Dos& dos, std::string_view text_file, int count, int& read) {
  ProgressWindow progress(video, " Loading " + std::string(text_file) + "... ", 2, 10);
  // One read gives both the lines and the bytes the end of the run compares with.
  std::string bytes = ReadText(dos, text_file);
  progress.BeginFile(bytes.size());
  std::size_t prompt_lines = 0;
  const auto n = static_cast<std::size_t>(std::max(count, 0));
  PromptStore store = ParseText(platform::dos::SplitTextLines(bytes), n, &progress, prompt_lines);
  progress.CompleteRead();
  store.text_as_read = std::move(bytes);
  read = static_cast<int>(std::min<std::size_t>(prompt_lines, kMaxPrompts + 1));
  return store;
}

std::vector<int> WriteSavedPrompts(platform::dos::Dos& dos, std::string_view text_file, PromptStore& store,
                                   ProgressWindow* progress) {
  // A text file another writer removed meanwhile stays removed: it holds none of the prompts.
  bool removed = false;
  const std::string base = ReadText(dos, text_file, &removed);
  Merged merged = MergeSaved(base, store);
  // The file as this run last read or wrote it is written again (it then holds exactly the
  // store); another writer's file only when a saved prompt goes in.
  if (!removed && base == store.text_as_read) merged.changed = true;
  if (!merged.changed) return merged.not_held;
  std::string text = TextOf(merged.text, progress);
  platform::dos::ReplaceFile out(dos, text_file);
  out.Write(text);
  out.Commit();
  store.text_as_read = std::move(text);
  // What the file now holds of each saved prompt it took is what the next write looks for.
  for (auto& [number, known] : store.saved) {
    if (std::find(merged.not_held.begin(), merged.not_held.end(), number) == merged.not_held.end())
      known.written = store.prompts[static_cast<std::size_t>(number)];
  }
  return merged.not_held;
}

std::vector<int> RewriteTextFile(Video& video, platform::dos::Dos& dos, std::string_view text_file,
                                 PromptStore& store) {
  ProgressWindow progress(video, " Saving " + std::string(text_file) + "... ", 2, 10);
  std::vector<int> not_held = WriteSavedPrompts(dos, text_file, store, &progress);
  progress.Fill();
  return not_held;
}

}  // namespace quillet
