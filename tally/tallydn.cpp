#include "tally/tallydn.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "dosserv/dosserv.h"
#include "hostfiles/count_list.h"
#include "hostfiles/fms_line.h"
#include "platform/board_lock.h"
#include "platform/console/backend.h"
#include "platform/dos/file.h"
#include "platform/text.h"
#include "tally/config.h"
#include "tally/outcome.h"
#include "tally/random_file.h"
#include "tally/screen.h"
#include "tally/tool.h"

namespace tallydn {

namespace {

namespace dos = platform::dos;
using tally::Stop;

constexpr tally::Tool kTool{"TALLYDN", kBanner,
                            "TALLYDN filename.ext      (filename.ext = TALLYDN config file)", "TALLYDN.CFG",
                            kFailureExitCode};
constexpr std::size_t kCountWidth = fms::kStandardCount;

struct Settings {
  std::string config;
  std::string list;     // line 1
  int description = 0;  // line 2: A
  int category = 0;     // line 3: B
  std::string output;   // line 4
  std::string data;     // line 5 as written: the download count list or NONE
  bool none = false;
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

class TallyDn {
 public:
  explicit TallyDn(platform::Machine& machine)
      : machine_(machine),
        dos_(machine.dos()), console_(machine.console()), services_(machine), poll_(console_) {}

  int Run(std::span<const std::string> args);

 private:
  std::uint8_t Shared() const { return dos::kOpenRead | tally::SharingMode(services_); }
  void ReadSettings();
  void DrawScreen();
  // Where the download count field of a line of `length` characters starts: in front of the
  // last B characters and the field itself.
  std::size_t CountAt(std::size_t length) const {
    return length - static_cast<std::size_t>(settings_.category) - kCountWidth;
  }
  void CheckLines(const std::vector<std::string_view>& lines) const;
  void WriteCopies(const std::vector<std::string_view>& lines);

  platform::Machine& machine_;
  dos::Dos& dos_;
  platform::console::Console& console_;
  platform::BoardLocks locks_;  // what this run writes, from its settings on
  dosserv::DosServices services_;
  tally::AbortPoll poll_;
  Settings settings_;
};

void TallyDn::ReadSettings() {
  const auto lines = tally::ReadConfigLines(dos_, settings_.config, Shared(), 5);
  if (!lines) throw Stop("the configuration file " + settings_.config + " has fewer than five lines");
  auto width = [&](const std::string& text, std::string_view what) {
    const std::optional<int> value = tally::Cint(tally::Val(text));
    if (!value || *value < 0)
      throw Stop("the " + std::string(what) + " " + Quoted(text) + " in " + settings_.config +
                 " is out of range");
    return *value;
  };
  settings_.list = (*lines)[0];
  settings_.description = width((*lines)[1], "description width");
  settings_.category = width((*lines)[2], "category width");
  settings_.output = (*lines)[3];
  settings_.data = (*lines)[4];
  settings_.none = tally::IsNone(settings_.data);
}

void TallyDn::DrawScreen() {
  tally::SettingsScreen(console_, kBanner, settings_.config, settings_.list, settings_.output, settings_.data);
  console_.Color(2, 0);
  console_.PrintLine("FileName");
  console_.Color(15);
  console_.PrintLine(std::string(12, '-'));
  console_.Color(14);
}

// Every line is looked at before anything is written: a count read from the wrong columns
// would be lost, and a line too short for the fields has none to take out.
void TallyDn::CheckLines(const std::vector<std::string_view>& lines) const {
  const fms::Widths widths{settings_.description, static_cast<int>(kCountWidth), settings_.category};
  const std::size_t minimum = static_cast<std::size_t>(settings_.category) + kCountWidth;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const auto where = [&] { return "line " + std::to_string(i + 1) + " of " + settings_.list; };
    const bool entry = line.empty() || (line[0] != ' ' && line[0] != '\\');
    if (entry && line.size() != widths.line_length())
      throw Stop(where() + " has " + std::to_string(line.size()) +
                 " characters; a file entry of description width " + std::to_string(settings_.description) +
                 " and category width " + std::to_string(settings_.category) + " has " +
                 std::to_string(widths.line_length()));
    if (line.size() < minimum)
      throw Stop(where() + " has " + std::to_string(line.size()) +
                 " characters, too few for the download count and " + "category fields");
    const std::string_view field = line.substr(CountAt(line.size()), kCountWidth);
    const bool digits = fms::CountValue(field).has_value();
    if (!digits && (entry || field != fms::CountMark(static_cast<int>(kCountWidth))))
      throw Stop(where() + " has " + Quoted(field) + " in its download count field" +
                 (entry ? ", not five digits" : ", neither five digits nor the mark \"    .\""));
  }
}

void TallyDn::WriteCopies(const std::vector<std::string_view>& lines) {
  dos::ReplaceFile out(dos_, settings_.output);
  std::optional<tally::CountListWriter> counts;
  if (!settings_.none) counts.emplace(dos_, settings_.data);

  const std::size_t keep = static_cast<std::size_t>(settings_.category);
  std::string shortened;
  // Each entry's name is shown over the last at the row's start. Where the console draws
  // nowhere, no one sees one name after another: what they leave on the row is kept and shown
  // once, at the end, the cursor left behind the last. A name holding a control byte (which the
  // console may act on: a line end, tab, bell or backspace) is shown in its turn.
  const bool draws = console_.backend().draws();
  std::string unshown;  // the row as the names so far would leave it
  std::size_t last = 0;
  const auto show = [this](std::string_view name) {
    console_.Locate(console_.CsrLin(), 1);
    console_.Print(name);
  };
  const auto show_unshown = [&] {
    if (unshown.empty()) return;
    show(unshown);
    console_.Locate(console_.CsrLin(), 1 + static_cast<int>(last));
    unshown.clear();
  };
  try {
    for (const std::string_view line : lines) {
      poll_.Check();
      const std::size_t count_at = CountAt(line.size());
      shortened.assign(line.substr(0, count_at));
      shortened.append(line.substr(line.size() - keep, keep));
      if (shortened.empty() || shortened[0] != ' ') {
        const std::string_view name = std::string_view(shortened).substr(0, fms::kNameWidth);
        if (draws || std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; })) {
          show_unshown();
          show(name);
        } else if (name.empty() && unshown.empty()) {
          show(name);  // the cursor goes to the row's start
        } else {
          if (unshown.size() < name.size()) unshown.resize(name.size());
          unshown.replace(0, name.size(), name);
          last = name.size();
        }
        if (counts) {
          const std::uint32_t value = fms::CountValue(line.substr(count_at, kCountWidth)).value_or(0);
          if (value != 0) counts->Write(platform::TrimTrailingBlanks(name), std::to_string(value));
        }
      }
      out.WriteLine(shortened);
    }
  } catch (...) {
    show_unshown();
    throw;
  }
  show_unshown();

