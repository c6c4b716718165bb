// The FFS records byte for byte in every layout, the date-added bytes, the location and tab
// records, and the tab table's rules for characters no name begins with.
#include "listward/ffs_records.h"

#include <gtest/gtest.h>

#include <string>

namespace listward {
namespace {

TEST(ListwardFfsRecords, NameRecordInEveryLayout) {
  NameRecord record;
  record.name = NameField("README.TXT");
  record.location = 7;
  record.date_added = EncodeDateAdded(1994, 12, 26);
  record.cd_flag = 'T';
  struct Case {
    FfsLayout layout;
    std::string bytes;
  } cases[] = {
      {{false, false}, "README.TXT     7\r\n"},
      {{false, true}, "README.TXT     7T\r\n"},
      {{true, false}, "README.TXT     7.+9\r\n"},
      {{true, true}, "README.TXT     7.+9T\r\n"},
  };
  for (const Case& c : cases) {
    const std::string bytes = record.Write(c.layout);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(bytes.size(), c.layout.name_record_length());
    const NameRecord back = NameRecord::Read(bytes, c.layout);
    EXPECT_EQ(back.name, record.name);
    EXPECT_EQ(back.location, 7);
    if (c.layout.dated) {
      EXPECT_EQ(back.date_added, record.date_added);
    }
    if (c.layout.cd) {
      EXPECT_EQ(back.cd_flag, 'T');
    }
  }
}

TEST(ListwardFfsRecords, WorkRecordInEveryLayout) {
  WorkRecord record;
  record.name = NameField("ARJ.EXE");
  record.location = 12;
  record.date_added = EncodeDateAdded(1994, 4, 3);
  record.size = SizeText(123456);
  record.file_date = "03/15/94";
  record.cd_flag = 'F';
  struct Case {
    FfsLayout layout;
    std::string bytes;
  } cases[] = {
      {{false, false}, "ARJ.EXE       12123456   03/15/94001\r\n"},
      {{false, true}, "ARJ.EXE       12123456   03/15/94F001\r\n"},
      {{true, false}, "ARJ.EXE       12.#\"123456   03/15/94001\r\n"},
      {{true, true}, "ARJ.EXE       12.#\"123456   03/15/94F001\r\n"},
  };
  for (const Case& c : cases) {
    const std::string bytes = record.Write(c.layout);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(bytes.size(), c.layout.work_record_length());
    // The work record begins with the name record's fields, so a sort by name orders both.
    const std::size_t shared = c.layout.name_record_length() - 2 - (c.layout.cd ? 1 : 0);
    EXPECT_EQ(bytes.substr(0, shared), record.ToNameRecord().Write(c.layout).substr(0, shared));
    const WorkRecord back = WorkRecord::Read(bytes, c.layout);
    EXPECT_EQ(back.Write(c.layout), bytes);
    EXPECT_TRUE(back.on_disk());
  }
}

TEST(ListwardFfsRecords, RecordsFromListsAndMissingFilesHaveBlankFields) {
  const FfsLayout layout{true, true};
  WorkRecord listed;
  listed.name = NameField("GAME.ZIP");
  listed.location = 3;
  listed.date_added = EncodeDateAdded(1994, 4, 3);
  listed.cd_flag = 'T';
  const std::string bytes = listed.Write(layout);
  EXPECT_EQ(bytes, "GAME.ZIP       3.#\"                 T001\r\n");
  EXPECT_FALSE(WorkRecord::Read(bytes, layout).on_disk());

  // A missing record: no location at all.
  WorkRecord missing;
  missing.name = NameField("GONE.ZIP");
  EXPECT_EQ(missing.Write(FfsLayout{}), "GONE.ZIP" + std::string(4 + 4 + 9 + 8, ' ') + "001\r\n");
  EXPECT_EQ(WorkRecord::Read(missing.Write(FfsLayout{}), FfsLayout{}).location, 0);
}

TEST(ListwardFfsRecords, FieldsHeldToTheirWidths) {
  EXPECT_EQ(SizeText(0), "0");
  EXPECT_EQ(SizeText(999'999'999), "999999999");
  EXPECT_EQ(SizeText(1'000'000'000), "999999999");
  EXPECT_EQ(SizeText(5'000'000'000ULL), "999999999");
  EXPECT_EQ(NameField("TOOLONGNAME.EXT"), "TOOLONGNAME.");
  EXPECT_EQ(DisplayName("A.ZIP       "), "A.ZIP");
  EXPECT_EQ(DisplayName("            "), "");
  EXPECT_EQ(LocationField(1), "   1");
  EXPECT_EQ(LocationField(9999), "9999");
  EXPECT_EQ(LocationField(0), "    ");
  EXPECT_EQ(LocationField(10000), "    ");
  struct Case {
    std::string field;
    int number;
  } cases[] = {{"   7", 7}, {"  12", 12}, {"    ", 0}, {"12  ", 12}, {" 1 2", 0}, {"  -1", 0}, {"abcd", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseLocation(c.field), c.number) << "[" << c.field << "]";
}

TEST(ListwardFfsRecords, DateAddedBytes) {
  // 26 December 1994: codes 46, 43 and 57.
  EXPECT_EQ(EncodeDateAdded(1994, 12, 26), std::string({46, 43, 57}));
  int y = 0, m = 0, d = 0;
  ASSERT_TRUE(DecodeDateAdded(std::string({46, 43, 57}), y, m, d));
  EXPECT_EQ(y, 1994);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(d, 26);
  // The two ends of the year byte, and years beyond them held there.
  EXPECT_EQ(EncodeDateAdded(1948, 1, 1), std::string({0, 32, 32}));
  EXPECT_EQ(EncodeDateAdded(2203, 1, 1), std::string({'\xFF', 32, 32}));
  EXPECT_EQ(EncodeDateAdded(2300, 1, 1), EncodeDateAdded(2203, 1, 1));
  EXPECT_EQ(EncodeDateAdded(2024, 2, 29), std::string({76, 33, 60}));
  ASSERT_TRUE(DecodeDateAdded(EncodeDateAdded(2203, 12, 31), y, m, d));
  EXPECT_EQ(y, 2203);
  // Bytes of no date: the blanks of a record written without one, and codes out of range.
  EXPECT_FALSE(DecodeDateAdded("   ", y, m, d));
  EXPECT_FALSE(DecodeDateAdded(std::string({46, 44, 57}), y, m, d));
  EXPECT_FALSE(DecodeDateAdded(std::string({46, 43}), y, m, d));
}

TEST(ListwardFfsRecords, LocationRecord) {
  const std::string bytes = LocationRecord{"C:\\FILES\\UTIL\\"}.Write();
  EXPECT_EQ(bytes, "C:\\FILES\\UTIL\\" + std::string(63 - 14, ' ') + ".\r\n");
  EXPECT_EQ(bytes.size(), LocationRecord::kLength);
  EXPECT_EQ(LocationRecord::Read(bytes).directory, "C:\\FILES\\UTIL\\");
  // A line of the file read as text, without its line end, and one with stray bytes behind.
  EXPECT_EQ(LocationRecord::Read(bytes.substr(0, 64)).directory, "C:\\FILES\\UTIL\\");
  EXPECT_EQ(LocationRecord::Read("  C:\\X\\  ").directory, "C:\\X\\");
  EXPECT_EQ(LocationRecord::Read("").directory, "");

  // A path of 70 characters is stored as its first 63; Fits says it would not come back whole.
  const std::string long_dir = "C:\\" + std::string(66, 'D') + "\\";
  ASSERT_EQ(long_dir.size(), 70u);
  EXPECT_FALSE(LocationRecord::Fits(long_dir));
  EXPECT_TRUE(LocationRecord::Fits(long_dir.substr(0, 63)));
  EXPECT_EQ(LocationRecord{long_dir}.Write(), long_dir.substr(0, 63) + ".\r\n");
}

TEST(ListwardFfsRecords, TabRecordBytes) {
  TabRecord record;
  for (std::size_t k = 0; k < TabRecord::kEntries; ++k) record.entries[k] = static_cast<std::int16_t>(k * 300 + 1);
  record.entries[35] = 32767;
  const std::string bytes = record.Write();
  ASSERT_EQ(bytes.size(), 72u);
  EXPECT_EQ(bytes.substr(0, 4), std::string({1, 0, 45, 1}));  // 1 and 301
  EXPECT_EQ(bytes.substr(70), std::string({'\xFF', 0x7F}));
  TabRecord back;
  ASSERT_TRUE(TabRecord::Read(bytes, back));
  EXPECT_EQ(back.entries, record.entries);
  EXPECT_FALSE(TabRecord::Read(bytes.substr(1), back));
  EXPECT_EQ(back.entries[0], 0);

  EXPECT_EQ(TabRecord::IndexOf('0'), 0);
  EXPECT_EQ(TabRecord::IndexOf('9'), 9);
  EXPECT_EQ(TabRecord::IndexOf('A'), 10);
  EXPECT_EQ(TabRecord::IndexOf('Z'), 35);
  EXPECT_EQ(TabRecord::IndexOf('a'), -1);
  EXPECT_EQ(TabRecord::IndexOf('_'), -1);
  EXPECT_EQ(TabRecord::IndexOf('\x80'), -1);
}

// The entries of a table built from names beginning with the given characters, one record each,
// in that order, as one text of "C=n" items for the characters that matter.
std::array<std::int16_t, 36> TableOf(std::string_view firsts) {
  TabTableBuilder builder;
  std::uint32_t n = 0;
  for (char c : firsts) builder.Note(c, ++n);
  return builder.Finish().entries;
}

TEST(ListwardFfsRecords, TabTableRules) {
  auto entry = [](const std::array<std::int16_t, 36>& table, char c) {
    return table[static_cast<std::size_t>(TabRecord::IndexOf(c))];
  };
  // Names on B (1-2), D (3), F (4-5): A before the first used takes 1, C takes D's entry, E takes
  // F's, and everything after F takes 1; the digits, before the first used, take 1.
  const auto table = TableOf("BBDFF");
  EXPECT_EQ(entry(table, '0'), 1);
  EXPECT_EQ(entry(table, '9'), 1);
  EXPECT_EQ(entry(table, 'A'), 1);
  EXPECT_EQ(entry(table, 'B'), 1);
  EXPECT_EQ(entry(table, 'C'), 3);
  EXPECT_EQ(entry(table, 'D'), 3);
  EXPECT_EQ(entry(table, 'E'), 4);
  EXPECT_EQ(entry(table, 'F'), 4);
  EXPECT_EQ(entry(table, 'G'), 1);
  EXPECT_EQ(entry(table, 'Z'), 1);

  // Names on other characters first: the first used character keeps its own record number, and
  // the characters before it still take 1, not that number.
  const auto later = TableOf("__AQR");
  EXPECT_EQ(entry(later, '5'), 1);
  EXPECT_EQ(entry(later, 'A'), 3);
  EXPECT_EQ(entry(later, 'B'), 4);  // takes Q's
  EXPECT_EQ(entry(later, 'P'), 4);
  EXPECT_EQ(entry(later, 'Q'), 4);
  EXPECT_EQ(entry(later, 'R'), 5);
  EXPECT_EQ(entry(later, 'S'), 1);

  // No name begins with a digit, the first with "A": entries 0-9 and A all hold 1.
  const auto letters = TableOf("AAB");
  for (char c : std::string_view("0123456789A")) EXPECT_EQ(entry(letters, c), 1) << c;
  EXPECT_EQ(entry(letters, 'B'), 3);

  // Only a character after the last used, or none at all: all 1.
  EXPECT_EQ(TableOf(""), (std::array<std::int16_t, 36>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  const auto last = TableOf("ZZ");
  EXPECT_EQ(entry(last, 'Y'), 1);
  EXPECT_EQ(entry(last, 'Z'), 1);
}

TEST(ListwardFfsRecords, TabTableClampedBeyond32767Records) {
  TabTableBuilder builder;
  builder.Note('A', 1);
  builder.Note('B', 32767);
  TabRecord record = builder.Finish();
  EXPECT_FALSE(builder.clamped());
  EXPECT_EQ(record.entries[11], 32767);

  builder.Note('C', 40000);
  builder.Note('D', 70000);
  record = builder.Finish();
  EXPECT_TRUE(builder.clamped());
  EXPECT_EQ(record.entries[12], 32767);
  EXPECT_EQ(record.entries[13], 32767);
  // Never a negative entry, which the host would read as a record before the first.
  for (std::int16_t entry : record.entries) EXPECT_GE(entry, 1);
}

}  // namespace
}  // namespace listward
