// DIRAPPND on a temporary board: each kind of waiting line as it reaches FMS.DIR, the files after
// a run, the end mark, the errors that stop it before anything is touched, and the failures that
// must neither lose nor double a line.
#include "desctools/dirappnd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/file.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace dirappnd {
namespace {

namespace dos = platform::dos;
using platform::testing::CrLf;
using platform::testing::TestBoard;

// A text blank-padded to a width (the fixtures' columns are counted by hand, the result checked).
std::string Cols(std::string text, std::size_t width) {
  // A longer text is cut as well as a shorter one padded, so a miscounted fixture loses its end
  // without a sound; the size checks in EachKindOfWaitingLine are what catch an entry of the wrong
  // length.
  text.resize(width, ' ');
  return text;
}

// Name, size and date take 33 characters in front of the description: 33 + 46 gives the 79 of a
// non-file line, and 3 of category make the 82 of an entry. The fixtures below are built from this
// one, so it has to be defined before them.
const std::string kDesc = Cols("Sysop tools for the board, version 2.1", 46);
// Waiting file entries of 82 characters: name, size, date, description, category.
const std::string kEntry = "ZORVUTIL.ZIP   123456  04-03-94  " + kDesc + "001";
const std::string kLower = "readme.txt       2048  04-03-94  " + kDesc + "002";
const std::string kZero = "0DAY.ZIP         4096  04-02-94  " + kDesc + "003";
const std::string kUnderscore = "_README.TXT       512  04-01-94  " + kDesc + "004";
// The blank in front would make this a non-file line by its first character; only its length of 82
// makes it a file entry.
const std::string kBlankFirst = " ODDNAME.ZIP      100  04-01-94  " + kDesc + "005";
// Lines of 79 characters: an extended description line, a header, and one that looks like an
// entry but has the length of a non-file line.
const std::string kExtended = Cols(std::string(31, ' ') + "| with a second line of text", 79);
const std::string kHeader = Cols("\\FMS Uploads of the week NOSORT", 79);
// The reverse of the entry that begins with a blank: the letter in front says file entry, but the
// length of 79 is looked at first and decides against it.
const std::string kLetter79 = Cols("NOTE: the files below came from node 2", 79);
// Another length: 90 characters, a short entry, a short extended line, an empty line.
const std::string kLong = kEntry + "EXTRAXYZ";
// At 9 characters neither fixed length applies, so the first character decides: a letter here, a
// blank in the short extended line below.
const std::string kShort = "SHORT.ZIP";
const std::string kShortExtended = "  | short";

// The count field of a new entry: 79 + 5 + 3 characters of category make up the 87 of a list line.
const std::string kZeros = "00000";
// The marks of a non-file line fill count and category together, 5 + 3 characters, so 79 + 8 is 87
// again.
const std::string kMarks = "    .  .";

// The list FMS.DIR holds before a run: a header and one entry, 87 characters each.
const std::string kOldHeader = Cols("\\FMS Main file list", 79) + kMarks;
// The count is not zero, so a run that rewrote the old lines along with the new ones would show.
// The literal is split where the count ends and the category begins.
const std::string kOldEntry = "OLD.ZIP          9999  01-01-94  " + kDesc + "00012" "001";
// Two lines of 87 characters with CR LF make 178 bytes, the length at which an append starts and
// to which a failed one is cut back.
const std::string kOldList = CrLf({kOldHeader, kOldEntry});

TEST(DirappndLine, EachKindOfWaitingLine) {
  struct Case {
    const char* what;
    std::string line;
    bool file_entry;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"82-character entry", kEntry, true, kEntry.substr(0, 79) + kZeros + "001"},
      {"lower-case entry", kLower, true, kLower.substr(0, 79) + kZeros + "002"},
      {"entry beginning with 0", kZero, true, kZero.substr(0, 79) + kZeros + "003"},
      {"entry beginning with _", kUnderscore, true, kUnderscore.substr(0, 79) + kZeros + "004"},
      {"82 characters beginning with a blank", kBlankFirst, true, kBlankFirst.substr(0, 79) + kZeros + "005"},
      {"79-character extended line", kExtended, false, kExtended + kMarks},
      {"79-character header", kHeader, false, kHeader + kMarks},
      {"79 characters beginning with a letter", kLetter79, false, kLetter79 + kMarks},
      {"90 characters cut to 87", kLong, true, kEntry.substr(0, 79) + kZeros + "001"},
      {"short entry", kShort, true, Cols(kShort, 79) + kZeros + "   "},
      {"short extended line", kShortExtended, false, Cols(kShortExtended, 79) + kMarks},
      {"empty line", "", false, std::string(79, ' ') + kMarks},
      {"short header", "\\FMS", false, Cols("\\FMS", 79) + kMarks},
      {"85-character header loses what stands behind column 79", Cols("\\FMS x", 85), false,
       Cols("\\FMS x", 79) + kMarks},
      {"84-character entry keeps its category", kEntry + "QQ", true, kEntry.substr(0, 79) + kZeros + "001"},
  };
  // The columns above are counted by hand. An entry one character off would be judged by its first
  // character instead of its length, and the case that begins with a blank would then test
  // something else.
  for (const std::string* entry : {&kEntry, &kLower, &kZero, &kUnderscore, &kBlankFirst})
    ASSERT_EQ(entry->size(), 82u) << *entry;
  ASSERT_EQ(kOldEntry.size(), 87u);
  // 82 characters of entry and 8 more. The buffer keeps 87, which is the entry with "EXTRA" behind
  // it; the category is still read from the three characters after column 79, and the rest is
  // dropped when the line is written.
  ASSERT_EQ(kLong.size(), 90u);
  for (const Case& c : cases) {
    EXPECT_EQ(IsFileEntry(c.line), c.file_entry) << c.what;
    const std::string written = AppendedLine(c.line);
    EXPECT_EQ(written.size(), 87u) << c.what;
    EXPECT_EQ(written, c.written) << c.what;
  }
}

