// The built archiver stand-ins, started as the command interpreter starts them: DOS names on the
// argument list, ZORV_DRIVES naming the board, the current directory the DOS one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/testing/archive_fixtures.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"
#include "platform/archive/archive_format.h"
#include "standins/host_tools.h"

namespace standins {
namespace {

namespace fs = std::filesystem;
using platform::testing::TestBoard;
using platform::testing::Arc;
using platform::testing::ArcMember;
using platform::testing::Zip;
using platform::testing::ZipMember;

// What a run left: its exit code, and its standard output alone.
struct Ran {
  int exit_code = -1;
  std::string output;
};

class Archivers : public ::testing::Test {
 protected:
  // Runs a stand-in in C:\ (or `cwd`) with its output caught.
  Ran Run(const std::string& program, std::vector<std::string> args, const std::string& cwd = "C:\\") {
    // The board's C:, and the host's PATH and temporary folder, where the stand-ins find unzip,
    // zip and nomarch and make their work folders.
    std::vector<std::string> env = {"ZORV_DRIVES=C=" + board_.Host("C:\\").string()};
    // The environment is built from nothing, so PATH and TMPDIR are carried over by hand, and just
    // when they are set.
    if (const char* path = std::getenv("PATH")) env.push_back("PATH=" + std::string(path));
    if (const char* tmp = std::getenv("TMPDIR")) env.push_back("TMPDIR=" + std::string(tmp));
    // The program is named without its extension, as in "PKZIP". The DOS directory is turned into
    // the host's path before it becomes the working directory.
    const platform::testing::Finished done = platform::testing::RunProcess(
        fs::path(ZORV_DOS_BIN_DIR) / (program + ".EXE"), args, env, board_.Host(cwd));
    // Its own reports stay in sight, as when it shared our stderr.
    std::cerr << done.err;
    return Ran{done.exit_code, done.out};
  }

  std::vector<std::string> Files() { return board_.Files(); }

