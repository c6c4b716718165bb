/*
 * Checks the checksum, the path joining and the reader against known answers. The reader tests
 * write files to a temporary board, let a VendReader work on that board's DOS, and compare its
 * sizes, its registers or the archive it split off. A register is complemented before it is
 * compared with a stored CRC, because the reader keeps it raw. The data register is final once the
 * last continuation record is read, so kVendContinued calls for another read.
 */
#include "venddesc/vend_record.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/board.h"
#include "venddesc/package_fixture.h"

namespace venddesc {
namespace {

using platform::testing::TestBoard;
using testing::BaseRecord;
using testing::Package;
using testing::TextPortion;

// The explicit length keeps the zero bytes, so the string is the exact 9116-byte content of a
// VENDDATA file.
std::string Bytes(const VendRecord& record) {
  return std::string(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
}

TEST(Crc32Update, IsTheStandardCrcOnTheRegister) {
  const std::string check = "123456789";
  // CBF43926h is the well-known CRC-32 check value for these nine digits.
  EXPECT_EQ(~Crc32Update(check.data(), check.size(), 0xFFFFFFFFu), 0xCBF43926u);
  EXPECT_EQ(Crc32Update(check.data(), 0, 0x12345678u), 0x12345678u);
  // Summing in parts is summing the whole.
  const std::uint32_t part = Crc32Update(check.data(), 4, 0xFFFFFFFFu);
  EXPECT_EQ(Crc32Update(check.data() + 4, 5, part), Crc32Update(check.data(), 9, 0xFFFFFFFFu));
}

TEST(JoinPath, AddsOneBackslash) {
  EXPECT_EQ(JoinPath(std::nullopt, "VENDDATA"), "VENDDATA");
  EXPECT_EQ(JoinPath("C:\\WORK", "VENDDATA"), "C:\\WORK\\VENDDATA");
  EXPECT_EQ(JoinPath("C:\\WORK\\", "VENDDATA"), "C:\\WORK\\VENDDATA");
  // An empty directory differs from none: it does not end in a backslash, so one is added and the
  // name points to the root.
  EXPECT_EQ(JoinPath("", "VENDDATA"), "\\VENDDATA");
}

TEST(DataChecksum, KnownAnswers) {
  // The record of zeros but the magic, the tag, version 100 and author key 1.
  TestBoard board;
  VendRecord record = BaseRecord(100, 1);
  board.Write("C:\\VENDDATA", Bytes(record));
  VendReader reader(board.dos());
  VendRecord read;
  // The result is left unchecked, since the stored data CRC of 0 cannot match the sum.
  reader.ReadVendData(std::nullopt, read);
  EXPECT_EQ(~reader.data_register(), 0x73121B93u);

  record.bytes[VendRecord::kContinued] = 1;
  board.Write("C:\\VENDDATA", Bytes(record) + std::string(kContinuationSize, '\0'));
  std::array<std::uint8_t, kBlockSize> work{};
  ASSERT_EQ(reader.ReadVendData(std::nullopt, read), kVendContinued);
  // `read` must still be alive here, because this call ends in ValidateHeader's result for the
  // first record.
  reader.ReadVendData(work);
  EXPECT_EQ(~reader.data_register(), 0x89E6A2F0u);
}

TEST(DataChecksum, TheHeaderWordsAreReplacedWhileSummedAndThenPutBack) {
  TestBoard board;
  Package package;
  package.record.SetU32(VendRecord::kWordA, 0xDEADBEEF);
  package.record.SetU32(VendRecord::kWordB, 0x01020304);
  package.record.SetU32(VendRecord::kWordC, 0xFFFFFFFF);
  package.Seal();
  board.Write("C:\\VENDDATA", package.VendData());
  VendReader reader(board.dos());
  VendRecord read;
  reader.ReadVendData(std::nullopt, read);
  EXPECT_EQ(~reader.data_register(), package.record.U32(VendRecord::kDataCrc));
  // A replacement left behind would show as C343E07Ah in word A and as 0 in word C.
  EXPECT_EQ(read.U32(VendRecord::kWordA), 0xDEADBEEFu);
  EXPECT_EQ(read.U32(VendRecord::kWordC), 0xFFFFFFFFu);
}

TEST(ReadDiz, ALongTextPortionIsSummedWholeAfterItsFirstBlock) {
  TestBoard board;
  const std::string text = TextPortion(3000);  // the Ctrl-Z in the second block
  const std::string archive = "PK\x03\x04 the archive portion";
  board.Write("C:\\VENDINFO.DIZ", text + archive);
  VendReader reader(board.dos());
  ASSERT_EQ(reader.ReadDiz("VENDINFO.DIZ"), kDizOk);
  EXPECT_EQ(reader.text_size(), 3000u);
  EXPECT_EQ(~reader.text_register(), testing::TextCrc(text));
  EXPECT_EQ(board.Read("C:\\VI_TEMP.ZIP"), archive);
}

TEST(ReadDiz, TheArchiveMayFillBlocksOfItsOwn) {
  TestBoard board;
  const std::string text = TextPortion(2048);  // the Ctrl-Z is the first block's last byte
  std::string archive(5000, '\0');
  // The pattern holds 1Ah itself, first at index 150 (150 * 7 = 1050 = 4 * 256 + 26), so a Ctrl-Z
  // inside the archive must be copied as data.
  for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = static_cast<char>(i * 7);
  board.Write("C:\\VENDINFO.DIZ", text + archive);
  VendReader reader(board.dos());
  ASSERT_EQ(reader.ReadDiz("VENDINFO.DIZ"), kDizOk);
  EXPECT_EQ(reader.text_size(), 2048u);
  EXPECT_EQ(~reader.text_register(), testing::TextCrc(text));
  EXPECT_EQ(board.Read("C:\\VI_TEMP.ZIP"), archive);
}

// Positions count from 0: a Ctrl-Z at 64 makes a text portion of 65 bytes and is refused, one at
// 65 makes 66 bytes and is the first accepted.
TEST(ReadDiz, Results) {
  const struct {
    const char* what;
    std::string bytes;
    int result;
  } cases[] = {
      {"no Ctrl-Z", std::string(3000, 'x'), kDizNotVendinfo},
      {"an empty file", "", kDizNotVendinfo},
      {"Ctrl-Z at byte 64", std::string(64, 'x') + "\x1A" + "PK", kDizNotVendinfo},
      {"Ctrl-Z at byte 65", std::string(65, 'x') + "\x1A" + "PK", kDizOk},
      {"nothing behind the Ctrl-Z", std::string(100, 'x') + "\x1A", kDizOk},
  };
  for (const auto& c : cases) {
    TestBoard board;
    board.Write("C:\\VENDINFO.DIZ", c.bytes);
    VendReader reader(board.dos());
    EXPECT_EQ(reader.ReadDiz("VENDINFO.DIZ"), c.result) << c.what;
  }
  TestBoard board;
  VendReader reader(board.dos());
  EXPECT_EQ(reader.ReadDiz("MISSING.DIZ"), kDizUnreadable);
  EXPECT_FALSE(board.Exists("C:\\VI_TEMP.ZIP"));
}

TEST(ReadDiz, TheTemporaryFileGoesWhereAsked) {
  TestBoard board;
  board.MakeDir("C:\\WORK");
  board.Write("C:\\VENDINFO.DIZ", TextPortion() + "zip");
  VendReader reader(board.dos());
  ASSERT_EQ(reader.ReadDiz("VENDINFO.DIZ", "C:\\WORK"), kDizOk);
  EXPECT_EQ(board.Read("C:\\WORK\\VI_TEMP.ZIP"), "zip");
  EXPECT_EQ(reader.ReadDiz("VENDINFO.DIZ", "C:\\NOWHERE"), kDizTempFailed);
}

}  // namespace
}  // namespace venddesc