// GoogleTest builds a new fixture for each test, so board_ starts fresh there. Tests that loop
// over cases make a TestBoard of their own in each pass, so that no file of one case reaches the
// next.
class DirappndRun : public ::testing::Test {
 protected:
  void WriteList(std::string_view bytes = kOldList) { board_.Write(kListPath, bytes); }
  void WriteWaiting(std::string_view bytes) { board_.Write(kAppendPath, bytes); }
  // Goes through the program's entry, which takes the board locks and turns a DosFailure into the
  // exit code. It has no place for Seams, so tests that step in during a run call
  // AppendWaitingLines directly.
  int Run() { return board_.Run(&run); }
  std::vector<std::string> DirFiles() const { return board_.Files(); }

  TestBoard board_;
};

// In the sorted order the boards are compared in. The journal is not in it, so a comparison with
// this list also checks that DIRAPPND.$$$ was removed.
const std::vector<std::string> kAfterRun = {"C/ZORV/DIR/APPEND.FMS", "C/ZORV/DIR/FMS.DIR", "C/ZORV/DIR/READTEMP.TXT"};

TEST_F(DirappndRun, AppendsEveryLineWithItsFieldAndEmptiesTheWaitingList) {
  // The line too long for the buffer stands last, because READTEMP.TXT keeps the last line and its
  // cut can be seen there.
  const std::vector<std::string> waiting = {kHeader, kEntry,  kExtended, kLower, kZero,
                                            "",      kShort,  kUnderscore, kLetter79, kLong};
  for (bool lf_only : {false, true}) {
    SCOPED_TRACE(lf_only ? "LF line ends" : "CR LF line ends");
    TestBoard board;
    board.Write(kListPath, kOldList);
    std::string bytes;
    for (const std::string& line : waiting) bytes += line + (lf_only ? "\n" : "\r\n");
    board.Write(kAppendPath, bytes);
    // Older content shows that the scratch file is replaced, not added to.
    board.Write(kScratchPath, "an older line\r\n");

    ASSERT_EQ(board.Run(&run), 0) << board.last_failure();
    EXPECT_EQ(board.Read(kListPath),
              kOldList + CrLf({
                             kHeader + kMarks,
                             kEntry.substr(0, 79) + kZeros + "001",
                             kExtended + kMarks,
                             kLower.substr(0, 79) + kZeros + "002",
                             kZero.substr(0, 79) + kZeros + "003",
                             std::string(79, ' ') + kMarks,
                             Cols(kShort, 79) + kZeros + "   ",
                             kUnderscore.substr(0, 79) + kZeros + "004",
                             kLetter79 + kMarks,
                             kEntry.substr(0, 79) + kZeros + "001",
                         }));
    EXPECT_EQ(board.Read(kAppendPath), "");
    // The last line taken, as it stood in the buffer: cut to 87 characters.
    EXPECT_EQ(board.Read(kScratchPath), kLong.substr(0, 87) + "\r\n");
    EXPECT_EQ(board.Files(), kAfterRun);
  }
}