  TestBoard board_;
};

TEST_F(Archivers, PkunzipWritesTheMemberUnderTheDosNameAsked) {
  // The archive holds the names in lower case or with a trailing dot, so the plain upper-case
  // request has to be matched by DOS rules and the file written under the name asked for.
  board_.Write("C:\\FILES\\PACK.ZIP",
               Zip({ZipMember("readme.txt", "read me"), ZipMember("venddata.", "the record"),
                          ZipMember("FILE_ID.DIZ", "Description line\r\n")}));
  Ran ran = Run("PKUNZIP", {"-o", "C:\\FILES\\PACK.ZIP", "VENDDATA"});
  EXPECT_EQ(ran.exit_code, 0) << ran.output;
  EXPECT_EQ(board_.Read("C:\\VENDDATA"), "the record");
  // The full listing shows that the two members not asked for stayed in the archive and that no
  // work file was left on the board.
  EXPECT_EQ(Files(), (std::vector<std::string>{"C/FILES/PACK.ZIP", "C/VENDDATA"}));

  // LISTWARD's form: no flag; the member written as a regular file of its own mode.
  ran = Run("PKUNZIP", {"C:\\FILES\\PACK.ZIP", "FILE_ID.DIZ"});
  EXPECT_EQ(ran.exit_code, 0) << ran.output;
  EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), "Description line\r\n");
  struct stat st {};
  // lstat does not follow links, so a symbolic link under this name would fail the regular-file
  // check.
  ASSERT_EQ(::lstat(board_.Host("C:\\FILE_ID.DIZ").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_NE(st.st_mode & S_IRUSR, 0u);
  // Dated as it was archived: 3 April 1994, 14:05.
  std::tm local{};
  const std::time_t when = st.st_mtime;
  localtime_r(&when, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 94 and 3 are April 1994. ZIP's DOS time has no
  // zone and is compared as local time.
  EXPECT_EQ(local.tm_year, 94);
  EXPECT_EQ(local.tm_mon, 3);
  EXPECT_EQ(local.tm_mday, 3);
  EXPECT_EQ(local.tm_hour, 14);
  EXPECT_EQ(local.tm_min, 5);
}

// A member written over a file of the board keeps that file's group and mode, as a rewrite
// does; one new in a group-writable directory is the group's (the tests run as root).
TEST_F(Archivers, PkunzipKeepsTheBoardsGroupAndMode) {
  // One of the two members already has a file on the board and the other does not, which covers
  // both the rewrite and the new file.
  board_.Write("C:\\SHARED\\PACK.ZIP", Zip({ZipMember("FILE_ID.DIZ", "new"), ZipMember("VENDDATA", "data")}));
  board_.Write("C:\\SHARED\\FILE_ID.DIZ", "old");
  const fs::path dir = board_.Host("C:\\SHARED");
  // Giving files to other owners needs root, and these ids differ from root's, so a file made
  // without care for them would show.
  ASSERT_EQ(::chown(dir.c_str(), 1001, 1002), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0775), 0);
  ASSERT_EQ(::chown((dir / "FILE_ID.DIZ").c_str(), 1001, 1002), 0);
  ASSERT_EQ(::chmod((dir / "FILE_ID.DIZ").c_str(), 0640), 0);
  for (const char* member : {"FILE_ID.DIZ", "VENDDATA"}) {
    const Ran ran = Run("PKUNZIP", {"-o", "PACK.ZIP", member}, "C:\\SHARED");
    EXPECT_EQ(ran.exit_code, 0) << ran.output;
  }
  struct stat st {};
  ASSERT_EQ(::stat((dir / "FILE_ID.DIZ").c_str(), &st), 0);
  EXPECT_EQ(board_.Read("C:\\SHARED\\FILE_ID.DIZ"), "new");
  EXPECT_EQ(st.st_uid, 1001u);
  EXPECT_EQ(st.st_gid, 1002u);
  // The mask drops the file type and keeps the permission and special bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat((dir / "VENDDATA").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, 1002u);
  // Both the group's read and write bits must be set; either alone would not equal 0060.
  EXPECT_EQ(st.st_mode & 0060, 0060u);
}

TEST_F(Archivers, PkunzipAddsTheExtensionAndTakesDeflatedMembers) {
  // A member made by Info-ZIP zip from a file named "VENDDATA.", deflated.
  const fs::path source = board_.root() / "src";
  fs::create_directories(source);
  // Thousands of equal bytes make zip deflate the member; a short text might be stored instead.
  std::ofstream(source / "VENDDATA.") << std::string(5000, 'v') << "end";
  const std::string zip = (board_.Host("C:\\PACK.ZIP")).string();
  // zip runs inside the source folder so that the member's name has no directory in it.
  ASSERT_EQ(host::RunTool({"zip", "-q", "-9", zip, "VENDDATA."}, -1, source).exit_code, 0);
  // PACK is given without an extension and must be found as PACK.ZIP.
  const Ran ran = Run("PKUNZIP", {"-o", "PACK", "VENDDATA"});
  EXPECT_EQ(ran.exit_code, 0) << ran.output;
  EXPECT_EQ(board_.Read("C:\\VENDDATA"), std::string(5000, 'v') + "end");
}

// Stored and deflated members are unpacked by the stand-in itself: damaged deflate data is
// never written, and an old file of the name stays. Other methods still go to unzip.
TEST_F(Archivers, PkunzipUnpacksDeflatedMembersItselfAndHandsOtherMethodsToUnzip) {
  const fs::path source = board_.root() / "src";
  fs::create_directories(source);
  std::string text;
  // Varied yet repeatable numbers: 0, 919, 838 and so on. 7919 shares no factor with 1000, so the
  // 400 lines all differ, and the deflated stream stays long enough to be damaged in its middle.
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i * 7919 % 1000) + " of the member\r\n";
  std::ofstream(source / "VENDDATA") << text;
  const std::string deflated = board_.Host("C:\\DEFLATED.ZIP").string();
  const std::string bzip2 = board_.Host("C:\\BZIP2.ZIP").string();
  ASSERT_EQ(host::RunTool({"zip", "-q", "-9", deflated, "VENDDATA"}, -1, source).exit_code, 0);
  // bzip2 is neither stored nor deflated, so this archive takes the way through unzip.
  ASSERT_EQ(host::RunTool({"zip", "-q", "-Z", "bzip2", bzip2, "VENDDATA"}, -1, source).exit_code, 0);

  Ran ran = Run("PKUNZIP", {"BZIP2", "VENDDATA"});
  EXPECT_EQ(ran.exit_code, 0) << ran.output;
  EXPECT_EQ(board_.Read("C:\\VENDDATA"), text);
  ran = Run("PKUNZIP", {"-o", "DEFLATED", "VENDDATA"});
  EXPECT_EQ(ran.exit_code, 0) << ran.output;
  EXPECT_EQ(board_.Read("C:\\VENDDATA"), text);

  // The deflate stream damaged in its middle: the bytes do not inflate, or not to the CRC.
  std::string bytes = board_.Read("C:\\DEFLATED.ZIP");
  // The local header is 30 bytes, the name VENDDATA 8, and the extra field's length is the
  // little-endian pair at offsets 28 and 29. With 28 extra bytes, for example, the data starts at
  // 66. The casts keep a byte above 0x7F from turning negative.
  const std::size_t data = 30 + 8 + (static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8);
  // XOR with a nonzero value is sure to change each of the 20 bytes, while the headers and the
  // recorded CRC stay intact.
  for (std::size_t at = data + 40; at < data + 60; ++at) bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
  board_.Write("C:\\DEFLATED.ZIP", bytes);
  board_.Write("C:\\VENDDATA", "old");
  ran = Run("PKUNZIP", {"-o", "DEFLATED", "VENDDATA"});
  // 4 is the code for a member that is there but cannot be unpacked; a missing member gives 3.
  EXPECT_EQ(ran.exit_code, 4) << ran.output;
  // Even with -o the old file may be replaced only after the new bytes have been checked.
  EXPECT_EQ(board_.Read("C:\\VENDDATA"), "old");
  EXPECT_EQ(Files(), (std::vector<std::string>{"C/BZIP2.ZIP", "C/DEFLATED.ZIP", "C/VENDDATA"}));
}

TEST_F(Archivers, PkunzipReadsZip64Archives) {
  const fs::path source = board_.root() / "src";
  fs::create_directories(source);
  std::ofstream(source / "FILE_ID.DIZ") << "first";
  std::ofstream(source / "OTHER.TXT") << "second, its offset in the ZIP64 field";
  const std::string zip = (board_.Host("C:\\BIG.ZIP")).string();
  // -fz makes zip write ZIP64 fields although the files are tiny. OTHER.TXT goes second so that
  // its offset is not 0 and a reader that ignores the field would miss it.
  ASSERT_EQ(host::RunTool({"zip", "-q", "-fz", zip, "FILE_ID.DIZ", "OTHER.TXT"}, -1, source).exit_code, 0);
  EXPECT_EQ(Run("PKUNZIP", {"BIG.ZIP", "OTHER.TXT"}).exit_code, 0);
  EXPECT_EQ(board_.Read("C:\\OTHER.TXT"), "second, its offset in the ZIP64 field");
}

// Archives as Info-ZIP zip writes them in its several ways, and as real packages hold them.
TEST_F(Archivers, PkunzipReadsEveryArchiveUnzipReads) {
  const fs::path source = board_.root() / "src";
  fs::create_directories(source);
  std::ofstream(source / "VENDDATA.") << "the record";
  std::ofstream(source / "FILE_ID.DIZ") << "Description line\r\n";
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  // To a pipe, zip cannot go back to fill in the sizes: each member ends in a data descriptor.
  // The archive is small enough to wait in the pipe until zip ends.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  // The pipe is read only after zip has ended, so the whole archive must fit in the pipe's buffer;
  // a larger one would leave zip waiting for ever.
  const int zipped = host::RunTool({"zip", "-q", "-X", "-", "VENDDATA.", "FILE_ID.DIZ"}, pipe_ends[1], source).exit_code;
  ::close(pipe_ends[1]);
  std::string streamed;
  char buffer[4096];
  // Reading ends at 0, which comes only because our own write end was closed just before; left
  // open, it would make the last read wait without end.
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) streamed.append(buffer, static_cast<std::size_t>(got));
  ::close(pipe_ends[0]);
  ASSERT_EQ(zipped, 0);
  // Offset 6 holds the low byte of the first member's flags, and bit 3 says that a data descriptor
  // follows. The check makes sure that the case really tests what it names.
  ASSERT_EQ(streamed[6] & 8, 8);
  // With -z zip reads the archive comment from its standard input, which is the last argument
  // here.
  const platform::testing::Finished commented = platform::testing::RunProcess(
      "/usr/bin/zip", {"-q", "-X", "-z", "commented.zip", "VENDDATA.", "FILE_ID.DIZ"}, env, source,
      "An archive comment\n");
  ASSERT_EQ(commented.exit_code, 0) << commented.err;
  // -0 stores the members. This archive is also the base for the cases with bytes in front and
  // with a short size field.
  const platform::testing::Finished plain = platform::testing::RunProcess(
      "/usr/bin/zip", {"-q", "-X", "-0", "plain.zip", "VENDDATA.", "FILE_ID.DIZ"}, env, source);
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const std::string zip = platform::testing::ReadHost(source / "plain.zip");
  // Bytes in front leave the archive's recorded offsets too small by their length, here 24. The
  // short size field states 42 bytes for a directory that is longer.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"data descriptors", streamed},
      {"a comment", platform::testing::ReadHost(source / "commented.zip")},
      {"bytes in front", "a self-extractor's code\x1A" + zip},
      {"a short size field", platform::testing::StatingCentralSize(zip, 42)},
  };
  const int devnull = ::open("/dev/null", O_WRONLY);
  for (const auto& c : cases) {
    board_.Write("C:\\PACK.ZIP", c.bytes);
    const int tested = host::RunTool({"unzip", "-t", board_.Host("C:\\PACK.ZIP").string()}, devnull).exit_code;
    // unzip's codes up to 2 cover warnings and format errors it could work past, so each archive
    // counts as one that unzip reads.
    EXPECT_TRUE(tested >= 0 && tested <= 2) << c.what << ": unzip -t gave " << tested;
    // Both members are asked for in one run, and both must be written.
    const Ran ran = Run("PKUNZIP", {"-o", "PACK.ZIP", "VENDDATA", "FILE_ID.DIZ"});
    EXPECT_EQ(ran.exit_code, 0) << c.what << ": " << ran.output;
    EXPECT_EQ(board_.Read("C:\\VENDDATA"), "the record") << c.what;
    EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), "Description line\r\n") << c.what;
    // Removed so that the next archive cannot pass on the files this one left.
    fs::remove(board_.Host("C:\\VENDDATA"));
    fs::remove(board_.Host("C:\\FILE_ID.DIZ"));
  }
  ::close(devnull);
}

