// The test backend: keys from a script, the screen recorded at every key wait, virtual time.
#include <deque>

#include "platform/console/backend.h"

namespace platform::console {
namespace {

// Waits in a row that find nothing before the run counts as waiting for a key that never comes:
// a timed wait only waits for a key, while a poll (0 ms) may sit between the items of a batch
// run, which no test has a million of.
constexpr int kIdleWaitLimit = 10'000;
constexpr int kIdlePollLimit = 1'000'000;

class HeadlessBackend final : public Backend, public Headless {
 public:
  explicit HeadlessBackend(Clock& clock) : clock_(clock) {}

  // Headless
  void Script(std::vector<Key> keys) override { script_.insert(script_.end(), keys.begin(), keys.end()); }
  void ScriptText(std::string_view text) override {
    for (char c : text) {
      if (c == '\n') script_.push_back(keys::kEnter);
      else script_.push_back(keys::Char(c));
    }
  }
  void OnIdle(std::function<std::optional<Key>()> hook) override { idle_ = std::move(hook); }
  const std::vector<struct Tone>& speaker_log() const override { return tones_; }
  const std::vector<std::vector<std::string>>& snapshots() const override { return snapshots_; }
  const std::vector<std::string>& scrolled_lines() const override { return scrolled_; }
  std::string stderr_text() const override { return stderr_; }
  bool full_screen() const override { return full_screen_; }

  // Backend
  void ScrollingAway(const ScreenView& before, int lines) override {
    for (int r = 0; r < lines && r < Console::kRows; ++r) scrolled_.push_back(before.trimmed_row(r));
  }
  void KeyWaitStarts(const ScreenView& screen, bool poll) override {
    std::vector<std::string> rows;
    rows.reserve(Console::kRows);
    for (int r = 0; r < Console::kRows; ++r) rows.push_back(screen.trimmed_row(r));
    // A poll between a batch run's items adds a snapshot only when the screen changed.
    if (poll && !snapshots_.empty() && snapshots_.back() == rows) return;
    snapshots_.push_back(std::move(rows));
  }
  std::optional<Key> WaitKey(std::optional<std::chrono::milliseconds> timeout) override {
    if (!script_.empty()) {
      const Key k = script_.front();
      script_.pop_front();
      idle_waits_ = idle_polls_ = 0;
      if (k == kNoKey) {
        if (timeout) clock_.Sleep(*timeout);
        return std::nullopt;
      }
      return k;
    }
    if (idle_) {
      if (auto k = idle_()) {
        idle_waits_ = idle_polls_ = 0;
        return *k;
      }
    }
    if (!timeout) throw NoMoreInput();
    if (timeout->count() > 0 ? ++idle_waits_ > kIdleWaitLimit : ++idle_polls_ > kIdlePollLimit)
      throw NoMoreInput();
    clock_.Sleep(*timeout);
    return std::nullopt;
  }
  void ToneLogged(const struct Tone& tone) override { tones_.push_back(tone); }
  void SetFullScreen(bool on) override { full_screen_ = on; }
  void Shutdown(const ScreenView& /*screen*/, const std::string& exit_message) override {
    if (!exit_message.empty()) stderr_ += exit_message + "\n";
  }

 private:
  Clock& clock_;
  std::deque<Key> script_;
  std::function<std::optional<Key>()> idle_;
  int idle_waits_ = 0;
  int idle_polls_ = 0;
  std::vector<struct Tone> tones_;
  std::vector<std::vector<std::string>> snapshots_;
  std::vector<std::string> scrolled_;
  std::string stderr_;
  bool full_screen_ = false;
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend(Clock& clock, Headless*& control) {
  auto backend = std::make_unique<HeadlessBackend>(clock);
  control = backend.get();
  return backend;
}

}  // namespace platform::console
