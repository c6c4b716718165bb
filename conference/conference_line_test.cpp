/*
 * Pins down how conference lines are read and written, using literal bytes. The reading cases run
 * through ReadAll, which drains a reader and hands back both the whole records and the result that
 * stopped it, so each case checks what was read and how the input ended. Expected records are
 * built by Record from plain lists of fields.
 */
#include "conference/conference_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace conference {
namespace {

// `last` receives the result that ended the loop, so it is never kRecord on return. The fields of
// a partial record are dropped, not added to the list.
std::vector<ConferenceRecord> ReadAll(std::string_view bytes, ReadResult& last) {
  ConferenceReader reader(bytes);
  std::vector<ConferenceRecord> records;
  ConferenceRecord record;
  while ((last = reader.Next(record)) == ReadResult::kRecord) records.push_back(record);
  return records;
}

// Fields not given stay empty, and those past the tenth are ignored.
ConferenceRecord Record(std::vector<std::string> fields) {
  ConferenceRecord r;
  for (std::size_t i = 0; i < fields.size() && i < r.fields.size(); ++i) r.fields[i] = fields[i];
  return r;
}

TEST(ConferenceLine, ReadsTenItemsARecord) {
  struct Case {
    const char* why;
    std::string bytes;
    std::vector<ConferenceRecord> records;
    ReadResult last;
  };
  const ConferenceRecord general =
      Record({"1", "GENERAL", "", "5", "10", "U", "N", "C:\\ZORV\\GENU.DAT", "C:\\ZORV\\GENM.DAT", "General chat"});
  // In the short-line case the first line gives nine items, so the "2" that opens the second line
  // becomes the tenth field of record one. Nine items, B to D, are left for the next record, hence
  // kPartial.
  const Case cases[] = {
      {"CR LF lines", "1,GENERAL,,5,10,U,N,C:\\ZORV\\GENU.DAT,C:\\ZORV\\GENM.DAT,General chat\r\n", {general},
       ReadResult::kEnd},
      {"a lone LF ends a line too",
       "1,GENERAL,,5,10,U,N,C:\\ZORV\\GENU.DAT,C:\\ZORV\\GENM.DAT,General chat\n"
       "2,B,,1,1,R,Y,U,M,D\n",
       {general, Record({"2", "B", "", "1", "1", "R", "Y", "U", "M", "D"})}, ReadResult::kEnd},
      {"Ctrl-Z ends the file", "2,B,,1,1,R,Y,U,M,D\r\n\x1A" "3,C,,1,1,R,Y,U,M,D\r\n",
       {Record({"2", "B", "", "1", "1", "R", "Y", "U", "M", "D"})}, ReadResult::kEnd},
      {"blanks in front go, blanks behind stay, tabs are left out", " 7 ,  NAME  ,A\tB,1,1,U,N,U,M,Desc  \r\n",
       {Record({"7 ", "NAME  ", "AB", "1", "1", "U", "N", "U", "M", "Desc  "})}, ReadResult::kEnd},
      {"a quoted item keeps its comma", "4,\"A,B\",,1,1,U,N,U,M,D\r\n",
       {Record({"4", "A,B", "", "1", "1", "U", "N", "U", "M", "D"})}, ReadResult::kEnd},
      {"a line a field short shifts the next record and ends inside one",
       "1,A,,1,1,U,N,U,M\r\n2,B,,1,1,U,N,U,M,D\r\n",
       {Record({"1", "A", "", "1", "1", "U", "N", "U", "M", "2"})}, ReadResult::kPartial},
      {"an empty file has no record", "", {}, ReadResult::kEnd},
  };
  for (const Case& c : cases) {
    // Starts at a value ReadAll never leaves behind, so the second check cannot pass on a result
    // that was not set.
    ReadResult last = ReadResult::kRecord;
    EXPECT_EQ(ReadAll(c.bytes, last), c.records) << c.why;
    EXPECT_EQ(last, c.last) << c.why;
  }
}

TEST(ConferenceLine, WritesTheFieldsJoinedByCommas) {
  const ConferenceRecord r = Record({"12", "CHAT", "", "5", "5", "R", "Y", "C:\\CU.DAT", "C:\\CM.DAT", "Chat room"});
  EXPECT_EQ(r.Line(), "12,CHAT,,5,5,R,Y,C:\\CU.DAT,C:\\CM.DAT,Chat room");
  // Empty fields keep their separators: ten fields, nine commas.
  EXPECT_EQ(ConferenceRecord{}.Line(), ",,,,,,,,,");
  EXPECT_TRUE(ConferenceRecord{}.empty());
  EXPECT_FALSE(r.empty());
  // What is written reads back as it was.
  const std::string line = r.Line() + "\r\n";
  ReadResult last = ReadResult::kRecord;
  // The round trip holds because no field of r starts with a blank or a quote, or contains a comma
  // or a tab.
  EXPECT_EQ(ReadAll(line, last), std::vector<ConferenceRecord>{r});
}

TEST(ConferenceLine, NumberRecordsOfFourItems) {
  ConferenceReader reader("1,C:\\GENU.DAT,C:\\GENM.DAT,General\r\n2,U2,M2, Two \r\n3,U3\r\n");
  ConferenceNumberRecord record;
  ASSERT_EQ(reader.Next(record), ReadResult::kRecord);
  EXPECT_EQ(record, (ConferenceNumberRecord{"1", "C:\\GENU.DAT", "C:\\GENM.DAT", "General"}));
  ASSERT_EQ(reader.Next(record), ReadResult::kRecord);
  EXPECT_EQ(record, (ConferenceNumberRecord{"2", "U2", "M2", "Two "}));
  // "3,U3" supplies two of the four items. They are consumed by this call, so the next one finds
  // nothing and reports kEnd.
  EXPECT_EQ(reader.Next(record), ReadResult::kPartial);
  EXPECT_EQ(reader.Next(record), ReadResult::kEnd);
}

}  // namespace
}  // namespace conference