// A real package's archive: its one member "VENDDATA." imploded, the directory's size stated as 42
// for the 55 bytes of its entry. Unzip explodes the member, and a request for VENDDATA finds it.
TEST_F(Archivers, PkunzipHandsImplodedMembersToUnzip) {
  const std::string record = "VENDINFO record bytes\r\n\x1A\0\x01";
  // A central directory entry is 46 bytes plus its name: 46 + 9 = 55 for this member, more than
  // the 42 stated. A reader that trusted the size would cut the entry short.
  board_.Write("C:\\PACK.ZIP", platform::testing::StatingCentralSize(Zip({platform::testing::Imploded("VENDDATA.", record)}), 42));
  const Ran ran = Run("PKUNZIP", {"-o", "PACK.ZIP", "VENDDATA"});
  EXPECT_EQ(ran.exit_code, 0) << ran.output;
  EXPECT_EQ(board_.Read("C:\\VENDDATA"), record);
  EXPECT_EQ(Files(), (std::vector<std::string>{"C/PACK.ZIP", "C/VENDDATA"}));
}

TEST_F(Archivers, PkunzipChecksWhatUnzipWrote) {
  // A wrong CRC in the local header alone: unzip ends with 2, the bytes check against the
  // central directory, and the member is written.
  ZipMember quirk("VENDDATA", "right bytes");
  // The central directory keeps the right CRC, so the two records of this member disagree.
  quirk.local_crc = 0x12345678;
  // Bytes that do not match either CRC are never written, and an old file stays.
  ZipMember damaged("FILE_ID.DIZ", "wrong bytes");
  // Here both records agree with each other and neither agrees with the data.
  damaged.local_crc = damaged.central_crc = 0x12345678;
  board_.Write("C:\\PACK.ZIP", Zip({quirk, damaged}));
  board_.Write("C:\\FILE_ID.DIZ", "old");
  const int devnull = ::open("/dev/null", O_WRONLY);
  // Checks the premise first: unzip does end with 2 on this member, so the run below proves that
  // the exit code alone does not decide.
  EXPECT_EQ(host::RunTool({"unzip", "-p", board_.Host("C:\\PACK.ZIP").string(), "VENDDATA"}, devnull).exit_code, 2);
  ::close(devnull);

  Ran ran = Run("PKUNZIP", {"-o", "PACK.ZIP", "VENDDATA"});
  EXPECT_EQ(ran.exit_code, 0) << ran.output;
  EXPECT_EQ(board_.Read("C:\\VENDDATA"), "right bytes");
  ran = Run("PKUNZIP", {"-o", "PACK.ZIP", "FILE_ID.DIZ"});
  EXPECT_EQ(ran.exit_code, 4) << ran.output;
  EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), "old");
  // The rejected bytes must not be left behind under a temporary name either.
  EXPECT_EQ(Files(), (std::vector<std::string>{"C/FILE_ID.DIZ", "C/PACK.ZIP", "C/VENDDATA"}));
}

