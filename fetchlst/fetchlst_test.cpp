// FETCHLST run in process on a temporary board, with TALLYUP as the built program on what it
// wrote, and both as the built programs.
#include "fetchlst/fetchlst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "hostfiles/fms_test_support.h"
#include "platform/exit_codes.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace fetchlst {
namespace {

using platform::testing::CrLf;
using platform::testing::InZorv;
using platform::testing::TestBoard;
using fms::testing::Entry;
using platform::testing::RunToEnd;

// The names are typed in lower case without drive or folder. On a board started in C:\ZORV they
// come out as C:\ZORV\REQUESTS.LOG, DL.LST and MAGIC.DAT, and the screen shows them in upper case.
const std::vector<std::string> kArgs = {"/requests.log", "/dl.lst", "/magic.dat"};
// The date of the FMS entries TALLYUP counts into; an entry's tail is its count, then its category.
constexpr std::string_view kDate = "03-15-94";

// The text starts at the first "/", so the "X " before it is lost. Blanks around a piece are
// trimmed from the three names but stay in the text, and a fourth piece such as EXTRA shows up in
// the text only.
TEST(FetchLstArguments, ParseTail) {
  struct Case {
    std::string tail;
    std::string text, in, out, magic;
  } cases[] = {
      {"/IN.LOG/OUT.LST/MAGIC.DAT", "/IN.LOG/OUT.LST/MAGIC.DAT", "IN.LOG", "OUT.LST", "MAGIC.DAT"},
      {"/IN.LOG /OUT.LST  / MAGIC.DAT /EXTRA", "/IN.LOG /OUT.LST  / MAGIC.DAT /EXTRA", "IN.LOG", "OUT.LST",
       "MAGIC.DAT"},
      {"X /IN.LOG", "/IN.LOG", "IN.LOG", "", ""},
      {"/", "/", "", "", ""},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseTail(c.tail);
    ASSERT_TRUE(parsed) << c.tail;
    EXPECT_EQ(parsed->text, c.text);
    EXPECT_EQ(parsed->infile, c.in) << c.tail;
    EXPECT_EQ(parsed->outfile, c.out) << c.tail;
    EXPECT_EQ(parsed->magicfile, c.magic) << c.tail;
  }
  // No "/" at all gives no value, unlike a lone "/", which parses into three empty names. The run
  // can then tell the two apart.
  EXPECT_EQ(ParseTail("IN.LOG OUT.LST"), std::nullopt);
}

// The mark is matched exactly, in case and with the blank before "(". An empty name and a missing
// ")" both have `found` true, but the first returns "" and the second no name, which the run
// treats as a failure.
TEST(FetchLstRequests, TheFirstMarkOfALineCounts) {
  struct Case {
    std::string line;
    bool found;
    std::optional<std::string> name;
  } cases[] = {
      {"10:02 File Request (GAME.ZIP) by Ann", true, "GAME.ZIP"},
      {"File Request ( GAME.ZIP ) File Request (TOOL.ZIP)", true, " GAME.ZIP "},  // blanks stay
      {"File Request ()", true, ""},
      {"File Request (GAME.ZIP", true, std::nullopt},
      {"file request (GAME.ZIP)", false, std::nullopt},
      {"File Request(GAME.ZIP)", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Set afresh for each case and filled by the call on the next line, so `found` may be checked
    // only after that call.
    bool found = false;
    EXPECT_EQ(RequestedName(c.line, found), c.name) << c.line;
    EXPECT_EQ(found, c.found) << c.line;
  }
}

TEST(FetchLstMagic, AppliedInFileOrder) {
  // The first record turns A into B, and the second, coming later, sees B and makes it C.
  EXPECT_EQ(MagicNames::Parse("A,B\r\nB,C\r\n", "M").Translate("A"), "C");
  // The same records the other way round stop at B: the record for B has already been passed when
  // A becomes B, and the translation does not go back.
  EXPECT_EQ(MagicNames::Parse("B,C\r\nA,B\r\n", "M").Translate("A"), "B");
  EXPECT_EQ(MagicNames::Parse("", "M").Translate("A"), "A");
  EXPECT_EQ(MagicNames::Parse("a,B\r\n", "M").Translate("A"), "A");  // case matters
  // Fields are paired across line ends, so A,B is a record and C is left over without a file name.
  // Stop derives from std::runtime_error and is caught here as that.
  EXPECT_THROW(MagicNames::Parse("A,B\r\nC\r\n", "M"), std::runtime_error);
}

// Tables of a few names, with chains, cycles, names that turn into themselves and magic names
// given more than once: every name comes out as going through the records one by one makes it.
TEST(FetchLstMagic, LookupsGiveWhatTheRecordsInTurnGive) {
  // The fixed seed makes a failing table come up again on the next run of the same build.
  std::mt19937 random(25);
  const std::string names[] = {"A", "B", "C", "D", "E"};
  for (int table = 0; table < 500; ++table) {
    std::vector<std::pair<std::string, std::string>> records;
    std::string file;
    // Between 0 and 11 records over five names: an empty table occurs, and the longer ones are
    // bound to repeat magic names.
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      records.emplace_back(names[random() % 5], names[random() % 5]);
      file += records.back().first + "," + records.back().second + "\r\n";
    }
    const MagicNames magic = MagicNames::Parse(file, "M");
    for (const std::string& start : names) {
      std::string expected = start;
      // The plain walk that Translate has to match although it jumps by name through its index.
      // With A,B then B,A then A,C, the name A goes to B, back to A and on to C; an index that
      // used the first A record again, or stopped at it, would differ.
      for (const auto& [from, to] : records)
        if (from == expected) expected = to;
      // The message prints the whole table and the starting name, enough to replay the case by
      // hand.
      ASSERT_EQ(magic.Translate(start), expected) << file << "from " << start;
    }
  }
}

// NEWEST goes through LATEST to GAME2.ZIP. The requests for *.ZIP and for ALL, which becomes *.*,
// leave no line, so wildcards must be looked for after the translation. Repeats are not merged,
// blanks inside the brackets are kept, and an empty name still gives ",1".
TEST(FetchLstRun, WritesOneLinePerCountedRequest) {
  TestBoard board(InZorv());
  board.WriteLines("C:\\ZORV\\REQUESTS.LOG", {
                                                 "Ann logged on",
                                                 "10:01 File Request (NEWEST) by Ann",
                                                 "10:02 File Request (GAME.ZIP) by Ann",
                                                 "10:03 File Request (*.ZIP) by Bob",
                                                 "10:04 File Request (GAME.ZIP) by Bob",
                                                 "10:05 File Request ( SPACED ) File Request (TOOL.ZIP)",
                                                 "10:06 File Request ()",
                                                 "10:07 File Request (ALL)",
                                             });
  board.WriteLines("C:\\ZORV\\MAGIC.DAT", {"NEWEST,LATEST", "LATEST,GAME2.ZIP", "ALL,*.*"});
  ASSERT_EQ(RunToEnd(board, &fetchlst::run, kArgs), 0) << board.last_failure();
  EXPECT_EQ(board.Read("C:\\ZORV\\DL.LST"),
            "GAME2.ZIP,1\r\nGAME.ZIP,1\r\nGAME.ZIP,1\r\n SPACED ,1\r\n,1\r\n");
  // Wildcard requests are dropped without a message, unlike the names with a comma or leading
  // quote tested further down.
  EXPECT_EQ(board.screen().stderr_text(), "");
  std::string screen;
  // Rows come back padded with blanks, which are cut before comparing. The fifth row is included
  // to show that a blank line follows the four settings.
  for (int r = 0; r < 5; ++r) {
    std::string row = board.machine().console().row_text(r);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    screen += row + "\n";
  }
  EXPECT_EQ(screen,
            "CmdLine = /REQUESTS.LOG /DL.LST /MAGIC.DAT\nINFILE    = REQUESTS.LOG\nOUTFILE   = DL.LST\n"
            "MAGICFILE = MAGIC.DAT\n\n");
}

TEST(FetchLstRun, UsageOnAnEmptyCommandLine) {
  TestBoard board(InZorv());
  EXPECT_EQ(RunToEnd(board, &fetchlst::run), platform::kExitUsage);
  // Only the start of the row is compared, because the row is longer than the usage text.
  EXPECT_EQ(board.machine().console().row_text(0).substr(0, kUsage.size()), kUsage);
  EXPECT_TRUE(board.Files().empty());
}

// The magic file is not created here. It is needed only once a request has to be translated, so a
// log without requests succeeds and gives an empty list; the failure table below has the opposite
// case.
TEST(FetchLstRun, AMissingMagicFileIsHarmlessWithoutRequests) {
  TestBoard board(InZorv());
  board.WriteLines("C:\\ZORV\\REQUESTS.LOG", {"Ann logged on", "Ann logged off"});
  ASSERT_EQ(RunToEnd(board, &fetchlst::run, kArgs), 0) << board.last_failure();
  EXPECT_EQ(board.Read("C:\\ZORV\\DL.LST"), "");
}

// Written out, "A,B.ZIP,1" would be three fields: the reader would pair A with B.ZIP, then 1 with
// the next name, and every pair behind it would be off by one. Such a request is skipped with a
// message, and the run still ends with 0.
TEST(FetchLstRun, NamesThatWouldShiftThePairsAreSkipped) {
  TestBoard board(InZorv());
  board.WriteLines("C:\\ZORV\\REQUESTS.LOG", {"File Request (A,B.ZIP)", "File Request (GAME.ZIP)",
                                              "File Request (\"QUOTED)", "File Request (TOOL.ZIP)"});
  board.Write("C:\\ZORV\\MAGIC.DAT", "");
  ASSERT_EQ(RunToEnd(board, &fetchlst::run, kArgs), 0) << board.last_failure();
  EXPECT_EQ(board.Read("C:\\ZORV\\DL.LST"), "GAME.ZIP,1\r\nTOOL.ZIP,1\r\n");
  EXPECT_EQ(board.screen().stderr_text(),
            "FETCHLST: skipped the request for \"A,B.ZIP\" on line 1 of REQUESTS.LOG: a name with \",\" or a "
            "leading "
            "double quote would not read back\n"
            "FETCHLST: skipped the request for \"\"QUOTED\" on line 3 of REQUESTS.LOG: a name with \",\" or "
            "a leading "
            "double quote would not read back\n");
}

TEST(FetchLstRun, FailuresKeepTheEarlierList) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> log;
    std::string message;
    int code = kFailureExitCode;
  } cases[] = {
      {"a request without \")\"",
       kArgs,
       {"File Request (GAME.ZIP)", "File Request (TOOL.ZIP"},
       "line 2 of REQUESTS.LOG is a file request without \")\"; DL.LST is kept as it was"},
      {"no magic file when a request comes",
       {"/requests.log", "/dl.lst", "/nomagic.dat"},
       {"File Request (GAME.ZIP)"},
       "NOMAGIC.DAT: DOS error 2"},
      {"an unpaired magic file",
       {"/requests.log", "/dl.lst", "/bad.dat"},
       {"File Request (GAME.ZIP)"},
       "the magic name file BAD.DAT is malformed: its last record \"LONELY\" has no file name"},
      {"no \"/\"", {"requests.log", "dl.lst"}, {}, "the command line holds no \"/\"", platform::kExitUsage},
      {"no output file",
       {"/requests.log"},
       {},
       "no output file given: FETCHLST /infile /outfile /magicfile",
       platform::kExitUsage},
      {"no magic file given",
       {"/requests.log", "/dl.lst"},
       {"File Request (GAME.ZIP)"},
       "no magic name file given",
       platform::kExitUsage},
      {"missing request log", {"/nolog.log", "/dl.lst", "/magic.dat"}, {}, "NOLOG.LOG: DOS error 2"},
      {"output is the log",
       {"/requests.log", "/c:\\zorv\\requests.log", "/magic.dat"},
       {},
       "the output file C:\\ZORV\\REQUESTS.LOG is the request log REQUESTS.LOG"},
      {"output is the magic file",
       {"/requests.log", "/magic.dat", "/magic.dat"},
       {},
       "the output file MAGIC.DAT is the magic name file MAGIC.DAT"},
  };
  for (const Case& c : cases) {
    // A new board for each case, so that nothing a failed run leaves can reach the next one.
    TestBoard board(InZorv());
    board.WriteLines("C:\\ZORV\\REQUESTS.LOG", c.log);
    board.WriteLines("C:\\ZORV\\MAGIC.DAT", {"A,B"});
    // Three fields, so LONELY has no partner. Only the case that names /bad.dat reads this file.
    board.WriteLines("C:\\ZORV\\BAD.DAT", {"A,B", "LONELY"});
    board.Write("C:\\ZORV\\DL.LST", "OLD.ZIP,1\r\n");
    // Taken after the last set-up write and before the run; any later and a change made by the run
    // would go unseen.
    const auto before = board.Snapshot();
    EXPECT_EQ(RunToEnd(board, &fetchlst::run, c.args), c.code) << c.name;
    EXPECT_NE(board.last_failure().find(c.message), std::string::npos)
        << c.name << ": " << board.last_failure();
    EXPECT_EQ(board.Snapshot(), before) << c.name;
  }
}

