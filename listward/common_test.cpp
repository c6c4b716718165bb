// The shared routines on their edge cases: trimming, path splitting, counting and skipping,
// the record file's counts, the empty-line printer and the outside-program runner.
#include "listward/common.h"

#include <gtest/gtest.h>

#include <string>

#include "listward/external.h"
#include "listward/record_file.h"
#include "listward/run_state.h"
#include "platform/testing/board.h"

namespace listward {
namespace {

using platform::testing::TestBoard;

// A blank is the space character alone: the tabs around "A" stay, and so does the blank inside "A
// B". Text of nothing but blanks shrinks to empty.
TEST(ListwardCommon, TrimBothRemovesOnlyBlanksAtBothEnds) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"   ", ""}, {"ABC", "ABC"}, {"  A B  ", "A B"}, {"\tA\t", "\tA\t"}, {"", ""}, {" X", "X"},
  };
  for (auto& c : cases) {
    std::string text = c.in;
    TrimBoth(text);
    EXPECT_EQ(text, c.out) << "[" << c.in << "]";
  }
}

// The routine edits its argument in place and takes off the whole run of the character, so a path
// ending in two backslashes loses both and a text made only of them becomes empty. A backslash
// inside the text stays.
TEST(ListwardCommon, StripTrailingRemovesEveryTrailingCopy) {
  std::string text = "C:\\FILES\\\\";
  StripTrailing(text, '\\');
  EXPECT_EQ(text, "C:\\FILES");
  std::string all = "\\\\";
  StripTrailing(all, '\\');
  EXPECT_EQ(all, "");
  std::string inner = "A\\B";
  StripTrailing(inner, '\\');
  EXPECT_EQ(inner, "A\\B");
}

// SplitPath shortens the specification it is given as well as filling the three parts.
// Unnormalised, the directory drops its closing backslash, or its colon in "C:README.TXT", except
// in the root, and the extension comes without its dot. Normalised, all is upper case, the
// directory keeps its separator and the extension its dot. An extension stops at three characters,
// so "FOO.ZIPX" gives "ZIP".
TEST(ListwardCommon, SplitPathTableOfSpecifications) {
  struct Case {
    std::string spec;
    bool normalise;
    std::string stripped, directory, name, extension;
  } cases[] = {
      {"C:\\FILES\\UTIL\\ARJ.EXE", false, "C:\\FILES\\UTIL\\ARJ.EXE", "C:\\FILES\\UTIL", "ARJ", "EXE"},
      {"C:\\FILES\\UTIL\\ARJ.EXE", true, "C:\\FILES\\UTIL\\ARJ.EXE", "C:\\FILES\\UTIL\\", "ARJ", ".EXE"},
      {"c:\\files\\util\\arj.exe", true, "C:\\FILES\\UTIL\\ARJ.EXE", "C:\\FILES\\UTIL\\", "ARJ", ".EXE"},
      {"C:README.TXT", false, "C:README.TXT", "C", "README", "TXT"},
      {"C:README.TXT", true, "C:README.TXT", "C:", "README", ".TXT"},
      {"C:\\X.ZIP", false, "C:\\X.ZIP", "C:\\", "X", "ZIP"},
      {"\\X.ZIP", true, "\\X.ZIP", "\\", "X", ".ZIP"},
      {"C:\\", true, "C:", "C:", "", ""},
      {"C:\\FILES\\\\", false, "C:\\FILES", "C:\\", "FILES", ""},
      {"README", false, "README", "", "README", ""},
      {"README.", false, "README.", "", "README", ""},
      {"FOO.ZIPX", false, "FOO.ZIPX", "", "FOO", "ZIP"},
      {"", true, "", "", "", ""},
      {"\\", true, "", "", "", ""},
      // A dot in a directory never gives the file its name or extension.
      {"C:\\AREA.1\\FOO.ZIP", false, "C:\\AREA.1\\FOO.ZIP", "C:\\AREA.1", "FOO", "ZIP"},
      {"C:\\AREA.1\\README", true, "C:\\AREA.1\\README", "C:\\AREA.1\\", "README", ""},
      {"C:\\AREA.1\\SUB\\*.*", true, "C:\\AREA.1\\SUB\\*.*", "C:\\AREA.1\\SUB\\", "*", ".*"},
  };
  for (auto& c : cases) {
    // The parts start as "x" so that a call that leaves one of them untouched fails the rows that
    // expect it empty.
    std::string spec = c.spec, directory = "x", name = "x", extension = "x";
    SplitPath(spec, directory, name, extension, c.normalise);
    EXPECT_EQ(spec, c.stripped) << c.spec;
    EXPECT_EQ(directory, c.directory) << c.spec << (c.normalise ? " normalised" : "");
    EXPECT_EQ(name, c.name) << c.spec;
    EXPECT_EQ(extension, c.extension) << c.spec;
  }
}

