// The built program end to end: with stdout piped it writes plain lines and the list; in a real
// terminal (tmux) it shows the settings screen and the progress window in colour and leaves the
// terminal as it found it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"
#include "platform/testing/tmux.h"
#include "summalog/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::Finished;
using platform::testing::ReadHost;
using platform::testing::TempDir;
using platform::testing::Terminal;
using platform::testing::WriteHost;
using summalog::testing::Fms;
using summalog::testing::Marked;

const fs::path kProgram = fs::path(ZORV_BIN_DIR) / "summalog";

// A board in `dir` as drive C:, SUMMALOG.CFG in its root.
void WriteBoard(const fs::path& dir, const std::vector<std::string>& extra = {}) {
  WriteHost(dir / "CATS.LST", "GAMES,001,Games and Utils\r\nDOS,002,MS-DOS Utilities\r\nEMPTY,003,Nothing\r\n");
  WriteHost(dir / "MASTER.DIR",
            summalog::testing::Lines({Marked("\\FMS master list"), Marked("  Its second line."),
                                      Marked("  Its first line."),
                                      Fms("CHESS.ZIP", "31822", "03-28-94", "Chess openings", "00041", "001"),
                                      Fms("SORTER.ZIP", "8811", "03-02-94", "Sorts text files", "00002", "002")}));
  std::vector<std::string> config = {"CATDIR C:\\CATS.LST", "FMSDIR C:\\MASTER.DIR", "FMSLEN 46", "ADTIMENUM 5",
                                     "OUTPUTFILE C:\\ALLFILES.TXT"};
  config.insert(config.end(), extra.begin(), extra.end());
  WriteHost(dir / "SUMMALOG.CFG", summalog::testing::Lines(config));
}

// Runs the program in `dir` (drive C:) with stdin empty and stdout and stderr piped.
Finished RunPiped(const fs::path& dir) {
  return platform::testing::RunProcess(kProgram, {},
                                       {"ZORV_DRIVES=C=" + dir.string(), "ZORV_DELAYS=off", "PATH=/usr/bin:/bin"}, dir);
}

TEST(SummalogEndToEnd, PipedOutputIsPlainLinesAndTheListIsWritten) {
  TempDir dir;
  WriteBoard(dir.path());
  const Finished outcome = RunPiped(dir.path());
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos);
  EXPECT_NE(outcome.out.find(" Master List of Files ....................... C:\\MASTER.DIR\n"), std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find(" Total Number of Files ...................... 2\n"), std::string::npos);
  EXPECT_NE(outcome.out.find(" Sorting Output file ........................ Done\n"), std::string::npos);
  EXPECT_NE(outcome.out.find("╔════"), std::string::npos);  // UTF-8 glyphs, not CP437 bytes
  const std::string list = ReadHost(dir.path() / "ALLFILES.TXT");
  EXPECT_NE(list.find("CHESS.ZIP       31k 03-28-94 Chess openings"), std::string::npos);
  EXPECT_NE(list.find("\r\n  Its first line."), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "SUMMALOG.TMP"));
}

TEST(SummalogEndToEnd, PipedStopSaysWhyOnStderr) {
  TempDir dir;
  const Finished outcome = RunPiped(dir.path());
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.out.find(" Configuration File SUMMALOG.CFG Wasn't found, Please retry\n"), std::string::npos)
      << outcome.out;
  EXPECT_EQ(outcome.err, "SUMMALOG: Configuration File SUMMALOG.CFG Wasn't found, Please retry\n");
}

TEST(SummalogEndToEnd, PipedArchive) {
  TempDir dir;
  WriteBoard(dir.path(), {"ZIPITUP YES", "ZIPNAME C:\\ALLFILES.ZIP", "KILLOUTPUTFILE YES"});
  const Finished outcome = RunPiped(dir.path());
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err << outcome.out;
  EXPECT_FALSE(fs::exists(dir.path() / "ALLFILES.TXT"));
  EXPECT_EQ(summalog::testing::ZipNames(ReadHost(dir.path() / "ALLFILES.ZIP")),
            (std::vector<std::string>{"ALLFILES.TXT"}));
  EXPECT_NE(outcome.out.find(" Zipping up ................................. C:\\ALLFILES.ZIP\n"), std::string::npos);
}

// --- In a terminal.

TEST(SummalogEndToEnd, InATerminal) {
  if (!platform::testing::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const fs::path d = dir.path();
  WriteBoard(d);
  // The program with its timed waits on: the full bar stays half a second with fewer than 4
  // categories.
  const Terminal t(kProgram, {}, {"ZORV_DRIVES=C=" + d.string(), "ZORV_DELAYS=on"}, d);
  ASSERT_TRUE(t.started());
  // Catch the progress window while it is up.
  std::string window;
  Terminal::WaitUntil(
      [&] {
        if (window.empty()) {
          const std::string pane = t.PaneInColour();
          if (pane.find("Adding Categories to") != std::string::npos && pane.find("100%") != std::string::npos)
            window = pane;
        }
        return t.ended();
      },
      std::chrono::seconds(20), std::chrono::milliseconds(20));
  ASSERT_TRUE(t.WaitForEnd()) << "the program did not end";
  EXPECT_EQ(t.ExitCode(), 0);
  EXPECT_TRUE(t.LeftAsFound());

  // The progress window: the double frame, its text on blue, the scale, the bar in red.
  ASSERT_FALSE(window.empty()) << "the progress window was not seen";
  const std::size_t adding = window.find("Adding Categories to C:\\ALLFILES.TXT");
  ASSERT_NE(adding, std::string::npos) << window;
  const std::size_t line_start = window.rfind('\n', adding) + 1;
  EXPECT_NE(window.substr(line_start, adding - line_start).find("44"), std::string::npos);
  EXPECT_NE(window.find("╔═════"), std::string::npos);
  EXPECT_NE(window.find("0%       20%       40%       60%       80%    100%"), std::string::npos);
  const std::size_t bar = window.find("█");
  ASSERT_NE(bar, std::string::npos);
  const std::size_t bar_line = window.rfind('\n', bar) + 1;
  EXPECT_NE(window.substr(bar_line, bar - bar_line).find("31"), std::string::npos);

  // Afterwards the settings screen is back, in colour, with the counters and the banner.
  const std::string pane = t.PaneInColour();
  EXPECT_EQ(pane.find("Adding Categories"), std::string::npos);
  EXPECT_NE(pane.find("Master List of Files"), std::string::npos) << pane;
  EXPECT_NE(pane.find("C:\\MASTER.DIR"), std::string::npos);
  EXPECT_NE(pane.find("Done"), std::string::npos);
  const std::size_t box = pane.find("╔════");
  ASSERT_NE(box, std::string::npos);
  EXPECT_NE(pane.substr(pane.rfind('\n', box) + 1, box - pane.rfind('\n', box) - 1).find("44"), std::string::npos);
  EXPECT_TRUE(fs::exists(d / "ALLFILES.TXT"));
}

}  // namespace