// TALLYUP takes the first line of a name only: three requests of one file add 1 per run.
TEST(FetchLstRun, TallyUpCountsRepeatedRequestsOnce) {
  TestBoard board(InZorv());
  board.WriteLines("C:\\ZORV\\REQUESTS.LOG",
                   {"File Request (GAME.ZIP)", "File Request (GAME.ZIP)", "File Request (GAME.ZIP)"});
  board.Write("C:\\ZORV\\MAGIC.DAT", "");
  ASSERT_EQ(RunToEnd(board, &fetchlst::run, kArgs), 0) << board.last_failure();
  // FETCHLST keeps all three lines; counting a name once is left to TALLYUP, which takes 00005 to
  // 00006 and not to 00008.
  EXPECT_EQ(board.Read("C:\\ZORV\\DL.LST"), "GAME.ZIP,1\r\nGAME.ZIP,1\r\nGAME.ZIP,1\r\n");
  const std::string entry = Entry("GAME.ZIP", "100", kDate, "A game", "00005" "001");
  board.Write("C:\\ZORV\\FMS.DIR", CrLf({entry}));
  board.WriteLines("C:\\ZORV\\TALLYUP.CFG", {"FMS.DIR", "46", "DL.LST", ""});
  // TALLYUP runs as a separate process on the same board directory, started in C:\ZORV so that it
  // finds TALLYUP.CFG and the bare names in it.
  const platform::testing::Finished up =
      platform::testing::Start("tallyup", {}, board.root(), board.Host("C:\\ZORV"));
  ASSERT_EQ(up.exit_code, 0) << up.err;
  EXPECT_EQ(board.Read("C:\\ZORV\\FMS.DIR"),
            CrLf({Entry("GAME.ZIP", "100", kDate, "A game", "00006" "001")}));
}

