#include "tally/work_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tally {
namespace {

TEST(WorkFile, RecordLayout) {
  const WorkRecord record = WorkRecord::From("GAME.ZIP", "12");
  EXPECT_EQ(record.view(), std::string_view("GAME.ZIP     12   \r\n"));
  EXPECT_EQ(WorkRecord::From("AVERYLONGNAME.ZIP", "1234567").view(),
            std::string_view("AVERYLONGNAME12345\r\n"));
  EXPECT_EQ(record.name(), "GAME.ZIP     ");
  EXPECT_EQ(record.count(), "12   ");
}

TEST(WorkFile, FirstRecordOfANameWinsAndCaseMatters) {
  WorkFile work;
  work.Append(WorkRecord::From("A.ZIP", "3"));
  work.Append(WorkRecord::From("a.zip", "5"));
  work.Append(WorkRecord::From("A.ZIP", "7"));
  work.Append(WorkRecord::From("ABCDEFGHIJKLMNOP", "9"));
  EXPECT_EQ(work.record_count(), 4u);
  ASSERT_NE(work.Find("A.ZIP        "), nullptr);
  EXPECT_EQ(work.Find("A.ZIP        ")->count(), "3    ");
  EXPECT_EQ(work.Find("A.ZIP")->count(), "3    ");  // padded to 13
  EXPECT_EQ(work.Find("a.zip")->count(), "5    ");
  EXPECT_EQ(work.Find("A.Zip"), nullptr);
  // Names are compared on their first 13 characters.
  ASSERT_NE(work.Find("ABCDEFGHIJKLMxyz"), nullptr);
  EXPECT_EQ(work.Find("ABCDEFGHIJKLM")->count(), "9    ");
  work.Clear();
  EXPECT_EQ(work.Find("A.ZIP"), nullptr);
}

// Across the table's growths every name still finds its first record, and a name never added
// finds none.
TEST(WorkFile, ManyNamesKeepTheirFirstRecords) {
  WorkFile work;
  constexpr int kNames = 3000;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < kNames; ++i)
      work.Append(WorkRecord::From("F" + std::to_string(i) + ".ZIP", std::to_string(round * 10000 + i)));
  EXPECT_EQ(work.record_count(), 2u * kNames);
  for (int i = 0; i < kNames; ++i) {
    const WorkRecord* found = work.Find("F" + std::to_string(i) + ".ZIP");
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(std::string(found->count()), WorkRecord::From("", std::to_string(i)).count()) << i;
    EXPECT_EQ(work.Find("G" + std::to_string(i) + ".ZIP"), nullptr) << i;
  }
}

// Records appended after a search are entered before the next, the table growing under names
// already in it: a name's first record still wins, whichever side of a search it came.
TEST(WorkFile, SearchesBetweenAppends) {
  WorkFile work;
  work.Append(WorkRecord::From("A.ZIP", "1"));
  EXPECT_EQ(work.Find("A.ZIP")->count(), "1    ");
  EXPECT_EQ(work.Find("B.ZIP"), nullptr);
  for (int i = 0; i < 500; ++i) work.Append(WorkRecord::From("F" + std::to_string(i) + ".ZIP", std::to_string(i)));
  work.Append(WorkRecord::From("A.ZIP", "2"));
  work.Append(WorkRecord::From("B.ZIP", "3"));
  work.Append(WorkRecord::From("B.ZIP", "4"));
  work.Prefetch("F7.ZIP", false);  // only asks the memory; changes nothing
  work.Prefetch("F7.ZIP", true);
  EXPECT_EQ(work.Find("A.ZIP")->count(), "1    ");
  EXPECT_EQ(work.Find("B.ZIP")->count(), "3    ");
  for (int i = 0; i < 500; ++i) ASSERT_EQ(work.Find("F" + std::to_string(i) + ".ZIP"), &work.record(i + 2)) << i;
  work.Append(WorkRecord::From("F7.ZIP", "99"));
  EXPECT_EQ(work.Find("F7.ZIP")->count(), "7    ");
  EXPECT_EQ(work.record_count(), 505u);
}

TEST(WorkFile, DollarNames) {
  struct Case {
    std::string name;
    std::string dollar;
  } cases[] = {
      {"C:\\ZORV\\DL.LST", "C:\\ZORV\\DL.$$$"},
      {"C:\\ZORV\\DIR\\FMS.DIR", "C:\\ZORV\\DIR\\FMS.$$$"},
      {"fms.dir", "FMS.$$$"},
      {"C:FMS.DIR", "C:FMS.$$$"},
      {"\\X.ZIP", "\\X.$$$"},
      {"C:\\ZORV.V2\\DL", "C:\\ZORV.V2\\DL.$$$"},
      {"DL.LST.OLD", "DL.$$$"},
      {"", ".$$$"},
  };
  for (const Case& c : cases) EXPECT_EQ(DollarName(c.name), c.dollar) << c.name;
}

}  // namespace
}  // namespace tally