TEST_F(DirappndRun, LastLineWithoutLineEndAndEndMarkOfTheWaitingList) {
  WriteList();
  // The short line has no line end of its own and is still taken whole. The bytes behind the end
  // mark are never appended, but they count as taken; otherwise the size would not match what was
  // taken and the waiting list could not be emptied.
  WriteWaiting(kEntry + "\r\n" + kShort + "\x1A" "junk behind the end mark\r\n");
  ASSERT_EQ(Run(), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read(kListPath), kOldList + CrLf({kEntry.substr(0, 79) + kZeros + "001",
                                                     Cols(kShort, 79) + kZeros + "   "}));
  EXPECT_EQ(board_.Read(kScratchPath), kShort + "\r\n");
}

TEST_F(DirappndRun, EndMarkOfTheListIsWrittenOver) {
  // Two marks, so that TextEnd has to step back over more than one. The new line starts where the
  // first mark stood, and no mark is written behind it.
  WriteList(kOldList + "\x1A\x1A");
  WriteWaiting(CrLf({kEntry}));
  ASSERT_EQ(Run(), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read(kListPath), kOldList + CrLf({kEntry.substr(0, 79) + kZeros + "001"}));
}

TEST_F(DirappndRun, LastLineOfTheListWithoutItsLineEndGetsOne) {
  // Leaves off the final CR LF, so the text ends in the last digit of the category.
  const std::string old_text = kOldList.substr(0, kOldList.size() - 2);
  const std::string appended = CrLf({kEntry.substr(0, 79) + kZeros + "001"});
  struct Case {
    const char* what;
    std::string list;
    std::string after;
  };
  // The list's last character in front of its end marks picks what is added: nothing after LF, an
  // LF after CR, CR LF after anything else. A list with no text counts as ending in LF, so it does
  // not begin with an empty line.
  const Case cases[] = {
      {"no line end", old_text, old_text + "\r\n" + appended},
      {"no line end before the end mark", old_text + "\x1A", old_text + "\r\n" + appended},
      {"a CR without its LF", old_text + "\r", old_text + "\r\n" + appended},
      {"an LF alone", old_text + "\n", old_text + "\n" + appended},
      {"an empty list", "", appended},
      {"an end mark alone", "\x1A", appended},
  };
  for (const Case& c : cases) {
    TestBoard board;
    board.Write(kListPath, c.list);
    board.Write(kAppendPath, CrLf({kEntry}));
    ASSERT_EQ(board.Run(&run), 0) << c.what << ": " << board.last_failure();
    EXPECT_EQ(board.Read(kListPath), c.after) << c.what;
  }

  // A failed append cuts the line end away again with the lines.
  TestBoard board;
  board.Write(kListPath, old_text);
  board.Write(kAppendPath, CrLf({kEntry}));
  const Seams full{[&](Step step) {
    // The limit is set once the scratch file and the journal are written, so it meets the write to
    // the list. That one write needs 91 bytes: 2 for the line end the list lacks, 87 for the line
    // and 2 for its CR LF.
    if (step == Step::kJournaled) board.dos().faults().bytes_left = 40;  // the line end fits, the line not
  }};
  EXPECT_THROW(AppendWaitingLines(board.dos(), full), dos::DosFailure);
  board.dos().faults().bytes_left.reset();
  EXPECT_EQ(board.Read(kListPath), old_text);
  EXPECT_EQ(board.Read(kAppendPath), CrLf({kEntry}));
}