// The example board: its requests, translated, go into its chain of two lists, each once.
TEST(FetchLstExampleBoard, RequestsIntoTheChainOfLists) {
  // This board is not started in C:\ZORV, hence the full paths in the arguments.
  TestBoard board;
  platform::testing::CopyExampleFolder(board, "C:\\ZORV\\TALLY");
  ASSERT_EQ(RunToEnd(board, &fetchlst::run,
                     {"/C:\\ZORV\\TALLY\\REQUESTS.LOG", "/C:\\ZORV\\TALLY\\FETCHED.LST",
                      "/C:\\ZORV\\TALLY\\MAGIC.DAT"}),
            0)
      << board.last_failure();
  EXPECT_EQ(board.Read("C:\\ZORV\\TALLY\\FETCHED.LST"),
            "CHESS.ZIP,1\r\nMAZE.ZIP,1\r\nOLDGAME.ZIP,1\r\nMAZE.ZIP,1\r\n");
  // Both lists are read before TALLYUP runs. The expected texts are these copies with only the
  // counts replaced, so a change to any other byte fails the test.
  const std::string first = board.Read("C:\\ZORV\\TALLY\\FMS.DIR");
  const std::string second = board.Read("C:\\ZORV\\TALLY\\FMS2.DIR");
  const platform::testing::Finished up =
      platform::testing::Start("tallyup", {"C:\\ZORV\\TALLY\\UPDATE.CFG"}, board.root(), board.Host("C:\\"));
  ASSERT_EQ(up.exit_code, 0) << up.err;
  std::string want_first = first, want_second = second;
  // Lines are 89 bytes apart with the five-digit count at byte 79, so the third line's count
  // starts at 2 * 89 + 79 = 257. The new count has the same length, which keeps the later offsets
  // valid.
  want_first.replace(2 * 89 + 79, 5, "00042");   // CHESS.ZIP
  want_first.replace(4 * 89 + 79, 5, "00008");   // MAZE.ZIP, requested twice: once per run
  want_second.replace(1 * 89 + 79, 5, "00020");  // OLDGAME.ZIP in the chained list
  EXPECT_EQ(board.Read("C:\\ZORV\\TALLY\\FMS.DIR"), want_first);
  EXPECT_EQ(board.Read("C:\\ZORV\\TALLY\\FMS2.DIR"), want_second);
}

