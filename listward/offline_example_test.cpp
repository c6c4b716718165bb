// The example board's archive area: on a fixed day, LISTWARD moves its old file offline and
// writes the four bulletin files beside its configuration, as the demo shows.
#include <gtest/gtest.h>

#include <string>

#include "listward/listward.h"
#include "platform/testing/board.h"

namespace listward {
namespace {

using platform::testing::BoardOptions;
using platform::testing::TestBoard;

void CopyExample(TestBoard& board) { platform::testing::CopyExampleBoard(board); }

// OLDNEWS.TXT entered the example index on 10 January 1994; its area keeps files 90 days and
// the bulletin warns 14 days ahead.
TEST(ListwardOfflineExample, TheArchiveAreaWarnsThenMovesItsOldFile) {
  {
    TestBoard board{BoardOptions{"C", platform::DateTime{1994, 4, 3, 9, 0, 0}, "C:\\ZORV"}};
    CopyExample(board);
    ASSERT_EQ(board.Run(&listward::run, {}, 255), 0) << board.last_failure();
    EXPECT_TRUE(board.Exists("C:\\FILES\\ARCHIVE\\OLDNEWS.TXT"));
    EXPECT_FALSE(board.Exists("C:\\OFFLINE\\OLDNEWS.TXT"));
    EXPECT_NE(board.Read("C:\\ZORV\\OFFLINE.TXT").find("\r\n   OLDNEWS.TXT       7    "), std::string::npos);
  }
  {
    TestBoard board{BoardOptions{"C", platform::DateTime{1994, 4, 11, 9, 0, 0}, "C:\\ZORV"}};
    CopyExample(board);
    const std::string news = board.Read("C:\\FILES\\ARCHIVE\\OLDNEWS.TXT");
    ASSERT_EQ(board.Run(&listward::run, {}, 255), 0) << board.last_failure();
    EXPECT_FALSE(board.Exists("C:\\FILES\\ARCHIVE\\OLDNEWS.TXT"));
    EXPECT_EQ(board.Read("C:\\OFFLINE\\OLDNEWS.TXT"), news);
    EXPECT_NE(board.Read("C:\\ZORV\\OFFLINE.TXT").find("\r\n   OLDNEWS.TXT      -1    "), std::string::npos);
    for (const char* name : {"C:\\ZORV\\OFFLINEG.TXT", "C:\\ZORV\\OFFLINEC.TXT", "C:\\ZORV\\OFFLINER.TXT"})
      EXPECT_NE(board.Read(name).find("OLDNEWS.TXT"), std::string::npos) << name;
    EXPECT_NE(board.Read("C:\\ZORV\\LISTWARD.LOG").find("Moving Old File C:\\FILES\\ARCHIVE\\OLDNEWS.TXT\r\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace listward