TEST_F(DirappndRun, EmptyWaitingListLeavesTheListAsItWas) {
  // With no bytes to take, the round returns before it journals or touches the list, so an end
  // mark there stays. READTEMP.TXT is still replaced, by an empty file, since no earlier run's
  // journal was found.
  for (const std::string& list : {kOldList, kOldList + "\x1A"}) {
    TestBoard board;
    board.Write(kListPath, list);
    board.Write(kAppendPath, "");
    board.Write(kScratchPath, "an older line\r\n");
    ASSERT_EQ(board.Run(&run), 0) << board.last_failure();
    EXPECT_EQ(board.Read(kListPath), list);
    EXPECT_EQ(board.Read(kAppendPath), "");
    EXPECT_EQ(board.Read(kScratchPath), "");
    EXPECT_EQ(board.Files(), kAfterRun);
  }
}

TEST_F(DirappndRun, MissingFilesStopTheRunWithTheirErrorAndNothingCreated) {
  {
    SCOPED_TRACE("no FMS.DIR");
    TestBoard board;
    board.Write(kAppendPath, CrLf({kEntry}));
    // The list is opened before anything else, so its error is the one reported even though lines
    // are waiting.
    EXPECT_EQ(board.Run(&run), dos::kFileNotFound);
    EXPECT_EQ(board.last_failure(), "cannot open: C:\\ZORV\\DIR\\FMS.DIR: DOS error 2 (File not found)");
    EXPECT_EQ(board.Files(), std::vector<std::string>{"C/ZORV/DIR/APPEND.FMS"});
    EXPECT_EQ(board.Read(kAppendPath), CrLf({kEntry}));
  }
  {
    SCOPED_TRACE("no APPEND.FMS");
    TestBoard board;
    board.Write(kListPath, kOldList);
    // Here the list opens and the run gets as far as opening APPEND.FMS. That comes before the
    // first write, so neither the scratch file nor a journal appears.
    EXPECT_EQ(board.Run(&run), dos::kFileNotFound);
    EXPECT_NE(board.last_failure().find("APPEND.FMS"), std::string::npos) << board.last_failure();
    EXPECT_EQ(board.Files(), std::vector<std::string>{"C/ZORV/DIR/FMS.DIR"});
    EXPECT_EQ(board.Read(kListPath), kOldList);
  }
  {
    SCOPED_TRACE("no C:\\ZORV\\DIR");
    TestBoard board;
    board.MakeDir("C:\\ZORV");
    EXPECT_EQ(board.Run(&run), dos::kPathNotFound);
    EXPECT_TRUE(board.Files().empty());
    EXPECT_FALSE(board.Exists("C:\\ZORV\\DIR"));
  }
}

TEST_F(DirappndRun, FullDiskCutsTheListBackAndLeavesTheLinesWaiting) {
  const std::string waiting = CrLf({kEntry, kExtended, kLower});
  for (const std::string& list : {kOldList, kOldList + "\x1A"}) {
    TestBoard board;
    board.Write(kListPath, list);
    board.Write(kAppendPath, waiting);
    const Seams full{[&](Step step) {
      // Three lines of 87 characters with CR LF need 267 bytes. They go out in one write, so even
      // the line that would fit must be cut away again; a later run could not tell it from one
      // still waiting.
      if (step == Step::kJournaled) board.dos().faults().bytes_left = 100;  // one line fits, not three
    }};
    try {
      AppendWaitingLines(board.dos(), full);
      ADD_FAILURE() << "the run went through";
    } catch (const dos::DosFailure& failure) {
      // The failure that comes out is that of the append itself. Errors in putting back the
      // journal or the end mark are swallowed, so they do not hide it.
      EXPECT_EQ(failure.code(), dos::kDiskFull);
      EXPECT_EQ(failure.file(), kListPath);
    }
    board.dos().faults().bytes_left.reset();
    // The test disk never gains space, so the end mark the cut made room for cannot come back
    // here; the list's text is as it was either way.
    EXPECT_EQ(board.Read(kListPath).substr(0, kOldList.size()), kOldList);
    EXPECT_EQ(board.Read(kAppendPath), waiting);
    // READTEMP.TXT was written before the append and stays. The journal is gone, because nothing
    // had been taken before this round, so the next run starts from the first waiting line.
    EXPECT_EQ(board.Files(), kAfterRun);
    ASSERT_EQ(board.Run(&run), 0) << board.last_failure();
    EXPECT_EQ(board.Read(kListPath), kOldList + CrLf({kEntry.substr(0, 79) + kZeros + "001", kExtended + kMarks,
                                                      kLower.substr(0, 79) + kZeros + "002"}));
  }
}