TEST_F(Archivers, PkunzipMatchesByDosRules) {
  // Three names that could be mistaken for the request. The one inside DOCS does not count, the
  // other two are equal under DOS rules, and the later one wins.
  board_.Write("C:\\PACK.ZIP", Zip({ZipMember("DOCS/FILE_ID.DIZ", "in a directory"), ZipMember("file_id.diz", "first"),
                                          ZipMember("FILE_ID.DIZ", "last")}));
  EXPECT_EQ(Run("PKUNZIP", {"PACK.ZIP", "file_id.diz"}).exit_code, 0);
  EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), "last");

  board_.Write("C:\\ONLY.ZIP", Zip({ZipMember("DOCS/FILE_ID.DIZ", "in a directory")}));
  // With the directory entry as the sole candidate nothing matches, so the result is 3 and a
  // message on standard output.
  const Ran ran = Run("PKUNZIP", {"ONLY.ZIP", "FILE_ID.DIZ"});
  EXPECT_EQ(ran.exit_code, 3);
  EXPECT_EQ(ran.output, "PKUNZIP: FILE_ID.DIZ is not in the archive\n");
}

TEST_F(Archivers, PkunzipNeverPromptsForAPassword) {
  // Traditional ZIP encryption puts a 12-byte header before the data; these 12 bytes stand in its
  // place.
  ZipMember secret("FILE_ID.DIZ", std::string(12, '\x55') + "garbled");
  // Bit 0 of the flags marks the member as encrypted.
  secret.flags = 1;
  board_.Write("C:\\PACK.ZIP", Zip({secret}));
  const Ran ran = Run("PKUNZIP", {"-o", "PACK.ZIP", "FILE_ID.DIZ"});
  // The run must end by itself with 4; a password prompt would leave it waiting for input.
  EXPECT_EQ(ran.exit_code, 4);
  EXPECT_EQ(Files(), std::vector<std::string>{"C/PACK.ZIP"});
}

