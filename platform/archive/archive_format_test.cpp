/*
 * Builds small ZIP and ARC archives in memory, damages or prefixes some of them, and checks what
 * the directory readers make of the bytes. Expected positions are sums of the formats' fixed
 * sizes, 30 for a ZIP local header, 46 for a central entry, 22 for the end record and 29 for an
 * ARC header, plus the lengths of names and data. The tests that cut out a member feed a reader's
 * result into WriteSingleMemberArchive, so they rely on the begin and end found before.
 */
#include "platform/archive/archive_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/archive_fixtures.h"

namespace platform::archive {
namespace {

using platform::testing::Arc;
using platform::testing::ArcMember;
using platform::testing::Zip;
using platform::testing::ZipMember;

// The names stay in directory order, so one comparison covers count, order and spelling.
std::vector<std::string> Names(const Directory& d) {
  std::vector<std::string> names;
  for (const auto& m : d.members) names.push_back(m.name);
  return names;
}

// Collects the chunks the writer hands to its sink. The sink must return true, because false makes
// the writer stop and report failure.
std::string Single(Format format, const std::string& bytes, const Member& member) {
  std::string out;
  EXPECT_TRUE(WriteSingleMemberArchive(format, BytesSource(bytes), member, [&out](std::string_view b) {
    out += b;
    return true;
  }));
  return out;
}

TEST(ZipDirectory, ListsMembersWithTheirBytes) {
  const std::string zip = Zip({ZipMember("FILE_ID.DIZ", "A description\r\n"), ZipMember("VENDDATA.", "record")});
  const Directory d = ReadZipDirectory(BytesSource(zip));
  ASSERT_TRUE(d.error.empty()) << d.error;
  EXPECT_EQ(Names(d), (std::vector<std::string>{"FILE_ID.DIZ", "VENDDATA."}));
  EXPECT_EQ(d.members[0].size, 15u);
  EXPECT_EQ(d.members[0].crc, platform::testing::Crc32("A description\r\n"));
  EXPECT_EQ(d.members[0].begin, 0u);
  // A member's end is not stored in a ZIP; it is the next local header's start, here 30 + 11 + 15
  // = 56.
  EXPECT_EQ(d.members[0].end, d.members[1].begin);
  EXPECT_EQ(d.members[1].end, 30u + 11 + 15 + 30 + 9 + 6);  // up to the central directory
}

// The central directory is recorded at 30 + 5 + 5 = 40 but found at 54, counting its size back
// from the end record. The shift of 14 is then added to the member's recorded offset of 0.
TEST(ZipDirectory, DataInFrontShiftsEveryOffset) {
  const std::string zip = Zip({ZipMember("A.TXT", "alpha")});
  const Directory d = ReadZipDirectory(BytesSource("text in front\x1A" + zip));
  ASSERT_TRUE(d.error.empty()) << d.error;
  EXPECT_EQ(d.members[0].begin, 14u);
}

TEST(ZipDirectory, RefusesWhatIsNoArchive) {
  const std::string zip = Zip({ZipMember("A.TXT", "alpha")});
  std::string bad_entries = zip;
  bad_entries[bad_entries.size() - 22 + 10] = 5;  // five entries in the end record, one in the directory
  std::string bad_offset = zip;
  // The directory's only entry ends with the five-letter name, and the four bytes in front of that
  // are the local header offset. Nothing is shifted here, so the shifted and the recorded offset
  // are both 9 and neither finds a signature.
  bad_offset[bad_offset.size() - 22 - 5 - 4] = 9;  // a local header offset that points at no header
  // The first two inputs are shorter than an end record, and cutting 30 bytes off takes away all
  // 22 of it.
  for (const std::string& bytes : {std::string(), std::string("PK\x05\x06"), std::string(100, 'x'),
                                   zip.substr(0, zip.size() - 30), bad_entries, bad_offset}) {
    EXPECT_FALSE(ReadZipDirectory(BytesSource(bytes)).error.empty());
  }
}

// The stated size is tried first, then the stated offset, then a backward scan. With 14 bytes in
// front and a size of 42, both fields miss: 42 bytes cannot hold an entry, and offset 101 lies 14
// bytes too early. The scan meets the second entry first, but only one entry follows from there,
// so it goes on to 115, where two entries reach the end record exactly.
TEST(ZipDirectory, FoundWhereverTheEndRecordsFieldsLeaveIt) {
  const std::string zip = Zip({{"FILE_ID.DIZ", "A description\r\n"}, {"VENDDATA.", "record"}});
  const std::size_t central_at = 30 + 11 + 15 + 30 + 9 + 6;
  const std::size_t central_size = 46 + 11 + 46 + 9;
  const std::string front = "text in front\x1A";
  std::string commented = zip;
  // The comment's length is in the record's last two bytes, and "a comment" has nine characters.
  commented[commented.size() - 2] = 9;
  commented += "a comment";
  const struct {
    const char* what;
    std::string bytes;
    std::size_t begin;
    // The directory's real position less the stated offset, so it stays 0 when only the size field
    // is wrong.
    std::int64_t shift;
  } cases[] = {
      {"as written", zip, central_at, 0},
      {"a comment behind the end record", commented, central_at, 0},
      {"bytes in front", front + zip, front.size() + central_at, 14},
      {"a short size field", platform::testing::StatingCentralSize(zip, 42), central_at, 0},
      {"a long size field", platform::testing::StatingCentralSize(zip, central_size + 20), central_at, 0},
      {"bytes in front and a short size field", front + platform::testing::StatingCentralSize(zip, 42),
       front.size() + central_at, 14},
      {"a size field beyond the file", platform::testing::StatingCentralSize(zip, 0xFFFFFF00), central_at, 0},
  };
  for (const auto& c : cases) {
    const CentralDirectory found = FindCentralDirectory(BytesSource(c.bytes));
    ASSERT_TRUE(found.error.empty()) << c.what << ": " << found.error;
    EXPECT_EQ(found.begin, c.begin) << c.what;
    EXPECT_EQ(found.shift, c.shift) << c.what;
    EXPECT_EQ(found.entries, 2u) << c.what;
    // The directory runs to the end record, whatever size the record states.
    EXPECT_EQ(found.bytes, c.bytes.substr(c.begin, central_size)) << c.what;
    const Directory d = ReadZipDirectory(BytesSource(c.bytes));
    EXPECT_EQ(Names(d), (std::vector<std::string>{"FILE_ID.DIZ", "VENDDATA."})) << c.what << ": " << d.error;
  }
}

TEST(ZipDirectory, NoPositionChainsUpToTheEndRecord) {
  const std::string zip = Zip({{"A.TXT", "alpha"}, {"B.TXT", "beta"}});
  const std::size_t end = zip.size() - 22;
  std::string three = zip;
  three[end + 10] = 3;  // three entries counted, two there
  // The count for this disk is changed along with the total so that the record agrees with itself;
  // the finder reads the total at 10.
  three[end + 8] = 3;
  std::string broken = platform::testing::StatingCentralSize(zip, 42);
  broken[end + 16] = 1;  // neither field right, and the second entry's signature gone
  // The second entry starts 46 + 5 bytes before the end record, and this overwrites the K of its
  // signature. The scan still finds the first entry, but its chain of two breaks at the second.
  broken[end - 46 - 5 + 1] = 'X';
  // The last input is an end record filled with FFh. Its disk numbers are not 0, so it is refused
  // as multi-disk before the ZIP64 records are looked for.
  for (const std::string& bytes : {three, broken, std::string("PK\x05\x06") + std::string(18, '\xFF')}) {
    EXPECT_FALSE(FindCentralDirectory(BytesSource(bytes)).error.empty());
    EXPECT_FALSE(ReadZipDirectory(BytesSource(bytes)).error.empty());
  }
}

TEST(ZipDirectory, SeesTheEncryptionFlag) {
  ZipMember secret("SECRET.TXT", "garbled");
  // Bit 0 of the general purpose flags marks an encrypted member.
  secret.flags = 1;
  const Directory d = ReadZipDirectory(BytesSource(Zip({ZipMember("OPEN.TXT", "x"), secret})));
  ASSERT_EQ(d.members.size(), 2u);
  EXPECT_FALSE(d.members[0].encrypted);
  EXPECT_TRUE(d.members[1].encrypted);
}

// A link is told by the mode a Unix archiver keeps; the same bits from DOS are no mode.
TEST(ZipDirectory, SeesASymbolicLink) {
  ZipMember from_dos("DOS.TXT", "x");
  // A link's mode in the high half, where it would count if the entry said it was made on Unix.
  from_dos.external = 0120777u << 16;
  ZipMember file("FILE.TXT", "x");
  // The reader looks at the high byte, where 3 stands for Unix.
  file.made_by = 3 << 8 | 20;
  // The mode of a regular file: masked with 0170000 it leaves 0100000, not the 0120000 of a link.
  file.external = 0100644u << 16;
  const Directory d = ReadZipDirectory(
      BytesSource(Zip({ZipMember("LINK.TXT").Link("/etc/passwd"), file, from_dos})));
  ASSERT_EQ(d.members.size(), 3u);
  EXPECT_TRUE(d.members[0].link);
  EXPECT_FALSE(d.members[1].link);
  EXPECT_FALSE(d.members[2].link);
}

// The middle member is taken from an archive with five bytes in front, so its own offset is far
// from 0. The writer must set the offset in the copied central entry to 0, or the new archive
// could not be read back.
TEST(ZipDirectory, OneMemberStandsAlone) {
  const std::string zip =
      "front" + Zip({ZipMember("ONE.TXT", "first"), ZipMember("TWO.TXT", "second member"), ZipMember("THREE", "3")});
  const Directory d = ReadZipDirectory(BytesSource(zip));
  ASSERT_EQ(d.members.size(), 3u);
  const std::string single = Single(Format::kZip, zip, d.members[1]);
  const Directory again = ReadZipDirectory(BytesSource(single));
  ASSERT_TRUE(again.error.empty()) << again.error;
  ASSERT_EQ(Names(again), std::vector<std::string>{"TWO.TXT"});
  EXPECT_EQ(again.members[0].begin, 0u);
  EXPECT_EQ(again.members[0].crc, platform::testing::Crc32("second member"));
  // The data follows the 30-byte local header and the seven letters of TWO.TXT.
  EXPECT_EQ(single.substr(30 + 7, 13), "second member");
}

// Method 20 marks information: it is left out of the list, but its length still moves the reader
// on to the next header. Method 10 is listed although ArcMethodReadable refuses it. Reading stops
// at the end mark, so the text behind it does no harm.
TEST(ArcDirectory, ListsFilesAndSkipsInformation) {
  std::string arc = Arc({{"FILE_ID.DIZ", "text"},
                         ArcMember("INFO", "archive note").Method(20),
                         ArcMember("crushed.txt", "xxxx").Method(10)});
  arc += "PAK extra records behind the end mark";
  const Directory d = ReadArcDirectory(BytesSource(arc));
  ASSERT_TRUE(d.error.empty()) << d.error;
  EXPECT_EQ(Names(d), (std::vector<std::string>{"FILE_ID.DIZ", "crushed.txt"}));
  EXPECT_EQ(d.members[0].size, 4u);
  EXPECT_EQ(d.members[0].crc, platform::testing::Crc16("text"));
  EXPECT_EQ(d.members[0].end, 29u + 4);
  EXPECT_EQ(d.members[1].method, 10);
}

// Method 1 has a header of 2 + 13 + 4 + 6 = 25 bytes without an original size, so the stored
// length of 3 serves as both sizes and the member ends at 28.
TEST(ArcDirectory, TheOldHeaderHasNoSeparateSize) {
  std::string arc = "\x1A\x01" + std::string("OLD.TXT\0\0\0\0\0\0", 13);
  platform::testing::Le(arc, 3, 4);
  platform::testing::Le(arc, 0, 6);
  arc += "abc";
  arc += std::string("\x1A\0", 2);
  const Directory d = ReadArcDirectory(BytesSource(arc));
  ASSERT_EQ(Names(d), std::vector<std::string>{"OLD.TXT"});
  EXPECT_EQ(d.members[0].size, 3u);
  EXPECT_EQ(d.members[0].end, 28u);
}

TEST(ArcDirectory, RefusesWhatIsNoArchive) {
  const std::string arc = Arc({{"A.TXT", "alpha"}});
  // The cuts at 20 and 31 fall inside the 29-byte header and two bytes into the data. The last
  // input has a method byte above 7Fh, which is refused as an unknown kind.
  for (const std::string& bytes : {std::string(), std::string("PK\x03\x04"), arc.substr(0, 20), arc.substr(0, 31),
                                   std::string("\x1A\x82") + std::string(40, '\0')})
    EXPECT_FALSE(ReadArcDirectory(BytesSource(bytes)).error.empty());
  // Without its end mark the archive still lists.
  EXPECT_EQ(Names(ReadArcDirectory(BytesSource(arc.substr(0, arc.size() - 2)))),
            std::vector<std::string>{"A.TXT"});
}

TEST(ArcDirectory, OneMemberStandsAlone) {
  const std::string arc = Arc({{"ONE.TXT", "first"}, {"TWO.TXT", "second"}});
  const Directory d = ReadArcDirectory(BytesSource(arc));
  ASSERT_EQ(d.members.size(), 2u);
  // ARC headers hold no offsets, so a copied member plus the end mark equals an archive built with
  // that member alone.
  EXPECT_EQ(Single(Format::kArc, arc, d.members[1]), Arc({{"TWO.TXT", "second"}}));
}

TEST(ArcMethods, WhatNomarchReads) {
  // The range goes past both ends, so 0, the end mark's value, and 10 to 12 must be refused as
  // well as 7.
  for (int method = 0; method <= 12; ++method)
    EXPECT_EQ(ArcMethodReadable(method), method >= 1 && method <= 9 && method != 7) << method;
}

}  // namespace
}  // namespace platform::archive
