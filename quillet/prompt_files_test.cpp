// The prompt files: the record and its file, the load with its comment stores, and the rewrite
// of the text file, byte for byte.
#include "quillet/prompt_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/board.h"

namespace quillet {
namespace {

using platform::testing::CrLf;
using platform::testing::TestBoard;

const char kText[] = "C:\\ZORV-PC.TXT";
const char kRecords[] = "C:\\ZORV-PC.LNG";

// Builds the 130 stored bytes by hand instead of through PromptRecord, so a wrong layout in
// Write() can't hide in the expected value too. A prompt longer than 128 characters would be cut
// by resize.
std::string Record(const std::string& prompt) {
  std::string r = prompt;
  r.resize(128, ' ');
  return r + "\r\n";
}

// GoogleTest makes a new fixture object for each test, so each test starts with its own board and
// has to write the files it needs. Bar() turns the screen's 1-based positions into 0-based ones:
// row 11 is index 10, column 5 is offset 4.
class QuilletPromptFiles : public ::testing::Test {
 protected:
  platform::console::Console& console() { return board_.machine().console(); }
  // The progress bar's 72 cells (row 11, columns 5-76).
  std::string Bar() { return console().row_text(10).substr(4, 72); }

  TestBoard board_;
  // Built from the console of board_, so it must stay declared after it: members are initialised
  // in declaration order.
  Video video_{board_.machine().console()};
};

TEST_F(QuilletPromptFiles, ARecordIs128CharactersAndItsLineEnd) {
  PromptRecord record;
  record.SetText("Hello");
  EXPECT_EQ(record.Write(), Record("Hello"));
  // Two characters too many: they are dropped and don't run into the line end.
  record.SetText(std::string(130, 'x'));
  EXPECT_EQ(record.Write(), std::string(128, 'x') + "\r\n");

  // The explicit length 2 is needed because a plain C string would stop at the zero byte. The odd
  // end bytes must come back as stored, not turned into CR LF.
  const PromptRecord stored = PromptRecord::Read(std::string(128, 'a') + std::string("\x1A\x00", 2));
  EXPECT_EQ(stored.Text(), std::string(128, 'a'));
  EXPECT_EQ(stored.Write().substr(128), std::string("\x1A\x00", 2));
  // A partial record reads as blanks and CR LF where its bytes end.
  EXPECT_EQ(PromptRecord::Read("x").Write(), Record("x"));
}

TEST_F(QuilletPromptFiles, TheRecordFileIsCountedByWholeAndPartialRecords) {
  struct Case {
    std::size_t length;
    std::uint32_t count;
    int last;
  };
  // 391 = 3 x 130 + 1 gives four records, the last of 1 byte; 259 = 130 + 129 gives two. An empty
  // file has count 0, yet its last length reads 130, not 0.
  for (const Case& c : {Case{0, 0, 130}, Case{130, 1, 130}, Case{390, 3, 130}, Case{391, 4, 1}, Case{259, 2, 129}}) {
    board_.Write(kRecords, std::string(c.length, 'r'));
    PromptRecordFile file;
    file.OpenPromptRecords(board_.dos(), kRecords, true);
    EXPECT_EQ(file.count(), c.count) << c.length;
    EXPECT_EQ(file.last_length(), c.last) << c.length;
  }
}

TEST_F(QuilletPromptFiles, RecordsAreReadAndWrittenByNumber) {
  board_.Write(kRecords, Record("one") + Record("two") + Record("three"));
  PromptRecordFile file;
  file.OpenPromptRecords(board_.dos(), kRecords, true);
  // Text() is a view into the record, here a temporary that lives just to the end of this
  // comparison. Use a named record to keep the view longer.
  EXPECT_EQ(file.Read(2).Text(), Record("two").substr(0, 128));
  PromptRecord record = file.Read(2);
  record.SetText("TWO");
  file.Write(2, record);
  EXPECT_EQ(file.Read(4).Write(), Record(""));  // past the end: blanks
  file.Close();
  // Still three records: reading number 4 did not lengthen the file, and the write touched bytes
  // 130-259 alone.
  EXPECT_EQ(board_.Read(kRecords), Record("one") + Record("TWO") + Record("three"));
}

TEST_F(QuilletPromptFiles, ARecordLockCoversItsOwn130Bytes) {
  // Six records, so that record 5 has a neighbour on both sides.
  board_.Write(kRecords, std::string(130 * 6, ' '));
  PromptRecordFile file;
  file.OpenPromptRecords(board_.dos(), kRecords, true);
  SystemLocks locks(board_.machine());
  // Record 5 starts at (5 - 1) x 130 = 520 and ends at 649.
  ASSERT_EQ(file.Lock(5, locks), platform::dos::kOk);
  // Another program on the machine sees bytes 520-649 locked, and only those.
  platform::dos::Dos other(board_.dos().drives(), board_.dos().host_cwd(), board_.root());
  platform::dos::Handle h = -1;
  // Both handles are open deny-none; a stricter mode could refuse this open before any lock is
  // tried.
  ASSERT_EQ(other.Open(kRecords, platform::dos::kOpenReadWrite | platform::dos::kShareDenyNone, h), 0);
  EXPECT_EQ(other.LockRegion(h, 520, 1), platform::dos::kLockViolation);
  EXPECT_EQ(other.LockRegion(h, 649, 1), platform::dos::kLockViolation);
  EXPECT_EQ(other.LockRegion(h, 519, 1), platform::dos::kOk);
  EXPECT_EQ(other.LockRegion(h, 650, 1), platform::dos::kOk);
  ASSERT_EQ(file.Unlock(5, locks), platform::dos::kOk);
  // The locks on bytes 519 and 650 are still held, and this one fits exactly between them. It
  // succeeds only if Unlock freed the whole record.
  EXPECT_EQ(other.LockRegion(h, 520, 130), platform::dos::kOk);
  other.Close(h);
}

TEST_F(QuilletPromptFiles, TheLoadKeepsEachPromptsCommentsAndTheTrailingOnes) {
  board_.Write(kText, CrLf({"first  ", "~shown one", "~shown two", ";hidden", "second", "", "~after the last",
                            ";and more"}));
  int read = 0;
  const PromptStore store = LoadPrompts(video_, board_.dos(), kText, 3, read);
  EXPECT_EQ(read, 3);
  ASSERT_EQ(store.count(), 3);
  EXPECT_EQ(store.prompts[1], "first  ");  // trailing blanks kept
  EXPECT_EQ(store.prompts[2], "second");
  EXPECT_EQ(store.prompts[3], "");
  EXPECT_EQ(store.comments[1], "");
  EXPECT_EQ(store.comments[2], "~shown one\r\n~shown two\r\n;hidden\r\n");
  EXPECT_EQ(store.comments[3], "");
  EXPECT_EQ(store.trailing_comments, "~after the last\r\n;and more\r\n");
  EXPECT_FALSE(store.modified);
  // The bar stands filled up to column 71.
  EXPECT_EQ(Bar(), std::string(67, '\xB2') + std::string(5, '\xB0'));

  // A record count that differs shows in the number of prompt lines read.
  const PromptStore fewer = LoadPrompts(video_, board_.dos(), kText, 2, read);
  // The store is sized by the count passed in, while `read` still reports what the file held, so a
  // caller can see the mismatch.
  EXPECT_EQ(read, 3);
  EXPECT_EQ(fewer.count(), 2);
}

TEST_F(QuilletPromptFiles, ARewriteAfterOneSavedPromptChangesOnlyItsLine) {
  std::vector<std::string> lines = {";header of the file", "~about prompt 1"};
  for (int k = 1; k <= 9; ++k) {
    if (k == 7) lines.push_back("~about prompt 7");
    // The trailing blanks show that unsaved prompts are written back unchanged, while Save strips
    // those of prompt 7.
    lines.push_back("Prompt " + std::to_string(k) + " {FN  ");
  }
  lines.push_back("~trailing comment");
  const std::string before = CrLf(lines);
  board_.Write(kText, before);
  int read = 0;
  PromptStore store = LoadPrompts(video_, board_.dos(), kText, 9, read);
  store.Save(7, "Prompt seven, saved   ");
  EXPECT_TRUE(store.modified);
  EXPECT_EQ(store.prompts[7], "Prompt seven, saved");
  RewriteTextFile(video_, board_.dos(), kText, store);

  std::vector<std::string> expected = lines;
  // rfind with position 0 matches at the line's start only, so "~about prompt 7" is left alone.
  for (std::string& line : expected)
    if (line.rfind("Prompt 7 ", 0) == 0) line = "Prompt seven, saved";
  EXPECT_EQ(board_.Read(kText), CrLf(expected));
  // The listing covers the whole board, so a leftover temporary file would fail here.
  EXPECT_EQ(board_.Files(), std::vector<std::string>{"C/ZORV-PC.TXT"});
}

TEST_F(QuilletPromptFiles, TheRewriteDropsWhatFollowedCtrlZAndEndsWithoutOne) {
  // The hex escape ends at "g", which is no hex digit; a following letter from a to f would be
  // swallowed into it.
  board_.Write(kText, "a\r\nb\r\n\x1Agarbage");
  int read = 0;
  PromptStore store = LoadPrompts(video_, board_.dos(), kText, 2, read);
  store.Save(1, "A");
  RewriteTextFile(video_, board_.dos(), kText, store);
  EXPECT_EQ(board_.Read(kText), "A\r\nb\r\n");
}

TEST_F(QuilletPromptFiles, ARewriteThatCannotFinishLeavesTheOldTextWhole) {
  const std::string before = CrLf({"one", "~c", "two"});
  board_.Write(kText, before);
  int read = 0;
  PromptStore store = LoadPrompts(video_, board_.dos(), kText, 2, read);
  store.Save(2, std::string(200, 'w'));
  // Prompt 1 and the comment take 5 + 4 = 9 bytes with their line ends, so the space runs out in
  // prompt 2.
  board_.dos().faults().bytes_left = 10;  // the disk fills
  EXPECT_THROW(RewriteTextFile(video_, board_.dos(), kText, store), platform::dos::DosFailure);
  board_.dos().faults().bytes_left.reset();
  EXPECT_EQ(board_.Read(kText), before);
  EXPECT_EQ(board_.Files(), std::vector<std::string>{"C/ZORV-PC.TXT"});
}

TEST_F(QuilletPromptFiles, TheRewritesBarEndsWith72Cells) {
  // Counts below and above the 72 cells: the bar must neither stay short nor run over.
  for (int n : {50, 100, 680, 1}) {
    board_.Write(kText, CrLf(std::vector<std::string>(static_cast<std::size_t>(n), "p")));
    int read = 0;
    PromptStore store = LoadPrompts(video_, board_.dos(), kText, n, read);
    // Saving the same text still marks the store as modified, and the size stays n x 3 bytes: "p",
    // CR, LF.
    store.Save(1, "p");
    RewriteTextFile(video_, board_.dos(), kText, store);
    EXPECT_EQ(Bar(), std::string(72, '\xB2')) << n;
    // The frame's corner is at row 9, column 3, just outside the interior that starts at row 10,
    // column 4.
    EXPECT_EQ(console().row_text(8).substr(2, 12), "\xC9[ Saving C:") << n;
    EXPECT_EQ(board_.Read(kText).size(), static_cast<std::size_t>(n) * 3) << n;
  }
}

TEST_F(QuilletPromptFiles, HasPromptLineLooksPastTheComments) {
  // The empty third line is the prompt line that counts here.
  board_.Write(kText, "~a\r\n;b\r\n\r\n");
  EXPECT_TRUE(HasPromptLine(board_.dos(), kText));
  // Here both the empty rest of the line and "x" come after Ctrl-Z, so only comments remain.
  board_.Write(kText, "~a\r\n;b\r\n\x1A\r\nx\r\n");
  EXPECT_FALSE(HasPromptLine(board_.dos(), kText));
}

}  // namespace
}  // namespace quillet
