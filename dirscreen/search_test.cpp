/*
 * Exercises the searches and the field getters against a test board, whose files, directories and
 * drive faults each test sets up before searching. Results are checked through the getters, so
 * most tests cover the copy into the search text as well as the DOS code. Error variables mostly
 * start at -1, a value no expected result uses, so a call that failed to store its code would
 * show.
 */
#include "dirscreen/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/board.h"

namespace dirscreen {
namespace {

using platform::DateTime;
using platform::testing::TestBoard;

// GoogleTest builds a new fixture for each test, so files and faults set on one board do not reach
// the next test.
class DirscreenSearch : public ::testing::Test {
 protected:
  DirscreenSearch() : board_(platform::testing::BoardOptions{"CD"}) {}
  platform::dos::Dos& dos() { return board_.dos(); }
  TestBoard board_;
};

// Every name a search on the text finds, in order, and the code that ended it.
std::vector<std::string> Names(platform::dos::Dos& dos, std::string_view spec, int attribute, int& last) {
  std::vector<std::string> names;
  std::string text = NewSearchText();
  // The name must be taken before the next call, which overwrites the entry in the text.
  for (FindFirstEntry(dos, text, spec, attribute, last); last == 0; FindNextEntry(dos, text, last))
    names.push_back(EntryName(text));
  return names;
}

TEST_F(DirscreenSearch, FindsEveryEntryAndEndsWith18) {
  board_.Write("C:\\ZORV\\B.TXT", "bb");
  board_.Write("C:\\ZORV\\A.TXT", "a");
  board_.Write("C:\\ZORV\\C.DAT", "c");
  int last = -1;
  // B.TXT is written first but expected second, so the check relies on the board listing names in
  // sorted order.
  EXPECT_EQ(Names(dos(), "C:\\ZORV\\*.TXT", 0, last), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(last, 18);

  // A further find-next after the end keeps answering 18.
  std::string text = NewSearchText();
  int error = -1;
  EXPECT_EQ(FindFirstEntry(dos(), text, "C:\\ZORV\\C.DAT", 0, error), 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(FindNextEntry(dos(), text, error), 18);
  EXPECT_EQ(FindNextEntry(dos(), text, error), 18);
  EXPECT_EQ(error, 18);
  EXPECT_EQ(EntryName(text), "C.DAT");  // the entry found stays in the text
}

// The calls alternate between two texts. If any search state were shared, the second
// FindFirstEntry would disturb the first search and A2.TXT would not follow B1.DAT.
TEST_F(DirscreenSearch, TwoInterleavedSearchesKeepTheirOwnState) {
  for (const char* n : {"A1.TXT", "A2.TXT", "A3.TXT"}) board_.Write(std::string("C:\\ONE\\") + n, "x");
  for (const char* n : {"B1.DAT", "B2.DAT"}) board_.Write(std::string("C:\\TWO\\") + n, "y");
  std::string one = NewSearchText(), two = NewSearchText();
  int e1 = -1, e2 = -1;
  std::vector<std::string> got;
  FindFirstEntry(dos(), one, "C:\\ONE\\*.*", 0, e1);
  got.push_back(EntryName(one));
  FindFirstEntry(dos(), two, "C:\\TWO\\*.*", 0, e2);
  got.push_back(EntryName(two));
  FindNextEntry(dos(), one, e1);
  got.push_back(EntryName(one));
  FindNextEntry(dos(), two, e2);
  got.push_back(EntryName(two));
  FindNextEntry(dos(), one, e1);
  got.push_back(EntryName(one));
  EXPECT_EQ(got, (std::vector<std::string>{"A1.TXT", "B1.DAT", "A2.TXT", "B2.DAT", "A3.TXT"}));
  // Each search also reaches its end separately: the two-file one is exhausted here, the
  // three-file one just after.
  EXPECT_EQ(FindNextEntry(dos(), two, e2), 18);
  EXPECT_EQ(FindNextEntry(dos(), one, e1), 18);
}

TEST_F(DirscreenSearch, EmptySpecificationAndDosFailures) {
  // Text other than blanks makes any stray write visible when it is compared with the copy.
  std::string text = "untouched text of the caller that stays as it was........ 64 by";
  const std::string before = text;
  int error = -1;
  EXPECT_EQ(FindFirstEntry(dos(), text, "", 0, error), 2);
  EXPECT_EQ(error, 2);
  EXPECT_EQ(text, before);

  board_.MakeDir("C:\\EMPTY");
  // With attribute 0 the directory's own "." and ".." entries are not reported, so it counts as
  // having no match: 18. A missing directory on the path gives 3 instead.
  EXPECT_EQ(FindFirstEntry(dos(), text, "C:\\EMPTY\\*.*", 0, error), 18);
  EXPECT_EQ(FindFirstEntry(dos(), text, "C:\\NOWHERE\\X.TXT", 0, error), 3);
  EXPECT_EQ(FindFirstEntry(dos(), text, "C:\\EMPTY\\X.TXT", 0, error), 18);
}

TEST_F(DirscreenSearch, SpecificationIsCutAt79CharactersAndAtAZeroByte) {
  board_.Write("C:\\A.TXT", "a");
  std::string text = NewSearchText();
  int error = -1;
  // The explicit length of 16 (8 characters, the zero byte, 7 more) keeps the zero byte inside the
  // string; built from the literal alone, it would end there.
  EXPECT_EQ(FindFirstEntry(dos(), text, std::string("C:\\A.TXT\0garbage", 16), 0, error), 0);
  EXPECT_EQ(EntryName(text), "A.TXT");
  // A name of exactly 79 characters is found with an 80th character behind it, which is never
  // handed to DOS.
  std::string padded = "C:";
  // The length adds up as 2 for the drive, 7 times 9 for these directories and 14 for the tail, 79
  // in all.
  for (int i = 0; i < 7; ++i) padded += "\\DDDDDDDD";
  padded += "\\DDDDDDD\\A.TXT";
  ASSERT_EQ(padded.size(), 79u);
  board_.Write(padded, "a");
  EXPECT_EQ(FindFirstEntry(dos(), text, padded + "X", 0, error), 0);
  // Here the X is the 79th character and does reach DOS, so the name asked for ends in .TXX and
  // nothing matches. Together with the line above, this fixes the cut at exactly 79.
  EXPECT_EQ(FindFirstEntry(dos(), text, padded.substr(0, 78) + "X", 0, error), 18);
}

TEST_F(DirscreenSearch, NotReadyDriveComesBackAsItsCodeAndTheTrapIsTakenDown) {
  board_.Write("D:\\FILE.TXT", "x");
  // The file exists on D:, so the 21 expected below can come only from the drive fault and not
  // from a failed match.
  dos().faults().not_ready.push_back('D');
  std::string text = NewSearchText();
  int error = -1;
  EXPECT_EQ(FindFirstEntry(dos(), text, "D:\\*.*", 0, error), 21);
  EXPECT_EQ(error, 21);
  EXPECT_EQ(dos().RecordedCriticalError(), 0);  // no trap left armed
  dos().faults().not_ready.clear();
  // The same text serves for a new search once the drive is ready, since a first search does not
  // depend on what an earlier one left.
  EXPECT_EQ(FindFirstEntry(dos(), text, "D:\\*.*", 0, error), 0);
  EXPECT_EQ(EntryName(text), "FILE.TXT");
}

TEST_F(DirscreenSearch, DirectoriesOnlyWithTheirAttribute) {
  board_.MakeDir("C:\\TOP\\SUB");
  board_.Write("C:\\TOP\\F.TXT", "x");
  int last = 0;
  EXPECT_EQ(Names(dos(), "C:\\TOP\\*.*", 0, last), (std::vector<std::string>{"F.TXT"}));
  std::string text = NewSearchText();
  int error = 0;
  std::vector<std::pair<std::string, int>> found;
  // Attribute 10h adds directories to the normal files and does not select them alone, so F.TXT
  // stays in the list. The mask keeps other attribute bits out of the comparison.
  for (FindFirstEntry(dos(), text, "C:\\TOP\\*.*", 0x10, error); error == 0; FindNextEntry(dos(), text, error))
    found.emplace_back(EntryName(text), EntryAttribute(text) & 0x10);
  EXPECT_EQ(found, (std::vector<std::pair<std::string, int>>{{".", 16}, {"..", 16}, {"F.TXT", 0}, {"SUB", 16}}));
}

TEST_F(DirscreenSearch, EntryFieldsReadFromTheText) {
  // The size needs more than 16 bits (65536 + 4464), so both words must be read. The seconds are
  // even because the format counts them in twos.
  board_.Write("C:\\NEW.TXT", std::string(70000, 'x'), DateTime{2000, 12, 31, 23, 59, 58});
  std::string text = NewSearchText();
  int error = -1;
  ASSERT_EQ(FindFirstEntry(dos(), text, "C:\\NEW.TXT", 0, error), 0);
  EXPECT_EQ(text.size(), 64u);
  EXPECT_EQ(EntrySize(text), 70000u);
  EXPECT_EQ(EntryDateText(text), "12-31-2000");
  EXPECT_EQ(EntryTimeText(text), "23:59:58");
  EXPECT_EQ(EntryName(text), "NEW.TXT");
  EXPECT_EQ(text.substr(43), std::string(21, ' '));  // bytes 43-63 are not touched

  // Hand-made texts: the fields are read as they stand.
  std::string t(64, '\0');
  t[22] = 0;  // 00:00:00
  t[23] = 0;
  t[24] = 0x21;  // 1980-01-01: day 1, month 1 -> 0x0021
  t[25] = 0;
  EXPECT_EQ(EntryDateText(t), "01-01-1980");
  EXPECT_EQ(EntryTimeText(t), "00:00:00");
  t[22] = 29;  // a stored count of 29 is 58 seconds
  EXPECT_EQ(EntryTimeText(t), "00:00:58");
  t[21] = static_cast<char>(0xFF);
  EXPECT_EQ(EntryAttribute(t), -1);  // sign-extended
  // A name without its zero byte stops at the field's 13 bytes.
  for (int i = 30; i < 64; ++i) t[static_cast<std::size_t>(i)] = 'N';
  EXPECT_EQ(EntryName(t), std::string(13, 'N'));
  // Five bytes end well before the name at 30 and the size at 26, so both getters see only zeros.
  EXPECT_EQ(EntryName("short"), "");
  EXPECT_EQ(EntrySize("short"), 0u);
}

TEST_F(DirscreenSearch, ShortSearchTextIsLengthenedNotOverrun) {
  board_.Write("C:\\A.TXT", "a");
  std::string text = "tiny";
  int error = -1;
  EXPECT_EQ(FindFirstEntry(dos(), text, "C:\\A.TXT", 0, error), 0);
  // The text grows to the 43 bytes a search uses, not to the 64 of a fresh one.
  EXPECT_EQ(text.size(), kSearchTextUsed);
  EXPECT_EQ(EntryName(text), "A.TXT");
}

}  // namespace
}  // namespace dirscreen
