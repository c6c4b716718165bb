/*
 * Checks the load, the table's moves and the save of the control file. The load tests hand bytes
 * straight to LoadRecords and look at the table or at the error number. The save tests go through
 * SaveBoard, which writes a control file on a test board, loads it and marks the empty slots as
 * the editor does. They then set the changed flag, script the sysop's keys, call Save and compare
 * the board's files, screens and outcome. The flag has to be set after the SaveBoard is built,
 * because the load inside it clears the flag.
 */
#include "conference/control_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conference/forumist_fixture.h"
#include "platform/dos/file.h"

namespace forumist {
namespace {

using namespace forumist::testing;
using conference::Field;

// Loads the bytes into a table of its own and turns the outcome into a number: that of the
// RuntimeError, or 0 when the load went through. An exception of another type is not caught and
// fails the test.
int ErrorOf(const std::string& bytes) {
  ConferenceTable table;
  try {
    LoadRecords(bytes, table);
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

TEST(ForumistLoad, FilesEachRecordUnderItsNumber) {
  ConferenceTable table;
  LoadRecords(platform::testing::CrLf({
                  Conference(5, "FIRST", "The first five"),
                  Conference(12, "TWELVE", "Twelve"),
                  Line({"12.5", "HALF", "", "1", "1", "U", "N", "U", "M", "to the even one"}),
                  Line({"12.6", "MORE", "", "1", "1", "U", "N", "U", "M", "up"}),
                  Line({"abc", "NONUM", "", "1", "1", "U", "N", "U", "M", "no number"}),
                  Line({" 7 ", "BLANKS", "", "1", "1", "U", "N", "U", "M", std::string(35, 'L')}),
                  Conference(500, "LAST", "Last"),
                  Conference(5, "SECOND", "The second five"),
              }),
              table);
  // The later of two records with one number wins its slot.
  EXPECT_EQ(table.entry(5, Field::kName), "SECOND");
  EXPECT_EQ(table.slot(5).line, 8);
  EXPECT_EQ(table.entry(12, Field::kName), "HALF");
  EXPECT_EQ(table.entry(13, Field::kName), "MORE");
  // A number field without digits counts as 0, so its record lands in slot 0, which a save leaves
  // out.
  EXPECT_EQ(table.entry(0, Field::kName), "NONUM");
  // The load drops the blank in front but keeps the one behind; SavedText trims that later.
  EXPECT_EQ(table.entry(7, Field::kNumber), "7 ");
  // The description went in with 35 characters and is cut to 30.
  EXPECT_EQ(table.entry(7, Field::kDescription), std::string(30, 'L'));
  EXPECT_EQ(table.entry(500, Field::kName), "LAST");
  EXPECT_TRUE(table.slot(1).record.empty());
  // Record 2 (12) was replaced by record 3 (12.5), record 1 (5) by record 8.
  ASSERT_EQ(table.replaced().size(), 2u);
  EXPECT_EQ(table.replaced()[0].line, 2);
  EXPECT_EQ(table.replaced()[0].by_line, 3);
  EXPECT_EQ(table.replaced()[1].line, 1);
  EXPECT_EQ(table.replaced()[1].number, "5");
  EXPECT_EQ(table.replaced()[1].by_line, 8);

  // A second load starts from an empty table.
  LoadRecords(Conference(3, "THREE", "Three") + "\r\n", table);
  EXPECT_TRUE(table.slot(5).record.empty());
  EXPECT_TRUE(table.replaced().empty());
}

TEST(ForumistLoad, NumbersOutsideTheTableAreError9) {
  struct Case {
    std::string number;
    int error;
  };
  // The range check sees the rounded number: 500.5 goes to the even 500 and -0.5 to 0, so both
  // load, while 500.6 becomes 501 and fails. 1E3 is read with its exponent, as 1000.
  const Case cases[] = {{"501", 9}, {"-1", 9}, {"1E3", 9}, {"500.5", 0}, {"-0.5", 0}, {"500.6", 9}, {"0", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf(Line({c.number, "A", "", "1", "1", "U", "N", "U", "M", "D"}) + "\r\n"), c.error) << c.number;
  // The table guards its own bounds too, so a slot number that did not come from the file gets the
  // same kind of error.
  EXPECT_THROW(ConferenceTable().slot(501), RuntimeError);
  EXPECT_THROW(ConferenceTable().slot(-1), RuntimeError);
}

TEST(ForumistLoad, AFileEndingInsideARecordIsError62) {
  // Nine fields, one short of a record. A file without any bytes, by contrast, holds no line that
  // could break off and loads as an empty table.
  EXPECT_EQ(ErrorOf("1,A,,1,1,U,N,U,M\r\n"), 62);
  EXPECT_EQ(ErrorOf(""), 0);
}

// Records that would shift into each other's fields are refused with the line that holds them,
// however the items of the whole file happen to add up: a save would write the shifted fields.
TEST(ForumistLoad, ALineThatEndsInsideItsRecordIsError62) {
  struct Case {
    const char* why;
    std::string bytes;
    std::string what;  // "" loads
  };
  const std::string one = Conference(1, "ONE", "One") + "\r\n";
  // A leading quote takes the rest of its line into the name: five such lines leave the file's
  // item count a multiple of ten.
  std::string quoted;
  // Each quoted line gives two items, its number and the rest of the line. Five of them make 10
  // items, and with the first record and the four whole ones behind them the file has 60, so a
  // count over the whole file would find nothing wrong.
  for (int n = 2; n <= 6; ++n) quoted += std::to_string(n) + ",\"Q" + std::to_string(n) + ",,1,1,U,N,U,M,D\r\n";
  for (int n = 7; n <= 10; ++n) quoted += Conference(n, "C" + std::to_string(n), "Some") + "\r\n";
  const Case cases[] = {
      {"a field cut short", one + "2,A,,1,1,U,N,U,M\r\n" + one, "line 2 of the control file ends inside its record"},
      {"fields behind a leading quote", one + quoted, "line 2 of the control file ends inside its record"},
      {"an empty line", one + "\r\n" + one, "line 2 of the control file is empty"},
      {"a quoted field that holds a comma", one + "2,\"A,B\",,1,1,U,N,U,M,D\r\n",
       "line 2 of the control file has a field that holds a comma: A,B"},
      {"a quote closed on its line", "1,\"ONE\",,1,1,U,N,U,M,D\r\n", ""},
      {"two records on a line", "1,A,,1,1,U,N,U,M,D,2,B,,1,1,U,N,U,M,D\r\n", ""},
  };
  for (const Case& c : cases) {
    ConferenceTable table;
    std::string what;
    try {
      LoadRecords(c.bytes, table);
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 62) << c.why;
      what = e.what();
    }
    EXPECT_EQ(what.substr(0, c.what.size()), c.what) << c.why;
    // An expected text of length 0 matches the start of any message, so the cases that should load
    // need this check for no message at all.
    if (c.what.empty()) {
      EXPECT_EQ(what, "") << c.why;
    }
  }
  ConferenceTable table;
  LoadRecords("1,A,,1,1,U,N,U,M,D,2,B,,1,1,U,N,U,M,D\r\n", table);
  EXPECT_EQ(table.entry(2, Field::kName), "B");
  EXPECT_EQ(table.slot(2).line, 1);
}

TEST(ForumistTable, RemoveAndInsertMoveTheFields) {
  ConferenceTable table;
  LoadRecords(platform::testing::CrLf({Conference(5, "FIVE", "5"), Conference(6, "SIX", "6"),
                                       Conference(500, "LAST", "500")}),
              table);
  table.RemoveAt(5);
  EXPECT_EQ(table.entry(5, Field::kName), "SIX");
  EXPECT_EQ(table.entry(5, Field::kNumber), "6");
  EXPECT_EQ(table.slot(5).line, 2);
  EXPECT_EQ(table.entry(499, Field::kName), "LAST");
  EXPECT_TRUE(table.slot(500).record.empty());
  // Undoes the removal: slots from 5 on move up by one, and LAST returns from 499 to slot 500,
  // which the removal had emptied.
  table.InsertEmptyAt(5);
  EXPECT_TRUE(table.slot(5).record.empty());
  EXPECT_EQ(table.entry(6, Field::kName), "SIX");
  EXPECT_EQ(table.entry(500, Field::kName), "LAST");
}

constexpr char kControl[] = "C:\\BBS\\CONF\\CONFMAIL.DEF";
constexpr char kBackup[] = "C:\\BBS\\CONF\\CONFMAIL.BAK";
const platform::DateTime kOldTime{1993, 11, 20, 9, 30, 10};

// A board with a control file already loaded, in the state Save meets after an editing session.
// The bytes of the file are kept in `before`, so a test can tell whether Save touched it or what
// the backup should hold.
struct SaveBoard {
  explicit SaveBoard(const std::vector<std::string>& lines, std::string control = kControl)
      : session(board.machine()) {
    session.control_file = std::move(control);
    board.WriteLines(session.control_file, lines, kOldTime);
    before = board.Read(session.control_file);
    // Load takes the file's name from the session, so the name is set and the file written first.
    // It leaves the changed flag off.
    Load(session);
    // As the editor leaves the table when the sysop ends the list.
    session.table.MarkEmptySlots();
  }
  // The board has to be declared before the session: members are built in this order, and the
  // session is built on the board's machine.
  TestBoard board;
  Session session;
  std::string before;
};

const std::vector<std::string> kLines = {
    Conference(3, "THREE", "Three"),
    Line({" 2 ", "TWO", "TAG", "5", "6", "R", "Y", "C:\\U2.DAT", "C:\\M2.DAT", "Two  "}),
    Conference(0, "ZERO", "Zero"),
    Conference(500, "LAST", "Last"),
    Line({"4", "GONE", "", "1", "1", "U", "N", "C:\\ZORV\\EMPTYU.DAT", "C:\\M4.DAT", "Four"}),
    Conference(1, "ONE", "One"),
    Conference(3, "THREE2", "Three again"),
};

TEST(ForumistSave, WritesSlots1To499AndKeepsTheOldFileAsTheBackup) {
  SaveBoard b(kLines);
  b.board.Write(kBackup, "an older backup\r\n");
  b.session.changed = true;
  b.board.screen().ScriptText("y\r");
  EXPECT_EQ(Save(b.session), SaveOutcome::kDone);

  EXPECT_EQ(b.board.Read(kControl), platform::testing::CrLf({
                                         Conference(1, "ONE", "One"),
                                         "2,TWO,TAG,5,6,R,Y,C:\\U2.DAT,C:\\M2.DAT,Two  ",
                                         Conference(3, "THREE2", "Three again"),
                                         // A users file named EMPTYU.DAT is a conference like any other.
                                         "4,GONE,,1,1,U,N,C:\\ZORV\\EMPTYU.DAT,C:\\M4.DAT,Four",
                                     }));
  // The backup has the old bytes in full, so the records the save left out can still be found
  // there, and the older backup is gone.
  EXPECT_EQ(b.board.Read(kBackup), b.before);
  // The numbers stand trimmed in the table too.
  EXPECT_EQ(b.session.table.entry(2, Field::kNumber), "2");
  // The backup keeps the date of the file it was.
  platform::dos::PackedDateTime old_when{}, backup_when{};
  b.board.dos().SetPathTime("C:\\OLD.TMP", {});
  // A scratch file stamped with kOldTime yields that time in the packed form GetPathTime reports,
  // ready to compare with the backup's. It also appears in the list of files below.
  b.board.Write("C:\\STAMP.TMP", "", kOldTime);
  ASSERT_EQ(b.board.dos().GetPathTime("C:\\STAMP.TMP", old_when), 0);
  ASSERT_EQ(b.board.dos().GetPathTime(kBackup, backup_when), 0);
  EXPECT_EQ(backup_when.date, old_when.date);
  EXPECT_EQ(backup_when.time, old_when.time);
  // No other name may remain: the new text is first written beside the control file, and that file
  // must be gone once it is in place.
  EXPECT_EQ(b.board.Files(), (std::vector<std::string>{"C/BBS/CONF/CONFMAIL.BAK", "C/BBS/CONF/CONFMAIL.DEF",
                                                        "C/STAMP.TMP"}));

  // The screen named what the save leaves out, then asked.
  const auto& asked = b.board.screen().snapshots().front();
  // Snapshot rows count from 0, so index 23 is the screen's row 24 and index 24 its row 25.
  EXPECT_EQ(asked[23], std::string(12, ' ') + " Now Exiting, Do you wish to save changes (y/n)?");
  EXPECT_EQ(asked[24], " Not saved: slot 0: line 3; slot 500: line 4; replaced at load: line 1");
  // It ends on a cleared screen in black on black.
  EXPECT_EQ(Row(b.board, 10), "");
  EXPECT_EQ(b.board.machine().console().attribute(), 0x00);
}

TEST(ForumistSave, TheLineOfWhatIsLeftOut) {
  ConferenceTable table;
  EXPECT_EQ(DroppedLine(table), "");
  LoadRecords(platform::testing::CrLf({Conference(2, "A", "a"), Conference(2, "B", "b"), Conference(0, "Z", "z")}),
              table);
  EXPECT_EQ(DroppedLine(table), " Not saved: slot 0: line 3; replaced at load: line 1");
  // A record the editor moved into slot 500 keeps its line; an empty slot is no record.
  table.InsertEmptyAt(1);
  // Text in a field does not make a record; without a number the slot counts as empty and is not
  // named.
  table.slot(500).record[Field::kUsersFile] = "* EMPTY *";
  EXPECT_EQ(DroppedLine(table), " Not saved: slot 0: line 3; replaced at load: line 1");
  table.slot(500) = table.slot(3);
  EXPECT_EQ(DroppedLine(table), " Not saved: slot 0: line 3; slot 500: line 2; replaced at load: line 1");
  table.slot(500).line = 0;
  EXPECT_EQ(DroppedLine(table), " Not saved: slot 0: line 3; slot 500: no. 2; replaced at load: line 1");
}

TEST(ForumistSave, SeveralInAGroup) {
  ConferenceTable table;
  LoadRecords(platform::testing::CrLf({Conference(2, "A", "a"), Conference(3, "B", "b"), Conference(2, "C", "c"),
                                       Conference(3, "D", "d")}),
              table);
  // Lines left out for the same reason share one heading and are joined by commas; different
  // reasons are parted by semicolons.
  EXPECT_EQ(DroppedLine(table), " Not saved: replaced at load: line 1, line 2");
  table.MarkEmptySlots();
  // A marked slot shows the marker in its text fields while its number stays blank, and the blank
  // number is what keeps it out of the save.
  EXPECT_EQ(table.entry(1, Field::kNumber), "");
  EXPECT_EQ(table.entry(1, Field::kName), "* EMPTY *");
  EXPECT_EQ(table.entry(1, Field::kDescription), "* EMPTY *");
  EXPECT_EQ(table.entry(2, Field::kName), "C");
  // Slots 0 and 500 get no marker, since they lie outside the range that is saved.
  EXPECT_TRUE(table.slot(0).record.empty());
  EXPECT_TRUE(table.slot(500).record.empty());
  EXPECT_EQ(SavedText(table), platform::testing::CrLf({Conference(2, "C", "c"), Conference(3, "D", "d")}));
}

TEST(ForumistSave, NoWritesWithoutYes) {
  {
    SaveBoard b(kLines);
    b.session.changed = true;
    b.board.screen().ScriptText("n\r");
    // A "no" also ends in kDone: the caller then loads the file again, which drops the unsaved
    // changes.
    EXPECT_EQ(Save(b.session), SaveOutcome::kDone);
    EXPECT_EQ(b.board.Read(kControl), b.before);
    EXPECT_EQ(b.board.Files(), std::vector<std::string>{"C/BBS/CONF/CONFMAIL.DEF"});
  }
  // Nothing changed: no question and no write.
  SaveBoard b(kLines);
  // The flag is still off from the load, so Save needs no scripted answer here.
  EXPECT_EQ(Save(b.session), SaveOutcome::kDone);
  EXPECT_TRUE(b.board.screen().snapshots().empty());
  EXPECT_EQ(b.board.Files(), std::vector<std::string>{"C/BBS/CONF/CONFMAIL.DEF"});
}

TEST(ForumistSave, TwoRecordsWithOneNumberAreNotSaved) {
  SaveBoard b({Conference(4, "FOUR", "4"), Conference(5, "FIVE", "5"), Conference(9, "NINE", "9")});
  // An insert before slot 5 whose form numbered the new record 5: the old 5 moved to slot 6.
  b.session.table.InsertEmptyAt(5);
  // The insert moved 5 to slot 6 and 9 to slot 10. Copying slot 6 back into slot 5 gives two
  // records with the number 5.
  b.session.table.slot(5).record = b.session.table.slot(6).record;
  b.session.table.MarkEmptySlots();
  b.session.table.entry(5, Field::kName) = "NEW";
  // And the old 9 (now in slot 10) copied into slot 11.
  b.session.table.slot(11).record = b.session.table.slot(10).record;
  b.session.changed = true;
  // The groups list slots, not record numbers: slots 5 and 6 share the number 5, slots 10 and 11
  // the number 9.
  EXPECT_EQ(SharedNumbers(b.session.table), (std::vector<std::vector<int>>{{5, 6}, {10, 11}}));
  b.board.screen().ScriptText("Y\r");
  // A second key is needed after the answer, for the message that ends in "Press any key".
  b.board.screen().Script({keys::kEnter});
  EXPECT_EQ(Save(b.session), SaveOutcome::kRenumber);
  EXPECT_EQ(b.board.Read(kControl), b.before);
  EXPECT_EQ(b.board.Files(), std::vector<std::string>{"C/BBS/CONF/CONFMAIL.DEF"});
  const auto& named = b.board.screen().snapshots().back();
  EXPECT_EQ(named[23], " Nothing saved, numbers shared: 5 (slots 5, 6); 9 (slots 10, 11)");
  EXPECT_EQ(named[24], " Renumber all but one of each through its form. Press any key");
  // The table stays as the editor left it, for the sysop to renumber.
  EXPECT_TRUE(b.session.changed);
  // With the flag and the edits both kept, the next Save asks again and works on the renumbered
  // table.
  EXPECT_EQ(b.session.table.entry(5, Field::kName), "NEW");
  ASSERT_FALSE(b.board.screen().speaker_log().empty());
  // 800 Hz is the console's plain beep, which sounds in stealth mode as well.
  EXPECT_EQ(b.board.screen().speaker_log().back().hz, 800);
}

// The backup's name would be that of the control file itself, so the save puts the new text in
// place and keeps no copy of the old one. Of the two records numbered 1 the later is written.
TEST(ForumistSave, AControlFileNamedBakKeepsNoBackup) {
  SaveBoard b({Conference(1, "ONE", "One"), Conference(1, "UNO", "Uno")}, "C:\\CONF.BAK");
  b.session.changed = true;
  b.board.screen().ScriptText("y\r");
  EXPECT_EQ(Save(b.session), SaveOutcome::kDone);
  EXPECT_EQ(b.board.Read("C:\\CONF.BAK"), Conference(1, "UNO", "Uno") + "\r\n");
  EXPECT_EQ(b.board.Files(), std::vector<std::string>{"C/CONF.BAK"});
}

TEST(ForumistSave, AMissingControlFileIsWrittenWithoutBackup) {
  SaveBoard b({Conference(1, "ONE", "One")}, "C:\\CONFMAIL.DEF");
  // The file goes away after the load, so Save works from the table alone and finds nothing to
  // back up. The single record is written back just as it was read, which is why the result equals
  // the first bytes.
  ASSERT_EQ(b.board.dos().Delete("C:\\CONFMAIL.DEF"), 0);
  b.session.changed = true;
  b.board.screen().ScriptText("y\r");
  Save(b.session);
  EXPECT_EQ(b.board.Read("C:\\CONFMAIL.DEF"), b.before);
  EXPECT_EQ(b.board.Files(), std::vector<std::string>{"C/CONFMAIL.DEF"});
}

TEST(ForumistSave, AFailureLeavesTheControlFileAndTheOldBackup) {
  struct Case {
    const char* why;
    void (*fault)(platform::dos::FaultSeam&);
    platform::dos::Error code;
  };
  // The faults strike at different steps. The first two hit the drive as a whole, and 20 bytes are
  // too few for the new text; the third lets the new text be written and fails at the backup, when
  // there is already a file beside the control file to clear away.
  const Case cases[] = {
      {"a write-protected drive", [](platform::dos::FaultSeam& f) { f.write_protected = {'C'}; },
       platform::dos::kWriteProtected},
      {"a full disk", [](platform::dos::FaultSeam& f) { f.bytes_left = 20; }, platform::dos::kDiskFull},
      {"a fault writing the backup",
       [](platform::dos::FaultSeam& f) { f.io_faults.push_back({"CONFMAIL.BAK", platform::dos::IoOp::kWrite, 29}); },
       29},
  };
  for (const Case& c : cases) {
    SaveBoard b(kLines);
    b.board.Write(kBackup, "an older backup\r\n");
    b.session.changed = true;
    b.board.screen().ScriptText("y\r");
    // The faults are set last, after the board's files are written, so that a failure can come
    // only from Save.
    c.fault(b.board.dos().faults());
    try {
      Save(b.session);
      ADD_FAILURE() << c.why << ": no failure";
    } catch (const platform::dos::DosFailure& e) {
      EXPECT_EQ(e.code(), c.code) << c.why;
    }
    // Lifted before the files are read back, so the checks see what Save left and do not run into
    // the faults themselves.
    b.board.dos().faults() = {};
    EXPECT_EQ(b.board.Read(kControl), b.before) << c.why;
    EXPECT_EQ(b.board.Read(kBackup), "an older backup\r\n") << c.why;
    EXPECT_EQ(b.board.Files(), (std::vector<std::string>{"C/BBS/CONF/CONFMAIL.BAK", "C/BBS/CONF/CONFMAIL.DEF"}))
        << c.why;
  }
}

}  // namespace
}  // namespace forumist