// FETCHLST and TALLYUP as the built programs with stdout piped, their files in lower case on disk.
TEST(FetchLstEndToEnd, RequestsIntoAList) {
  namespace fs = std::filesystem;
  platform::testing::TempDir dir;
  // On the host the DOS folder C:\ZORV is the directory C/zorv below the root passed to Start.
  const fs::path area = dir.path() / "C/zorv";
  platform::testing::WriteHost(area / "requests.log",
                            "File Request (NEWEST) by Ann\r\nFile Request (TOOL.ZIP) by Bob\r\n");
  platform::testing::WriteHost(area / "magic.dat", "NEWEST,GAME.ZIP\r\n");
  // An earlier list under a lower-case name: the run must replace this very file, since the check
  // below reads it back by the same name.
  platform::testing::WriteHost(area / "fetched.lst", "OLD.ZIP,1\r\n");
  const platform::testing::Finished fetch =
      platform::testing::Start("fetchlst", {"/requests.log", "/fetched.lst", "/magic.dat"}, dir.path(), area);
  ASSERT_EQ(fetch.exit_code, 0) << fetch.err;
  EXPECT_EQ(fetch.err, "");
  EXPECT_TRUE(platform::testing::HasLine(fetch.out, "CmdLine = /REQUESTS.LOG /FETCHED.LST /MAGIC.DAT"))
      << fetch.out;
  EXPECT_TRUE(platform::testing::HasLine(fetch.out, "MAGICFILE = MAGIC.DAT")) << fetch.out;
  EXPECT_EQ(platform::testing::ReadHost(area / "fetched.lst"), "GAME.ZIP,1\r\nTOOL.ZIP,1\r\n");

  const std::string list =
      CrLf({Entry("GAME.ZIP", "1", kDate, "a", "00004" "001"), Entry("TOOL.ZIP", "1", kDate, "b", "00000" "001")});
  platform::testing::WriteHost(area / "fms.dir", list);
  platform::testing::WriteHost(area / "tallyup.cfg", "FMS.DIR\r\n46\r\nFETCHED.LST\r\n\r\n");
  const platform::testing::Finished up = platform::testing::Start("tallyup", {}, dir.path(), area);
  ASSERT_EQ(up.exit_code, 0) << up.err;
  // Each file was requested once, so 00004 becomes 00005 and 00000 becomes 00001.
  EXPECT_EQ(platform::testing::ReadHost(area / "fms.dir"),
            CrLf({Entry("GAME.ZIP", "1", kDate, "a", "00005" "001"),
                  Entry("TOOL.ZIP", "1", kDate, "b", "00001" "001")}));

  const platform::testing::Finished usage = platform::testing::Start("fetchlst", {}, dir.path(), area);
  EXPECT_EQ(usage.exit_code, platform::kExitUsage);
  EXPECT_TRUE(platform::testing::HasLine(usage.out, std::string(kUsage))) << usage.out;
  // The log still holds requests, so the magic file is needed and its absence ends the run.
  const platform::testing::Finished broken =
      platform::testing::Start("fetchlst", {"/requests.log", "/fetched.lst", "/none.dat"}, dir.path(), area);
  EXPECT_EQ(broken.exit_code, 1);
  // One line end in all: the failure is reported as a single line.
  EXPECT_EQ(std::count(broken.err.begin(), broken.err.end(), '\n'), 1) << broken.err;
  // Still the list of the first run, not an empty or partly written one.
  EXPECT_EQ(platform::testing::ReadHost(area / "fetched.lst"), "GAME.ZIP,1\r\nTOOL.ZIP,1\r\n");
}

}  // namespace
}  // namespace fetchlst
