/*
 * Checks TestBoard from both sides: fixtures go in through its host-side helpers, and the results
 * are read back through those helpers or through the board's own DOS layer. The tests take the
 * board's life in turn: construction and removal, Reset, writing and listing files, file times,
 * and running a program in process. Each test builds its own board and so its own temporary
 * folder, which leaves the tests free to run in any order. The small programs near the end stand
 * for the ways a run can finish, and the last test passes them to Run.
 */
#include "platform/testing/board.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>

#include "platform/dos/file.h"

namespace platform::testing {
namespace {

namespace fs = std::filesystem;

TEST(TestBoard, DrivesAreFreshFoldersAndTheRestIsUnreachable) {
  // Declared outside the block so that the path outlives the board and can be looked for after its
  // destructor has run.
  fs::path root;
  {
    TestBoard board({.drives = "cd", .cwd = "D:\\WORK"});
    root = board.root();
    EXPECT_TRUE(fs::is_directory(root / "C"));
    EXPECT_TRUE(fs::is_directory(root / "D" / "WORK"));
    EXPECT_EQ(board.Host("C:\\ZORV\\FMS.DIR"), root / "C" / "ZORV" / "FMS.DIR");
    EXPECT_EQ(board.Host("fms.dir"), root / "D" / "WORK" / "fms.dir");
    // The first ".." cancels X and the second stops at the root of the drive, so the path cannot
    // climb out of the D folder.
    EXPECT_EQ(board.Host("\\X\\..\\..\\Y"), root / "D" / "Y");
    EXPECT_EQ(board.Host("C:REL"), root / "C" / "REL");

    EXPECT_TRUE(board.dos().DriveMapped('C'));
    EXPECT_TRUE(board.dos().DriveMapped('D'));
    EXPECT_FALSE(board.dos().DriveMapped('E'));
    // Drives count from 0 here (A is 0, D is 3), while the 0 given to CurrentDirectory below means
    // the current drive.
    EXPECT_EQ(board.dos().CurrentDrive(), 3);
    std::string dir;
    EXPECT_EQ(board.dos().CurrentDirectory(0, dir), dos::kOk);
    EXPECT_EQ(dir, "WORK");
    EXPECT_EQ(board.env().Get("ZORV_DELAYS"), "off");
    EXPECT_EQ(board.env().Get("ZORV_STANDINS"), ZORV_DOS_BIN_DIR);
  }
  EXPECT_FALSE(fs::exists(root));
}

// A reset board is the board as made: what a run left (files, a read-only folder, a changed
// directory, the clock moved on) is gone, the folder stays, and the host drive stays away.
TEST(TestBoard, ResetLeavesTheBoardAsItWasMade) {
  TestBoard board({.drives = "C", .cwd = "C:\\ZORV", .host_drive = false});
  const fs::path root = board.root();
  EXPECT_FALSE(board.dos().DriveMapped('Z'));
  board.Write("C:\\ZORV\\LEFT\\OVER.TXT", "left by the last run");
  // Without write permission on the folder, an ordinary user cannot delete the file in it, so
  // Reset has to cope with that before it can empty the board.
  fs::permissions(board.Host("C:\\ZORV\\LEFT"), fs::perms::owner_read | fs::perms::owner_exec);
  ASSERT_EQ(board.dos().ChangeDirectory("C:\\ZORV\\LEFT"), dos::kOk);
  board.clock().Advance(std::chrono::hours(1));
  board.machine().console().Print("text on the screen");

  board.Reset();
  EXPECT_EQ(board.root(), root);
  EXPECT_EQ(board.Files(), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_directory(root / "C" / "ZORV"));
  std::string dir;
  EXPECT_EQ(board.dos().CurrentDirectory(0, dir), dos::kOk);
  EXPECT_EQ(dir, "ZORV");
  // The clock starts at 14:05 and was moved on to 15:05, so 14 shows that it was set anew.
  EXPECT_EQ(board.clock().Now().hour, 14);
  EXPECT_EQ(board.machine().console().row_text(0).find("text"), std::string::npos);
  EXPECT_FALSE(board.dos().DriveMapped('Z'));
  EXPECT_TRUE(board.dos().DriveMapped('C'));
}

TEST(TestBoard, FixturesGoInAsBytesAndComeBackTheSame) {
  TestBoard board;
  // The length is given because the first byte is a NUL, at which a plain C string would end.
  board.Write("C:\\ZORV\\A.BIN", std::string("\x00\xFF\r\n\x1A", 5));
  board.WriteLines("C:\\ZORV\\LIST.TXT", {"one", "", "\xB3three"});
  board.MakeDir("C:\\EMPTY");
  EXPECT_EQ(board.Read("C:\\ZORV\\A.BIN"), std::string("\x00\xFF\r\n\x1A", 5));
  EXPECT_EQ(board.Read("C:\\ZORV\\LIST.TXT"), "one\r\n\r\n\xB3three\r\n");
  EXPECT_EQ(CrLf({"a", "b"}), "a\r\nb\r\n");
  EXPECT_TRUE(board.Exists("C:\\EMPTY"));
  EXPECT_FALSE(board.Exists("C:\\NONE"));
  EXPECT_THROW(board.Read("C:\\NONE"), std::runtime_error);
  EXPECT_EQ(board.Files(), (std::vector<std::string>{"C/ZORV/A.BIN", "C/ZORV/LIST.TXT"}));

  // The programs read the fixtures through the board's DOS.
  std::string bytes;
  // The lower-case path finds the file written in upper case, as DOS names ignore case.
  EXPECT_EQ(dos::ReadWholeFile(board.dos(), "c:\\zorv\\list.txt", bytes), dos::kOk);
  EXPECT_EQ(bytes, board.Read("C:\\ZORV\\LIST.TXT"));
}

TEST(TestBoard, InZorvAndASnapshotOfEveryFile) {
  TestBoard board(InZorv());
  board.Write("GAME.LST", std::string("a\0b", 3));
  // The write itself succeeds, but the snapshot below leaves the file out because D is not among
  // the board's drives.
  board.Write("D:\\ELSEWHERE.TXT", "not a drive of the board");
  board.Write("C:\\FMS.DIR", "list\r\n");
  const std::map<std::string, std::string> want = {{"C/FMS.DIR", "list\r\n"},
                                                   {"C/ZORV/GAME.LST", std::string("a\0b", 3)}};
  EXPECT_EQ(board.Snapshot(), want);
}

TEST(TestBoard, TimesAreTheDosTimesAProgramSees) {
  TestBoard board;
  board.Write("C:\\OLD.TXT", "x", DateTime{1993, 12, 31, 23, 58, 30});
  dos::PackedDateTime when;
  ASSERT_EQ(board.dos().GetPathTime("C:\\OLD.TXT", when), dos::kOk);
  EXPECT_EQ(when.date, (1993 - 1980) << 9 | 12 << 5 | 31);
  // DOS keeps seconds in units of two, so 30 seconds are stored as 15.
  EXPECT_EQ(when.time, 23 << 11 | 58 << 5 | 15);
  board.SetTime("C:\\OLD.TXT", DateTime{2001, 2, 3, 4, 5, 6});
  ASSERT_EQ(board.dos().GetPathTime("C:\\OLD.TXT", when), dos::kOk);
  EXPECT_EQ(when.date, (2001 - 1980) << 9 | 2 << 5 | 3);

  EXPECT_EQ(board.clock().Now().year, 1994);
  EXPECT_EQ(board.clock().Now().day, 3);
}

int Succeeds(std::span<const std::string> args, Machine&) { return static_cast<int>(args.size()); }
int FailsOnAFile(std::span<const std::string>, Machine& machine) {
  // The open throws for the missing file, so the return of 0 is not reached and Run gives the
  // caller's failure code.
  dos::File::Open(machine.dos(), "C:\\MISSING.DAT");
  return 0;
}
int FixesItsCode(std::span<const std::string>, Machine& machine) {
  machine.SetExitCode(7);
  throw std::runtime_error("gave up");
}
int WaitsForAKey(std::span<const std::string>, Machine& machine) {
  // No key is queued on the headless console, so this ends as a failure instead of waiting
  // forever.
  machine.console().ReadKey();
  return 0;
}

TEST(TestBoard, RunCatchesWhatMainCatches) {
  TestBoard board;
  EXPECT_EQ(board.Run(&Succeeds, {"a", "b"}), 2);
  EXPECT_EQ(board.last_failure(), "");

  EXPECT_EQ(board.Run(&FailsOnAFile, {}, 9), 9);
  EXPECT_NE(board.last_failure().find("MISSING.DAT"), std::string::npos) << board.last_failure();
  EXPECT_NE(board.last_failure().find("DOS error 2"), std::string::npos) << board.last_failure();

  EXPECT_EQ(board.Run(&WaitsForAKey), 1);
  EXPECT_FALSE(board.last_failure().empty());

  // The code fixed before the throw wins over the default failure code of 1, and the exception's
  // text is still kept.
  EXPECT_EQ(board.Run(&FixesItsCode), 7);
  EXPECT_EQ(board.last_failure(), "gave up");
}

}  // namespace
}  // namespace platform::testing