// Positions count from 1 and matches may overlap: "AA" starts at 1 and at 2 in "AAA", giving last
// 2 and count 2. No match, an empty text and an empty pattern all give 0 and 0.
TEST(ListwardCommon, CountOccurrencesCountsOverlappingAndGivesTheLast) {
  struct Case {
    std::string text, pattern;
    int last, count;
  } cases[] = {
      {"AAA", "AA", 2, 2}, {"C:\\A\\B", "\\", 5, 2}, {"ABC", "X", 0, 0}, {"", "A", 0, 0}, {"ABC", "", 0, 0},
  };
  for (auto& c : cases) {
    // Starting from -1 shows that the zeros of a failed search are really written by the call.
    int last = -1, count = -1;
    CountOccurrences(c.text, c.pattern, last, count);
    EXPECT_EQ(last, c.last) << c.text << " / " << c.pattern;
    EXPECT_EQ(count, c.count) << c.text << " / " << c.pattern;
  }
}

// The result is a position counted from 1 in the whole text, not from the start position, and 0
// means that nothing outside the set was found. A start below 1 acts as 1; one past the end gives
// 0.
TEST(ListwardCommon, SkipCharactersFindsTheFirstCharacterOutsideTheSet) {
  EXPECT_EQ(SkipCharacters("  X", 1, " "), 3);
  EXPECT_EQ(SkipCharacters("   ", 1, " "), 0);
  EXPECT_EQ(SkipCharacters("  X", 0, " "), 3);
  EXPECT_EQ(SkipCharacters("  X", -4, " "), 3);
  EXPECT_EQ(SkipCharacters("X  Y", 2, " "), 4);
  EXPECT_EQ(SkipCharacters("ABC", 9, " "), 0);
  // The second text is a set of characters, not a sequence: ".-" skips "..-" and stops at the X in
  // position 4.
  EXPECT_EQ(SkipCharacters("..-X", 1, ".-"), 4);
}

// The leading place belongs to the sign, so a number that is not negative gets a blank there and
// -2 gets none.
TEST(ListwardCommon, CountTextHasTheSignBlankAndATrailingBlank) {
  EXPECT_EQ(CountText(0), " 0 ");
  EXPECT_EQ(CountText(1234), " 1234 ");
  EXPECT_EQ(CountText(-2), "-2 ");
}

TEST(ListwardRecordFile, OpenRecordFileCountsRecordsAndTheShortLastOne) {
  TestBoard board;
  board.Write("C:\\R37.DAT", std::string(37, 'x'));
  board.Write("C:\\EMPTY.DAT", "");
  auto& dos = board.dos();
  // Both results start at 99, a value no case expects, so each must be set by the call.
  std::uint32_t count = 99;
  std::size_t last = 99;
  {
    RecordFile f = OpenRecordFile(dos, "C:\\R37.DAT", count, last, 18);
    // 37 bytes in records of 18 are two full records and one byte over, so the count is 3 and the
    // last record holds 1 byte.
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(last, 1u);
    // A short last record is filled with blanks to the record length on reading: one "x" and 17
    // blanks.
    EXPECT_EQ(f.Read(3), "x" + std::string(17, ' '));
  }
  {
    RecordFile f = OpenRecordFile(dos, "C:\\EMPTY.DAT", count, last, 18);
    EXPECT_EQ(count, 0u);
    // With no records at all, the last length is the full 18, not 0.
    EXPECT_EQ(last, 18u);
  }
  // A missing file is created, empty.
  {
    RecordFile f = OpenRecordFile(dos, "C:\\NEW.DAT", count, last, 18);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(board.Exists("C:\\NEW.DAT"));
  }
  // A missing directory is a failure the caller does not catch.
  EXPECT_THROW(OpenRecordFile(dos, "C:\\NOWHERE\\NEW.DAT", count, last, 18), platform::dos::DosFailure);
}

