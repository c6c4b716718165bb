/*
 * Runs the file classes against a real Dos object whose drive C is a fresh temporary directory, so
 * each check ends in bytes on the host. SplitTextLines is pinned down first by a table, and
 * TextReader is then held to its result on the same bytes. The writers are checked by reading the
 * finished file back, and by comparing the flush count kept by the Dos fault counters before and
 * after the run.
 */
#include "platform/dos/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform::dos {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Lines = std::vector<std::string>;

TEST(SplitTextLines, LineEndsAndTheEndOfText) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // The literals are cut after \x1A because a hex escape takes in every hex digit that follows, so
  // the c of the next line would become part of it. The s suffix on the last row keeps the zero
  // byte, at which a plain literal would end.
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},           // an unterminated last line counts
      {"a\rb\r\n", {"a\rb"}},           // a lone CR stays in the line
      {"a\r", {"a\r"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\r\nb\x1A" "c\r\n", {"a", "b"}},  // the first Ctrl-Z ends the text
      {"a\r\n\x1A", {"a"}},
      {"\x1A" "a\r\n", {}},
      {"a\r\r\n", {"a\r"}},
      {"x\0y\r\n"s, {"x\0y"s}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTextLines(c.bytes), c.lines) << c.bytes;
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters in place, so the pattern has to be a
    // modifiable string, and it holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "zorv-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    tmp_ = pattern;
    DriveMap drives = DriveMap::Parse("");
    drives.roots['C'] = tmp_;
    dos_ = std::make_unique<Dos>(drives, tmp_, tmp_);
  }
  void TearDown() override {
    // The Dos object goes before the directory it works in. The error_code form of remove_all
    // keeps a failed cleanup from throwing out of the teardown.
    dos_.reset();
    std::error_code ec;
    fs::remove_all(tmp_, ec);
  }
  void Put(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a test opens it through Dos.
    std::ofstream(tmp_ / name, std::ios::binary) << bytes;
  }
  Lines ReadAll(const std::string& name) {
    TextReader reader(*dos_, name);
    Lines lines;
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    // The end of the text has to be lasting: another call after the first false must also give
    // false.
    EXPECT_FALSE(reader.ReadLine(line));
    return lines;
  }

  fs::path tmp_;
  std::unique_ptr<Dos> dos_;
};

TEST_F(FileTest, TextReaderReadsAsSplitTextLinesSplits) {
  // Lines that cross the 64 KiB buffer, with a CR LF split across it.
  std::string big;
  // The letters fill offsets 0 to 65534, so the CR is the last byte of the first 64 KiB and the LF
  // the first byte of the next.
  big += std::string(65535, 'a') + "\r\n";
  big += "short\r\n";
  // Longer than the whole buffer, so this line can only be put together over more than one fill.
  big += std::string(70000, 'b') + "\n";
  big += "lone\rcr\r\n";
  big += "last";
  Put("BIG.TXT", big);
  EXPECT_EQ(ReadAll("BIG.TXT"), SplitTextLines(big));

  Put("Z.TXT", "one\r\ntwo\x1A" "three\r\n");
  EXPECT_EQ(ReadAll("Z.TXT"), (Lines{"one", "two"}));
  Put("E.TXT", "");
  EXPECT_EQ(ReadAll("E.TXT"), Lines{});

  Put("O.TXT", "ab\r\ncd\n");
  TextReader reader(*dos_, "O.TXT");
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  // The offset counts line ends as they stand in the file: "ab" and CR LF make 4, then "cd" and a
  // lone LF make 7.
  EXPECT_EQ(reader.offset(), 4u);
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(reader.offset(), 7u);

  try {
    TextReader missing(*dos_, "C:\\NONE.TXT");
    ADD_FAILURE() << "opened a missing file";
  } catch (const DosFailure& failure) {
    EXPECT_EQ(failure.code(), kFileNotFound);
    EXPECT_EQ(failure.file(), "C:\\NONE.TXT");
    EXPECT_EQ(std::string(failure.what()), "cannot open: C:\\NONE.TXT: DOS error 2 (File not found)");
  }
}

