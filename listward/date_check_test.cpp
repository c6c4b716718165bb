// Date checking's parts: day numbers, the FILESPEC entry that rules a file, and moving a file
// offline.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "listward/date_check.h"
#include "listward/offline_rules.h"
#include "listward/run_state.h"
#include "platform/testing/board.h"

namespace listward {
namespace {

using platform::DateTime;
using platform::testing::TestBoard;

// --- Day numbers.

TEST(ListwardDateCheck, ConsecutiveDaysDifferByOne) {
  const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  long previous = JulianDay(1947, 12, 31);
  for (int year = 1948; year <= 2203; ++year) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    for (int month = 1; month <= 12; ++month) {
      const int days = month_days[month - 1] + (month == 2 && leap ? 1 : 0);
      for (int day = 1; day <= days; ++day) {
        const long n = JulianDay(year, month, day);
        ASSERT_EQ(n - previous, 1) << year << "-" << month << "-" << day;
        previous = n;
      }
    }
  }
}

TEST(ListwardDateCheck, DayNumberDifferences) {
  EXPECT_EQ(JulianDay(2000, 1, 1) - JulianDay(1999, 12, 31), 1);
  EXPECT_EQ(JulianDay(1900, 3, 1) - JulianDay(1900, 2, 28), 1);  // no 29 February in 1900
  EXPECT_EQ(JulianDay(2100, 3, 1) - JulianDay(2100, 2, 28), 1);
  EXPECT_EQ(JulianDay(2000, 3, 1) - JulianDay(2000, 2, 28), 2);  // but in 2000
  EXPECT_EQ(JulianDay(1994, 3, 31) - JulianDay(1994, 3, 1), 30);
  // Held in a single-precision real by the host's tools: still exact.
  const long late = JulianDay(9999, 12, 31);
  EXPECT_EQ(static_cast<long>(static_cast<float>(late)), late);
}

TEST(ListwardDateCheck, DayNumbersFromTexts) {
  EXPECT_EQ(JulianDay("1994", "3", "1"), JulianDay(1994, 3, 1));
  EXPECT_EQ(JulianDay(" 1994", "03", "01"), JulianDay(1994, 3, 1));
  // Two-digit years: 80-99 are 19xx, 00-79 20xx.
  EXPECT_EQ(JulianDay("94", "12", "26"), JulianDay(1994, 12, 26));
  EXPECT_EQ(JulianDay("80", "1", "1"), JulianDay(1980, 1, 1));
  EXPECT_EQ(JulianDay("79", "12", "31"), JulianDay(2079, 12, 31));
  EXPECT_EQ(JulianDay("00", "1", "1"), JulianDay(2000, 1, 1));
  EXPECT_EQ(JulianDay("5", "6", "7"), JulianDay(2005, 6, 7));
}

TEST(ListwardDateCheck, DaysLeftTexts) {
  EXPECT_EQ(DaysLeftText(5), " 5");
  EXPECT_EQ(DaysLeftText(0), " 0");
  EXPECT_EQ(DaysLeftText(-2), "-2");
  EXPECT_EQ(DaysLeftText(-32000), "-32000");
}

// --- The entry that rules a file.

TEST(ListwardDateCheck, NamePatterns) {
  struct Case {
    const char* name;
    const char* extension;
    const char* file;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"*", "*", "README.TXT", true},  {"*", "*", "README", true},     {"*", "ZIP", "A.ZIP", true},
      {"*", "ZIP", "A.ARJ", false},    {"*", "", "README", true},      {"*", "", "README.TXT", false},
      {"A?", "ZIP", "A.ZIP", true},    {"A?", "ZIP", "AB.ZIP", true},  {"A?", "ZIP", "ABC.ZIP", false},
      {"AB*", "*", "ABCDEFGH.X", true}, {"ab*", "zip", "ABX.ZIP", true}, {"README", "TXT", "README.TXT", true},
      {"README", "TXT", "READ.TXT", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TemplateMatches(PatternTemplate(c.name, c.extension), NameTemplateOf(c.file)), c.matches)
        << c.name << "." << c.extension << " against " << c.file;
}

TEST(ListwardDateCheck, TheFirstEntryOfTheFilesDirectoryRules) {
  TestBoard board;
  board.MakeDir("C:\\FILES");
  board.MakeDir("C:\\OTHER");
  const std::vector<FileSpec> specs = {
      {"C:\\OTHER\\*.*", "C:\\OFF1\\", "1"},
      {"C:\\FILES\\*.TXT", "", ""},
      {"C:\\FILES\\*.*", "C:\\OFF3\\", "30"},
      {"C:\\FILES\\*.ZIP", "C:\\OFF4\\", "5"},  // never reached: the entry before covers .ZIP
      {"C:\\NEWS\\*.*", "C:\\OFF5\\", "X"},     // days that are no number move nothing
  };
  // Location 1 is spelt in another case; 3 is empty; 4 is C:\NEWS\.
  const OfflineRules rules(board.dos(), specs, {"c:\\files\\", "C:\\OTHER\\", "", "C:\\NEWS\\"});
  auto entry = [&](int location, const char* name) -> int {
    const FileSpec* spec = rules.EntryFor(location, name);
    return spec == nullptr ? 0 : static_cast<int>(spec - specs.data()) + 1;
  };
  EXPECT_EQ(entry(1, "A.ZIP"), 3);
  EXPECT_EQ(entry(1, "README"), 3);
  EXPECT_EQ(entry(1, "README.TXT"), 0);  // *.TXT comes first and moves nothing
  EXPECT_EQ(entry(2, "A.ZIP"), 1);
  EXPECT_EQ(entry(3, "A.ZIP"), 0);    // a record without a directory
  EXPECT_EQ(entry(0, "A.ZIP"), 0);
  EXPECT_EQ(entry(5, "A.ZIP"), 0);    // beyond the location file
  EXPECT_EQ(entry(4, "A.ZIP"), 0);
  // Names that are no plain file names reach other files or directories.
  for (const char* name : {"SUB\\A.ZIP", "*.*", "A?.ZIP", "..", "C:A.ZIP", ""}) EXPECT_EQ(entry(1, name), 0) << name;
  ASSERT_NE(rules.Directory(1), nullptr);
  EXPECT_EQ(*rules.Directory(1), "c:\\files\\");
  EXPECT_EQ(rules.Directory(3), nullptr);
}

TEST(ListwardDateCheck, CanonicalDirectories) {
  TestBoard board;
  EXPECT_EQ(CanonicalDirectory(board.dos(), "c:\\files\\util\\"), "C:\\FILES\\UTIL\\");
  EXPECT_EQ(CanonicalDirectory(board.dos(), "C:\\FILES\\UTIL"), "C:\\FILES\\UTIL\\");
  EXPECT_EQ(CanonicalDirectory(board.dos(), "C:\\FILES\\.\\X\\..\\UTIL\\"), "C:\\FILES\\UTIL\\");
  EXPECT_EQ(CanonicalDirectory(board.dos(), "C:\\"), "C:\\");
}

// --- Moving a file.

struct MoveFixture {
  TestBoard board;
  RunState run{board.machine()};
  const DateTime stamp{1993, 12, 1, 12, 0, 0};