TEST_F(DirappndRun, ListThatCannotBeCutBackIsCutByTheNextRun) {
  // Every write to FMS.DIR fails, the cut back as well: how much of the lines reached the list is
  // unknown, so the journal stays, and the next run cuts the list to its recorded length.
  WriteList();
  const std::string waiting = CrLf({kEntry, kExtended});
  WriteWaiting(waiting);
  const Seams broken{[&](Step step) {
    if (step != Step::kJournaled) return;
    // Half a line reached the list before the writes began to fail.
    platform::testing::WriteHost(board_.Host(kListPath), kOldList + kEntry.substr(0, 40));
    // Cutting is a write of zero bytes, so it fails too, and its failure leaves Append before the
    // journal is put back. Writes to the journal itself are not affected.
    board_.dos().faults().io_faults.push_back({"FMS.DIR", dos::IoOp::kWrite, dos::kWriteFault});
  }};
  EXPECT_THROW(AppendWaitingLines(board_.dos(), broken), dos::DosFailure);
  board_.dos().faults().io_faults.clear();
  EXPECT_EQ(board_.Read(kAppendPath), waiting);
  EXPECT_TRUE(board_.Exists(kJournalPath));
  // The journal still says an append is under way at 178 bytes. The run cuts off the 40 characters
  // behind that length and then appends both lines from the start.
  ASSERT_EQ(Run(), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read(kListPath), kOldList + CrLf({kEntry.substr(0, 79) + kZeros + "001", kExtended + kMarks}));
  EXPECT_EQ(board_.Read(kAppendPath), "");
  EXPECT_EQ(DirFiles(), kAfterRun);
}