TEST_F(FileTest, FilesOwnTheirHandles) {
  {
    File out = File::Create(*dos_, "C:\\OUT.DAT");
    out.Write("hello");
    File moved = std::move(out);
    // Reading the moved-from object is intended: the move must leave it without a handle, or two
    // destructors would close the same one.
    EXPECT_FALSE(out.is_open());
    EXPECT_TRUE(moved.is_open());
    EXPECT_EQ(moved.Size(), 5u);
    // Seek returns the new position, and the write that follows replaces the byte there, turning
    // "hello" into "hEllo" without changing its length.
    EXPECT_EQ(moved.Seek(1), 1u);
    moved.Write("E");
    moved.Close();
    EXPECT_FALSE(moved.is_open());
  }
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(*dos_, "OUT.DAT", bytes), kOk);
  EXPECT_EQ(bytes, "hEllo");
  File in = File::Open(*dos_, "OUT.DAT");
  char buffer[16];
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 5u);
  // The end of the file is a count of 0, not a failure.
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 0u);
  // Open without a mode opens for reading only, so the write is refused.
  EXPECT_THROW(in.Write("x"), DosFailure);
  EXPECT_EQ(ReadWholeFile(*dos_, "NONE.DAT", bytes), kFileNotFound);

  // The message drops what it lacks: no file part for an empty name, and no bracketed text for a
  // code that has none, such as 99.
  EXPECT_EQ(std::string(DosFailure("cannot read", "", 30).what()), "cannot read: DOS error 30 (Read fault)");
  EXPECT_EQ(std::string(DosFailure("x", "F", 99).what()), "x: F: DOS error 99");
}

// A replacement of several MiB, whose writing the disk is asked to begin on as it goes, comes
// out byte for byte, flushed once at its commit.
TEST_F(FileTest, ALargeReplacementIsWrittenWhole) {
  Put("BIG.DAT", "the old file");
  const std::uint64_t flushes = dos_->faults().count(OpKind::kFlush);
  std::string expected;
  {
    ReplaceFile out(*dos_, "C:\\BIG.DAT");
    for (int i = 0; i < 60000; ++i) {
      const std::string line = std::to_string(i) + std::string(40 + i % 17, 'a' + i % 26);
      out.WriteLine(line);
      expected += line + "\r\n";
    }
    out.Commit();
  }
  ASSERT_GT(expected.size(), 3u << 20);
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(*dos_, "BIG.DAT", bytes), kOk);
  EXPECT_EQ(bytes, expected);
  // The count is compared as a difference, since it runs on for the life of the Dos object.
  EXPECT_EQ(dos_->faults().count(OpKind::kFlush), flushes + 1);
}

TEST_F(FileTest, WorkFileWriterEmptiesItsFileAndWritesItUnflushed) {
  Put("WORK.TMP", std::string(400000, 'x'));  // longer than what comes: emptied, not overwritten
  const std::uint64_t flushes = dos_->faults().count(OpKind::kFlush);
  std::string expected;
  {
    WorkFileWriter out(*dos_, "C:\\WORK.TMP");
    // Lines that fill the buffer several times, and one longer than the buffer itself.
    for (int i = 0; i < 30000; ++i) {
      const std::string line = "line " + std::to_string(i);
      out.WriteLine(line);
      expected += line + "\r\n";
    }
    const std::string long_line(300000, 'y');
    out.Write(long_line);
    expected += long_line;
    out.Close();
  }
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(*dos_, "WORK.TMP", bytes), kOk);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(dos_->faults().count(OpKind::kFlush), flushes);

  // The line is 21 bytes with its CR LF, far below the buffer size, so WriteLine only stores it.
  // The full disk is met when Close writes it out, and that is where the exception has to come
  // from.
  dos_->faults().bytes_left = 10;
  WorkFileWriter full(*dos_, "C:\\FULL.TMP");
  full.WriteLine("more than ten bytes");
  EXPECT_THROW(full.Close(), DosFailure);
}

}  // namespace
}  // namespace platform::dos
