// Whole runs of LISTWARD over a previous dated index: the files moved offline with their dates,
// kept by NEVERDELETE, refused where a move would destroy a file, the "#" and "!" log lines, and
// the four bulletin files byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "listward/listward.h"
#include "platform/dos/file.h"
#include "platform/testing/board.h"

namespace listward {
namespace {

using platform::DateTime;
using platform::testing::BoardOptions;
using platform::testing::CrLf;
using platform::testing::TestBoard;

// Packs a date into three characters, each offset to stay printable: 1 March 1994 becomes 46, 34,
// 32, that is a full stop, a double quote and a blank. By the same arithmetic three blanks would
// be 1 January 1980, but H.ZIP's record uses them for "no date" and the file is expected to stay.
std::string Dated(int year, int month, int day) {
  return {static_cast<char>(year - 1948), static_cast<char>(month + 31), static_cast<char>(day + 31)};
}

// A name record of the dated layout: name, location, date added, CR LF.
std::string Record(const std::string& name, const std::string& location, const std::string& added) {
  // The name may have at most 12 characters; a longer one would wrap the unsigned count of blanks.
  // The callers pass the location as four characters, right-aligned, so a record comes to 12 + 4 +
  // 3 + 2 = 21 bytes.
  return name + std::string(12 - name.size(), ' ') + location + added + "\r\n";
}

// Pads the directory to 63 columns before the closing dot, giving 66 bytes with CR LF. The order
// in which records are joined gives them their location numbers, starting at 1.
std::string Location(const std::string& directory) {
  return directory + std::string(63 - directory.size(), ' ') + ".\r\n";
}

// Every expected count of days left is worked out from this date, so changing it changes the
// bulletins' numbers.
const DateTime kToday{1994, 4, 1, 10, 0, 0};
// Differs from every date in the index on purpose. Measured by this stamp each file would be 132
// days old and B.ZIP would move too; that it stays shows that the age comes from the index.
const DateTime kFileStamp{1993, 11, 20, 8, 30, 0};

// The parts of the configuration a test may vary. `days` is appended to the one entry with an
// offline directory, while `bulletin` is a whole configuration line, so that a test can also put a
// comment in its place.
struct OfflineSetup {
  std::string days = "30";
  std::string bulletin = "BULLETINFILE C:\\BULL\\OFFLINE.TXT 5";
};

// Today is 1 April 1994; the files of C:\FILES stay 30 days and the bulletin warns 5 days ahead.
// FILESPEC entries and location records are numbered apart: C:\FILES\ (spelt C:\Files\ in the
// location file) is location 1 but entry 3, and its .TXT files are ruled by entry 2, which moves
// nothing.
class OfflineBoard {
 public:
  // The board is built by its member initializer before this body runs, so the body can write to
  // it at once. Nothing is run here: a test may still change files before it calls Run().
  explicit OfflineBoard(OfflineSetup setup = {}) {
    board.WriteLines("C:\\LISTWARD.CFG", {
                                             "LOGFILE C:\\RUN.LOG",
                                             "LOGLEVEL 2",
                                             "MAKEQDX",
                                             "FILESPEC C:\\OTHER\\*.*",
                                             "FILESPEC C:\\FILES\\*.TXT",
                                             "FILESPEC C:\\FILES\\*.* C:\\OFFLINE " + setup.days,
                                             setup.bulletin,
                                             "NEVERDELETE C:\\FILES\\KEEP.ZIP",
                                         });
    // Both directories have to be made beforehand: a run does not create a missing offline or
    // bulletin directory, as the tests with NOWHERE and NOBULL show.
    board.MakeDir("C:\\OFFLINE");
    board.MakeDir("C:\\BULL");
    // Each file holds its own name, so a copy that landed under the wrong name would show. G.ZIP
    // is left out although the index names it, to stand for a file that has since gone.
    for (const char* name :
         {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP", "E.ZIP", "F.ZIP", "H.ZIP", "KEEP.ZIP", "N{X.ZIP", "OLD.TXT"})
      board.Write(std::string("C:\\FILES\\") + name, std::string("file ") + name, kFileStamp);
    board.Write("C:\\OTHER\\Z.TXT", "z", kFileStamp);
    // Same name but other contents than the file due to move here, so either an overwrite or a
    // deletion can be told from a refusal.
    board.Write("C:\\OFFLINE\\F.ZIP", "an earlier F.ZIP", kFileStamp);
    board.Write("C:\\LIDX.DEF", Location("C:\\Files\\") + Location("C:\\OTHER\\"));
    // The remarks give the days left: 30 less the days since the file was added. A.ZIP is 31 days
    // old and stands at -1, B.ZIP is 30 days old and stands at 0; only a count below zero moves a
    // file. The order of the records is also the order of the log lines and of the bulletin
    // entries.
    board.Write("C:\\FIDX.DEF", Record("A.ZIP", "   1", Dated(1994, 3, 1)) +     // moved, -1
                                    Record("B.ZIP", "   1", Dated(1994, 3, 2)) +     // stays at 0
                                    Record("C.ZIP", "   1", Dated(1994, 3, 5)) +     // 3
                                    Record("D.ZIP", "   1", Dated(1994, 3, 10)) +    // 8: not listed
                                    Record("E.ZIP", "   1", Dated(1994, 1, 1)) +     // moved, -60
                                    Record("F.ZIP", "   1", Dated(1994, 2, 1)) +     // refused, -29
                                    Record("G.ZIP", "   1", Dated(1994, 2, 15)) +    // gone, -15
                                    Record("H.ZIP", "   1", "   ") +                 // no date
                                    Record("KEEP.ZIP", "   1", Dated(1994, 2, 1)) +  // copied, -29
                                    Record("N{X.ZIP", "   1", Dated(1994, 3, 4)) +   // 2
                                    Record("OLD.TXT", "   1", Dated(1993, 1, 1)) +   // *.TXT moves nothing
                                    Record("Z.TXT", "   2", Dated(1993, 1, 1)));     // nor does C:\OTHER
  }

  // Passes no argument, so the run has to find C:\LISTWARD.CFG by itself.
  int Run() { return board.Run(&listward::run, {}, 255); }

  // The log's lines of one prefix, without their date and time.
  std::vector<std::string> Logged(char prefix) const {
    std::vector<std::string> lines;
    // Keeps the prefix and its blank, drops the 15 characters of date and time after them, and
    // keeps the rest. The size test comes first because substr(17) throws on a shorter line and
    // line[0] needs a line that is not empty.
    for (const std::string& line : platform::dos::SplitTextLines(board.Read("C:\\RUN.LOG")))
      if (line.size() > 17 && line[0] == prefix) lines.push_back(line.substr(0, 2) + line.substr(17));
    return lines;
  }

  // Looks through the rows that have scrolled away as well as the 25 still on the screen, since a
  // long run pushes its early messages off. Rows are searched one by one, so a text that wraps
  // onto a second row is not found.
  bool Shows(std::string_view text) {
    std::vector<std::string> lines = board.screen().scrolled_lines();
    for (int r = 0; r < 25; ++r) lines.push_back(board.machine().console().row_text(r));
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // Public, because the tests read the disk, the log and the last failure straight from it. Each
  // OfflineBoard has a board of its own, so nothing carries over from one case to the next.
  TestBoard board{BoardOptions{"C", kToday, "C:\\"}};
};

// The bulletin's frame and colours.
const std::string kEsc = "\x1b";
// These strings are built from kEsc during static initialization, which follows the order of
// definition within a file; kEsc has to stay above them.
const std::string kBlue = kEsc + "[1;34;40m";
const std::string kReset = kEsc + "[0;37;40m";
const std::string kGreen = kEsc + "[1;32;40m";
const std::string kCyanOnBlue = kEsc + "[1;36;44m";
const std::string kYellow = kEsc + "[1;33;40m";
const std::string kMagenta = kEsc + "[1;35;40m";
const std::string kRule(78, '-');
// 74 characters long. BoxFile adds a side, one blank, two blanks and a side to reach the 79
// columns of the frame, so the wording cannot change without changing that padding.
const std::string kHeading = "The following files will be moved OFFLINE in the number of days specified!";
// 79 columns: two corners and 77 between them. kMiddle and kBottom reach the same width as three
// runs of 25 with two joints and two edges.
const std::string kTop = "\xC9" + std::string(77, '\xCD') + "\xBB";
const std::string kMiddle = "\xC7" + std::string(25, '\xC4') + "\xC2" + std::string(25, '\xC4') + "\xC2" +
                            std::string(25, '\xC4') + "\xB6";
const std::string kBottom = "\xC8" + std::string(25, '\xCD') + "\xCF" + std::string(25, '\xCD') + "\xCF" +
                            std::string(25, '\xCD') + "\xBC";
const std::string kSide = "\xBA";
const std::string kBar = "\xB3";

// One entry of the table: its name in 17 columns and its days left in 6.
// A default field is the blank one past the end of the list.
struct Field {
  std::string name, days;
  // A blank field still takes 17 + 6 = 23 columns, so the columns to its right and the closing
  // side keep their places in a last row that is not full.
  std::string plain() const { return name.empty() ? std::string(23, ' ') : name + days; }
  // A blank field carries no magenta sequence either, so the colour version of an unfilled place
  // is 23 plain blanks.
  std::string ansi() const { return name.empty() ? std::string(23, ' ') : name + kMagenta + days; }
};
using Row = std::array<Field, 3>;

// A row is three times 3 blanks and 23 columns, 78 in all, the width of the rule. The file starts
// with an empty line, which AnsiLines leaves to its callers.
std::string PlainFile(const std::vector<Row>& rows) {
  std::vector<std::string> lines = {"", kRule, "  " + kHeading, kRule};
  for (const Row& r : rows) lines.push_back("   " + r[0].plain() + "   " + r[1].plain() + "   " + r[2].plain());
  for (const std::string& line : {kRule, std::string("{PB"), std::string()}) lines.push_back(line);
  return CrLf(lines);
}

// Each cell is two blanks and a 23-column field, which fills the 25 columns between the joints of
// kMiddle and kBottom.
std::string BoxFile(const std::vector<Row>& rows) {
  std::vector<std::string> lines = {"", kTop, kSide + " " + kHeading + "  " + kSide, kMiddle};
  for (const Row& r : rows)
    lines.push_back(kSide + "  " + r[0].plain() + kBar + "  " + r[1].plain() + kBar + "  " + r[2].plain() + kSide);
  for (const std::string& line : {kBottom, std::string("{PB"), std::string()}) lines.push_back(line);
  return CrLf(lines);
}

// Shared by the colour file and the RIP file. The heading is spelt out here instead of using
// kHeading because OFFLINE has a colour of its own in the middle of it; the visible text is the
// same.
std::vector<std::string> AnsiLines(const std::vector<Row>& rows) {
  std::vector<std::string> lines = {
      kBlue + kTop + kReset,
      kBlue + kSide + " " + kGreen + "The following files will be moved " + kCyanOnBlue + "OFFLINE" + kGreen +
          " in the number of days specified!  " + kBlue + kSide + kReset,
      kBlue + kMiddle + kReset,
  };
  // Unlike the frame lines, an entry row does not end with kReset. The comparison is byte for
  // byte, so adding one here for symmetry would make the tests fail.
  for (const Row& r : rows)
    lines.push_back(kBlue + kSide + "  " + kYellow + r[0].ansi() + kBlue + kBar + "  " + kYellow + r[1].ansi() +
                    kBlue + kBar + "  " + kYellow + r[2].ansi() + kBlue + kSide);
  lines.push_back(kBlue + kBottom + kReset);
  lines.push_back("{PB");
  lines.push_back("");
  return lines;
}

// Adds the empty first line that PlainFile and BoxFile have in their lists. RipFile needs no such
// addition, since its own opening part ends with an empty line.
std::string AnsiFile(const std::vector<Row>& rows) { return "\r\n" + CrLf(AnsiLines(rows)); }

std::string RipFile(const std::vector<Row>& rows) {
  // This opening part is the same for every list; only the lines appended after it depend on the
  // rows.
  std::vector<std::string> lines = {
      "{SO{NS",
      "\x0C",
      "!|1K|*|w0010271610|W00|=00000001|S0107|B0000HR19|c00|L0000001A|L0000HP00|c0F",
      "!|L0019HP19|LHQ00HQ19|R0705HI14|c08|LHG040504|L05050513|L0813HH13|LHG06HG12",
      "!|Y01000200|@0C0A{BN|c0B|@0B09{BN|w0007270V10|1C0000HR1B0|w0007271010|B008FHR9P",
      "!|c0F|R008FHR9P|c00|L008F009P|L008FHP8F|c0F|R078LHK9J|c08|L058K059H|L058KHI8K",
      "!|L089IHI9I|LHI8MHI9H|1I0G8S00110IC1.ICN|1I508S00110BLANKBUT.ICN|1P788S000",
      "!|1P9G8S000|1PBO8S000|1PDW8S000|c0B|Y00000100|@188WENTER|@568YY|@7E8YN|@9M8YA",
      "!|@BU8YC|@E28YJ|1M000G8S3A961000000^M|1M01508S5K981000000Y^M",
      "!|1M02788S7S981000000N^M|1M039G8SA0981000000A^M|1M04BO8SC8981000000C^M",
      "!|1M05DW8SEG981000000J^M|#|#|#",
      "{SN{CS",
      "",
  };
  for (const std::string& line : AnsiLines(rows)) lines.push_back(line);
  return CrLf(lines);
}

// The fixture's warning list: both sides of today's limit, the files moved in this run (and the
// one whose move was refused, and the one gone from its directory) overdue, "{" shown as "(".
const std::vector<Row> kFixtureRows = {
    Row{Field{"A.ZIP            ", "-1    "}, Field{"B.ZIP            ", " 0    "}, Field{"C.ZIP            ", " 3    "}},
    Row{Field{"E.ZIP            ", "-60   "}, Field{"F.ZIP            ", "-29   "}, Field{"G.ZIP            ", "-15   "}},
    Row{Field{"KEEP.ZIP         ", "-29   "}, Field{"N(X.ZIP          ", " 2    "}, Field{}},
};

// Checks one full run from each side: the files on disk, the log, the screen and the bulletins.
// The groups of names below depend on the records and files set up in OfflineBoard, so a file
// added there needs a place here as well.
TEST(ListwardOffline, MovesOldFilesAndWritesTheFourBulletins) {
  OfflineBoard f;
  ASSERT_EQ(f.Run(), 0) << f.board.last_failure();

  // Moved with their dates kept; NEVERDELETE copies and keeps; the rest stay.
  for (const char* name : {"A.ZIP", "E.ZIP"}) {
    EXPECT_FALSE(f.board.Exists(std::string("C:\\FILES\\") + name)) << name;
    const std::string offline = std::string("C:\\OFFLINE\\") + name;
    ASSERT_TRUE(f.board.Exists(offline)) << name;
    EXPECT_EQ(f.board.Read(offline), std::string("file ") + name);
    platform::dos::PackedDateTime moved, original;
    ASSERT_EQ(f.board.dos().GetPathTime(offline, moved), 0);
    // A moved file's original is gone, so B.ZIP serves as the reference: it was written with the
    // same stamp and stays where it is.
    ASSERT_EQ(f.board.dos().GetPathTime("C:\\FILES\\B.ZIP", original), 0);
    EXPECT_EQ(moved.date, original.date) << name;
    EXPECT_EQ(moved.time, original.time) << name;
  }
  EXPECT_EQ(f.board.Read("C:\\FILES\\KEEP.ZIP"), "file KEEP.ZIP");
  EXPECT_EQ(f.board.Read("C:\\OFFLINE\\KEEP.ZIP"), "file KEEP.ZIP");
  // A refused move must leave both files as they were, the one in the area and the earlier one
  // offline.
  EXPECT_EQ(f.board.Read("C:\\FILES\\F.ZIP"), "file F.ZIP");
  EXPECT_EQ(f.board.Read("C:\\OFFLINE\\F.ZIP"), "an earlier F.ZIP");
  for (const char* name : {"B.ZIP", "C.ZIP", "D.ZIP", "H.ZIP", "N{X.ZIP", "OLD.TXT"})
    EXPECT_TRUE(f.board.Exists(std::string("C:\\FILES\\") + name)) << name;
  EXPECT_TRUE(f.board.Exists("C:\\OTHER\\Z.TXT"));
  // G.ZIP is checked only here: it is overdue in the index but not on disk, so nothing may turn up
  // offline under its name.
  for (const char* name : {"B.ZIP", "C.ZIP", "D.ZIP", "G.ZIP", "H.ZIP", "N{X.ZIP", "OLD.TXT", "Z.TXT"})
    EXPECT_FALSE(f.board.Exists(std::string("C:\\OFFLINE\\") + name)) << name;

  // The paths keep the location file's spelling, C:\Files\, though the entry says C:\FILES\.
  // KEEP.ZIP gets the same line as a moved file although it is only copied, and the missing G.ZIP
  // gets none.
  EXPECT_EQ(f.Logged('#'), (std::vector<std::string>{
                               "# Moving Old File C:\\Files\\A.ZIP",
                               "# Moving Old File C:\\Files\\E.ZIP",
                               "# Moving Old File C:\\Files\\KEEP.ZIP",
                           }));
  EXPECT_EQ(f.Logged('!'), (std::vector<std::string>{
                               "! Old File C:\\Files\\F.ZIP not moved: C:\\OFFLINE\\F.ZIP exists",
                           }));
  // Other phases are logged with the same prefix, so these two are searched for instead of
  // comparing the whole list.
  const std::vector<std::string> phases = f.Logged('+');
  EXPECT_NE(std::find(phases.begin(), phases.end(), "+ Date Checking Files"), phases.end());
  EXPECT_NE(std::find(phases.begin(), phases.end(), "+ Creating Bulletin C:\\BULL\\OFFLINE.TXT"), phases.end());

  // The letters G, C and R go at the end of the base name, before the extension: OFFLINE.TXT gives
  // OFFLINEG.TXT, OFFLINEC.TXT and OFFLINER.TXT.
  EXPECT_EQ(f.board.Read("C:\\BULL\\OFFLINE.TXT"), PlainFile(kFixtureRows));
  EXPECT_EQ(f.board.Read("C:\\BULL\\OFFLINEG.TXT"), BoxFile(kFixtureRows));
  EXPECT_EQ(f.board.Read("C:\\BULL\\OFFLINEC.TXT"), AnsiFile(kFixtureRows));
  EXPECT_EQ(f.board.Read("C:\\BULL\\OFFLINER.TXT"), RipFile(kFixtureRows));
  EXPECT_TRUE(f.Shows("Bulletin C:\\BULL\\OFFLINER.TXT"));
}

TEST(ListwardOffline, BulletinOnlyWhenAFileIsWithinTheWarningDays) {
  struct Case {
    const char* what;
    OfflineSetup setup;
    bool moves;
  };
  // With 0 warning days A.ZIP, at -1, is still moved but not announced, so 0 turns the bulletin
  // off and is not a limit like the others. With 1000 days even E.ZIP, 90 days old, has 910 left,
  // so nothing is moved and nothing is listed.
  const std::vector<Case> cases = {
      {"no warning days: moving still happens", {"30", "BULLETINFILE C:\\BULL\\OFFLINE.TXT 0"}, true},
      {"no BULLETINFILE", {"30", "; no bulletin"}, true},
      {"a base path without days", {"30", "BULLETINFILE C:\\BULL\\OFFLINE.TXT"}, true},
      {"every file far from its limit", {"1000", "BULLETINFILE C:\\BULL\\OFFLINE.TXT 5"}, false},
  };
  for (const Case& c : cases) {
    OfflineBoard f(c.setup);
    // Put there so that a run which empties, replaces or deletes the bulletin is noticed; a
    // missing file alone could not show that.
    f.board.Write("C:\\BULL\\OFFLINE.TXT", "an earlier bulletin");
    ASSERT_EQ(f.Run(), 0) << c.what << ": " << f.board.last_failure();
    EXPECT_EQ(f.board.Read("C:\\BULL\\OFFLINE.TXT"), "an earlier bulletin") << c.what;
    for (const char* other : {"C:\\BULL\\OFFLINEG.TXT", "C:\\BULL\\OFFLINEC.TXT", "C:\\BULL\\OFFLINER.TXT"})
      EXPECT_FALSE(f.board.Exists(other)) << c.what;
    EXPECT_EQ(f.board.Exists("C:\\OFFLINE\\A.ZIP"), c.moves) << c.what;
  }
}

TEST(ListwardOffline, ABulletinThatCannotBeWrittenEndsTheRun) {
  // C:\NOBULL is never made, so the first bulletin file already fails. The files are moved before
  // the bulletin is written, which is why A.ZIP is offline even though the run ends with 255.
  OfflineBoard f(OfflineSetup{"30", "BULLETINFILE C:\\NOBULL\\OFFLINE.TXT 5"});
  EXPECT_EQ(f.Run(), 255);
  EXPECT_NE(f.board.last_failure().find("C:\\NOBULL\\OFFLINE.TXT"), std::string::npos) << f.board.last_failure();
  // What was moved stays moved; nothing of the bulletin is left behind.
  EXPECT_TRUE(f.board.Exists("C:\\OFFLINE\\A.ZIP"));
  EXPECT_FALSE(f.board.Exists("C:\\NOBULL"));
}

TEST(ListwardOffline, DaysThatAreNoNumberMoveNothing) {
  // None of these begins with a digit, the test OfflineDaysReadable makes. Read as 0 days, "X30"
  // would put A.ZIP at -31 and move it.
  for (const char* days : {"X30", "-5", "+5"}) {
    OfflineBoard f(OfflineSetup{days});
    ASSERT_EQ(f.Run(), 0) << days << ": " << f.board.last_failure();
    const std::string text =
        std::string("FILESPEC C:\\FILES\\*.* days \"") + days + "\" are not a number: no offline moving";
    EXPECT_TRUE(f.Shows(" " + text)) << days;
    // Exactly one line is expected: the two entries without any days draw no complaint, and F.ZIP
    // is not reported as refused because no move is tried.
    EXPECT_EQ(f.Logged('!'), std::vector<std::string>{"! " + text}) << days;
    EXPECT_TRUE(f.Logged('#').empty()) << days;
    EXPECT_TRUE(f.board.Exists("C:\\FILES\\A.ZIP")) << days;
    // The default bulletin line with its 5 days is still in force here, so the bulletin is missing
    // only because no file has a count of days left.
    EXPECT_FALSE(f.board.Exists("C:\\BULL\\OFFLINE.TXT")) << days;
  }
}

TEST(ListwardOffline, SixtyEntriesAtMost) {
  TestBoard board{BoardOptions{"C", kToday, "C:\\"}};
  board.WriteLines("C:\\LISTWARD.CFG", {"MAKEQDX", "FILESPEC C:\\FILES\\*.* C:\\OFFLINE\\ 10",
                                        "BULLETINFILE C:\\BULL\\OFFLINE 5"});
  board.MakeDir("C:\\OFFLINE");
  board.MakeDir("C:\\BULL");
  board.Write("C:\\LIDX.DEF", Location("C:\\FILES\\"));
  // 65 names, all overdue; only the first and the last are still on disk.
  std::string names;
  // Counting from 101 keeps all the names, F101.ZIP to F165.ZIP, at 8 characters, so one fixed
  // padding fits every expected field.
  for (int i = 1; i <= 65; ++i) {
    const std::string name = "F" + std::to_string(100 + i) + ".ZIP";
    names += Record(name, "   1", Dated(1994, 1, 1));
  }
  board.Write("C:\\FIDX.DEF", names);
  board.Write("C:\\FILES\\F101.ZIP", "first");
  board.Write("C:\\FILES\\F165.ZIP", "last");
  ASSERT_EQ(board.Run(&listward::run, {}, 255), 0) << board.last_failure();

  // The file beyond the 60th entry is moved all the same.
  EXPECT_EQ(board.Read("C:\\OFFLINE\\F101.ZIP"), "first");
  EXPECT_EQ(board.Read("C:\\OFFLINE\\F165.ZIP"), "last");

  std::vector<Row> rows;
  // k runs 1, 4, up to 58, giving 20 rows that read across: F101, F102, F103 first and F158, F159,
  // F160 last. Each file is 90 days old with 10 allowed, hence -80. Entries such as F102, which is
  // not on disk, are listed too.
  for (int k = 1; k <= 60; k += 3) {
    Row row;
    for (int j = 0; j < 3; ++j) row[static_cast<std::size_t>(j)] = Field{"F" + std::to_string(100 + k + j) + ".ZIP         ", "-80   "};
    rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 20u);
  // A base path without an extension.
  EXPECT_EQ(board.Read("C:\\BULL\\OFFLINE"), PlainFile(rows));
  EXPECT_EQ(board.Read("C:\\BULL\\OFFLINEG"), BoxFile(rows));
  EXPECT_EQ(board.Read("C:\\BULL\\OFFLINEC"), AnsiFile(rows));
  EXPECT_EQ(board.Read("C:\\BULL\\OFFLINER"), RipFile(rows));
}

TEST(ListwardOffline, RecordsWithoutADirectoryAreNeverMoved) {
  // The old rule would have taken the name alone, that is a file of the current directory.
  TestBoard board{BoardOptions{"C", kToday, "C:\\"}};
  board.WriteLines("C:\\LISTWARD.CFG", {"MAKEQDX", "FILESPEC C:\\*.* C:\\OFFLINE\\ 0"});
  board.MakeDir("C:\\OFFLINE");
  board.Write("C:\\LIDX.DEF", Location("C:\\"));
  board.Write("C:\\X.ZIP", "here");
  board.Write("C:\\Y.ZIP", "here too");
  // X.ZIP has a blank location and Y.ZIP names record 7 of a file that has one record, the two
  // ways a record can lack a directory.
  board.Write("C:\\FIDX.DEF", Record("X.ZIP", "    ", Dated(1990, 1, 1)) + Record("Y.ZIP", "   7", Dated(1990, 1, 1)));
  ASSERT_EQ(board.Run(&listward::run, {}, 255), 0) << board.last_failure();
  EXPECT_EQ(board.Read("C:\\X.ZIP"), "here");
  EXPECT_EQ(board.Read("C:\\Y.ZIP"), "here too");
  EXPECT_FALSE(board.Exists("C:\\OFFLINE\\X.ZIP"));
  EXPECT_FALSE(board.Exists("C:\\OFFLINE\\Y.ZIP"));
}

TEST(ListwardOffline, AnOfflineDirectoryThatIsTheFilesOwnMovesNothing) {
  TestBoard board{BoardOptions{"C", kToday, "C:\\"}};
  // The offline directory differs from the file's own in case and by a "." part, so comparing the
  // texts as written would not show that they are one directory.
  board.WriteLines("C:\\LISTWARD.CFG",
                   {"LOGFILE C:\\RUN.LOG", "MAKEQDX", "FILESPEC C:\\FILES\\*.* c:\\files\\.\\ 0"});
  board.Write("C:\\LIDX.DEF", Location("C:\\FILES\\"));
  board.Write("C:\\FILES\\A.ZIP", "only copy");
  board.Write("C:\\FIDX.DEF", Record("A.ZIP", "   1", Dated(1990, 1, 1)));
  ASSERT_EQ(board.Run(&listward::run, {}, 255), 0) << board.last_failure();
  // Copying a file onto itself and then deleting the original would lose the only copy, hence the
  // check of the contents.
  EXPECT_EQ(board.Read("C:\\FILES\\A.ZIP"), "only copy");
  const std::string log = board.Read("C:\\RUN.LOG");
  EXPECT_NE(log.find("Old File C:\\FILES\\A.ZIP not moved: its offline directory is its own"), std::string::npos);
}

TEST(ListwardOffline, AFailedCopyLeavesTheFile) {
  TestBoard board{BoardOptions{"C", kToday, "C:\\"}};
  board.WriteLines("C:\\LISTWARD.CFG",
                   {"LOGFILE C:\\RUN.LOG", "LOGLEVEL 2", "MAKEQDX", "FILESPEC C:\\FILES\\*.* C:\\NOWHERE\\ 0"});
  board.Write("C:\\LIDX.DEF", Location("C:\\FILES\\"));
  board.Write("C:\\FILES\\A.ZIP", "only copy");
  board.Write("C:\\FIDX.DEF", Record("A.ZIP", "   1", Dated(1990, 1, 1)));
  ASSERT_EQ(board.Run(&listward::run, {}, 255), 0) << board.last_failure();
  EXPECT_EQ(board.Read("C:\\FILES\\A.ZIP"), "only copy");
  const std::string log = board.Read("C:\\RUN.LOG");
  // The "Moving Old File" line may appear only for a copy that succeeded, so a failed one must
  // leave just the line that gives the reason.
  EXPECT_EQ(log.find("Moving Old File"), std::string::npos);
  EXPECT_NE(log.find("Old File C:\\FILES\\A.ZIP not moved: the copy to C:\\NOWHERE\\A.ZIP failed (error 3)"),
            std::string::npos);
}

}  // namespace
}  // namespace listward