TEST_F(Archivers, PkunzipWritesOnlyRegularFilesWhereAsked) {
  board_.Write("C:\\PACK.ZIP", Zip({ZipMember("FILE_ID.DIZ", "new"), ZipMember("READ.ME", "r")}));
  board_.Write("C:\\ELSEWHERE\\KEEP.TXT", "keep");
  // The output name is already a link to another file. Writing through it would change KEEP.TXT,
  // so the link itself has to give way to a new regular file.
  ASSERT_EQ(::symlink(board_.Host("C:\\ELSEWHERE\\KEEP.TXT").c_str(), board_.Host("C:\\FILE_ID.DIZ").c_str()), 0);
  EXPECT_EQ(Run("PKUNZIP", {"-o", "PACK.ZIP", "FILE_ID.DIZ"}).exit_code, 0);
  EXPECT_EQ(board_.Read("C:\\ELSEWHERE\\KEEP.TXT"), "keep");
  struct stat st {};
  ASSERT_EQ(::lstat(board_.Host("C:\\FILE_ID.DIZ").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));

  board_.Write("C:\\READ.ME", "read-only");
  ::chmod(board_.Host("C:\\READ.ME").c_str(), 0444);
  EXPECT_EQ(Run("PKUNZIP", {"-o", "PACK.ZIP", "READ.ME"}).exit_code, 5);
  EXPECT_EQ(board_.Read("C:\\READ.ME"), "read-only");

  board_.MakeDir("C:\\SUB");
  // The archive is in the root and the current directory is C:\SUB; the member goes to the current
  // directory, not beside the archive.
  EXPECT_EQ(Run("PKUNZIP", {"-o", "C:\\PACK.ZIP", "READ.ME"}, "C:\\SUB").exit_code, 0);
  EXPECT_EQ(board_.Read("C:\\SUB\\READ.ME"), "r");
}