TEST(ListwardRecordFile, RecordFileReadsAndWritesByRecordNumberThroughItsReadAhead) {
  TestBoard board;
  std::string bytes;
  for (int i = 1; i <= 5000; ++i) {
    char record[21];
    std::snprintf(record, sizeof record, "REC%05d         \r\n", i);
    bytes += std::string(record, 20);
  }
  board.Write("C:\\W.DAT", bytes);
  RecordFile f = RecordFile::Open(board.dos(), "C:\\W.DAT", 20);
  ASSERT_EQ(f.count(), 5000u);
  EXPECT_EQ(f.Read(1).substr(0, 8), "REC00001");
  EXPECT_EQ(f.Read(4000).substr(0, 8), "REC04000");
  // Record 4000 has just been read, so 4001 may already lie in the read-ahead. The next read must
  // show the new text, filled with blanks from 7 to 20 characters, and 4002 must be unharmed.
  f.Write(4001, "CHANGED");
  EXPECT_EQ(f.Read(4001), "CHANGED" + std::string(13, ' '));
  EXPECT_EQ(f.Read(4002).substr(0, 8), "REC04002");
  f.Append("LAST\r\n");
  EXPECT_EQ(f.count(), 5001u);
  EXPECT_EQ(f.Read(5001), "LAST\r\n" + std::string(14, ' '));
  // Reading one past the last record gives a record of blanks, not a failure.
  EXPECT_EQ(f.Read(5002), std::string(20, ' '));
  // The file is closed before the board reads it back, so the comparison sees the finished bytes.
  // Record 4001 begins at offset 4000 * 20, as record numbers start at 1.
  f.Close();
  const std::string after = board.Read("C:\\W.DAT");
  EXPECT_EQ(after.size(), 5001u * 20);
  EXPECT_EQ(after.substr(4000 * 20, 20), "CHANGED" + std::string(13, ' '));
}

// The first line asked for only ends a row that has text on it: from row 1 after "ABC", one line
// leads to row 2, column 1. From there two lines are two empty rows, ending on row 4. Zero and
// negative counts print nothing.
TEST(ListwardCommon, PrintBlankLinesEndsARowInsideItAndGivesEmptyLinesAtItsStart) {
  TestBoard board;
  auto& console = board.machine().console();
  console.Cls();
  console.Print("ABC");
  PrintBlankLines(console, 0);
  PrintBlankLines(console, -3);
  EXPECT_EQ(console.CsrLin(), 1);
  PrintBlankLines(console, 1);
  EXPECT_EQ(console.CsrLin(), 2);
  EXPECT_EQ(console.Pos(), 1);
  PrintBlankLines(console, 2);
  EXPECT_EQ(console.CsrLin(), 4);
}

TEST(ListwardExternal, RunExternalALineOverTheLimitIsNotRunAndIsLogged) {
  TestBoard board;
  RunState run(board.machine());
  run.log.SetFile("C:\\RUN.LOG");
  // Exactly the limit would be handed on; one more is refused before anything starts.
  const std::string line = "QSORT C:\\" + std::string(kMaxExternalCommand - 9, 'A');
  ASSERT_EQ(line.size(), kMaxExternalCommand);
  const std::string longer = line + "B";
  const auto refused = RunExternal(run, longer);
  EXPECT_EQ(refused.error, platform::exec::kCommandTooLong);
  const std::string log = board.Read("C:\\RUN.LOG");
  // Searching backwards from position 0 can match only at the very start, so the refusal must be
  // the first thing in the log.
  EXPECT_EQ(log.rfind("! 04-03 14:05:00 Command line over 115 characters, not run: QSORT C:\\AAA", 0), 0u) << log;
  // The refused line is logged whole, not cut at the limit.
  EXPECT_NE(log.find(longer + "\r\n"), std::string::npos);
}

TEST(ListwardExternal, RunExternalRunsAProgramFoundOnTheDosPath) {
  TestBoard board;
  RunState run(board.machine());
  board.Write("C:\\S.TXT", "B\r\nA\r\n");
  // The sort stand-in sorts the file in place.
  const auto result = RunExternal(run, "QSORT C:\\S.TXT");
  // Without the sort program the test is skipped; any other error still fails at the check below.
  if (result.error == platform::dos::kFileNotFound) GTEST_SKIP() << "no QSORT stand-in built";
  EXPECT_EQ(result.error, 0) << result.message;
  EXPECT_EQ(board.Read("C:\\S.TXT"), "A\r\nB\r\n");
}

}  // namespace
}  // namespace listward
