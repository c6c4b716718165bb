/*
 * Checks the first directory search of DosServices with its Dta getters, then CopyFile, DeleteFile
 * and the SHARE flag, on a board with drives C and D. Tests set up files and injected faults, make
 * the call, and compare the error code with what is left on the drives. The copy tests derive from
 * the search fixture and read a copy's date back through FindFirst, so that helper replaces the
 * current search entry. Injected faults stay active until a test clears them, which is why several
 * tests do so between steps.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dosserv/dosserv.h"
#include "platform/testing/board.h"

namespace dosserv {
namespace {

namespace fs = std::filesystem;
using platform::DateTime;
using platform::testing::BoardOptions;
using platform::testing::TestBoard;

// The second drive lets a test make D fail while C, with the source files, goes on working.
BoardOptions TwoDrives() {
  BoardOptions options;
  options.drives = "CD";
  return options;
}

class DosservFiles : public ::testing::Test {
 protected:
  DosservFiles() : board_(TwoDrives()), dos_(board_.machine()) {}

  // DtaName needs at least 12 characters, the longest 8.3 name, and writes no terminator; the
  // reported length cuts off the filler behind a shorter name.
  std::string Name() {
    std::string text(12, ' ');
    int length = 0;
    dos_.DtaName(text, length);
    return text.substr(0, static_cast<std::size_t>(length));
  }

  // Names of every entry FindFirst/FindNext give, and the code that ended the search.
  std::vector<std::string> List(std::string_view spec, int attribute, int& final_error) {
    std::vector<std::string> names;
    dos_.FindFirst(spec, attribute, final_error);
    while (final_error == 0) {
      // The name has to be read before FindNext, which replaces the record when it finds another
      // entry.
      names.push_back(Name());
      dos_.FindNext(final_error);
    }
    return names;
  }

  TestBoard board_;
  DosServices dos_;
};

TEST_F(DosservFiles, SearchErrorCodes) {
  board_.Write("C:\\A\\ONE.TXT", "1");
  board_.MakeDir("C:\\EMPTY");
  board_.dos().faults().not_ready.push_back('D');
  struct Case {
    std::string spec;
    int error;
  };
  // 18 means that the directory exists but nothing in it matches; 3 means that the path itself
  // fails, also when a file stands where a directory is needed. The empty spec gives 3 too, before
  // DOS is called.
  const std::vector<Case> cases = {
      {"C:\\A\\ONE.TXT", 0},
      {"C:\\A\\*.XYZ", 18},  // an existing directory without a match
      {"C:\\EMPTY\\*.*", 18},
      {"C:\\NOWHERE\\*.*", 3},  // a directory that is not there
      {"C:\\A\\ONE.TXT\\*.*", 3},
      {"D:\\*.*", 21},  // a drive that is not ready
      {"", 3},          // no name: no search at all
  };
  for (const Case& c : cases) {
    int error = -99;
    dos_.FindFirst(c.spec, 0, error);
    EXPECT_EQ(error, c.error) << c.spec;
  }
}

// Covers both ways to fail: the empty spec returns before searching, while the *.NOT search runs
// on a copy of the record that is thrown away on error.
TEST_F(DosservFiles, FailedSearchKeepsTheEntryFoundBefore) {
  board_.Write("C:\\A\\KEEP.TXT", "1234567");
  int error = -1;
  dos_.FindFirst("C:\\A\\*.*", 0, error);
  ASSERT_EQ(error, 0);
  dos_.FindFirst("", 0, error);
  EXPECT_EQ(error, 3);
  EXPECT_EQ(Name(), "KEEP.TXT");
  dos_.FindFirst("C:\\A\\*.NOT", 0, error);
  EXPECT_EQ(error, 18);
  EXPECT_EQ(Name(), "KEEP.TXT");
  std::uint32_t size = 0;
  dos_.DtaSize(size);
  EXPECT_EQ(size, 7u);
}

// Names come back in capitals and sorted, although b.txt was written first in lower case. A
// further FindNext after the end gives 18 again.
TEST_F(DosservFiles, FindNextRunsToEighteenAndKeepsTheLastEntry) {
  for (const char* name : {"b.txt", "A.TXT", "C.DAT"})
    board_.Write(std::string("C:\\A\\") + name, "x");
  int error = -1;
  EXPECT_EQ(List("C:\\A\\*.*", 0, error), (std::vector<std::string>{"A.TXT", "B.TXT", "C.DAT"}));
  EXPECT_EQ(error, 18);
  EXPECT_EQ(Name(), "C.DAT");
  dos_.FindNext(error);
  EXPECT_EQ(error, 18);
}

TEST_F(DosservFiles, AttributeAsksForDirectoriesToo) {
  board_.Write("C:\\A\\FILE.TXT", "x");
  board_.MakeDir("C:\\A\\SUB");
  int error = -1;
  EXPECT_EQ(List("C:\\A\\*.*", 0, error), (std::vector<std::string>{"FILE.TXT"}));
  EXPECT_EQ(List("C:\\A\\*.*", 0x10, error),
            (std::vector<std::string>{".", "..", "FILE.TXT", "SUB"}));
  dos_.FindFirst("C:\\A\\SUB", 0x10, error);
  ASSERT_EQ(error, 0);
  int attribute = 0;
  dos_.DtaAttribute(attribute);
  // Only the directory bit is compared, so other attribute bits may be set.
  EXPECT_EQ(attribute & 0x10, 0x10);
}

// DOS's name buffer holds 79 characters: what lies behind them is never seen.
TEST_F(DosservFiles, NamesAreCutAtSeventyNineCharacters) {
  board_.Write("C:\\A\\FILE.TXT", "x");
  // Each ".\" stays in the same directory and adds two characters: 5 + 33 * 2 is 71, and the 8 of
  // FILE.TXT make 79.
  std::string spec = "C:\\A\\";
  while (spec.size() < 79 - 8) spec += ".\\";
  spec += "FILE.TXT";
  ASSERT_EQ(spec.size(), 79u);
  int error = -1;
  dos_.FindFirst(spec + "GARBAGE", 0, error);
  EXPECT_EQ(error, 0);
  // Without the cut the name would be FILE.TX, which is not there.
  dos_.FindFirst(spec.substr(0, 78), 0, error);
  EXPECT_EQ(error, 18);
  // The X is character 80, so the cut name is FILE.TXT, and that file is deleted.
  dos_.DeleteFile(spec + "X", error);
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(board_.Exists("C:\\A\\FILE.TXT"));
}

TEST_F(DosservFiles, DtaNameWritesIntoTheCallersText) {
  board_.Write("C:\\A\\ABCDEFGH.TXT", "x");
  board_.Write("C:\\B\\ABC", "x");
  struct Case {
    std::string spec;
    std::string text;
    std::string after;
    int length;
  };
  // Characters behind the name keep their dashes. At 11 characters DtaName returns at once, so
  // length also keeps its starting 99.
  const std::vector<Case> cases = {
      {"C:\\A\\*.*", std::string(12, '-'), "ABCDEFGH.TXT", 12},
      {"C:\\B\\*.*", std::string(15, '-'), "ABC------------", 3},
      {"C:\\B\\*.*", std::string(11, '-'), std::string(11, '-'), 99},  // too short: untouched
      {"C:\\A\\*.*", std::string(20, '-'), "ABCDEFGH.TXT--------", 12},
  };
  for (const Case& c : cases) {
    int error = -1;
    dos_.FindFirst(c.spec, 0, error);
    ASSERT_EQ(error, 0);
    std::string text = c.text;
    int length = 99;
    dos_.DtaName(text, length);
    EXPECT_EQ(text, c.after) << c.spec;
    EXPECT_EQ(length, c.length) << c.spec;
  }
}

TEST_F(DosservFiles, PackedDateAndTime) {
  struct Case {
    DateTime when;
    int month, day, year, hour, minute, second;
  };
  // The packed time counts seconds in twos: 59 is stored as 29 and read back as 58. Years count
  // from 1980, so 1980 is the lowest possible value, stored as 0.
  const std::vector<Case> cases = {
      {DateTime{1994, 4, 3, 23, 59, 58}, 4, 3, 1994, 23, 59, 58},
      {DateTime{1994, 4, 3, 23, 59, 59}, 4, 3, 1994, 23, 59, 58},  // seconds are kept in twos
      {DateTime{1980, 1, 1, 0, 0, 0}, 1, 1, 1980, 0, 0, 0},
      {DateTime{2024, 12, 31, 12, 1, 2}, 12, 31, 2024, 12, 1, 2},
  };
  for (const Case& c : cases) {
    board_.Write("C:\\T\\STAMP.DAT", "x", c.when);
    int error = -1;
    dos_.FindFirst("C:\\T\\STAMP.DAT", 0, error);
    ASSERT_EQ(error, 0);
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    dos_.DtaDate(month, day, year);
    dos_.DtaTime(hour, minute, second);
    EXPECT_EQ((std::vector<int>{month, day, year, hour, minute, second}),
              (std::vector<int>{c.month, c.day, c.year, c.hour, c.minute, c.second}))
        << c.when.year << "-" << c.when.month << "-" << c.when.day;
  }
}

TEST_F(DosservFiles, SizesAreUnsigned32Bit) {
  board_.Write("C:\\S\\MID.DAT", std::string(70000, 'x'));
  board_.Write("C:\\S\\HUGE.DAT", "");
  fs::resize_file(board_.Host("C:\\S\\HUGE.DAT"), (std::uintmax_t{5} << 30));  // sparse
  struct Case {
    std::string spec;
    std::uint32_t size;
    int low, high;
  };
  // 70000 is 1 * 65536 + 4464, which gives the high and low words. 5 GiB does not fit in 32 bits
  // and reads as the largest value, so both words are 65535.
  for (const Case& c : std::vector<Case>{{"C:\\S\\MID.DAT", 70000, 4464, 1},
                                         {"C:\\S\\HUGE.DAT", 4294967295u, 65535, 65535}}) {
    int error = -1;
    dos_.FindFirst(c.spec, 0, error);
    ASSERT_EQ(error, 0);
    std::uint32_t size = 0;
    int low = -1, high = -1;
    dos_.DtaSize(size);
    dos_.DtaSizeWords(low, high);
    EXPECT_EQ(size, c.size) << c.spec;
    EXPECT_EQ(low, c.low) << c.spec;
    EXPECT_EQ(high, c.high) << c.spec;
  }
}

// A critical error counts for the call that met it, not for the calls after it.
TEST_F(DosservFiles, CriticalErrorCountsForItsCallOnly) {
  board_.Write("D:\\F.TXT", "x");
  board_.dos().faults().not_ready.push_back('D');
  int error = -1;
  dos_.FindFirst("D:\\*.*", 0, error);
  EXPECT_EQ(error, 21);
  board_.dos().faults().not_ready.clear();
  dos_.FindFirst("D:\\*.*", 0, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Name(), "F.TXT");
}

// --- CopyFile

class DosservCopyFile : public DosservFiles {
 protected:
  int Copy(std::string_view source, std::string_view target) {
    int error = -99;
    dos_.CopyFile(source, target, error);
    return error;
  }
  // Uses EXPECT because a gtest ASSERT cannot return from a function with a result. After a failed
  // search the getters would give the entry found earlier, so the error check matters.
  DateTime Stamp(std::string_view spec) {
    int error = -1;
    dos_.FindFirst(spec, 0, error);
    EXPECT_EQ(error, 0) << spec;
    DateTime t;
    dos_.DtaDate(t.month, t.day, t.year);
    dos_.DtaTime(t.hour, t.minute, t.second);
    return t;
  }
  // i * 7 alone repeats every 256 bytes, which would make all 4096-byte blocks equal. Adding i /
  // 251 shifts them (byte 0 is 0, byte 4096 is 16), so a block copied twice or out of order is
  // noticed.
  static std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
  }
};

bool SameStamp(const DateTime& a, const DateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

TEST_F(DosservCopyFile, CopiesBytesAndKeepsTheDateAndTime) {
  const DateTime when{1993, 11, 20, 8, 30, 44};
  // The sizes lie around CopyFile's 4096-byte buffer. 4095 ends on a short read; 4096 fills the
  // buffer once and needs a second read that returns nothing; 0 must still create an empty target.
  // 100000 takes 24 full blocks and 1696 bytes.
  for (std::size_t size : {0, 1, 4095, 4096, 4097, 8192, 100000}) {
    const std::string bytes = Bytes(size);
    board_.Write("C:\\IN\\SOURCE.ZIP", bytes, when);
    const std::string target = "D:\\OUT\\C" + std::to_string(size) + ".ZIP";
    board_.MakeDir("D:\\OUT");
    ASSERT_EQ(Copy("C:\\IN\\SOURCE.ZIP", target), 0) << size;
    EXPECT_EQ(board_.Read(target), bytes) << size;
    EXPECT_TRUE(SameStamp(Stamp(target), when)) << size;
    EXPECT_EQ(board_.Read("C:\\IN\\SOURCE.ZIP"), bytes) << size;
  }
}

// A copy (a file moved to another drive, a duplicate moved away) keeps its source's group and
// mode, so the host can go on writing it: not those of a target it replaces, nor the umask's.
TEST_F(DosservCopyFile, KeepsTheSourcesGroupAndMode) {
  board_.Write("C:\\IN\\SOURCE.ZIP", "zip");
  board_.Write("D:\\OUT\\OLD.ZIP", "old");
  ASSERT_EQ(::chown(board_.Host("C:\\IN\\SOURCE.ZIP").c_str(), 1001, 1002), 0);  // the tests run as root
  ASSERT_EQ(::chmod(board_.Host("C:\\IN\\SOURCE.ZIP").c_str(), 0660), 0);
  ASSERT_EQ(::chmod(board_.Host("D:\\OUT\\OLD.ZIP").c_str(), 0600), 0);
  for (const char* target : {"D:\\OUT\\NEW.ZIP", "D:\\OUT\\OLD.ZIP"}) {
    SCOPED_TRACE(target);
    ASSERT_EQ(Copy("C:\\IN\\SOURCE.ZIP", target), 0);
    struct stat st {};
    ASSERT_EQ(::stat(board_.Host(target).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1001u);
    EXPECT_EQ(st.st_gid, 1002u);
    // The mask drops the file-type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0660u);
  }
}

TEST_F(DosservCopyFile, ReplacesAnExistingTargetWhole) {
  board_.Write("C:\\SRC.TXT", "short");
  board_.Write("C:\\DST.TXT", std::string(10000, 'o'));
  EXPECT_EQ(Copy("C:\\SRC.TXT", "C:\\DST.TXT"), 0);
  EXPECT_EQ(board_.Read("C:\\DST.TXT"), "short");
  // Besides the content, the listing shows that the file written beside the target is gone after
  // the rename.
  EXPECT_EQ(board_.Files(), (std::vector<std::string>{"C/DST.TXT", "C/SRC.TXT"}));
}

// Copied under its own name, a file keeps the host's spelling of that name, as a move keeps it;
// under another name the name as given stands, and a target that is there keeps its own.
TEST_F(DosservCopyFile, ACopyUnderItsOwnNameKeepsTheHostSpelling) {
  board_.Write("C:\\IN\\Mixed.Zip", "m");
  board_.Write("D:\\OLD\\MIXED.ZIP", "old");
  board_.MakeDir("D:\\NEW");
  EXPECT_EQ(Copy("C:\\IN\\MIXED.ZIP", "D:\\NEW\\MIXED.ZIP"), 0);
  // The last part of a name also starts after a colon, so a target without any backslash takes the
  // source's spelling too.
  EXPECT_EQ(Copy("C:\\IN\\MIXED.ZIP", "D:MIXED.ZIP"), 0);
  EXPECT_EQ(Copy("C:\\IN\\MIXED.ZIP", "D:\\NEW\\Other.zip"), 0);
  EXPECT_EQ(Copy("C:\\IN\\MIXED.ZIP", "D:\\NEW\\MIXED.ARC"), 0);
  EXPECT_EQ(Copy("C:\\IN\\MIXED.ZIP", "D:\\OLD\\mixed.zip"), 0);
  EXPECT_EQ(board_.Files(), (std::vector<std::string>{"C/IN/Mixed.Zip", "D/Mixed.Zip", "D/NEW/MIXED.ARC",
                                                      "D/NEW/Mixed.Zip", "D/NEW/Other.zip",
                                                      "D/OLD/MIXED.ZIP"}));
  EXPECT_EQ(board_.Read("D:\\OLD\\MIXED.ZIP"), "m");
}

TEST_F(DosservCopyFile, EmptyNamesOpenNothing) {
  board_.Write("C:\\SRC.TXT", "x");
  const auto before = board_.Files();
  struct Case {
    std::string source, target;
    int error;
  };
  // With both names empty the source is checked first, hence -2. A missing source gives 2 before
  // any target is created.
  for (const Case& c : std::vector<Case>{{"", "C:\\NEW.TXT", -2},
                                         {"C:\\SRC.TXT", "", -3},
                                         {"", "", -2},
                                         {"C:\\MISSING.TXT", "C:\\NEW.TXT", 2}}) {
    EXPECT_EQ(Copy(c.source, c.target), c.error) << c.source << " -> " << c.target;
    EXPECT_EQ(board_.Files(), before);
  }
}

// Copying a file onto itself must not truncate it (callers then delete the "source").
TEST_F(DosservCopyFile, SameFileIsRefusedAndLeftWhole) {
  board_.Write("C:\\AREA\\FILE.ZIP", "precious");
  // The same file is named identically, in lower case and through "..", so comparing the texts
  // would not be enough. The refusal comes before the target is created.
  for (const char* target :
       {"C:\\AREA\\FILE.ZIP", "c:\\area\\file.zip", "C:\\AREA\\..\\AREA\\FILE.ZIP"}) {
    EXPECT_EQ(Copy("C:\\AREA\\FILE.ZIP", target), 5) << target;
    EXPECT_EQ(board_.Read("C:\\AREA\\FILE.ZIP"), "precious") << target;
  }
  EXPECT_EQ(board_.Files(), (std::vector<std::string>{"C/AREA/FILE.ZIP"}));
}

// A full disk gives -1 and leaves no partial target: neither a new file nor a damaged old one.
TEST_F(DosservCopyFile, FullDiskGivesMinusOneAndNoPartialTarget) {
  const std::string bytes = Bytes(20000);
  board_.Write("C:\\BIG.ZIP", bytes);
  board_.Write("D:\\OLD.ZIP", "old contents");
  const auto before = board_.Files();
  for (const char* target : {"D:\\NEW.ZIP", "D:\\OLD.ZIP"}) {
    // Set again for each copy so that both start with 10000 bytes. Two blocks take 8192, and the
    // third finds room for 1808 of its 4096, a short write that CopyFile turns into -1.
    board_.dos().faults().bytes_left = 10000;
    EXPECT_EQ(Copy("C:\\BIG.ZIP", target), -1) << target;
    EXPECT_EQ(board_.Files(), before) << target;
  }
  EXPECT_EQ(board_.Read("D:\\OLD.ZIP"), "old contents");
  EXPECT_EQ(board_.Read("C:\\BIG.ZIP"), bytes);
}

// The failures strike at different steps: creating the target, reading the source and writing the
// copy. Each fault is removed before the next case, since one left over could decide that case's
// code.
TEST_F(DosservCopyFile, FailuresLeaveTheTargetAsItWas) {
  board_.Write("C:\\SRC.ZIP", Bytes(9000));
  board_.Write("C:\\LOCKED.ZIP", "read-only");
  fs::permissions(board_.Host("C:\\LOCKED.ZIP"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  board_.Write("D:\\KEEP.ZIP", "kept");
  const auto before = board_.Files();

  EXPECT_EQ(Copy("C:\\SRC.ZIP", "C:\\LOCKED.ZIP"), 5);
  EXPECT_EQ(board_.Read("C:\\LOCKED.ZIP"), "read-only");

  board_.dos().faults().write_protected.push_back('D');
  EXPECT_EQ(Copy("C:\\SRC.ZIP", "D:\\KEEP.ZIP"), 19);
  board_.dos().faults().write_protected.clear();

  // The fault is tied to the source's name and to reading, so the target's drive is sound and 30
  // can only come from the read.
  board_.dos().faults().io_faults.push_back({"SRC.ZIP", platform::dos::IoOp::kRead, 30});
  EXPECT_EQ(Copy("C:\\SRC.ZIP", "D:\\KEEP.ZIP"), 30);
  board_.dos().faults().io_faults.clear();

  // A write fault anywhere on the target's drive, the copy's own file beside the target included.
  board_.dos().faults().io_faults.push_back(
      {board_.Host("D:\\").string(), platform::dos::IoOp::kWrite, 29});
  EXPECT_EQ(Copy("C:\\SRC.ZIP", "D:\\KEEP.ZIP"), 29);
  board_.dos().faults().io_faults.clear();

  EXPECT_EQ(Copy("C:\\SRC.ZIP", "D:\\NODIR\\X.ZIP"), 3);
  EXPECT_EQ(board_.Files(), before);
  EXPECT_EQ(board_.Read("D:\\KEEP.ZIP"), "kept");
}

TEST_F(DosservFiles, DeleteFileCodes) {
  board_.Write("C:\\GONE.TXT", "x");
  board_.Write("C:\\RO.TXT", "x");
  board_.Write("D:\\X.TXT", "x");
  fs::permissions(board_.Host("C:\\RO.TXT"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  int error = -1;
  dos_.DeleteFile("C:\\GONE.TXT", error);
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(board_.Exists("C:\\GONE.TXT"));
  dos_.DeleteFile("C:\\GONE.TXT", error);
  EXPECT_EQ(error, 2);
  dos_.DeleteFile("C:\\NODIR\\GONE.TXT", error);
  EXPECT_EQ(error, 3);
  dos_.DeleteFile("C:\\RO.TXT", error);  // read-only, even for root
  EXPECT_EQ(error, 5);
  EXPECT_TRUE(board_.Exists("C:\\RO.TXT"));
  dos_.DeleteFile("", error);
  // The test asks only that DOS refuses the empty path, not for a particular code.
  EXPECT_NE(error, 0);
  board_.dos().faults().not_ready.push_back('D');
  dos_.DeleteFile("D:\\X.TXT", error);
  EXPECT_EQ(error, 21);
  EXPECT_TRUE(board_.Exists("D:\\X.TXT"));
}

TEST_F(DosservFiles, ShareCountsAsInstalled) {
  int flag = 0;
  // Starts at 0, the value for not installed, so the -1 must come from the call.
  dos_.ShareInstalled(flag);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(dos_.ShareInstalled(), -1);
}

}  // namespace
}  // namespace dosserv