  MoveFixture() {
    board.Write("C:\\FILES\\A.ZIP", "archive", stamp);
    board.MakeDir("C:\\OFFLINE");
  }
  MoveOutcome Move(const std::string& path, const std::string& directory, int& error, std::string& target) {
    return MoveToDirectory(run, path, directory, error, target);
  }
};

TEST(ListwardDateCheck, MoveKeepsTheDate) {
  MoveFixture f;
  int error = -7;
  std::string target;
  EXPECT_EQ(f.Move(" C:\\FILES\\A.ZIP ", "C:\\OFFLINE\\", error, target), MoveOutcome::kMoved);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(target, "C:\\OFFLINE\\A.ZIP");
  EXPECT_FALSE(f.board.Exists("C:\\FILES\\A.ZIP"));
  EXPECT_EQ(f.board.Read("C:\\OFFLINE\\A.ZIP"), "archive");
  platform::dos::PackedDateTime moved, expected;
  ASSERT_EQ(f.board.dos().GetPathTime("C:\\OFFLINE\\A.ZIP", moved), 0);
  f.board.Write("C:\\REF", "", f.stamp);
  ASSERT_EQ(f.board.dos().GetPathTime("C:\\REF", expected), 0);
  EXPECT_EQ(moved.date, expected.date);
  EXPECT_EQ(moved.time, expected.time);
}

// A file area's link to a file kept elsewhere on the board moves as a link: the offline
// directory gets a link to the same file, aimed from its own place, and the kept file stays as
// it is. Onto a drive whose root does not hold that file, no link could be followed: the move
// is refused and the link stays where it was.
TEST(ListwardDateCheck, ALinkMovesAsALinkToTheSameFile) {
  TestBoard board(platform::testing::BoardOptions{.drives = "CD"});
  RunState run(board.machine());
  board.Write("C:\\STORE\\REAL.ZIP", "archive");
  board.MakeDir("C:\\FILES");
  board.MakeDir("C:\\OFFLINE\\OLD");
  board.MakeDir("D:\\OFFLINE");
  namespace fs = std::filesystem;
  fs::create_symlink("../STORE/REAL.ZIP", board.Host("C:\\FILES\\A.ZIP"));
  int error = -1;
  std::string target;
  EXPECT_EQ(MoveToDirectory(run, "C:\\FILES\\A.ZIP", "D:\\OFFLINE\\", error, target), MoveOutcome::kCopyFailed);
  EXPECT_EQ(error, platform::dos::kAccessDenied);
  EXPECT_TRUE(fs::is_symlink(board.Host("C:\\FILES\\A.ZIP")));
  EXPECT_TRUE(fs::is_empty(board.Host("D:\\OFFLINE")));

  EXPECT_EQ(MoveToDirectory(run, "C:\\FILES\\A.ZIP", "C:\\OFFLINE\\OLD\\", error, target), MoveOutcome::kMoved);
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(board.Host("C:\\FILES\\A.ZIP"))));
  ASSERT_TRUE(fs::is_symlink(board.Host("C:\\OFFLINE\\OLD\\A.ZIP")));
  EXPECT_EQ(fs::read_symlink(board.Host("C:\\OFFLINE\\OLD\\A.ZIP")), "../../STORE/REAL.ZIP");
  EXPECT_EQ(board.Read("C:\\OFFLINE\\OLD\\A.ZIP"), "archive");
  EXPECT_EQ(board.Read("C:\\STORE\\REAL.ZIP"), "archive");
}

