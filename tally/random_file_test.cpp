/*
 * Checks the record channel against known bytes on a TestBoard: rounding of the record count,
 * creation by access mode, writes seen by later reads, and block refills. Each test builds its own
 * board and services, and opens the channel before reading it, since the open sets the record
 * length.
 */
#include "tally/random_file.h"

#include <gtest/gtest.h>

#include "platform/testing/board.h"

namespace tally {
namespace {

TEST(RandomFile, RecordCountIsRoundedUp) {
  platform::testing::TestBoard board;
  dosserv::DosServices services(board.machine());
  board.Write("C:\\A.DAT", std::string(89, 'x'));
  RandomFile channel;
  std::uint32_t count = 0;
  OpenRandomCount(services, board.dos(), channel, "C:\\A.DAT", count, 20);
  // Four whole records take 80 bytes and the remaining 9 make a fifth.
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(channel.Read(5), std::string(9, 'x'));  // the last, partial record
  // Record 6 would start at byte 100, past the end at 89, which gives an empty result and no
  // failure.
  EXPECT_EQ(channel.Read(6), "");

  // A new file is created empty and counts 0; the earlier file on the channel is closed first.
  OpenRandomCount(services, board.dos(), channel, "C:\\NEW.DAT", count, 20);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(channel.name(), "C:\\NEW.DAT");
  EXPECT_TRUE(board.Exists("C:\\NEW.DAT"));
  board.Write("C:\\EMPTY.DAT", "");
  OpenRandomCount(services, board.dos(), channel, "C:\\EMPTY.DAT", count, 20);
  EXPECT_EQ(count, 0u);
}

TEST(RandomFile, AnExistingFileIsOpenedUnchanged) {
  platform::testing::TestBoard board;
  dosserv::DosServices services(board.machine());
  board.Write("C:\\A.DAT", "0123456789abcdefghij");
  RandomFile channel;
  OpenRandom(services, board.dos(), channel, "C:\\A.DAT", 10);
  // This read fills the block, so the read after the write shows that Write dropped it.
  EXPECT_EQ(channel.Read(2), "abcdefghij");
  channel.Write(1, "ABCDEFGHIJ");
  EXPECT_EQ(channel.Read(1), "ABCDEFGHIJ");  // a write is seen by the next read
  // Record 3 starts at byte 20, exactly the old end, so the file grows to 30.
  channel.Write(3, "klmnopqrst");
  EXPECT_EQ(channel.Size(), 30u);
  channel.Close();
  EXPECT_EQ(board.Read("C:\\A.DAT"), "ABCDEFGHIJabcdefghijklmnopqrst");
}

TEST(RandomFile, ReadingNeverCreates) {
  platform::testing::TestBoard board;
  dosserv::DosServices services(board.machine());
  RandomFile channel;
  std::uint32_t count = 0;
  EXPECT_THROW(OpenRandomCount(services, board.dos(), channel, "C:\\NONE.DIR", count, 89, Access::kRead),
               platform::dos::DosFailure);
  EXPECT_FALSE(board.Exists("C:\\NONE.DIR"));
  EXPECT_FALSE(channel.is_open());
}

TEST(RandomFile, ReadsAcrossBlocks) {
  platform::testing::TestBoard board;
  dosserv::DosServices services(board.machine());
  std::string bytes;
  // 3000 records of 89 bytes are 267000 bytes, so the forward pass reads five blocks, starting at
  // records 1, 737, 1473, 2209 and 2945.
  for (int i = 0; i < 3000; ++i) {
    std::string record = std::to_string(i);
    record.resize(87, '.');
    bytes += record + "\r\n";
  }
  board.Write("C:\\BIG.DIR", bytes);
  RandomFile channel;
  std::uint32_t count = 0;
  OpenRandomCount(services, board.dos(), channel, "C:\\BIG.DIR", count, 89, Access::kRead);
  ASSERT_EQ(count, 3000u);
  for (std::uint32_t n = 1; n <= count; ++n) {
    ASSERT_EQ(channel.Read(n), bytes.substr((n - 1) * 89, 89)) << n;
    // A look ahead gives a record the block holds whole, and nothing else.
    const std::string_view ahead = channel.Peek(n + 8);
    if (!ahead.empty()) {
      ASSERT_EQ(ahead, std::string_view(bytes).substr((n + 7) * 89, 89)) << n;
    }
  }
  // Record 17 starts before the current block, so the block is read again from byte 1424.
  EXPECT_EQ(channel.Read(17), bytes.substr(16 * 89, 89));  // and back again
  EXPECT_EQ(channel.Peek(17), channel.View(17));
  EXPECT_EQ(channel.Peek(16), "");  // the block begins at record 17
  EXPECT_EQ(channel.Peek(0), "");
  EXPECT_EQ(channel.Peek(count + 1), "");
  EXPECT_EQ(SharingMode(services), platform::dos::kShareDenyNone);
}

}  // namespace
}  // namespace tally
