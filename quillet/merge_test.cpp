// The end of a run with a save while another writer changed the text file meanwhile: each saved
// prompt goes into the other writer's file only where its line still holds what the run read;
// the others are named on stderr, the other writer's lines stay, and the run ends non-zero.
#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "quillet/quillet.h"
#include "quillet/test_support.h"

namespace quillet {
namespace {

using platform::console::Key;
using platform::testing::CrLf;
using platform::testing::TestBoard;
using testing::kAppendAndSave;
using testing::Keys;
using testing::kRecordFile;
using testing::kTextFile;
using testing::Record;
using testing::Records;
namespace keys = platform::console::keys;

const std::vector<std::string> kLines = {"~the first prompt", "prompt 1", "prompt 2", ";hidden",
                                         "prompt 3",          "prompt 4", "prompt 5"};

std::vector<std::string> With(std::vector<std::string> lines, const std::string& from, const std::string& to) {
  for (std::string& line : lines)
    if (line == from) line = to;
  return lines;
}

// From prompt 1 to prompt 4 and its save.
const std::vector<Key> kSaveFourth = {keys::kUp, keys::kUp, keys::kUp, keys::kEnter, keys::kEnd, keys::Char('+'),
                                      keys::kEnter};

struct Case {
  std::string label;
  std::vector<Key> keys;       // the saves of the run, before the other writer comes
  std::optional<std::string> theirs;  // the text file as the other writer leaves it, or removed
  std::optional<std::string> expected_text;  // the text file at the end, if any
  std::string expected_error;  // the line on stderr, empty for none
};

// Runs QUILLET on the seven-line text: the saves, then the other writer, then ESC (or, with
// `end_of_input`, no more keys, which ends the run with its failure).
struct Outcome {
  int code = 0;
  std::optional<std::string> text;
  std::string records;
  std::string err;
};

Outcome RunWithWriter(const Case& c, bool end_of_input = false) {
  TestBoard board(platform::testing::InZorv());
  board.Write(kTextFile, CrLf(kLines));
  testing::RecordingLocks locks(board);
  board.screen().Script(c.keys);
  bool written = false;
  board.screen().OnIdle([&]() -> std::optional<Key> {
    if (!written && c.theirs) board.Write(kTextFile, *c.theirs);
    if (!written && !c.theirs) std::filesystem::remove(board.Host(kTextFile));
    written = true;
    if (end_of_input) return std::nullopt;
    return keys::kEsc;
  });
  Outcome out;
  try {
    out.code = quillet::run({}, board.machine(), locks);
  } catch (const std::exception&) {
    out.code = -1;
  }
  board.machine().console().Shutdown();
  if (board.Exists(kTextFile)) out.text = board.Read(kTextFile);
  out.records = board.Read(kRecordFile);
  out.err = board.screen().stderr_text();
  EXPECT_EQ(board.Files().size(), out.text ? 2u : 1u);
  return out;
}

TEST(QuilletMerge, SavedPromptsGoIntoTheOtherWritersFileOnlyWhereTheirLinesAreAsRead) {
  const std::string one_only =
      "ERROR - ZORV-PC.TXT was changed by another program: prompt 1 is saved in ZORV-PC.LNG only";
  // Their bytes end in a Ctrl-Z and a line without its end: a file left as theirs keeps both.
  const auto kept = [](const std::vector<std::string>& lines) { return CrLf(lines) + "tail\x1A"; };
  const std::vector<Case> cases = {
      {"another prompt changed: both kept",
       kAppendAndSave,
       CrLf(With(kLines, "prompt 3", "their 3")),
       CrLf(With(With(kLines, "prompt 3", "their 3"), "prompt 1", "prompt 1 +")),
       ""},
      {"a comment added and a prompt appended: both kept",
       kAppendAndSave,
       CrLf(kLines) + "~new\r\nprompt 6\r\n",
       CrLf(With(kLines, "prompt 1", "prompt 1 +")) + "~new\r\nprompt 6\r\n",
       ""},
      {"the same prompt changed: theirs kept, ours named",
       kAppendAndSave,
       kept(With(kLines, "prompt 1", "their 1")),
       kept(With(kLines, "prompt 1", "their 1")),
       one_only},
      {"the same change made by both: nothing to rewrite",
       kAppendAndSave,
       kept(With(kLines, "prompt 1", "prompt 1 +")),
       kept(With(kLines, "prompt 1", "prompt 1 +")),
       ""},
      {"the file reordered: the moved prompt named, an unmoved one kept",
       Keys({kAppendAndSave, {keys::kHome}, kSaveFourth}),
       CrLf({"~the first prompt", "prompt 2", "prompt 1", ";hidden", "prompt 3", "prompt 4", "prompt 5"}),
       CrLf({"~the first prompt", "prompt 2", "prompt 1", ";hidden", "prompt 3", "prompt 4 +", "prompt 5"}),
       one_only},
      {"the saved prompt removed: theirs kept, ours named",
       kAppendAndSave,
       kept({"~the first prompt", "prompt 2", ";hidden", "prompt 3", "prompt 4", "prompt 5"}),
       kept({"~the first prompt", "prompt 2", ";hidden", "prompt 3", "prompt 4", "prompt 5"}),
       one_only},
      {"the file removed: it stays removed, ours named",
       kAppendAndSave,
       std::nullopt,
       std::nullopt,
       one_only},
      {"the file cut short before both saved prompts: both named",
       Keys({kAppendAndSave, {keys::kHome}, kSaveFourth}),
       CrLf({"prompt 2", "prompt 3"}),
       CrLf({"prompt 2", "prompt 3"}),
       "ERROR - ZORV-PC.TXT was changed by another program: prompts 1, 4 are saved in ZORV-PC.LNG only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome out = RunWithWriter(c);
    EXPECT_EQ(out.text, c.expected_text);
    EXPECT_EQ(out.err, c.expected_error.empty() ? "" : c.expected_error + "\n");
    EXPECT_EQ(out.code, c.expected_error.empty() ? 0 : kStopExitCode);
    // The record file holds every save, whatever the text file could take.
    const bool fourth = c.keys.size() > kAppendAndSave.size();
    EXPECT_EQ(out.records, Records({"prompt 1 +", "prompt 2", "prompt 3", fourth ? "prompt 4 +" : "prompt 4",
                                    "prompt 5"}));
  }
}

TEST(QuilletMerge, ARunEndedByAFailureStillNamesThePromptsTheTextFileCouldNotTake) {
  const Case c{"end of input", kAppendAndSave, CrLf(With(kLines, "prompt 1", "their 1")),
               CrLf(With(kLines, "prompt 1", "their 1")), ""};
  const Outcome out = RunWithWriter(c, true);
  EXPECT_EQ(out.code, -1);
  EXPECT_EQ(out.text, c.expected_text);
  EXPECT_NE(out.err.find("ERROR - ZORV-PC.TXT was changed by another program: prompt 1 is saved in ZORV-PC.LNG only\n"),
            std::string::npos)
      << out.err;
}

// A second QUILLET on the same prompt files, started while the first one browses: its own
// machine over the board's drives, its keys, its exit code.
int OtherQuillet(const TestBoard& board, const std::vector<Key>& script) {
  platform::console::Headless* screen = nullptr;
  const std::unique_ptr<platform::Machine> machine = board.OtherMachine(screen);
  screen->Script(script);
  const int code = quillet::run({}, *machine);
  machine->console().Shutdown();
  return code;
}

TEST(QuilletMerge, TwoQuilletsOnThePromptsKeepEachOthersSaves) {
  struct Twin {
    std::string label;
    std::vector<Key> other;         // the second run's keys, after the first one's save
    std::vector<std::string> prompts;  // the prompts of both files at the end
  };
  const std::vector<Key> third = Keys({{keys::kUp, keys::kUp}, kAppendAndSave, {keys::kEsc}});
  const std::vector<Twin> twins = {
      {"other prompts", third, {"prompt 1 +", "prompt 2", "prompt 3 +", "prompt 4", "prompt 5"}},
      // The second run shows the first one's save and saves over it: both files take its text,
      // the first run's is in neither and not named as kept in the record file.
      {"the same prompt, saved again later", Keys({kAppendAndSave, {keys::kEsc}}),
       {"prompt 1 + +", "prompt 2", "prompt 3", "prompt 4", "prompt 5"}},
  };
  for (const Twin& twin : twins) {
    SCOPED_TRACE(twin.label);
    TestBoard board(platform::testing::InZorv());
    board.Write(kTextFile, CrLf({"prompt 1", "prompt 2", "prompt 3", "prompt 4", "prompt 5"}));
    board.Write(kRecordFile, Records({"prompt 1", "prompt 2", "prompt 3", "prompt 4", "prompt 5"}));
    board.screen().Script(kAppendAndSave);
    int other_code = -1;
    board.screen().OnIdle([&]() -> std::optional<Key> {
      if (other_code == -1) other_code = OtherQuillet(board, twin.other);
      return keys::kEsc;
    });
    EXPECT_EQ(board.Run(&quillet::run), 0) << board.last_failure();
    board.machine().console().Shutdown();
    EXPECT_EQ(other_code, 0);
    EXPECT_EQ(board.screen().stderr_text(), "");
    EXPECT_EQ(board.Read(kTextFile), CrLf(twin.prompts));
    EXPECT_EQ(board.Read(kRecordFile), Records(twin.prompts));
  }
}

}  // namespace
}  // namespace quillet
