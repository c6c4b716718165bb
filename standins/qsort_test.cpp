/*
 * Checks the sort at three depths: key parsing and sorting on strings in memory, the run called in
 * process on a test board's DOS drives, and the QSORT program started by its command line. Key
 * texts go through ParseKey before they reach Sort, so the sort tests lean on the parser. The file
 * tests look past the sorted bytes at the mode, the inode, the flush count and the files left on
 * the board, which tell a replaced file from one rewritten in its place. Injected write failures
 * then show what an interrupted rewrite leaves behind.
 */
#include "standins/qsort.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing/board.h"

namespace standins::qsort {
namespace {

using platform::testing::CrLf;

TEST(ParseKey, Forms) {
  struct Case {
    std::string text;
    bool ok;
    SortKey key;
  };
  // The key's fields stand in the order column, length, descending, year. A length of 0 is how a
  // key without ":length" is held, so "/1:0" has to be refused rather than read as "to the end of
  // the line". The twenty-digit numbers are refused as soon as the value passes 999,999,999,
  // before the arithmetic can wrap.
  const std::vector<Case> cases = {
      {"/1", true, {1, 0, false, false}},
      {"/+1:3", true, {1, 3, false, false}},
      {"/-23:2", true, {23, 2, true, false}},
      {"/-17:5", true, {17, 5, true, false}},
      {"/1:16", true, {1, 16, false, false}},
      {"/30:2Y", true, {30, 2, false, true}},
      {"/-7y", true, {7, 0, true, true}},
      {"/0", false, {}},
      {"/1:0", false, {}},
      {"/", false, {}},
      {"/+", false, {}},
      {"1:3", false, {}},
      {"/1:", false, {}},
      {"/1:3X", false, {}},
      {"/1:3YY", false, {}},
      {"/+-1", false, {}},
      {"/ 1", false, {}},
      {"/R", false, {}},
      {"/99999999999999999999", false, {}},
      {"/1:99999999999999999999", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SortKey key;
    ASSERT_EQ(ParseKey(c.text, key), c.ok);
    // ParseKey assigns its result only on success, so after a refusal there is no parsed key to
    // compare.
    if (c.ok) {
      EXPECT_EQ(key, c.key);
    }
  }
}

// Turns key texts into keys for Sort. A text that does not parse fails the test but still adds a
// default key, since a fatal ASSERT cannot be used in a function that returns a value.
std::vector<SortKey> Keys(const std::vector<std::string>& texts) {
  std::vector<SortKey> keys;
  for (const std::string& text : texts) {
    SortKey key;
    EXPECT_TRUE(ParseKey(text, key)) << text;
    keys.push_back(key);
  }
  return keys;
}

TEST(Sort, Contract) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> keys;
    std::string expected;
  };
  // In the SUMMALOG case column 1 holds the number, column 13 the year and column 7 the month and
  // day. "000" comes first; the two "001" lines tie, and the descending year compares "194" with
  // "193" once the century is in front, so 94 precedes 93. In the case without digits, two spaces
  // get no century and sort before "194" and "202" because a space is below '1'.
  const std::vector<Case> cases = {
      {"whole lines ascending", CrLf({"b", "c", "a"}), {}, CrLf({"a", "b", "c"})},
      {"unsigned bytes, no locale", CrLf({"\xE9t\xE9", "zoo", "Zoo", "apple"}), {},
       CrLf({"Zoo", "apple", "zoo", "\xE9t\xE9"})},
      {"a line that another begins sorts first", CrLf({"abc", "ab", "abcd"}), {}, CrLf({"ab", "abc", "abcd"})},
      {"stable on equal keys", CrLf({"1 b", "0 z", "1 a", "0 y"}), {"/1:1"}, CrLf({"0 z", "0 y", "1 b", "1 a"})},
      {"descending stays stable", CrLf({"1 b", "0 z", "1 a"}), {"/-1:1"}, CrLf({"1 b", "1 a", "0 z"})},
      {"column to the end of the line", CrLf({"x c", "y a", "z b"}), {"/3"}, CrLf({"y a", "z b", "x c"})},
      {"keys in priority order", CrLf({"A 2", "B 1", "A 1", "B 2"}), {"/-1:1", "/3:1"},
       CrLf({"B 1", "B 2", "A 1", "A 2"})},
      {"short line: its field is empty", CrLf({"abc  z", "ab", "abc  a"}), {"/6:1"}, CrLf({"ab", "abc  a", "abc  z"})},
      {"two-digit years: 80-99 before 00-79", CrLf({"01", "99", "79", "80", "00"}), {"/1:2Y"},
       CrLf({"80", "99", "00", "01", "79"})},
      {"two-digit years descending", CrLf({"01", "99", "85"}), {"/-1:2Y"}, CrLf({"01", "99", "85"})},
      {"year key then more of the field", CrLf({"9402", "0101", "9401"}), {"/1:4Y"}, CrLf({"9401", "9402", "0101"})},
      {"a year field without digits orders by its bytes", CrLf({"94", "  ", "02"}), {"/1:2Y"},
       CrLf({"  ", "94", "02"})},
      {"SUMMALOG's date sort", CrLf({"001 x 12-31 93 ", "001 x 01-02 94 ", "000 x 05-05 90 "}),
       {"/+1:3", "/-13:2", "/-7:5"}, CrLf({"000 x 05-05 90 ", "001 x 01-02 94 ", "001 x 12-31 93 "})},
      {"unterminated last line stays last", "b\r\nc\r\na", {}, "b\r\nc\r\na"},
      {"ctrl-z stays last", "b\r\na\r\n\x1A", {}, "a\r\nb\r\n\x1A"},
      {"bytes after a ctrl-z stay as they were", "b\r\na\r\n\x1A" "z\r\ny\r\n", {}, "a\r\nb\r\n\x1A" "z\r\ny\r\n"},
      {"a line cut by a ctrl-z stays last", "b\r\nc\r\na\x1A", {}, "b\r\nc\r\na\x1A"},
      {"line ends kept byte for byte", "b\n" "c\r\n" "a\r\n", {}, "a\r\n" "b\n" "c\r\n"},
      {"a lone CR belongs to its line", "b\rz\r\na\r\n", {}, "a\r\nb\rz\r\n"},
      {"empty lines sort first", CrLf({"b", "", "a", ""}), {}, CrLf({"", "", "a", "b"})},
      {"empty file", "", {"/1:3"}, ""},
      {"only a ctrl-z", "\x1A", {}, "\x1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<SortKey> keys = Keys(c.keys);
    EXPECT_EQ(Sort(c.input, keys), c.expected);
  }
}

TEST(Sort, RecordCountAndBytesUnchanged) {
  std::string input;
  // 7919 and 1000 share no factor, so the 2000 lines hold each number from 0 to 999 twice, in
  // scattered order: 0, 919, 838 and so on. Numbers of one or two digits leave the second key's
  // field empty, and every third line ends in a bare LF.
  for (int i = 0; i < 2000; ++i) input += std::to_string((i * 7919) % 1000) + (i % 3 ? "\r\n" : "\n");
  input += "tail";
  std::vector<SortKey> keys = Keys({"/-1:2", "/3"});
  const std::string sorted = Sort(input, keys);
  ASSERT_EQ(sorted.size(), input.size());
  EXPECT_EQ(SplitRecords(sorted).lines.size(), SplitRecords(input).lines.size());
  // The tail has no line feed, so it is not a record; it must follow the line feed of the last
  // sorted record.
  EXPECT_TRUE(sorted.ends_with("\ntail"));
  std::string a = input;
  std::string b = sorted;
  // With both texts sorted byte by byte, equality means that no byte was lost, doubled or altered,
  // which the size and the record count alone would not show.
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
}

TEST(Sort, StableOnAFileLargeEnoughToPartition) {
  // Keys of three values over thousands of lines: equal keys keep their sequence numbers' order.
  std::vector<std::string> lines;
  // 7 leaves 1 when divided by 3, so the letters repeat as b, c, a. The numbers run from 100000 to
  // 104999, all six digits wide, so comparing them as text is comparing them by value.
  for (int i = 0; i < 5000; ++i) lines.push_back(std::string(1, "bca"[(i * 7) % 3]) + " " + std::to_string(100000 + i));
  for (const char* key : {"/1:1", "/-1:1"}) {
    SCOPED_TRACE(key);
    const std::vector<SortKey> keys = Keys({key});
    const std::string sorted = Sort(CrLf(lines), keys);
    const Records sorted_records = SplitRecords(sorted);
    ASSERT_EQ(sorted_records.lines.size(), lines.size());
    for (std::size_t i = 1; i < sorted_records.lines.size(); ++i) {
      const std::string_view a = Content(sorted_records.lines[i - 1]);
      const std::string_view b = Content(sorted_records.lines[i]);
      // The one-byte keys fit whole in the sort item, so equal letters are separated only by the
      // record index. Without that last comparison std::sort could leave them in any order.
      if (a[0] == b[0]) {
        ASSERT_LT(a.substr(2), b.substr(2)) << i;
      } else {
        // key[1] is '1' in "/1:1" and '-' in "/-1:1", so a change of letter must go up for the
        // first key and down for the second.
        ASSERT_EQ(a[0] < b[0], key[1] == '1') << i;
      }
    }
  }
}

// The sort agrees with the comparison of lines on fields of every kind: short, sharing their first
// sixteen bytes, holding NUL, 01 and FF, years, descending, several short keys in turn (one ending
// exactly where another begins or the line ends), and no key at all.
TEST(Sort, OrdersAsTheComparisonOfLines) {
  std::vector<std::string> lines;
  std::uint32_t seed = 1994;
  // A generator with a fixed seed gives the same lines on each run, so a failure can be repeated.
  // The unsigned product wraps by definition, and bits 16 to 30 are taken because the low bits of
  // such a generator repeat quickly.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  // Neither CR, LF nor Ctrl-Z is among these bytes: each would change where a record or its
  // content ends.
  constexpr char kBytes[] = {'a', 'b', '9', '0', '\0', '\xE9', ' ', 'A', '\xFF', '\x01'};
  for (int i = 0; i < 3000; ++i) {
    std::string line = "commonpre";  // nine bytes alike at the front
    // Lines are 9 to 20 bytes long, on both sides of the 16-byte cut. Sorted whole, a line of 14
    // bytes without a NUL just fits with its two closing zero bytes; a longer one needs the full
    // comparison when the cut strings tie.
    const std::size_t length = next() % 12;
    for (std::size_t k = 0; k < length; ++k) line += kBytes[next() % sizeof kBytes];
    lines.push_back(line);
  }
  const std::string input = CrLf(lines);
  // "/1:16" can fill the cut exactly, with no closing bytes. The six year keys take three bytes
  // each when the field starts with two digits, 18 in all, so the last one runs past the cut.
  // "/11:1Y" is too short a field to get a century.
  const std::vector<std::vector<std::string>> key_sets = {
      {}, {"/1"}, {"/-1"}, {"/10:3"}, {"/-10:2Y", "/12"}, {"/11:1Y"}, {"/14:5", "/-1:9"},
      {"/+10:1", "/-11:2Y", "/-13:3"}, {"/-10:2", "/12:2Y", "/-14"}, {"/1:16"}, {"/-3:14", "/20:2"},
      {"/10:2Y", "/10:2Y", "/10:2Y", "/10:2Y", "/10:2Y", "/10:2Y"}};
  for (const std::vector<std::string>& words : key_sets) {
    std::string said;
    for (const std::string& w : words) said += w + " ";
    SCOPED_TRACE(said);
    const std::vector<SortKey> keys = Keys(words);
    // The expected order comes from Compare alone, without the 16-byte strings, so a mistake in
    // building those shows as a difference. The views point into `input`, which must outlive them.
    std::vector<std::string_view> expected = SplitRecords(input).lines;
    std::stable_sort(expected.begin(), expected.end(), [&keys](std::string_view a, std::string_view b) {
      return Compare(Content(a), Content(b), keys) < 0;
    });
    std::string joined;
    for (std::string_view line : expected) joined += line;
    EXPECT_EQ(Sort(input, keys), joined);
  }
}

// The built QSORT.EXE, started through a board's command interpreter as the programs start it.
class QsortProgram : public ::testing::Test {
 protected:
  platform::exec::CommandResult Qsort(const std::string& tail) {
    return board_.machine().exec().Run("QSORT " + tail, platform::exec::Output::kDiscard);
  }
  // Each test gets a fixture, and so a board, of its own. The working directory is what makes a
  // bare LIST.TXT mean C:\WORK\LIST.TXT.
  platform::testing::TestBoard board_{{.drives = "CD", .cwd = "C:\\WORK"}};
};

TEST_F(QsortProgram, SortsTheFileInPlaceKeepingItsMode) {
  // Stored in lower case and named to QSORT in upper case: the file must be found without regard
  // to case and keep its stored spelling, as the file list below checks.
  board_.Write("D:\\TMP\\summalog.tmp", CrLf({"003 c", "001 a", "002 b"}));
  const std::string host = board_.Host("D:\\TMP\\summalog.tmp").string();
  ASSERT_EQ(::chmod(host.c_str(), 0640), 0);
  const auto result = Qsort("D:\\TMP\\SUMMALOG.TMP /+1:3");
  ASSERT_EQ(result.error, 0) << result.message;
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(board_.Read("D:\\TMP\\summalog.tmp"), CrLf({"001 a", "002 b", "003 c"}));
  struct stat st {};
  ASSERT_EQ(::stat(host.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(board_.Files(), std::vector<std::string>{"D/TMP/summalog.tmp"});

  // A path relative to the DOS working directory.
  board_.Write("C:\\WORK\\LIST.TXT", CrLf({"b", "a"}));
  ASSERT_EQ(Qsort("LIST.TXT").exit_code, 0);
  EXPECT_EQ(board_.Read("C:\\WORK\\LIST.TXT"), CrLf({"a", "b"}));
}

TEST_F(QsortProgram, FailuresLeaveTheFileAlone) {
  const std::string bytes = CrLf({"b", "a"});
  board_.Write("C:\\WORK\\LIST.TXT", bytes);
  // These runs stop before anything is written: at a missing file or directory, at a bad key, at a
  // second file name, or for want of a file name.
  for (const char* tail : {"NONE.TXT", "LIST.TXT /0", "LIST.TXT /1:X", "LIST.TXT OTHER.TXT", "/1:3", "",
                           "C:\\NODIR\\LIST.TXT"}) {
    SCOPED_TRACE(tail);
    const auto result = Qsort(tail);
    EXPECT_EQ(result.error, 0) << result.message;
    EXPECT_NE(result.exit_code, 0);
    EXPECT_EQ(board_.Read("C:\\WORK\\LIST.TXT"), bytes);
  }
  // A read-only file cannot be replaced, as DOS would not let it be written.
  ASSERT_EQ(::chmod(board_.Host("C:\\WORK\\LIST.TXT").c_str(), 0444), 0);
  // The lines are still out of order, so the run has to try the rewrite; a file already sorted
  // would return success without touching it.
  EXPECT_NE(Qsort("LIST.TXT").exit_code, 0);
  EXPECT_EQ(board_.Read("C:\\WORK\\LIST.TXT"), bytes);
  EXPECT_EQ(board_.Files(), std::vector<std::string>{"C/WORK/LIST.TXT"});
}

TEST(QsortRun, InProcessReportsOneLine) {
  platform::testing::TestBoard board;
  std::string error;
  const std::vector<std::string> args = {"C:\\NONE.TXT"};
  EXPECT_EQ(qsort::Run(args, board.dos(), error), kFileFailed);
  EXPECT_NE(error.find("C:\\NONE.TXT"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);

  board.WriteLines("C:\\A.TXT", {"2", "1"});
  const std::vector<std::string> sort_args = {"/-1", "C:\\A.TXT"};
  // "2", "1" is already in descending order, so this run succeeds without a rewrite. The next one
  // has to move a record, and gives the file before its key, as either order is accepted.
  EXPECT_EQ(qsort::Run(sort_args, board.dos(), error), kSorted);
  EXPECT_EQ(board.Read("C:\\A.TXT"), CrLf({"2", "1"}));
  const std::vector<std::string> up = {"C:\\A.TXT", "/+1"};
  EXPECT_EQ(qsort::Run(up, board.dos(), error), kSorted);
  EXPECT_EQ(board.Read("C:\\A.TXT"), CrLf({"1", "2"}));

  // A rewrite that fails says once what failed, on which file, with the DOS error.
  ASSERT_EQ(::chmod(board.Host("C:\\A.TXT").c_str(), 0444), 0);
  EXPECT_EQ(qsort::Run(sort_args, board.dos(), error), kFileFailed);
  EXPECT_EQ(error, "cannot create: C:\\A.TXT: DOS error 5 (Access denied)");
  EXPECT_EQ(board.Read("C:\\A.TXT"), CrLf({"1", "2"}));
}

// A file named as the caller's work file is sorted over itself, unflushed; any other file, also
// beside a work file named, is replaced as ever: flushed, then renamed over the old one.
TEST(QsortRun, AWorkFileIsSortedInItsPlace) {
  platform::testing::TestBoard board;
  const auto inode = [&board](const char* name) {
    struct stat st {};
    EXPECT_EQ(::stat(board.Host(name).c_str(), &st), 0);
    return st.st_ino;
  };
  // The counter runs on over the whole board, so each round compares it with its value just before
  // the sort.
  const auto flushes = [&board] { return board.dos().faults().count(platform::dos::OpKind::kFlush); };
  struct Case {
    const char* work_file;  // as the caller names it
    bool in_place;
  };
  // The second name reaches the same file through ".." and in lower case, so the work file has to
  // be recognised as a file, not by its spelling.
  for (const Case& c : {Case{"C:\\WORK\\SUMMALOG.TMP", true}, Case{"c:\\work\\..\\work\\summalog.tmp", true},
                        Case{"C:\\WORK\\OTHER.TMP", false}, Case{"", false}}) {
    SCOPED_TRACE(c.work_file);
    board.MakeDir("C:\\WORK");
    board.Write("C:\\WORK\\SUMMALOG.TMP", CrLf({"003 c", "001 a", "002 bb"}) + "\x1A");
    const auto before = inode("C:\\WORK\\SUMMALOG.TMP");
    const std::uint64_t flushed = flushes();
    std::string error;
    const std::vector<std::string> args = {"C:\\WORK\\SUMMALOG.TMP", "/+1:3"};
    ASSERT_EQ(qsort::Run(args, board.dos(), error, c.work_file), kSorted) << error;
    EXPECT_EQ(board.Read("C:\\WORK\\SUMMALOG.TMP"), CrLf({"001 a", "002 bb", "003 c"}) + "\x1A");
    // A replacement is written while the old file still exists, so it cannot share its inode
    // number; a rewrite in place keeps it.
    EXPECT_EQ(inode("C:\\WORK\\SUMMALOG.TMP") == before, c.in_place);
    EXPECT_EQ(flushes() - flushed, c.in_place ? 0u : 1u);
    EXPECT_EQ(board.Files(), std::vector<std::string>{"C/WORK/SUMMALOG.TMP"});
  }
}

// A sort over the work file that stops before its last write (the disk failing, the program
// killed) leaves the file as it was or shorter: its caller sees it, as it would not see a file
// of its length holding records of both orders, some twice and some not at all.
TEST(QsortRun, AWorkFileSortStoppedShortLeavesItShort) {
  platform::testing::TestBoard board;
  std::string bytes;
  // The lines run downwards, so all must be reversed. Each is 32 bytes, 1,152,000 in all: the
  // first chunk goes out after 32,768 lines, at exactly 1 MiB, and the last 3,232 lines follow in
  // a second one.
  for (int i = 36'000; i > 0; --i) bytes += std::to_string(100'000 + i) + " record of the work file\r\n";  // 1 MiB and more
  platform::dos::FaultSeam& seam = board.dos().faults();
  // The run asks for three writes: the empty one that cuts the last byte, the full chunk, and the
  // rest. Each round fails one of them.
  for (const std::uint64_t failing : {1u, 2u, 3u}) {
    SCOPED_TRACE(failing);
    board.Write("C:\\WORK.TMP", bytes);
    // The count is read after the board has written the file, so that `failing` counts from the
    // sort's own first write.
    seam.counted_fault = platform::dos::FaultSeam::CountedFault{
        platform::dos::OpKind::kWrite, seam.count(platform::dos::OpKind::kWrite) + failing};
    std::string error;
    const std::vector<std::string> args = {"C:\\WORK.TMP"};
    EXPECT_EQ(qsort::Run(args, board.dos(), error, "C:\\WORK.TMP"), kFileFailed);
    seam.counted_fault.reset();
    const std::string left = board.Read("C:\\WORK.TMP");
    // If the cut itself fails, the old bytes remain whole. Once it is made the length is
    // 1,151,999, and only the last write can bring it back to 1,152,000.
    EXPECT_TRUE(left == bytes || left.size() < bytes.size()) << left.size() << " bytes left of " << bytes.size();
  }
}

}  // namespace
}  // namespace standins::qsort
