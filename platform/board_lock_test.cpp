// Board locks between real processes: a holder in a child of its own, the refusal's line and
// exit code, one lock for a file reached through two drives, the kernel freeing a dead holder's
// lock, lock files any later user can open, and users taking turns.
#include "platform/board_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/exit_codes.h"
#include "platform/testing/board.h"
#include "platform/testing/lock_holder.h"
#include "platform/testing/process.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::TestBoard;

using Holder = testing::LockHolder;

TEST(BoardLocks, AHeldFileRefusesTheRunAtOnceUntilItsHolderIsGone) {
  testing::BoardOptions options;
  options.drives = "CZ";
  TestBoard board(options);
  board.Write("C:\\ZORV\\DIR\\FMS.DIR", "list\r\n");
  board.Write("Z:\\BOARD.TXT", "");
  // Z: is mapped to a folder of its own here; the C: folder seen through a link under it is
  // the same file, and so the same lock.
  ASSERT_EQ(::symlink((board.root() / "C" / "ZORV").c_str(), (board.root() / "Z" / "ZORV").c_str()), 0);
  Holder holder(board, "LISTWARD", {{"C:\\ZORV\\DIR\\FMS.DIR"}});
  ASSERT_TRUE(holder.taken());

  for (const char* path : {"C:\\ZORV\\DIR\\FMS.DIR", "Z:\\ZORV\\DIR\\fms.dir", "C:\\ZORV\\DIR\\..\\DIR\\FMS.DIR"}) {
    SCOPED_TRACE(path);
    try {
      BoardLocks::Take(board.machine(), "DIRAPPND", {{"C:\\ZORV\\DIR\\READTEMP.TXT"}, {path}});
      ADD_FAILURE() << "taken while held";
    } catch (const BoardBusy& busy) {
      const std::string expected = std::string(path[0] == 'Z' ? "Z:\\ZORV\\DIR\\FMS.DIR" : "C:\\ZORV\\DIR\\FMS.DIR") +
                                   " is in use by LISTWARD (process " + std::to_string(holder.pid()) +
                                   "), try again later";
      EXPECT_EQ(busy.what(), expected);
    }
    EXPECT_EQ(board.machine().fixed_exit_code(), kExitBusy);
  }
  // The lock taken before the busy one was let go again.
  {
    Holder other(board, "TALLYUP", {{"C:\\ZORV\\DIR\\READTEMP.TXT"}});
    EXPECT_TRUE(other.taken());
  }
  // The kernel frees the lock of a holder that dies.
  holder.Kill();
  const BoardLocks locks = BoardLocks::Take(board.machine(), "DIRAPPND", {{"Z:\\ZORV\\DIR\\FMS.DIR"}});
  EXPECT_EQ(locks.size(), 1u);

  // The lock files are dot-named beside what they guard: no search lists one.
  std::vector<std::string> listed;
  dos::FindRecord record;
  for (dos::Error e = board.dos().FindFirst("C:\\ZORV\\DIR\\*.*", dos::kHidden | dos::kSystem, record);
       e == dos::kOk; e = board.dos().FindNext(record))
    listed.push_back(record.name());
  EXPECT_EQ(listed, std::vector<std::string>{"FMS.DIR"});
  EXPECT_TRUE(fs::exists(board.root() / "C/ZORV/DIR/.zl.FMS.DIR"));
}

TEST(BoardLocks, SharedHoldersRunTogetherAndKeepEveryOtherRunOut) {
  TestBoard board;
  board.Write("C:\\ZORV\\ZORV-PC.LNG", "");
  Holder first(board, "QUILLET", {{"C:\\ZORV\\ZORV-PC.LNG", false, true}});
  ASSERT_TRUE(first.taken());
  // Another run of the kind shares the lock; a run that writes the file alone is refused.
  {
    Holder second(board, "QUILLET", {{"C:\\ZORV\\ZORV-PC.LNG", false, true}});
    EXPECT_TRUE(second.taken());
  }
  for (const std::vector<BoardTarget>& wanted :
       {std::vector<BoardTarget>{{"C:\\ZORV\\ZORV-PC.LNG"}},
        // Named twice, once shared and once alone, the file is taken alone.
        std::vector<BoardTarget>{{"C:\\ZORV\\ZORV-PC.LNG", false, true}, {"C:\\ZORV\\zorv-pc.lng"}}}) {
    try {
      BoardLocks::Take(board.machine(), "QUILLET", wanted);
      ADD_FAILURE() << "taken alone while shared";
    } catch (const BoardBusy& busy) {
      // The line names the run that took it first, not the one that joined it.
      EXPECT_EQ(busy.what(), "C:\\ZORV\\ZORV-PC.LNG is in use by QUILLET (process " + std::to_string(first.pid()) +
                                 "), try again later");
    }
  }
  first.Kill();
  const BoardLocks alone = BoardLocks::Take(board.machine(), "QUILLET", {{"C:\\ZORV\\ZORV-PC.LNG"}});
  Holder shut_out(board, "QUILLET", {{"C:\\ZORV\\ZORV-PC.LNG", false, true}});
  EXPECT_FALSE(shut_out.taken());
}

TEST(BoardLocks, UsersTakingTurnsGetTheBusyLineNeverAccessDenied) {
  if (!testing::CanChangeUser()) GTEST_SKIP() << "changing user needs root";
  TestBoard board;
  board.Write("C:\\ZORV\\DIR\\FMS.DIR", "list\r\n");
  for (const fs::path& dir : {board.root(), board.root() / "C", board.root() / "C/ZORV", board.root() / "C/ZORV/DIR"})
    ASSERT_EQ(::chmod(dir.c_str(), 02777), 0);
  ASSERT_EQ(::chmod(board.root().c_str(), 0755), 0);
  // Each user makes the lock file first in one round, with a umask that would keep the other out.
  const testing::Credentials host{1001, 1002, {1002}, 077};
  const testing::Credentials sysop{1003, 1004, {1004}, 077};
  for (int round = 0; round < 2; ++round) {
    const testing::Credentials& first = round == 0 ? host : sysop;
    const testing::Credentials& second = round == 0 ? sysop : host;
    std::error_code ec;
    fs::remove(board.root() / "C/ZORV/DIR/.zl.FMS.DIR", ec);
    Holder holder(board, "TALLYUP", {{"C:\\ZORV\\DIR\\FMS.DIR"}}, &first);
    ASSERT_TRUE(holder.taken());
    struct stat st {};
    ASSERT_EQ(::stat((board.root() / "C/ZORV/DIR/.zl.FMS.DIR").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    const int code = testing::RunAs(second, [&] {
      try {
        BoardLocks::Take(board.machine(), "DIRAPPND", {{"C:\\ZORV\\DIR\\FMS.DIR"}});
      } catch (const BoardBusy& busy) {
        return std::string(busy.what()).find("is in use by TALLYUP") != std::string::npos ? 75 : 1;
      } catch (...) {
        return 2;
      }
      return 0;
    });
    EXPECT_EQ(code, 75) << "round " << round;
    holder.Kill();
    // Free again: the second user takes it through the file the first one made.
    EXPECT_EQ(testing::RunAs(second, [&] {
                try {
                  return BoardLocks::Take(board.machine(), "DIRAPPND", {{"C:\\ZORV\\DIR\\FMS.DIR"}}).size() == 1 ? 0 : 1;
                } catch (...) {
                  return 2;
                }
              }),
              0);
  }
}

}  // namespace
}  // namespace platform
