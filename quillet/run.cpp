// The run from start-up to the end: the settings, the checks of the two prompt files, the
// build or load of the prompts, the browse loop, and the rewrite of the text file after a save.
#include <optional>
#include <string>
#include <vector>

#include "platform/board_lock.h"
#include "platform/dos/names.h"
#include "quillet/browse.h"
#include "quillet/main_screen.h"
#include "quillet/quillet.h"
#include "quillet/state.h"

namespace quillet {
namespace {

enum class Ending { kEnded, kRestart };

struct Outcome {
  Ending ending = Ending::kEnded;
  std::optional<Stop> stop;
  bool shown = false;  // the stop's message already stands on the screen
};

Outcome Stopped(std::string message) { return Outcome{Ending::kEnded, Stop{std::move(message)}, false}; }

// The whole command tail, leading blanks skipped, letters upper-cased.
std::string CommandTail(std::span<const std::string> args) {
  std::string tail;
  for (const std::string& arg : args) {
    if (!tail.empty()) tail += ' ';
    tail += arg;
  }
  TrimBoth(tail);
  return platform::dos::AsciiUpper(tail);
}

// FindFirst with attribute 0 (normal files, read-only ones included): the attribute, or none.
std::optional<int> FindFile(Quillet& q, std::string_view name) {
  int error = 0;
  q.services.FindFirst(name, 0, error);
  if (error != 0) return std::nullopt;
  int attribute = 0;
  q.services.DtaAttribute(attribute);
  return attribute;
}

bool ReadOnly(int attribute) { return (attribute & platform::dos::kReadOnly) != 0; }

// Whether record n still holds the prompt this run saved there: a later save of another QUILLET
// replaces it in both files, which then agree on it. A record that cannot be read may.
bool RecordHolds(Quillet& q, int n) {
  try {
    const PromptRecord record = q.records.Read(n);
    std::string_view text = record.Text();
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    return text == q.store.prompts[static_cast<std::size_t>(n)];
  } catch (const platform::dos::DosFailure&) {
    return true;
  }
}

// The line of a run whose saved prompts the text file, changed by another writer meanwhile,
// could not take; empty when it took every one.
std::string NotHeldLine(const std::string& text_file, const std::string& record_file, const std::vector<int>& numbers) {
  if (numbers.empty()) return {};
  std::string list;
  for (const int n : numbers) list += (list.empty() ? "" : ", ") + std::to_string(n);
  return "ERROR - " + text_file + " was changed by another program: " + (numbers.size() == 1 ? "prompt " : "prompts ") +
         list + (numbers.size() == 1 ? " is" : " are") + " saved in " + platform::dos::AsciiUpper(record_file) +
         " only";
}

// One start, from the settings to the end. `rebuild`: the start after a count mismatch, which
// builds the record file anew in place of the one that disagreed.
Outcome StartOnce(Quillet& q, const std::string& tail, bool rebuild) {
  platform::console::Console& console = q.machine.console();
  platform::dos::Dos& dos = q.machine.dos();

  if (!tail.empty()) {
    q.config_file = tail;
    if (!FindFile(q, q.config_file)) return Stopped("ERROR - Could not find Config File " + q.config_file);
  }
  ReadConfig(q.services, dos, q.config_file, q.settings);
  const std::string& text_file = q.settings.text_file;
  const std::string& record_file = q.settings.record_file;

  // The text file is rewritten at the end of a run with a save: a read-only one stops the run
  // here, before anything could be saved.
  const std::optional<int> text_attribute = FindFile(q, text_file);
  if (!text_attribute) return Stopped("ERROR - Could not find Text File " + text_file);
  if (ReadOnly(*text_attribute)) return Stopped("ERROR - " + text_file + " is READ ONLY");
  if (!HasPromptLine(dos, text_file)) return Stopped("ERROR - " + text_file + " holds no prompt lines");

  // Built over its own text file, the record file would take the prompts' place.
  if (dos.SameFile(text_file, record_file))
    return Stopped("ERROR - " + text_file + " is both the Text File and the Language File");

  const std::optional<int> record_attribute = FindFile(q, record_file);
  if (record_attribute && ReadOnly(*record_attribute))
    return Stopped("ERROR - " + platform::dos::AsciiUpper(record_file) + " is READ ONLY");
  // A save goes into both files: where either could not be replaced without taking the host's
  // access to it away, the run stops here, so no save is ever kept in one file only.
  for (const std::string* file : {&text_file, &record_file}) {
    const std::string refusal = dos.ReplaceRefusal(*file);
    if (!refusal.empty()) return Stopped("ERROR - " + refusal);
  }
  // Other QUILLETs may edit the same prompts meanwhile, each save under its record lock: they
  // share the two files' locks. A record file built anew is replaced whole under the others'
  // saves, so that start takes the files alone.
  const bool builds = !record_attribute || rebuild;
  const platform::BoardLocks locks =
      platform::BoardLocks::Take(q.machine, "QUILLET", {{text_file, false, !builds}, {record_file, false, !builds}});
  if (builds) {
    if (std::optional<Stop> stop = CreatePromptRecords(q.video, dos, text_file, record_file))
      return Outcome{Ending::kEnded, std::move(stop), true};
  }

  q.multitasker_flag = q.locks.DesqviewVersion();
  q.share_flag = q.locks.ShareInstalled();

  console.Color(7, 0);
  console.Cls();
  DrawMainScreen(q.video);

  q.records.OpenPromptRecords(dos, record_file, q.services.ShareInstalled() != 0);
  const std::uint32_t count = q.records.count();
  int read = -1;
  if (count <= static_cast<std::uint32_t>(kMaxPrompts)) {
    q.store = LoadPrompts(q.video, dos, text_file, static_cast<int>(count), read);
  }
  if (read != static_cast<int>(count)) {
    q.records.Close();
    return Outcome{Ending::kRestart, std::nullopt, false};
  }
  DrawMainScreen(q.video);

  // However the run ends after a save (ESC, the end of input, a second request to end, a file
  // failure), the text file takes the saved prompts first, so the two files agree. Where
  // another writer changed the text file meanwhile, the line names the saved prompts it could
  // not take and that stand in the record file only.
  auto close_and_rewrite = [&]() -> std::string {
    if (!q.store.modified) {
      q.records.Close();
      return {};
    }
    std::vector<int> not_held;
    try {
      not_held = RewriteTextFile(q.video, dos, text_file, q.store);
      std::erase_if(not_held, [&](int n) { return !RecordHolds(q, n); });
    } catch (...) {
      q.records.Close();
      throw;
    }
    q.records.Close();
    return NotHeldLine(text_file, record_file, not_held);
  };
  try {
    Browser(q).Run();
  } catch (...) {
    if (const std::string line = close_and_rewrite(); !line.empty()) console.AddExitWarning(line);
    throw;
  }
  const std::string not_held = close_and_rewrite();
  console.Color(7, 0);
  console.Cls();
  if (!not_held.empty()) return Outcome{Ending::kEnded, Stop{not_held}, true};
  return Outcome{};
}

}  // namespace

int run(std::span<const std::string> args, platform::Machine& machine) {
  SystemLocks locks(machine);
  return run(args, machine, locks);
}

int run(std::span<const std::string> args, platform::Machine& machine, LockServices& locks) {
  platform::console::Console& console = machine.console();
  console.SetFullScreen(true);
  const std::string tail = CommandTail(args);

  Outcome outcome;
  for (int start = 0;; ++start) {
    Quillet q(machine, locks);
    outcome = StartOnce(q, tail, start > 0);
    if (outcome.ending != Ending::kRestart) break;
    if (start > 0) {
      // The record file built a moment ago disagrees again: starting once more would not help.
      outcome = Stopped("ERROR - " + platform::dos::AsciiUpper(q.settings.record_file) +
                        " still differs from " + q.settings.text_file + " after a rebuild");
      break;
    }
  }
  if (!outcome.stop) return 0;
  if (!outcome.shown) console.PrintLine(outcome.stop->message);
  // The screen goes with the terminal's alternate screen: the line stays on stderr.
  console.SetExitMessage(outcome.stop->message);
  return kStopExitCode;
}

}  // namespace quillet