  std::vector<dos::ReplaceFile*> files{&out};
  if (counts) files.push_back(&counts->file());
  dos::CommitAll(files);
}

int TallyDn::Run(std::span<const std::string> args) {
  std::optional<std::string> config = tally::FindConfig(kTool, args, services_, console_);
  if (!config) return kTool.failure_exit_code;
  settings_.config = std::move(*config);

  return tally::RunPasses(kTool, console_, [this] {
    ReadSettings();
    locks_ = platform::BoardLocks::Take(machine_, "TALLYDN", {{settings_.list}, {settings_.output}});
    DrawScreen();

    // Nothing is written over the list, the configuration or the other output.
    if (dos_.SameFile(settings_.output, settings_.list))
      throw Stop("the output file " + settings_.output + " is the list " + settings_.list);
    if (dos_.SameFile(settings_.output, settings_.config))
      throw Stop("the output file " + settings_.output + " is the configuration file " + settings_.config);
    if (!settings_.none && dos_.SameFile(settings_.data, settings_.config))
      throw Stop("the download count list " + settings_.data + " is the configuration file " +
                 settings_.config);
    if (!settings_.none && dos_.SameFile(settings_.data, settings_.list))
      throw Stop("the download count list " + settings_.data + " is the list " + settings_.list);
    if (!settings_.none && dos_.SameFile(settings_.data, settings_.output))
      throw Stop("the download count list " + settings_.data + " is the output file " + settings_.output);

    const std::string bytes = tally::ReadWhole(dos_, settings_.list, Shared());
    const std::vector<std::string_view> lines = dos::SplitTextLineViews(bytes);
    CheckLines(lines);
    WriteCopies(lines);
    return 0;
  });
}

}  // namespace

int run(std::span<const std::string> args, platform::Machine& machine) {
  TallyDn program(machine);
  return program.Run(args);
}

}  // namespace tallydn
