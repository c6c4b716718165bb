/*
 * Exercises the archive listing of DosServices on a TestBoard, writing small ZIP and ARC files
 * built by the fixtures and walking them. A listing is stateful: OpenArchive positions on the
 * first member, the Member calls describe the current one, NextArchiveMember moves on, and
 * CloseArchive ends it before the next open. A result of 0 means that a member is current, and -1
 * that the listing has ended or has nothing to list. The cases cover ordinary walks, patterns that
 * end a listing, text buffers that are too small, and headers whose sizes run past the file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dosserv/dosserv.h"
#include "platform/testing/archive_fixtures.h"
#include "platform/testing/board.h"

namespace dosserv {
namespace {

using platform::testing::TestBoard;

using platform::testing::Arc;
using platform::testing::ArcEnd;
using platform::testing::ArcMember;
using platform::testing::Zip;
using platform::testing::ZipEnd;
using platform::testing::ZipMember;

// Each test gets its own board and its own DosServices, so neither files nor an open listing carry
// over from one test to another. Within a test both are shared, so a loop over cases must close
// its archive before the next pass.
class DosservArchive : public ::testing::Test {
 protected:
  DosservArchive() : dos_(board_.machine()) {}

  // Returns the current member's name. The 120 blanks must be at least DosServices::kMaxZipName
  // characters, or the test of a cut long name would compare a name cut by this buffer instead. A
  // length of -1, the answer to a text that is too small, becomes a marker no test expects.
  std::string Name() {
    std::string text(120, ' ');
    int length = 0;
    dos_.MemberName(text, length);
    return length < 0 ? "<short text>" : text.substr(0, static_cast<std::size_t>(length));
  }

  // Opens, lists every member and closes: the names listed, and OpenArchive's result.
  std::vector<std::string> List(std::string_view archive, std::string_view pattern, int& opened) {
    std::vector<std::string> names;
    dos_.OpenArchive(archive, pattern, opened);
    int result = opened;
    // The guard keeps a walk that never ends from hanging the test: after 1000 members the result
    // is still 0, and the check below the loop fails.
    for (int guard = 0; result == 0 && guard < 1000; ++guard) {
      names.push_back(Name());
      dos_.NextArchiveMember(result);
    }
    // A listing that opened must end with exactly -1. When the open failed this compares -1 with
    // itself and passes, so the caller has to check opened.
    EXPECT_EQ(opened == 0 ? result : -1, -1) << archive;
    dos_.CloseArchive();
    return names;
  }

  // Declared before dos_, because members are constructed in declaration order and dos_ is built
  // from this board's machine.
  TestBoard board_;
  DosServices dos_;
};

TEST_F(DosservArchive, ZipMembersUntilTheCentralDirectory) {
  board_.Write("C:\\FILES.ZIP",
               Zip({ZipMember("README.TXT").Data("abc").Method(0).Unpacked(3).Crc(0x12345678),
                    ZipMember("FILE_ID.DIZ").Data(std::string(300, 'z')).Method(8).Unpacked(5000),
                    ZipMember("PROG.EXE").Method(6).Extra(std::string(9, 'e'))}));
  // No case expects -99, so a call that leaves its result unset is noticed.
  int opened = -99;
  dos_.OpenArchive("C:\\FILES.ZIP", "*.*", opened);
  ASSERT_EQ(opened, 0);
  EXPECT_EQ(Name(), "README.TXT");
  std::uint32_t unpacked = 0, packed = 0, crc = 0;
  dos_.MemberSizes(unpacked, packed);
  dos_.MemberCrc(crc);
  EXPECT_EQ(unpacked, 3u);
  EXPECT_EQ(packed, 3u);
  EXPECT_EQ(crc, 0x12345678u);
  // No date is set on the member, so these values are the fixture's own default. DOS keeps seconds
  // in steps of two, which an even value such as 42 survives.
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  dos_.MemberDate(month, day, year);
  dos_.MemberTime(hour, minute, second);
  EXPECT_EQ((std::vector<int>{month, day, year, hour, minute, second}),
            (std::vector<int>{4, 3, 1994, 14, 5, 42}));
  // The method name is eight characters wide. With ten dashes, the last two must remain, which
  // shows that nothing is written beyond the name.
  std::string method(10, '-');
  dos_.MemberMethod(method);
  EXPECT_EQ(method, " stored --");

  int result = -99;
  dos_.NextArchiveMember(result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(Name(), "FILE_ID.DIZ");
  // The sizes differ here, 300 bytes packed and 5000 unpacked, so a mix-up of the two would show.
  // The walk must advance by the 300 to reach PROG.EXE.
  dos_.MemberSizes(unpacked, packed);
  EXPECT_EQ(unpacked, 5000u);
  EXPECT_EQ(packed, 300u);
  dos_.NextArchiveMember(result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(Name(), "PROG.EXE");
  dos_.MemberMethod(method);
  EXPECT_EQ(method, "Imploded--");
  // PROG.EXE has nine bytes of extra field. They must be skipped too, or the walk would not land
  // on the directory's signature.
  dos_.NextArchiveMember(result);
  EXPECT_EQ(result, -1);  // the central directory's signature
  // Reaching the end does not clear the current member: the name is still the last one listed, and
  // a further step gives -1 again.
  EXPECT_EQ(Name(), "PROG.EXE");
  dos_.NextArchiveMember(result);
  EXPECT_EQ(result, -1);
  dos_.CloseArchive();
}

// A walk that stops short of the central directory goes on from it: every member once, in the
// directory's order after those the walk found, and still ended by one that does not match.
TEST_F(DosservArchive, AWalkStoppedShortGoesOnFromTheDirectory) {
  // README.TXT, with its data descriptor, is the member the walk can list but not step past. What
  // follows it can come only from the central directory.
  const std::string zip = Zip({{"FIRST.TXT", "first"},
                               ZipMember("README.TXT", "read me").Descriptor(),
                               {"FILE_ID.DIZ", "A description\r\n"},
                               {"LAST.EXE", "MZ"}});
  const std::vector<std::string> all = {"FIRST.TXT", "README.TXT", "FILE_ID.DIZ", "LAST.EXE"};
  // The last case cuts 22 bytes, the size of a ZIP end record without a comment. The directory's
  // entries are still in the file, but the record that locates them is gone, so the listing ends
  // after README.TXT. In the *.TXT case, FILE_ID.DIZ comes from the directory and must end the
  // listing just as a walked member would.
  const struct {
    const char* what;
    std::string bytes;
    std::string pattern;
    std::vector<std::string> listed;
  } cases[] = {
      {"a data descriptor", zip, "*.*", all},
      {"bytes in front", "MZ self-extractor\x1A" + zip, "*.*", all},
      {"bytes in front and a short directory size", "MZ\x1A" + platform::testing::StatingCentralSize(zip, 42),
       "*.*", all},
      {"a member that does not match", zip, "*.TXT", {"FIRST.TXT", "README.TXT"}},
      {"no directory behind", zip.substr(0, zip.size() - 22), "*.*", {"FIRST.TXT", "README.TXT"}},
  };
  for (const auto& c : cases) {
    board_.Write("C:\\PACK.ZIP", c.bytes);
    int opened = -99;
    EXPECT_EQ(List("C:\\PACK.ZIP", c.pattern, opened), c.listed) << c.what;
  }

  // A member from the directory: its sizes, CRC, date and method as the directory records them.
  board_.Write("C:\\PACK.ZIP", zip);
  int result = -99;
  dos_.OpenArchive("C:\\PACK.ZIP", "*.*", result);
  // Two steps lead from FIRST.TXT over README.TXT to FILE_ID.DIZ, the first member that is taken
  // from the directory.
  for (int n = 0; n < 2 && result == 0; ++n) dos_.NextArchiveMember(result);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(Name(), "FILE_ID.DIZ");
  std::uint32_t unpacked = 0, packed = 0, crc = 0;
  dos_.MemberSizes(unpacked, packed);
  dos_.MemberCrc(crc);
  int month = 0, day = 0, year = 0;
  dos_.MemberDate(month, day, year);
  std::string method(8, '-');
  dos_.MemberMethod(method);
  // The text is 13 characters plus CR and LF, so 15 bytes. It is stored, which makes the packed
  // size 15 as well.
  EXPECT_EQ((std::vector<std::uint32_t>{unpacked, packed, crc}),
            (std::vector<std::uint32_t>{15, 15, platform::testing::Crc32("A description\r\n")}));
  EXPECT_EQ((std::vector<int>{month, day, year}), (std::vector<int>{4, 3, 1994}));
  EXPECT_EQ(method, " stored ");
  dos_.CloseArchive();
}

TEST_F(DosservArchive, ArcMembersAndTheMethodOneHeader) {
  // Method 1 headers have no unpacked size: the next header must still be found.
  board_.Write("C:\\OLD.ARC", Arc({ArcMember("FIRST.TXT").Data("12345").Method(1).Crc(0x1234),
                                   ArcMember("SECOND.DOC").Data("xy").Method(8).Unpacked(77)}));
  int opened = -99;
  dos_.OpenArchive("C:\\OLD.ARC", "*.*", opened);
  ASSERT_EQ(opened, 0);
  EXPECT_EQ(Name(), "FIRST.TXT");
  std::uint32_t unpacked = 0, packed = 0, crc = 0;
  int crc16 = 0;
  dos_.MemberSizes(unpacked, packed);
  EXPECT_EQ(unpacked, 5u);  // method 1: nothing was packed
  EXPECT_EQ(packed, 5u);
  dos_.MemberCrc(crc);
  dos_.MemberCrc16(crc16);
  // ARC keeps a 16-bit CRC. Both calls must give it, the 32-bit one with a zero high half.
  EXPECT_EQ(crc, 0x1234u);
  EXPECT_EQ(crc16, 0x1234);
  int result = -99;
  dos_.NextArchiveMember(result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(Name(), "SECOND.DOC");
  dos_.MemberSizes(unpacked, packed);
  EXPECT_EQ(unpacked, 77u);
  EXPECT_EQ(packed, 2u);
  dos_.NextArchiveMember(result);
  EXPECT_EQ(result, -1);  // the end mark is too short for a header
  dos_.CloseArchive();
}

TEST_F(DosservArchive, OpenResults) {
  const std::string zip = Zip({ZipMember("A.TXT")});
  board_.Write("C:\\FILES.ZIP", zip);
  // The file exists under this name, so the lower-case case below fails for its extension and not
  // for a missing file, which would give 2.
  board_.Write("C:\\LOWER.ZIP", zip);
  board_.Write("C:\\FILES.ARC", Arc({ArcMember("A.TXT")}));
  struct Case {
    std::string archive, pattern;
    int result;
  };
  // 2 and 3 are the DOS codes for file not found and path not found. An empty archive name also
  // gives 3. -1 covers what DOS itself does not refuse: a file that is not an archive of the
  // expected kind, an empty pattern, or a first member that does not match.
  const std::vector<Case> cases = {
      {"C:\\FILES.ZIP", "*.*", 0},
      {"C:\\FILES", "*.*", 0},  // no extension: .ARC is added
      {"C:\\FILES.ARC", "*.*", 0},
      {"C:\\lower.zip", "*.*", -1},  // "zi" is not "ZI": read as ARC, which it is not
      {"C:\\FILES.ZIP", "", -1},
      {"", "*.*", 3},
      {"C:\\F?LES.ZIP", "*.*", 63},
      {"C:\\F*.ZIP", "*.*", -1},
      {"C:\\MISSING.ZIP", "*.*", 2},
      {"C:\\NODIR\\MISSING.ZIP", "*.*", 3},
      {"C:\\FILES.ZIP", "B.TXT", -1},  // the first member does not match
  };
  for (const Case& c : cases) {
    int result = -99;
    dos_.OpenArchive(c.archive, c.pattern, result);
    EXPECT_EQ(result, c.result) << c.archive << " " << c.pattern;
    // Closes after failed opens too. An archive left open would make the next case's open return
    // -1, whatever its own result.
    dos_.CloseArchive();
  }
}

TEST_F(DosservArchive, SecondOpenFailsAndFinishesTheFirstListing) {
  board_.Write("C:\\ONE.ZIP", Zip({ZipMember("A.TXT"), ZipMember("B.TXT")}));
  board_.Write("C:\\TWO.ZIP", Zip({ZipMember("C.TXT")}));
  int result = -99;
  dos_.OpenArchive("C:\\ONE.ZIP", "*.*", result);
  ASSERT_EQ(result, 0);
  dos_.OpenArchive("C:\\TWO.ZIP", "*.*", result);
  EXPECT_EQ(result, -1);
  // B.TXT is still unlisted in ONE.ZIP, yet the failed second open has ended that listing, so no
  // step can reach it.
  dos_.NextArchiveMember(result);
  EXPECT_EQ(result, -1);
  dos_.CloseArchive();
  dos_.NextArchiveMember(result);
  EXPECT_EQ(result, -1);  // nothing open
  dos_.OpenArchive("C:\\TWO.ZIP", "*.*", result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Name(), "C.TXT");
  dos_.CloseArchive();
}

// The pattern does not filter: the first member that does not match ends the listing.
TEST_F(DosservArchive, PatternEndsTheListing) {
  // The order matters: README stands between two .TXT names. "A*.T*" would match AB.TXT as well,
  // but the listing has already ended at README.
  const std::vector<ZipMember> members = {ZipMember("ABC.TXT"), ZipMember("README"),
                                          ZipMember("AB.TXT"), ZipMember("FILE_ID.DIZ")};
  board_.Write("C:\\P.ZIP", Zip(members));
  // The same name in both cases of letters: matching ignores case, while the names come back as
  // they are stored.
  board_.Write("C:\\DIZ.ZIP", Zip({ZipMember("file_id.diz"), ZipMember("FILE_ID.DIZ")}));
  struct Case {
    std::string archive, pattern;
    std::vector<std::string> listed;
  };
  const std::vector<Case> cases = {
      {"C:\\P.ZIP", "*.*", {"ABC.TXT", "README", "AB.TXT", "FILE_ID.DIZ"}},
      {"C:\\P.ZIP", "???.TXT", {"ABC.TXT"}},  // stops at README; AB.TXT would not match either
      {"C:\\P.ZIP", "abc.txt", {"ABC.TXT"}},
      {"C:\\P.ZIP", "A*.T*", {"ABC.TXT"}},
      {"C:\\P.ZIP", "FILE_ID.DIZ", {}},  // found only when it is the first member
      {"C:\\P.ZIP", "*", {}},            // "*" alone: members without an extension only
      {"C:\\DIZ.ZIP", "FILE_ID.DIZ", {"file_id.diz", "FILE_ID.DIZ"}},
      {"C:\\DIZ.ZIP", "FILE_ID.DI?", {"file_id.diz", "FILE_ID.DIZ"}},
      {"C:\\DIZ.ZIP", "FILE_ID.D", {}},
  };
  for (const Case& c : cases) {
    int opened = -99;
    EXPECT_EQ(List(c.archive, c.pattern, opened), c.listed) << c.pattern;
    // A pattern that rejects the first member already fails the open with -1, so an empty list and
    // a failed open go together.
    EXPECT_EQ(opened, c.listed.empty() ? -1 : 0) << c.pattern;
  }
  board_.Write("C:\\R.ZIP", Zip({ZipMember("README"), ZipMember("NOTES"), ZipMember("X.TXT")}));
  int opened = -99;
  EXPECT_EQ(List("C:\\R.ZIP", "*", opened), (std::vector<std::string>{"README", "NOTES"}));
  // Each ? must stand for a character: six of them match README, but NOTES has only five letters
  // and ends the listing.
  EXPECT_EQ(List("C:\\R.ZIP", "??????", opened), (std::vector<std::string>{"README"}));
}

TEST_F(DosservArchive, MethodNames) {
  struct Case {
    bool zip;
    int method;
    std::string name;
  };
  // The same number means different things in the two formats: 8 is unknown for ZIP but "Crunched"
  // for ARC. Every name is padded to eight characters, and a number without a name gives eight
  // question marks.
  const std::vector<Case> cases = {
      {true, 0, " stored "},   {true, 1, " Shrunk "},    {true, 2, "Reduced1"},
      {true, 3, "Reduced2"},   {true, 4, "Reduced3"},    {true, 5, "Reduced4"},
      {true, 6, "Imploded"},   {true, 7, "????????"},    {true, 8, "????????"},
      {false, 0, "????????"},  {false, 1, "  ----- "},   {false, 2, "  ----- "},
      {false, 3, " Packed "},  {false, 4, "Squeezed"},   {false, 5, "crunched"},
      {false, 6, "crunched"},  {false, 7, "Crunched"},   {false, 8, "Crunched"},
      {false, 9, "Squashed"},  {false, 10, "Crushed "},  {false, 11, "Distill "},
      {false, 12, "????????"}, {false, 200, "????????"},
  };
  for (const Case& c : cases) {
    const std::string path = c.zip ? "C:\\M.ZIP" : "C:\\M.ARC";
    board_.Write(path, c.zip ? Zip({ZipMember("X.TXT").Method(c.method)})
                             : Arc({ArcMember("X.TXT").Method(c.method)}));
    int result = -99;
    dos_.OpenArchive(path, "*.*", result);
    ASSERT_EQ(result, 0) << path << " " << c.method;
    // Eight characters are just enough for a name. One fewer, as in the text below, must be left
    // unchanged rather than filled with part of the name.
    std::string text = "12345678";
    dos_.MemberMethod(text);
    EXPECT_EQ(text, c.name) << path << " " << c.method;
    std::string short_text = "1234567";
    dos_.MemberMethod(short_text);
    EXPECT_EQ(short_text, "1234567");
    dos_.CloseArchive();
  }
}

TEST_F(DosservArchive, MemberNameTextRules) {
  board_.Write("C:\\N.ZIP", Zip({ZipMember("FILE_ID.DIZ")}));
  int result = -99;
  dos_.OpenArchive("C:\\N.ZIP", "*.*", result);
  ASSERT_EQ(result, 0);
  struct Case {
    std::string text, after;
    int length;
  };
  // The name has 11 characters, but a text of 11 is refused with -1 and stays as it was; 12 is the
  // smallest accepted. Only the name is written, with no zero byte or padding, so the remaining
  // dashes stay.
  for (const Case& c : std::vector<Case>{{"-----------", "-----------", -1},
                                         {"------------", "FILE_ID.DIZ-", 11},
                                         {"----------------", "FILE_ID.DIZ-----", 11}}) {
    std::string text = c.text;
    int length = 99;
    dos_.MemberName(text, length);
    EXPECT_EQ(text, c.after);
    EXPECT_EQ(length, c.length);
  }
  dos_.CloseArchive();
}

TEST_F(DosservArchive, InvalidArcHeadersEndTheListing) {
  struct Case {
    const char* what;
    ArcMember second;
  };
  // Each second header breaks one rule, and the listing must end after A.TXT. The last size tests
  // the arithmetic: added to a 32-bit offset, 0xFFFFFFF0 steps back by 16, so offset 100 would
  // become 84 and seem to lie inside the file.
  const std::vector<Case> cases = {
      {"marker", ArcMember("B.TXT").Marker(0x1B)},
      {"method 1Ah", ArcMember("B.TXT").Method(0x1A)},
      {"blank name", ArcMember(" B.TXT")},
      {"empty name", ArcMember("")},
      {"packed past the end", ArcMember("B.TXT").ClaimPacked(5)},
      {"packed size wraps", ArcMember("B.TXT").ClaimPacked(0xFFFFFFF0u)},
  };
  for (const Case& c : cases) {
    // No end mark is written, so no bytes after the second member could cover the packed size it
    // claims.
    board_.Write("C:\\BAD.ARC", Arc({ArcMember("A.TXT"), c.second}, ArcEnd::kNone));
    int opened = -99;
    EXPECT_EQ(List("C:\\BAD.ARC", "*.*", opened), (std::vector<std::string>{"A.TXT"})) << c.what;
  }
  // A name field without a zero byte gives its first 12 characters.
  board_.Write("C:\\LONG.ARC", Arc({ArcMember("ABCDEFGH.IJKL")}));
  int opened = -99;
  EXPECT_EQ(List("C:\\LONG.ARC", "*.*", opened), (std::vector<std::string>{"ABCDEFGH.IJK"}));
}

TEST_F(DosservArchive, HostileZipHeadersAreBounded) {
  // 204 characters, longer than the name buffer. To find NEXT.TXT the walk must skip the part of
  // the name it did not keep and then the two extra bytes.
  const std::string long_name = std::string(200, 'N') + ".TXT";
  board_.Write("C:\\LONG.ZIP", Zip({ZipMember(long_name).Extra("ee"), ZipMember("NEXT.TXT")}));
  int opened = -99;
  // The long name is cut at the buffer's bound, the rest skipped: the next member follows.
  EXPECT_EQ(List("C:\\LONG.ZIP", "*.*", opened),
            (std::vector<std::string>{std::string(DosServices::kMaxZipName, 'N'), "NEXT.TXT"}));
  dos_.OpenArchive("C:\\LONG.ZIP", "*.*", opened);
  std::string text(12, '-');
  int length = 0;
  dos_.MemberName(text, length);  // as much as the caller's text holds
  EXPECT_EQ(text, std::string(12, 'N'));
  EXPECT_EQ(length, 12);
  dos_.CloseArchive();

  // A header whose sizes run past the file stops the walk; the member is listed from the central
  // directory where there is one, as the directory records it.
  struct Case {
    const char* what;
    ZipMember second;
    bool central = true;
  };
  // The same oversized claim gives different lists: with a directory B.TXT is still listed from
  // there, without one the listing ends at A.TXT. Added to a 32-bit offset, 0xFFFFFFFF would step
  // back by one byte and so pass a careless bounds check.
  const std::vector<Case> cases = {
      {"packed past the end", ZipMember("B.TXT").ClaimPacked(1000)},
      {"packed size wraps", ZipMember("B.TXT").ClaimPacked(0xFFFFFFFFu)},
      {"packed past the end, no directory", ZipMember("B.TXT").ClaimPacked(1000), false},
      {"name past the end", ZipMember("B.TXT").ClaimNameLength(65535), false},
      {"extra past the end", ZipMember("B.TXT").ClaimExtraLength(60000), false},
  };
  for (const Case& c : cases) {
    board_.Write("C:\\BAD.ZIP", Zip({ZipMember("A.TXT"), c.second}, c.central ? ZipEnd::kCentralDirectory : ZipEnd::kNone));
    const std::vector<std::string> listed = c.central ? std::vector<std::string>{"A.TXT", "B.TXT"}
                                                      : std::vector<std::string>{"A.TXT"};
    EXPECT_EQ(List("C:\\BAD.ZIP", "*.*", opened), listed) << c.what;
  }
  // A header cut short, and a member of no name ("*.*" matches it).
  board_.Write("C:\\CUT.ZIP",
               Zip({ZipMember("A.TXT")}, ZipEnd::kNone) + std::string("PK\x03\x04", 4) + "xx");
  // After A.TXT only the four signature bytes and two more remain, too few for a header, so the
  // listing ends there.
  EXPECT_EQ(List("C:\\CUT.ZIP", "*.*", opened), (std::vector<std::string>{"A.TXT"}));
  board_.Write("C:\\NONAME.ZIP", Zip({ZipMember(""), ZipMember("B.TXT")}));
  // An empty name is a valid member, not an end mark: it is listed as an empty string and B.TXT
  // follows it.
  EXPECT_EQ(List("C:\\NONAME.ZIP", "*.*", opened), (std::vector<std::string>{"", "B.TXT"}));
}

}  // namespace
}  // namespace dosserv