TEST(ListwardDateCheck, MovesThatWouldDestroyAFileAreRefused) {
  {
    MoveFixture f;  // the offline directory is the file's own, spelt another way
    int error = 0;
    std::string target;
    EXPECT_EQ(f.Move("C:\\FILES\\A.ZIP", "c:\\files\\", error, target), MoveOutcome::kSameDirectory);
    EXPECT_EQ(f.board.Read("C:\\FILES\\A.ZIP"), "archive");
  }
  {
    MoveFixture f;  // a file of that name lies offline already
    f.board.Write("C:\\OFFLINE\\A.ZIP", "older");
    int error = 0;
    std::string target;
    EXPECT_EQ(f.Move("C:\\FILES\\A.ZIP", "C:\\OFFLINE\\", error, target), MoveOutcome::kTargetExists);
    EXPECT_EQ(f.board.Read("C:\\OFFLINE\\A.ZIP"), "older");
    EXPECT_EQ(f.board.Read("C:\\FILES\\A.ZIP"), "archive");
  }
  {
    MoveFixture f;  // the offline directory is missing
    int error = 0;
    std::string target;
    EXPECT_EQ(f.Move("C:\\FILES\\A.ZIP", "C:\\NOWHERE\\", error, target), MoveOutcome::kCopyFailed);
    EXPECT_NE(error, 0);
    EXPECT_EQ(f.board.Read("C:\\FILES\\A.ZIP"), "archive");
  }
  {
    MoveFixture f;  // the offline drive is full: the partial copy goes, the file stays
    f.board.Write("C:\\FILES\\A.ZIP", std::string(10000, 'x'), f.stamp);
    f.board.dos().faults().bytes_left = 100;
    int error = 0;
    std::string target;
    EXPECT_EQ(f.Move("C:\\FILES\\A.ZIP", "C:\\OFFLINE\\", error, target), MoveOutcome::kCopyFailed);
    f.board.dos().faults().bytes_left.reset();
    EXPECT_EQ(f.board.Read("C:\\FILES\\A.ZIP"), std::string(10000, 'x'));
    EXPECT_FALSE(f.board.Exists("C:\\OFFLINE\\A.ZIP"));
  }
  {
    MoveFixture f;  // a name that is a pattern would reach other files
    int error = 0;
    std::string target;
    EXPECT_EQ(f.Move("C:\\FILES\\*.*", "C:\\OFFLINE\\", error, target), MoveOutcome::kMissing);
    EXPECT_EQ(f.Move("C:\\FILES\\A.Z?P", "C:\\OFFLINE\\", error, target), MoveOutcome::kMissing);
    EXPECT_EQ(f.board.Read("C:\\FILES\\A.ZIP"), "archive");
  }
}

TEST(ListwardDateCheck, MoveOfAMissingFileAndNeverDelete) {
  MoveFixture f;
  int error = 0;
  std::string target;
  EXPECT_EQ(f.Move("C:\\FILES\\GONE.ZIP", "C:\\OFFLINE\\", error, target), MoveOutcome::kMissing);
  EXPECT_FALSE(f.board.Exists("C:\\OFFLINE\\GONE.ZIP"));

  f.run.settings.never_delete = {"C:\\FILES\\A.ZIP"};
  EXPECT_EQ(f.Move("c:\\files\\a.zip", "C:\\OFFLINE\\", error, target), MoveOutcome::kKept);
  EXPECT_EQ(f.board.Read("C:\\FILES\\A.ZIP"), "archive");
  EXPECT_EQ(f.board.Read("C:\\OFFLINE\\A.ZIP"), "archive");
}

}  // namespace
}  // namespace listward