TEST_F(Archivers, PkunzipRefusesNamesThatAreNoFileHere) {
  board_.Write("C:\\PACK.ZIP", Zip({ZipMember("FILE_ID.DIZ", "x")}));
  // In turn: a parent directory, a drive, a subdirectory, a wildcard, a device, a device name with
  // an extension, and a base name of 11 characters where DOS allows 8. Each counts as a usage
  // error, code 1, before the archive's contents matter.
  for (const char* name : {"..\\FILE_ID.DIZ", "C:\\FILE_ID.DIZ", "SUB/FILE_ID.DIZ", "*.DIZ", "NUL", "CON.DIZ",
                           "LONGER_NAME.DIZ"})
    EXPECT_EQ(Run("PKUNZIP", {"PACK.ZIP", name}).exit_code, 1) << name;
  // An unknown flag, a missing member name and an empty argument list give the same code 1.
  EXPECT_EQ(Run("PKUNZIP", {"-d", "PACK.ZIP", "FILE_ID.DIZ"}).exit_code, 1);
  EXPECT_EQ(Run("PKUNZIP", {"PACK.ZIP"}).exit_code, 1);
  EXPECT_EQ(Run("PKUNZIP", {}).exit_code, 1);
  EXPECT_EQ(Files(), std::vector<std::string>{"C/PACK.ZIP"});
}

TEST_F(Archivers, PkunzipOnArchivesThatAreNot) {
  // Text that is no archive, a missing file and a directory named like an archive share code 2,
  // apart from 3 for a missing member and 4 for an unreadable one.
  board_.Write("C:\\BAD.ZIP", "this is no archive");
  EXPECT_EQ(Run("PKUNZIP", {"BAD.ZIP", "FILE_ID.DIZ"}).exit_code, 2);
  EXPECT_EQ(Run("PKUNZIP", {"MISSING.ZIP", "FILE_ID.DIZ"}).exit_code, 2);
  board_.MakeDir("C:\\DIR.ZIP");
  EXPECT_EQ(Run("PKUNZIP", {"DIR.ZIP", "FILE_ID.DIZ"}).exit_code, 2);
}

TEST_F(Archivers, PkxarcAndPkunpakExtractArcMembers) {
  board_.Write("C:\\FILES\\PACK.ARC", Arc({{"readme.txt", "read me"}, {"file_id.diz", "An ARC description\r\n"}}));
  Ran ran = Run("PKXARC", {"C:\\FILES\\PACK.ARC", "FILE_ID.DIZ"});
  EXPECT_EQ(ran.exit_code, 0) << ran.output;
  EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), "An ARC description\r\n");

  // The bytes after the archive's end marker must be ignored and not read as another member.
  board_.Write("C:\\FILES\\PACK.PAK", Arc({{"FILE_ID.DIZ", "A PAK description"}}) + "PAK records after the end");
  // PACK.ARC and PACK.PAK now lie side by side, and the name has no extension: PKUNPAK must choose
  // the PAK. The earlier FILE_ID.DIZ is still there, so -r also has to replace it.
  ran = Run("PKUNPAK", {"-r", "C:\\FILES\\PACK", "FILE_ID.DIZ"});
  EXPECT_EQ(ran.exit_code, 0) << ran.output;
  EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), "A PAK description");
  EXPECT_EQ(Files(), (std::vector<std::string>{"C/FILES/PACK.ARC", "C/FILES/PACK.PAK", "C/FILE_ID.DIZ"}));
}

TEST_F(Archivers, ArcMembersThatCannotBeRead) {
  // Two members with methods that are not unpacked, and one whose data does not match its stated
  // CRC. Each gives 4 and writes nothing.
  board_.Write("C:\\PACK.PAK", Arc({ArcMember("CRUSHED.TXT", "xxxx").Method(10),
                                    ArcMember("DISTILL.TXT", "xxxx").Method(11),
                                    ArcMember("BADCRC.TXT", "data").Crc(0x1234)}));
  for (const char* name : {"CRUSHED.TXT", "DISTILL.TXT", "BADCRC.TXT"})
    EXPECT_EQ(Run("PKUNPAK", {"PACK.PAK", name}).exit_code, 4) << name;
  EXPECT_EQ(Run("PKUNPAK", {"PACK.PAK", "NONE.TXT"}).exit_code, 3);
  EXPECT_EQ(Files(), std::vector<std::string>{"C/PACK.PAK"});
}

// Lists the member names in the order of the central directory, so the tests can check order as
// well as spelling.
std::vector<std::string> ZipNames(const fs::path& zip) {
  std::string error;
  const host::FileSource source(zip, error);
  std::vector<std::string> names;
  for (const auto& m : platform::archive::ReadZipDirectory(source).members) names.push_back(m.name);
  return names;
}

