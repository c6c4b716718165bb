// What QUILLET's screen and save tests share: a board in C:\ZORV with its prompt files loaded
// into a program state as the run loads them, the beeps of the speaker log, and a recording
// locker that notes every lock a save takes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/board.h"
#include "quillet/locks.h"
#include "quillet/main_screen.h"
#include "quillet/prompt_files.h"
#include "quillet/state.h"

namespace quillet::testing {

inline constexpr char kTextFile[] = "C:\\ZORV\\ZORV-PC.TXT";
inline constexpr char kRecordFile[] = "C:\\ZORV\\ZORV-PC.LNG";

// A record: the prompt padded to 128 characters, then the 2-byte field.
inline std::string Record(std::string prompt, std::string_view end = "\r\n") {
  prompt.resize(PromptRecord::kTextLength, ' ');
  return prompt + std::string(end);
}

inline std::string Records(const std::vector<std::string>& prompts) {
  std::string bytes;
  for (const std::string& p : prompts) bytes += Record(p);
  return bytes;
}

// The keys of a run, part after part.
inline std::vector<platform::console::Key> Keys(std::initializer_list<std::vector<platform::console::Key>> parts) {
  std::vector<platform::console::Key> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// Enter, End, " +", Enter: the prompt on the screen, "prompt n", becomes "prompt n +" and is saved.
inline const std::vector<platform::console::Key> kAppendAndSave = {
    platform::console::keys::kEnter, platform::console::keys::kEnd, platform::console::keys::Char('+'),
    platform::console::keys::kEnter};

// The number of beeps in the speaker log: sound calls with a tone.
inline int Beeps(platform::console::Headless& screen) {
  std::set<int> calls;
  for (const auto& t : screen.speaker_log())
    if (t.hz > 0) calls.insert(t.call);
  return static_cast<int>(calls.size());
}

// Notes each lock and release, with the record file's bytes at that moment; the record locks
// themselves are taken on the host unless `region_result` says what to answer instead.
class RecordingLocks : public LockServices {
 public:
  explicit RecordingLocks(platform::testing::TestBoard& board) : board_(board), system_(board.machine()) {}

  int DesqviewVersion() override { return desqview_version; }
  int ShareInstalled() override { return share; }
  platform::dos::Error TryNamedLock(std::string_view name) override {
    Note("named " + std::string(name));
    return named_result;
  }
  void ReleaseNamedLock(std::string_view name) override { Note("release " + std::string(name)); }
  platform::dos::Error LockRegion(platform::dos::Handle handle, std::uint32_t offset, std::uint32_t length) override {
    Note("lock " + std::to_string(offset) + " " + std::to_string(length));
    return region_result ? *region_result : system_.LockRegion(handle, offset, length);
  }
  platform::dos::Error UnlockRegion(platform::dos::Handle handle, std::uint32_t offset,
                                    std::uint32_t length) override {
    Note("unlock " + std::to_string(offset) + " " + std::to_string(length));
    return system_.UnlockRegion(handle, offset, length);
  }

  int desqview_version = 0;
  int share = -1;
  platform::dos::Error named_result = platform::dos::kOk;
  std::optional<platform::dos::Error> region_result;
  std::vector<std::string> log;
  std::vector<std::string> records_at;  // the record file at each entry of the log

 private:
  void Note(std::string what) {
    log.push_back(std::move(what));
    records_at.push_back(board_.Exists(kRecordFile) ? board_.Read(kRecordFile) : "");
  }

  platform::testing::TestBoard& board_;
  SystemLocks system_;
};

// A program state with the prompt files of `text` loaded and the main screen drawn, as the run
// has them when the browse loop begins.
struct LoadedBoard {
  explicit LoadedBoard(const std::string& text, const std::string& records = "")
      : board(platform::testing::InZorv()), locks(board), q(board.machine(), locks) {
    board.Write(kTextFile, text);
    platform::dos::Dos& dos = board.dos();
    if (records.empty()) {
      if (CreatePromptRecords(q.video, dos, kTextFile, kRecordFile)) ADD_FAILURE() << "the build stopped";
    } else {
      board.Write(kRecordFile, records);
    }
    q.share_flag = -1;
    q.records.OpenPromptRecords(dos, kRecordFile, true);
    int read = 0;
    q.store = LoadPrompts(q.video, dos, kTextFile, static_cast<int>(q.records.count()), read);
    DrawMainScreen(q.video);
  }

  platform::console::Console& console() { return board.machine().console(); }
  platform::console::Headless& screen() { return board.screen(); }
  // The screen at the last key wait, row from 1.
  std::string AtLastWait(int row) {
    const auto& snaps = screen().snapshots();
    return snaps.empty() ? "<no key wait>" : snaps.back()[static_cast<std::size_t>(row - 1)];
  }
  std::string Row(int row) { return console().row_text(row - 1); }

  platform::testing::TestBoard board;
  RecordingLocks locks;
  Quillet q;
};

}  // namespace quillet::testing
