// The example board's FMS lists after a run on a fixed day, as the demo shows them: the upload
// and the other new files entered in the first list, the deleted file of the first list labelled
// and the one of the second list removed; the archives described from their FILE_ID.DIZ and the
// picture by its dimensions; each list's index beside it and the alphabetical listing.
#include <gtest/gtest.h>

#include <string>

#include "listward/listward.h"
#include "platform/testing/board.h"

namespace listward {
namespace {

using platform::testing::BoardOptions;
using platform::testing::CrLf;
using platform::testing::TestBoard;

TEST(ListwardListsExample, UploadEnteredDeletedFilesLabelledAndRemoved) {
  TestBoard board{BoardOptions{"C", platform::DateTime{1994, 4, 3, 9, 0, 0}, "C:\\ZORV"}};
  platform::testing::CopyExampleBoard(board);
  // The areas' files as old as the lists say; the upload came in the day before.
  for (const char* file : {"C:\\FILES\\UTIL\\README.TXT", "C:\\FILES\\UTIL\\SORTER.DOC", "C:\\FILES\\UTIL\\DIRTOOLS.ZIP",
                           "C:\\FILES\\GAMES\\CHESS.TXT", "C:\\FILES\\GAMES\\MAZE.TXT", "C:\\FILES\\GAMES\\MAZEMAP.GIF",
                           "C:\\FILES\\GAMES\\OPENINGS.ARC", "C:\\FILES\\ARCHIVE\\OLDNEWS.TXT"})
    board.SetTime(file, platform::DateTime{1994, 1, 10, 12, 0, 0});
  board.SetTime("C:\\UPLOADS\\SYSKIT.ZIP", platform::DateTime{1994, 4, 2, 18, 30, 0});

  ASSERT_EQ(board.Run(&listward::run, {}, 255), 0) << board.last_failure();
  EXPECT_EQ(board.Read("C:\\ZORV\\DIRS\\UTIL.DIR"),
            CrLf({
                "OLDTOOL.ZIP  *MISSING* 11-30-93  A tool whose file has since been deleted      002",
                "SORTER.DOC         51  02-01-94  Notes on sorting text files by column keys    002",
                "  re-wraps the extended lines of every entry to the width of its list.           .",
                "  Sorts a list by name or by date, marks the files that are gone and             .",
                "DIRTOOLS.ZIP      414  03-01-94  DIRTOOLS 2.1: keeps FMS directory lists tidy  002",
                "README.TXT         53  03-15-94  How the utility area is laid out              001",
                "SYSKIT.ZIP       1537  04-03-94  Uploaded file, no description yet             999",
                "OLDNEWS.TXT        63  04-03-94  Uploaded file, no description yet             999",
                "MAZE.TXT           28  04-03-94  Uploaded file, no description yet             999",
            }));
  EXPECT_EQ(board.Read("C:\\ZORV\\DIRS\\GAMES.DIR"),
            CrLf({
                "\\FMS TOP                                                                         .",
                "CHESS.TXT          31  01-10-94  Chess openings, a short list                  010",
                "MAZEMAP.GIF        77  01-10-94  (320x200x16) Map of the maze, for MAZE.TXT    010",
                "OPENINGS.ARC      242  01-10-94  OPENINGS 1.3: a database of 400 chess openings010",
                "  Each opening with its main lines, for study or for play against the            .",
                "  computer.                                                                      .",
            }));
  EXPECT_EQ(board.Read("C:\\ZORV\\DIRS\\GAMES.IDX"), "CHESS.TXT   000002\r\nMAZEMAP.GIF 000003\r\nOPENINGS.ARC000004\r\n");
  EXPECT_EQ(board.Read("C:\\ZORV\\DIRS\\UTIL.IDX").substr(0, 40), "DIRTOOLS.ZIP000005\r\nMAZE.TXT    000009\r\n");
  // The listing holds the last list's entries, its backup the first list's.
  EXPECT_EQ(board.Read("C:\\ZORV\\DIRS\\ALPHA.LST"),
            CrLf({
                "\\FMS TOP NOSORT                                                                  .",
                "CHESS.TXT          31  01-10-94  Chess openings, a short list                  010",
                "MAZEMAP.GIF        77  01-10-94  (320x200x16) Map of the maze, for MAZE.TXT    010",
                "OPENINGS.ARC      242  01-10-94  OPENINGS 1.3: a database of 400 chess openings010",
                "  Each opening with its main lines, for study or for play against the            .",
                "  computer.                                                                      .",
            }));
  EXPECT_NE(board.Read("C:\\ZORV\\DIRS\\ALPHA.BAK").find("\r\nDIRTOOLS.ZIP      414  03-01-94  DIRTOOLS 2.1"),
            std::string::npos);
}

}  // namespace
}  // namespace listward