std::string Unzipped(const fs::path& zip, const std::string& member, const fs::path& scratch) {
  const fs::path out = scratch / "unzipped";
  // Truncated on opening, so a longer text from an earlier call cannot leave its tail behind.
  const int fd = ::open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  host::RunTool({"unzip", "-p", zip.string(), member}, fd);
  ::close(fd);
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(Archivers, PkzipStoresFilesUnderTheirDosNames) {
  board_.Write("C:\\LISTS\\allfiles.txt", "all files\r\n");
  board_.Write("C:\\LISTS\\A&B.TXT", "a and b\r\n");
  board_.Write("C:\\LISTS\\NEW.LST", "new\r\n");
  // The names hold characters that a shell would interpret, such as $( ) and &; they must arrive
  // as plain file names.
  const Ran ran = Run("PKZIP", {"C:\\OUT\\$(X)", "C:\\LISTS\\ALLFILES.TXT", "C:\\LISTS\\A&B.TXT"}, "C:\\");
  EXPECT_EQ(ran.exit_code, 3) << ran.output;  // C:\OUT does not exist
  board_.MakeDir("C:\\OUT");
  // The second file is given relative to C:\, and the archive without an extension, which becomes
  // .ZIP.
  const Ran made = Run("PKZIP", {"C:\\OUT\\$(X)", "C:\\LISTS\\ALLFILES.TXT", "LISTS\\A&B.TXT"});
  EXPECT_EQ(made.exit_code, 0) << made.output;
  const fs::path zip = board_.Host("C:\\OUT\\$(X).ZIP");
  // The host's allfiles.txt is stored in upper case, and neither name keeps its LISTS directory.
  EXPECT_EQ(ZipNames(zip), (std::vector<std::string>{"ALLFILES.TXT", "A&B.TXT"}));
  EXPECT_EQ(Unzipped(zip, "ALLFILES.TXT", board_.root()), "all files\r\n");
}

TEST_F(Archivers, PkzipTakesWildcardsAndAddsToAnArchive) {
  board_.Write("C:\\LISTS\\ONE.TXT", "1");
  board_.Write("C:\\LISTS\\TWO.TXT", "2");
  board_.Write("C:\\LISTS\\THREE.LST", "3");
  EXPECT_EQ(Run("PKZIP", {"C:\\ALL.ZIP", "C:\\LISTS\\THREE.LST"}).exit_code, 0);
  EXPECT_EQ(Run("PKZIP", {"-a", "C:\\ALL.ZIP", "C:\\LISTS\\*.TXT"}).exit_code, 0);
  // -a keeps the member that was there and adds the new ones after it. THREE.LST is not matched by
  // *.TXT and so appears once.
  EXPECT_EQ(ZipNames(board_.Host("C:\\ALL.ZIP")), (std::vector<std::string>{"THREE.LST", "ONE.TXT", "TWO.TXT"}));
}

TEST_F(Archivers, PkzipWritesNothingWhenAFileIsMissing) {
  board_.Write("C:\\LISTS\\ONE.TXT", "1");
  board_.Write("C:\\OTHER\\ONE.TXT", "another 1");
  // One missing file spoils the whole run: ONE.TXT exists, yet no archive may be made from it
  // alone.
  EXPECT_EQ(Run("PKZIP", {"C:\\ALL.ZIP", "C:\\LISTS\\ONE.TXT", "C:\\LISTS\\MISSING.TXT"}).exit_code, 2);
  // A wildcard without a match and, below, a directory given as a file count as missing files too,
  // with code 2.
  EXPECT_EQ(Run("PKZIP", {"C:\\ALL.ZIP", "C:\\LISTS\\*.DOC"}).exit_code, 2);
  EXPECT_EQ(Run("PKZIP", {"C:\\ALL.ZIP", "C:\\LISTS"}).exit_code, 2);
  // Directories are not stored, so both files would become ONE.TXT in the archive. The clash is
  // refused with 1, like the missing file list and the unknown flag below.
  EXPECT_EQ(Run("PKZIP", {"C:\\ALL.ZIP", "C:\\LISTS\\ONE.TXT", "C:\\OTHER\\ONE.TXT"}).exit_code, 1);
  EXPECT_EQ(Run("PKZIP", {"C:\\ALL.ZIP"}).exit_code, 1);
  EXPECT_EQ(Run("PKZIP", {"-m", "C:\\ALL.ZIP", "C:\\LISTS\\ONE.TXT"}).exit_code, 1);
  // Checked once at the end for all six runs: none may leave an archive, not even an empty one.
  EXPECT_FALSE(board_.Exists("C:\\ALL.ZIP"));
}

}  // namespace
}  // namespace standins

