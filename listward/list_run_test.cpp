// Whole runs of LISTWARD over FMS directory lists on temporary boards: the lists it writes, byte
// for byte, for date-sorted and name-ordered lists, missing files, categories, dates, widths,
// and the refusals and failures that leave a list as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "listward/listward.h"
#include "platform/cp437.h"
#include "platform/testing/board.h"

namespace listward {
namespace {

using platform::DateTime;
using platform::testing::CrLf;
using platform::testing::TestBoard;

// A text cut or blank-padded to a width.
std::string Pad(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// A file entry line at the default widths (FMSDESCLEN 46, no download count, FMSCATLEN 3):
// the name field, the 9 characters of the size field as given, the date between a blank and two
// blanks, the description, and what follows it (download count and category).
std::string Entry(std::string_view name, std::string_view size9, std::string_view date, std::string_view description,
                  std::string_view tail, std::size_t width = 46) {
  return Pad(name, 13) + std::string(size9) + " " + std::string(date) + "  " + Pad(description, width) +
         std::string(tail);
}

// An FMS header or extended line: its text across the first 33 + D columns, then its marks.
std::string Marked(std::string_view text, std::string_view marks, std::size_t width = 46) {
  return Pad(text, 33 + width) + std::string(marks);
}

constexpr DateTime Day(int year, int month, int day) { return {year, month, day, 10, 0, 0, 0, 0}; }

const std::vector<std::string> kIndexFiles = {
    "NAMEFILE C:\\ZORV\\FIDX.DEF",
    "LOCATIONFILE C:\\ZORV\\LIDX.DEF",
    "TABFILE C:\\ZORV\\FIDXT.DEF",
};

std::vector<std::string> Config(std::vector<std::string> lines) {
  std::vector<std::string> all = kIndexFiles;
  all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

int RunListward(TestBoard& board) { return board.Run(&listward::run, {"C:\\ZORV\\LISTWARD.CFG"}, 255); }

// Two areas, two lists: the first date-sorted without a header, the second name-ordered under a
// header with " TOP ". A file new to both lists lands in the first; a file that is gone keeps its
// entry with the missing label in the first list and leaves the second.
TEST(ListwardLists, DateSortedAndNameOrderedLists) {
  TestBoard board;
  board.Write("C:\\FILES\\UTIL\\ARJ.EXE", std::string(100, 'a'), Day(1994, 3, 1));
  board.Write("C:\\FILES\\UTIL\\SORTER.ZIP", std::string(2000, 's'), Day(1994, 3, 20));
  board.Write("C:\\FILES\\GAMES\\CHESS.ZIP", std::string(31822, 'c'), Day(1994, 1, 10));
  board.Write("C:\\FILES\\GAMES\\MAZE.ZIP", std::string(512, 'm'), Day(1994, 4, 2));
  board.Write("C:\\ZORV\\UTIL.DIR",
              CrLf({
                  Entry("ARJ.EXE", "    1000 ", "03-01-94", "An archiver", "001"),
                  Entry("GONE.ZIP", "   20480 ", "11-30-93", "A tool whose file has since been deleted", "002"),
                  Entry("SORTER.ZIP", "    1530 ", "02-01-94", "Sorts text files", "002"),
              }));
  board.Write("C:\\ZORV\\GAMES.DIR",
              CrLf({
                  Marked("\\FMS TOP of the games", "  ."),
                  Entry("LOST.ZIP", "     958 ", "01-10-94", "A game nobody has any more", "010"),
                  Entry("CHESS.ZIP", "   31000 ", "01-10-94", "Chess openings", "010"),
              }));
  board.WriteLines("C:\\ZORV\\LISTWARD.CFG",
                   Config({"FILESPEC C:\\FILES\\UTIL\\*.*", "FILESPEC C:\\FILES\\GAMES\\*.*", "FMSFILE C:\\ZORV\\UTIL.DIR",
                           "FMSFILE C:\\ZORV\\GAMES.DIR", "FMSMISSING *MISSING*", "UNKNOWNDESC New upload"}));
  ASSERT_EQ(RunListward(board), 0) << board.last_failure();

  // Sorted by the default DATESORT: year, then month and day, then whole records descending.
  EXPECT_EQ(board.Read("C:\\ZORV\\UTIL.DIR"),
            CrLf({
                Entry("GONE.ZIP", "*MISSING*", "11-30-93", "A tool whose file has since been deleted", "002"),
                Entry("ARJ.EXE", "     100 ", "03-01-94", "An archiver", "001"),
                Entry("SORTER.ZIP", "    2000 ", "04-03-94", "Sorts text files", "002"),
                Entry("MAZE.ZIP", "     512 ", "04-03-94", "New upload", "999"),
            }));
  EXPECT_EQ(board.Read("C:\\ZORV\\GAMES.DIR"),
            CrLf({
                Marked("\\FMS TOP of the games", "  ."),
                Entry("CHESS.ZIP", "   31822 ", "01-10-94", "Chess openings", "010"),
            }));
  // The old lists are the backups; no work file stays behind.
  EXPECT_TRUE(board.Exists("C:\\ZORV\\UTIL.BAK"));
  EXPECT_TRUE(board.Exists("C:\\ZORV\\GAMES.BAK"));
  for (const char* work : {"C:\\ZORV\\UTIL.SRT", "C:\\ZORV\\UTIL.WRK", "C:\\ZORV\\UTIL.EXT", "C:\\ZORV\\GAMES.SRT",
                           "C:\\ZORV\\GAMES.WRK", "C:\\ZORV\\GAMES.EXT", "C:\\ZORV\\FIDX.WRK"})
    EXPECT_FALSE(board.Exists(work)) << work;
}

}  // namespace
}  // namespace listward
