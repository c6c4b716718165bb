/*
 * Runs the second directory search of DosServices, its entry getters and listing line, and the
 * current directory, drive and disk space queries against a TestBoard. Tests write files under DOS
 * names, search or query, and compare with literal results. Getters read the entry left by the
 * last successful search, so the order of searches within a test matters. Most tests share a
 * fixture that starts in C:\WORK; the current-directory tests build a board for each path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dosserv/dosserv.h"
#include "platform/testing/board.h"

namespace dosserv {
namespace {

using platform::DateTime;
using platform::testing::BoardOptions;
using platform::testing::TestBoard;

BoardOptions Board(std::string cwd, std::string drives = "C") {
  BoardOptions options;
  options.drives = std::move(drives);
  options.cwd = std::move(cwd);
  return options;
}

// dos_ works on board_'s machine, so board_ must stay declared first: it is then built before dos_
// and destroyed after the DosServices destructor has run CloseArchive.
class DosservDirSearch : public ::testing::Test {
 protected:
  explicit DosservDirSearch(BoardOptions options = Board("C:\\WORK"))
      : board_(std::move(options)), dos_(board_.machine()) {}

  // Leaves the code that ended the search in final_code, so a caller can tell 18, the normal end,
  // from a failure such as 3.
  std::vector<std::string> List(std::string_view spec, int attribute, int& final_code) {
    std::vector<std::string> names;
    for (final_code = dos_.DirFindFirst(spec, attribute); final_code == 0;
         final_code = dos_.DirFindNext())
      names.push_back(dos_.DirEntryName());
    return names;
  }

  TestBoard board_;
  DosServices dos_;
};

// The attribute 0x50 is 0x40 + 0x10; its low six bits are 0x10, which adds directories to the
// files.
TEST_F(DosservDirSearch, EmptySpecListsTheCurrentDirectory) {
  EXPECT_EQ(dos_.DirEntryName(), "");  // nothing found yet
  board_.Write("C:\\WORK\\B.TXT", "x");
  board_.Write("C:\\WORK\\A", "x");
  board_.MakeDir("C:\\WORK\\SUB");
  int code = -1;
  EXPECT_EQ(List("", 0, code), (std::vector<std::string>{"A", "B.TXT"}));
  EXPECT_EQ(code, 18);
  EXPECT_EQ(List("*.*", 0, code), (std::vector<std::string>{"A", "B.TXT"}));
  // Only the low 6 attribute bits count.
  EXPECT_EQ(List("", 0x50, code), (std::vector<std::string>{".", "..", "A", "B.TXT", "SUB"}));
  // This search finds nothing, so the entry checked below is still SUB, the last one of the 0x50
  // listing.
  EXPECT_EQ(List("C:\\NOWHERE\\*.*", 0, code), std::vector<std::string>{});
  EXPECT_EQ(code, 3);
  // A failed search keeps the entry found before.
  EXPECT_EQ(dos_.DirEntryName(), "SUB");
  EXPECT_EQ(dos_.DirEntryAttribute() & 0x10, 0x10);
}

// A walk saves the search, searches a subdirectory, and resumes the parent where it was.
TEST_F(DosservDirSearch, SavedSearchResumesAfterASubdirectory) {
  for (const char* name :
       {"C:\\TREE\\A.TXT", "C:\\TREE\\SUB\\X.TXT", "C:\\TREE\\SUB\\Y.TXT", "C:\\TREE\\Z.TXT"})
    board_.Write(name, "x");
  std::vector<std::string> walked;
  for (int code = dos_.DirFindFirst("C:\\TREE\\*.*", 0x10); code == 0; code = dos_.DirFindNext()) {
    const std::string name = dos_.DirEntryName();
    walked.push_back(name);
    if (name == "SUB") {
      platform::dos::FindRecord saved;
      dos_.SaveDirSearch(saved);
      for (int inner = dos_.DirFindFirst("C:\\TREE\\SUB\\*.TXT", 0); inner == 0;
           inner = dos_.DirFindNext())
        walked.push_back("SUB\\" + dos_.DirEntryName());
      // The inner search used the same record and ran it to its end. Without the restore the outer
      // DirFindNext would go on from there and Z.TXT would be missing from the walk.
      dos_.RestoreDirSearch(saved);
      EXPECT_EQ(dos_.DirEntryName(), "SUB");
    }
  }
  EXPECT_EQ(walked, (std::vector<std::string>{".", "..", "A.TXT", "SUB", "SUB\\X.TXT", "SUB\\Y.TXT",
                                              "Z.TXT"}));
}

// FindFirst keeps its record in search_, DirFindFirst in dir_search_, so C.TXT must survive the
// later search of C:\ONE.
TEST_F(DosservDirSearch, TheTwoSearchesRunSideBySide) {
  board_.Write("C:\\ONE\\A.TXT", "x");
  board_.Write("C:\\ONE\\B.TXT", "x");
  board_.Write("C:\\TWO\\C.TXT", "x");
  int error = -1;
  dos_.FindFirst("C:\\TWO\\*.*", 0, error);
  ASSERT_EQ(error, 0);
  ASSERT_EQ(dos_.DirFindFirst("C:\\ONE\\*.*", 0), 0);
  std::string name(12, ' ');
  int length = 0;
  dos_.DtaName(name, length);
  EXPECT_EQ(name.substr(0, 5), "C.TXT");
  EXPECT_EQ(dos_.DirFindNext(), 0);
  EXPECT_EQ(dos_.DirEntryName(), "B.TXT");
}

TEST_F(DosservDirSearch, CountMatches) {
  for (const char* name : {"C:\\C\\A.TXT", "C:\\C\\B.TXT", "C:\\C\\C.DOC", "C:\\WORK\\W.TXT"})
    board_.Write(name, "x");
  board_.MakeDir("C:\\C\\SUB");
  struct Case {
    std::string spec;
    int attribute;
    int count;
  };
  // With 0x10 the six entries are three files, SUB, "." and "..". A search without a match ends
  // with 18 and counts 0; the missing directory ends with 3 and gives -3.
  for (const Case& c : std::vector<Case>{{"C:\\C\\*.TXT", 0, 2},
                                         {"C:\\C\\*.*", 0, 3},
                                         {"C:\\C\\*.*", 0x10, 6},
                                         {"C:\\C\\*.XYZ", 0, 0},
                                         {"", 0, 1},
                                         {"C:\\NOWHERE\\*.*", 0, -3}}) {
    EXPECT_EQ(dos_.CountMatches(c.spec, c.attribute), c.count) << c.spec;
  }
}

TEST_F(DosservDirSearch, DirEntryLine) {
  board_.Write("C:\\L\\README", std::string(1234, 'x'), DateTime{1994, 4, 3, 14, 5});
  board_.Write("C:\\L\\FMS.DIR", std::string(7, 'x'), DateTime{2003, 12, 25, 9, 7});
  board_.MakeDir("C:\\L\\AREA");
  board_.SetTime("C:\\L\\AREA", DateTime{1999, 1, 31, 23, 59});
  board_.Write("C:\\L\\HUGE.DAT", "");
  // The 64-bit type is needed because 5 << 30 overflows a 32-bit int.
  std::filesystem::resize_file(board_.Host("C:\\L\\HUGE.DAT"), std::uintmax_t{5} << 30);  // sparse
  struct Case {
    std::string spec;
    std::size_t width;
    std::string line;
  };
  // A part appears only when its last column fits: name 12, size 21, date 31, time 37. Width 36
  // therefore drops the whole time. The 5 GiB size reads as 4294967295, which divided by 1024
  // gives 4194303K.
  const std::vector<Case> cases = {
      {"C:\\L\\README", 37, "README           1234 Apr 03-94 14:05"},
      {"C:\\L\\README", 40, "README           1234 Apr 03-94 14:05~~~"},
      {"C:\\L\\README", 36, "README           1234 Apr 03-94~~~~~"},  // no room for the time
      {"C:\\L\\README", 31, "README           1234 Apr 03-94"},
      {"C:\\L\\README", 30, "README           1234~~~~~~~~~"},
      {"C:\\L\\README", 12, "README      "},
      {"C:\\L\\README", 11, "~~~~~~~~~~~"},  // too short: untouched
      {"C:\\L\\FMS.DIR", 37, "FMS     .DIR        7 Dec 25-03 09:07"},
      {"C:\\L\\AREA", 37, "AREA            <DIR> Jan 31-99 23:59"},
      {"C:\\L\\HUGE.DAT", 21, "HUGE    .DAT 4194303K"},  // ten digits do not fit: kilobytes
  };
  for (const Case& c : cases) {
    ASSERT_EQ(dos_.DirFindFirst(c.spec, 0x10), 0) << c.spec;
    // The ~ filler tells columns left alone from blanks the call wrote.
    std::string text(c.width, '~');
    dos_.DirEntryLine(text);
    EXPECT_EQ(text, c.line) << c.spec << " in " << c.width;
  }
  ASSERT_EQ(dos_.DirFindFirst("C:\\L\\README", 0), 0);
  int month = 0, day = 0, year = 0, hour = 0, minute = 0;
  dos_.DirEntryDateTime(month, day, year, hour, minute);
  EXPECT_EQ((std::vector<int>{month, day, year, hour, minute}),
            (std::vector<int>{4, 3, 1994, 14, 5}));
  EXPECT_EQ(dos_.DirEntrySize(), 1234u);
}

TEST_F(DosservDirSearch, MonthAbbrev) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "???"}, {1, "Jan"}, {6, "Jun"}, {12, "Dec"}, {13, "???"}, {15, "???"}, {17, "Jan"}};
  for (const auto& [month, text] : cases) EXPECT_EQ(MonthAbbrev(month), text) << month;
}

std::string Padded(std::string head, std::size_t width) {
  head.resize(width, '~');
  return head;
}

TEST(DosservCurrentDirectory, WritesTheDirectoryAndAZeroByte) {
  struct Case {
    std::string cwd;
    std::size_t width;
    std::string after;
    int length;
  };
  // The explicit counts 9 and 5 keep the zero byte in the expected text, where a plain literal
  // would stop before it. The reported length leaves that byte out: 8 for ZORV\DIR.
  const std::vector<Case> cases = {
      {"C:\\", 64, Padded(std::string(1, '\0'), 64), 0},
      {"C:\\ZORV\\DIR", 64, Padded(std::string("ZORV\\DIR\0", 9), 64), 8},
      {"D:\\zorv", 70, Padded(std::string("ZORV\0", 5), 70), 4},
      {"C:\\ZORV\\DIR", 63, std::string(63, '~'), 0},  // too short: untouched
  };
  for (const Case& c : cases) {
    TestBoard board(Board(c.cwd, "CD"));
    DosServices dos(board.machine());
    std::string text(c.width, '~');
    int length = 99;
    dos.CurrentDirectory(text, length);
    EXPECT_EQ(text, c.after) << c.cwd;
    EXPECT_EQ(length, c.length) << c.cwd;
    std::string drive = "xy";
    dos.CurrentDrive(drive);
    EXPECT_EQ(drive, std::string(1, c.cwd[0]) + "y");
  }
}

TEST(DosservCurrentDirectory, ADirectoryThatDoesNotFitIsNotCut) {
  std::string deep = "C:";
  // Eight times 9 characters is 72, or 71 without the leading backslash. With the zero byte 72
  // places are needed, so 64 is too few and 80 enough.
  for (int i = 0; i < 8; ++i) deep += "\\DIRECTRY";
  TestBoard board(Board(deep));
  DosServices dos(board.machine());
  std::string text(64, '~');
  int length = 99;
  dos.CurrentDirectory(text, length);  // 71 characters do not fit with their zero byte
  EXPECT_EQ(length, 0);
  EXPECT_EQ(text, std::string(64, '~'));
  text.assign(80, '~');
  dos.CurrentDirectory(text, length);
  EXPECT_EQ(length, 71);
  EXPECT_EQ(text.substr(0, 10), "DIRECTRY\\D");
  EXPECT_EQ(text[71], '\0');
}

TEST_F(DosservDirSearch, FreeBytesTakesTheSixteenBitProduct) {
  struct Case {
    std::uint16_t sectors_per_cluster, bytes_per_sector, free_clusters;
    std::int64_t bytes;
  };
  // 127 * 512 is 65024, times 65535 gives 4261347840, beyond a signed 32-bit value. 128 * 512 is
  // 65536, which wraps to 0 in 16 bits, whatever the number of free clusters.
  const std::vector<Case> cases = {
      {4, 512, 1000, 2048000},
      {32, 512, 65535, 1073725440},
      {127, 512, 65535, 4261347840},  // past 2 GiB: still positive
      {128, 512, 1000, 0},            // 64 KiB clusters: the 16-bit product is 0
      {1, 512, 0, 0},
  };
  for (const Case& c : cases) {
    platform::dos::DiskSpace space;
    space.sectors_per_cluster = c.sectors_per_cluster;
    space.bytes_per_sector = c.bytes_per_sector;
    space.free_clusters = c.free_clusters;
    space.total_clusters = 65535;
    board_.dos().faults().free_space = space;
    // -2 is neither a possible size nor the failure value -1, so a result left unwritten shows up.
    std::int64_t bytes = -2;
    dos_.FreeBytes("C", bytes);
    EXPECT_EQ(bytes, c.bytes) << c.sectors_per_cluster << " x " << c.bytes_per_sector;
    EXPECT_EQ(dos_.FreeBytesValue(""), c.bytes);
    EXPECT_EQ(dos_.FreeBytesValue("c:"), c.bytes);
  }
  int free_clusters = 0, total = 0, bytes_per_sector = 0, sectors = 0;
  dos_.DiskSpace("C", free_clusters, total, bytes_per_sector, sectors);
  EXPECT_EQ((std::vector<int>{free_clusters, total, bytes_per_sector, sectors}),
            (std::vector<int>{0, 65535, 512, 1}));
}

TEST_F(DosservDirSearch, DiskQueriesThatFail) {
  board_.dos().faults().not_ready.push_back('C');
  for (const char* drive : {"Q", "C"}) {  // no drive behind the letter; a drive not ready
    std::int64_t bytes = 0;
    dos_.FreeBytes(drive, bytes);
    EXPECT_EQ(bytes, -1) << drive;
    int free_clusters = 0, total = 0, bytes_per_sector = 0, sectors = 0;
    dos_.DiskSpace(drive, free_clusters, total, bytes_per_sector, sectors);
    EXPECT_EQ((std::vector<int>{free_clusters, total, bytes_per_sector, sectors}),
              (std::vector<int>{-1, -1, -1, -1}));
    // In the long form a failed cluster count is the 16-bit pattern of -1 under a zero high word,
    // hence 65535.
    std::int32_t free_long = 0, total_long = 0;
    dos_.DiskSpaceLong(drive, free_long, total_long, bytes_per_sector, sectors);
    EXPECT_EQ(free_long, 65535);
    EXPECT_EQ(total_long, 65535);
    EXPECT_EQ(bytes_per_sector, -1);
  }
}

}  // namespace
}  // namespace dosserv