// The host as it writes APPEND.FMS: open, append, close.
void HostAppends(TestBoard& board, std::string_view bytes) {
  // Opened past the DOS layer, so neither its share modes nor its set failures apply. Without
  // O_CREAT the waiting list must already exist.
  const int fd = ::open(board.Host(kAppendPath).c_str(), O_WRONLY | O_APPEND);
  // An ASSERT leaves only this helper; the calling test records the failure and goes on.
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

TEST_F(DirappndRun, FailureBeforeTheAppendLeavesEveryLineWaiting) {
  WriteList();
  const std::string waiting = CrLf({kEntry, kExtended});
  WriteWaiting(waiting);
  // A READTEMP.TXT that cannot be replaced stops the run before the append.
  board_.Write(kScratchPath, "kept\r\n");
  ASSERT_EQ(board_.dos().SetAttributes(kScratchPath, dos::kReadOnly), dos::kOk);
  const std::string arrived = CrLf({kLower});
  const Seams host{[&](Step step) {
    // The line arrives after the round has read its bytes, so only the file holds it when the run
    // fails.
    if (step == Step::kRead) HostAppends(board_, arrived);
  }};
  try {
    AppendWaitingLines(board_.dos(), host);
    ADD_FAILURE() << "the run went through";
  } catch (const dos::DosFailure& failure) {
    EXPECT_EQ(failure.code(), dos::kAccessDenied);
    EXPECT_NE(std::string(failure.what()).find("READTEMP.TXT"), std::string::npos) << failure.what();
  }
  EXPECT_EQ(board_.Read(kListPath), kOldList);
  // The arrived line shows that the run got past its reading. It failed at the scratch file, which
  // is written before the journal, so there is nothing for a next run to recover.
  EXPECT_EQ(board_.Read(kAppendPath), waiting + arrived);
  EXPECT_EQ(board_.Read(kScratchPath), "kept\r\n");
  EXPECT_EQ(DirFiles(), kAfterRun);
}

TEST_F(DirappndRun, LinesThatArriveDuringTheRunAreAppendedToo) {
  // Whenever the host adds a line, before or after the first lines went in, it is appended once.
  for (Step when : {Step::kRead, Step::kJournaled, Step::kAppended, Step::kTaken}) {
    SCOPED_TRACE(static_cast<int>(when));
    TestBoard board;
    board.Write(kListPath, kOldList);
    board.Write(kAppendPath, CrLf({kEntry}));
    // Each round passes the same steps again. Without this flag the host would add a line in every
    // round and the run would keep following them.
    bool added = false;
    // The added line makes APPEND.FMS longer than what was taken, so it is not emptied and a
    // second round reads from behind the first line. kEmptied is not among the steps tried: the
    // run ends there without looking again, and a line added then waits for the next run.
    const Seams host{[&](Step step) {
      if (step == when && !added) HostAppends(board, CrLf({kLower}));
      added = added || step == when;
    }};
    AppendWaitingLines(board.dos(), host);
    EXPECT_EQ(board.Read(kListPath),
              kOldList + CrLf({kEntry.substr(0, 79) + kZeros + "001", kLower.substr(0, 79) + kZeros + "002"}));
    EXPECT_EQ(board.Read(kAppendPath), "");
    EXPECT_EQ(board.Read(kScratchPath), kLower + "\r\n");
    EXPECT_EQ(board.Files(), kAfterRun);
  }
}

TEST_F(DirappndRun, WriterHoldingTheWaitingListOpenLosesNothing) {
  // A host that keeps APPEND.FMS open in append mode across runs writes into the very file each
  // run reads: a run leaves it as it is while it is held, and the next takes only what is new.
  WriteList();
  WriteWaiting("");
  // A plain descriptor, unlike an open through the DOS layer, does not keep the run from opening
  // the file. It is noticed only when the list is to be emptied, and the run then ends with
  // success and leaves its journal.
  const int writer = ::open(board_.Host(kAppendPath).c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  const std::string lines[] = {kEntry, kLower, kZero};
  std::string expected = kOldList;
  for (const std::string& line : lines) {
    const std::string bytes = line + "\r\n";
    ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(Run(), 0) << board_.last_failure();
    // Each line is 84 bytes with its CR LF, so the runs record 84, 168 and 252 bytes taken. The
    // second starts reading at 84, once the digest shows that the file still begins with the bytes
    // recorded.
    expected += AppendedLine(line) + "\r\n";
    EXPECT_EQ(board_.Read(kListPath), expected);
    EXPECT_TRUE(board_.Exists(kJournalPath));  // what was taken is recorded, not cut away
  }
  ::close(writer);
  // Nothing new is waiting, so this run only empties the file and deletes the journal.
  // READTEMP.TXT keeps the last line of the run before.
  ASSERT_EQ(Run(), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read(kListPath), expected);
  EXPECT_EQ(board_.Read(kAppendPath), "");
  EXPECT_EQ(DirFiles(), kAfterRun);
}

// A host that keeps its files in lower case finds its waiting list back under its own
// spelling after the run has moved it aside and back, also after a run stopped on the way.
TEST_F(DirappndRun, ABoardInLowerCaseKeepsItsSpelling) {
  for (bool stopped_run : {false, true}) {
    SCOPED_TRACE(stopped_run ? "an emptied list left aside by a stopped run" : "lines waiting");
    TestBoard board;
    const std::filesystem::path dir = board.root() / "C/zorv/dir";
    platform::testing::WriteHost(dir / "fms.dir", kOldList);
    // There is no append.fms in this case. The empty file under the journal's name is renamed to
    // it before the waiting list is opened, or that open would fail.
    if (stopped_run)
      platform::testing::WriteHost(dir / "dirappnd.$$$", "");
    else
      platform::testing::WriteHost(dir / "append.fms", CrLf({kEntry}));
    ASSERT_EQ(board.Run(&run), 0) << board.last_failure();
    // READTEMP.TXT is created by the run and so has the program's spelling; upper case sorts in
    // front of lower case.
    EXPECT_EQ(board.Files(), (std::vector<std::string>{"C/zorv/dir/READTEMP.TXT", "C/zorv/dir/append.fms",
                                                       "C/zorv/dir/fms.dir"}));
    EXPECT_EQ(platform::testing::ReadHost(dir / "append.fms"), "");
  }
}

TEST_F(DirappndRun, WaitingListOpenForWritingIsLeftAlone) {
  WriteList();
  WriteWaiting(CrLf({kEntry}));
  dos::Handle writer = -1;
  // The writer itself denies nothing. The conflict comes from the run, which asks to deny writes
  // while a handle with write access is open.
  ASSERT_EQ(board_.dos().Open(kAppendPath, dos::kOpenWrite | dos::kShareDenyNone, writer), dos::kOk);
  EXPECT_EQ(Run(), dos::kSharingViolation);
  board_.dos().Close(writer);
  EXPECT_EQ(board_.Read(kListPath), kOldList);
  EXPECT_EQ(board_.Read(kAppendPath), CrLf({kEntry}));
  // No READTEMP.TXT: the run is refused before it has read a line, so it has written nothing.
  EXPECT_EQ(DirFiles(), (std::vector<std::string>{"C/ZORV/DIR/APPEND.FMS", "C/ZORV/DIR/FMS.DIR"}));
}

TEST_F(DirappndRun, RunStoppedDeadIsFinishedByTheNext) {
  // The run is a process of its own, ended with _exit at each point (and once with half a line
  // in the list): the next run leaves every file as one undisturbed run would have.
  const std::string waiting = CrLf({kHeader, kEntry, kExtended, kLower});
  TestBoard undisturbed;
  // The end mark makes the file 179 bytes long while the journal records 178, so recovery has to
  // work from the end of the text and not from the size of the file.
  undisturbed.Write(kListPath, kOldList + "\x1A");
  undisturbed.Write(kAppendPath, waiting);
  ASSERT_EQ(undisturbed.Run(&run), 0) << undisturbed.last_failure();
  const auto expected = undisturbed.Snapshot();

  struct Case {
    Step step;
    bool half_line;
  };
  // Up to kRead there is no journal and the next run starts afresh. At kJournaled and kAppended it
  // cuts the list to the recorded length and appends all four lines again. At kTaken it skips the
  // recorded 330 bytes. At kEmptied the file is shorter than recorded, so what it holds counts as
  // new, here nothing.
  const Case cases[] = {{Step::kRead, false},    {Step::kJournaled, false}, {Step::kJournaled, true},
                        {Step::kAppended, false}, {Step::kTaken, false},     {Step::kEmptied, false}};
  for (const Case& c : cases) {
    // The trace number tells the two kJournaled cases apart: 10 without the half line, 11 with it.
    SCOPED_TRACE(static_cast<int>(c.step) * 10 + c.half_line);
    TestBoard board;
    board.Write(kListPath, kOldList + "\x1A");
    board.Write(kAppendPath, waiting);
    const pid_t child = ::fork();
    if (child == 0) {
      // _exit runs no destructors and no handlers, so neither the run nor the child's copy of the
      // board can tidy up, much as if the process had been killed.
      const Seams stop{[&](Step step) {
        if (step != c.step) return;
        if (c.half_line) platform::testing::WriteHost(board.Host(kListPath), kOldList + kHeader.substr(0, 30));
        ::_exit(9);
      }};
      // The child must not return into the test program. An exception is dropped here, and the
      // exit with 0 below then tells the parent that the step was not reached.
      try {
        AppendWaitingLines(board.dos(), stop);
      } catch (...) {
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Status 9 proves that the run was stopped at the step asked for. A run that went through or
    // threw ends with 0 and fails the case, instead of passing as an undisturbed one.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << status;
    ASSERT_EQ(board.Run(&run), 0) << board.last_failure();
    // The whole board is compared, so a journal left behind or a changed READTEMP.TXT counts as
    // much as a wrong list.
    EXPECT_EQ(board.Snapshot(), expected);
  }
}

TEST_F(DirappndRun, ListReplacedWhileLinesWereAppendedStopsTheNextRun) {
  WriteList();
  WriteWaiting(CrLf({kEntry}));
  const pid_t child = ::fork();
  if (child == 0) {
    const Seams stop{[](Step step) {
      if (step == Step::kJournaled) ::_exit(9);
    }};
    AppendWaitingLines(board_.dos(), stop);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // LISTWARD built the list anew meanwhile.
  const std::filesystem::path list = board_.Host(kListPath);
  // Written under another name and renamed over the list, so the list has the same text and length
  // but is another file. Only the identity in the journal gives the change away.
  platform::testing::WriteHost(list.string() + ".new", kOldList);
  std::filesystem::rename(list.string() + ".new", list);
  EXPECT_EQ(Run(), dos::kFileExists);
  EXPECT_NE(board_.last_failure().find("FMS.DIR was replaced"), std::string::npos) << board_.last_failure();
  // The identity is checked before the cut, so the new list is not touched, and the line stays in
  // APPEND.FMS for the sysop to sort out.
  EXPECT_EQ(board_.Read(kListPath), kOldList);
  EXPECT_EQ(board_.Read(kAppendPath), CrLf({kEntry}));
}

TEST_F(DirappndRun, NewWaitingListKeepsTheModeOfTheOld) {
  namespace fs = std::filesystem;
  WriteList();
  WriteWaiting(CrLf({kEntry}));
  // Mode 0660. The usual umask of 022 takes group write from a newly created file, so a list made
  // anew instead of emptied would show.
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::group_write;
  fs::permissions(board_.Host(kAppendPath), mode);
  ASSERT_EQ(Run(), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read(kAppendPath), "");
  EXPECT_EQ(fs::status(board_.Host(kAppendPath)).permissions(), mode);
}

TEST_F(DirappndRun, LinesLeftAsideByAStoppedOlderRunStopTheNext) {
  WriteList();
  WriteWaiting(CrLf({kLower}));
  // A directory line does not parse as a journal record, and the file is not empty, so it is taken
  // for lines moved aside. Whether they reached FMS.DIR cannot be told, so the run stops and keeps
  // both files.
  board_.Write(kJournalPath, CrLf({kEntry}));
  EXPECT_EQ(Run(), dos::kFileExists);
  EXPECT_NE(board_.last_failure().find("DIRAPPND.$$$"), std::string::npos) << board_.last_failure();
  EXPECT_EQ(board_.Read(kListPath), kOldList);
  EXPECT_EQ(board_.Read(kAppendPath), CrLf({kLower}));
  EXPECT_EQ(board_.Read(kJournalPath), CrLf({kEntry}));
}

TEST_F(DirappndRun, EmptyFileLeftAsideIsTheEndOfAStoppedRun) {
  {
    SCOPED_TRACE("APPEND.FMS there");
    TestBoard board;
    board.Write(kListPath, kOldList);
    board.Write(kAppendPath, CrLf({kLower}));
    // APPEND.FMS is in the way, so the rename back fails and the empty file is deleted instead.
    board.Write(kJournalPath, "");
    ASSERT_EQ(board.Run(&run), 0) << board.last_failure();
    EXPECT_EQ(board.Read(kListPath), kOldList + CrLf({kLower.substr(0, 79) + kZeros + "002"}));
    EXPECT_EQ(board.Files(), kAfterRun);
  }
  {
    SCOPED_TRACE("APPEND.FMS gone");
    TestBoard board;
    board.Write(kListPath, kOldList);
    // With the name free, the empty file becomes APPEND.FMS again, and the run goes on as with any
    // empty waiting list.
    board.Write(kJournalPath, "");
    ASSERT_EQ(board.Run(&run), 0) << board.last_failure();
    EXPECT_EQ(board.Read(kListPath), kOldList);
    EXPECT_EQ(board.Read(kAppendPath), "");
    EXPECT_EQ(board.Files(), kAfterRun);
  }
}

TEST(DirappndJournal, ReadsBackWhatItWritesAndNothingElse) {
  Journal journal;
  journal.appending = true;
  // The second number does not fit in 32 bits, and the length below is the largest that does, so a
  // field narrowed on the way would not read back equal.
  journal.list = {2049, 123456789012ull};
  journal.list_length = 4294967295ull;
  journal.taken = 174;
  journal.digest = Digest("some bytes");
  EXPECT_EQ(Journal::Read(journal.Write()), journal);
  journal.appending = false;
  EXPECT_EQ(Journal::Read(journal.Write()), journal);
  const std::string good = journal.Write();
  // The first change leaves the digest a digit short, so the scan stops one character before the
  // end; " 1" leaves characters over in the same way. Both are refused because the whole line must
  // be used up. Position 9, behind the 8 letters of the tag and a blank, holds the phase letter.
  for (const std::string& bad : {std::string(), good.substr(0, good.size() - 1) + "x", good + " 1",
                                 "DIRAPPNX" + good.substr(8), good.substr(0, 9) + "Q" + good.substr(10),
                                 kEntry})
    EXPECT_EQ(Journal::Read(bad), std::nullopt) << bad;
  EXPECT_EQ(Digest(""), kEmptyDigest);
  // Recovery digests the file in buffers and a run goes on from round to round, so a digest
  // continued over pieces must equal that of the whole.
  EXPECT_EQ(Digest("ab"), Digest("b", Digest("a")));
}

}  // namespace
}  // namespace dirappnd