namespace standins {
namespace {

// A stand-in killed with its caller leaves its private directory behind; the next one made with
// the same stem removes those of ended processes and keeps those of running ones.
TEST(StandinTempDirectory, TheNextOneRemovesThoseOfEndedProcesses) {
  platform::testing::TempDir tmp;
  // Copied into a string, because setenv may invalidate the pointer that getenv returned. An empty
  // value stands for unset.
  const std::string old_tmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  // A child that exits at once supplies the number of a process that has surely ended. It must be
  // waited for, since an unreaped child still holds its number.
  const pid_t ended = ::fork();
  // _exit skips the exit handlers and stream buffers inherited from the test process.
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  int status = 0;
  ::waitpid(ended, &status, 0);
  // The name is the stem, the process number and a suffix. The three folders differ in one part
  // each: an ended process, a running one (our parent), and an ended one under another stem.
  const fs::path stale = tmp.path() / ("PKZIP-" + std::to_string(ended) + "-abcdef");
  const fs::path running = tmp.path() / ("PKZIP-" + std::to_string(::getppid()) + "-abcdef");
  const fs::path other = tmp.path() / ("PKUNZIP-" + std::to_string(ended) + "-abcdef");
  // Each gets a subfolder, so removing the stale one has to work on a directory that is not empty.
  for (const fs::path& d : {stale, running, other}) fs::create_directories(d / "inside");
  {
    // Making the directory is what triggers the clean-up. The block ends its life before TMPDIR is
    // put back.
    host::TempDirectory fresh("PKZIP");
    ASSERT_TRUE(fresh.ok());
    // rfind with position 0 matches at the start only, so this is a test for the prefix.
    EXPECT_EQ(fresh.path().filename().string().rfind("PKZIP-" + std::to_string(::getpid()) + "-", 0), 0u);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
  }
  // Later tests must not inherit the path of a folder that is removed when tmp goes out of scope.
  if (old_tmpdir.empty()) ::unsetenv("TMPDIR"); else ::setenv("TMPDIR", old_tmpdir.c_str(), 1);
}

TEST(DosNames, FileNamesAskedFor) {
  // Accepted names come back in upper case, with one trailing dot dropped. Refused are a base over
  // 8 characters (LONGNAME1 has 9), an extension over 3, an empty base, wildcards, paths, drives,
  // spaces and a second dot.
  const struct {
    const char* asked;
    std::optional<std::string> dos;
  } cases[] = {
      {"FILE_ID.DIZ", "FILE_ID.DIZ"}, {"file_id.diz", "FILE_ID.DIZ"}, {"VENDDATA", "VENDDATA"},
      {"VENDDATA.", "VENDDATA"},       {"A&B.TXT", "A&B.TXT"},         {"$(X).ZIP", "$(X).ZIP"},
      {"LONGNAME1.TXT", std::nullopt}, {"A.TEXT", std::nullopt},       {".DIZ", std::nullopt},
      {"", std::nullopt},              {"*.DIZ", std::nullopt},        {"A?.DIZ", std::nullopt},
      {"..\\X.DIZ", std::nullopt},     {"DIR/X.DIZ", std::nullopt},    {"C:X.DIZ", std::nullopt},
      {"A B.DIZ", std::nullopt},       {"A.B.C", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(host::DosFileName(c.asked), c.dos) << c.asked;
}

TEST(DosNames, StoredNames) {
  // The first argument is the name in the archive, the second the DOS name wanted. Case and a
  // single trailing dot are overlooked.
  EXPECT_TRUE(host::StoredNameIs("VENDDATA.", "VENDDATA"));
  EXPECT_TRUE(host::StoredNameIs("venddata", "VENDDATA"));
  EXPECT_TRUE(host::StoredNameIs("File_Id.Diz", "FILE_ID.DIZ"));
  // Two trailing dots are one too many. A directory in front, with either slash, also makes it a
  // different name and is not stripped off.
  EXPECT_FALSE(host::StoredNameIs("VENDDATA..", "VENDDATA"));
  EXPECT_FALSE(host::StoredNameIs("DATA/VENDDATA", "VENDDATA"));
  EXPECT_FALSE(host::StoredNameIs("DATA\\VENDDATA", "VENDDATA"));
  EXPECT_FALSE(host::StoredNameIs("VENDDATA.BAK", "VENDDATA"));
}

}  // namespace
}  // namespace standins
