/*
 * Checks the name, attribute and time rules of names.h with tables of inputs and expected results,
 * then the errno mapping, error texts and drive map parsing that dos.h brings in. The name tests
 * chain the functions as a directory search does: a host name goes through ToShortName, and its
 * result is then displayed or matched against a template. Expected times are built by Local in the
 * same time zone that PackTime uses.
 */
#include "platform/dos/names.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace platform::dos {
namespace {

using namespace std::string_literals;

TEST(ShortNames, WhatDosCouldNameIsVisible) {
  struct Case {
    const char* host;
    const char* display;  // nullptr: not an 8.3 name
  };
  // Bytes from 0x80 up pass through unchanged, since only ASCII letters are folded. The refused
  // rows cover parts that are too long, a second dot, an empty part on either side of the dot, and
  // characters DOS does not take.
  const Case cases[] = {
      {"fms.dir", "FMS.DIR"},   {"README", "README"},     {"12345678.123", "12345678.123"},
      {"a.b", "A.B"},           {"Mixed.Zip", "MIXED.ZIP"}, {"\x80\xe9.txt", "\x80\xe9.TXT"},
      {"$$temp$$.~1", "$$TEMP$$.~1"},
      {"123456789.txt", nullptr}, {"name.text", nullptr},   {"a.b.c", nullptr},
      {".profile", nullptr},      {"trail.", nullptr},      {"with space", nullptr},
      {"plus+.txt", nullptr},     {"semi;.txt", nullptr},   {"q?.txt", nullptr},
      {"br[1].txt", nullptr},     {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto name = ToShortName(c.host);
    if (c.display == nullptr) {
      EXPECT_FALSE(name) << c.host;
    } else {
      // Has to be an ASSERT, because the next line dereferences the optional.
      ASSERT_TRUE(name) << c.host;
      EXPECT_EQ(DisplayName(*name), c.display) << c.host;
    }
  }
}

TEST(ShortNames, WildcardsMatchAsDosMatchedThem) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Blank padding explains the less obvious rows. "FMS.DI?" matches "FMS.DI" because the question
  // mark meets a blank, but "FMS.D?R" does not match "FMS.DR", where R meets the blank in the
  // third place. "*" leaves the extension blank and so misses "FMS.DIR". Parts that are too long
  // are cut, so the ninth question mark of the last row has no effect.
  const Case cases[] = {
      {"*.*", "FMS.DIR", true},       {"*.*", "README", true},        {"*", "README", true},
      {"*", "FMS.DIR", false},        {"*.", "README", true},         {"*.", "FMS.DIR", false},
      {"*.DIR", "fms.dir", true},     {"*.DIR", "FMS.DIZ", false},    {"F*.*", "FMS.DIR", true},
      {"F*.*", "XFMS.DIR", false},    {"F*X.*", "FOO.DIR", true},     // `*` fills the rest of the part
      {"???.DIR", "FMS.DIR", true},   {"???.DIR", "FM.DIR", true},    {"???.DIR", "FMSX.DIR", false},
      {"?.*", "A.ZIP", true},         {"?.*", "AB.ZIP", false},       {"FMS.???", "FMS", true},
      {"FMS.D?R", "FMS.DIR", true},   {"FMS.D?R", "FMS.DR", false},   {"FMS.DI?", "FMS.DI", true},
      {"fms.dir", "FMS.DIR", true},   {"LONGFILENAME.TXT", "LONGFILE.TXT", true},
      {"A.TEXT", "A.TEX", true},      {"*.Z*", "X.ZIP", true},        {"*.Z*", "X.ARC", false},
      {"?????????.???", "ABCDEFGH.XYZ", true},
  };
  for (const Case& c : cases) {
    const auto name = ToShortName(c.name);
    ASSERT_TRUE(name) << c.name;
    EXPECT_EQ(TemplateMatches(SearchTemplate(c.pattern), *name), c.matches) << c.pattern << " vs " << c.name;
  }
  // The dot entries are made directly, since ToShortName refuses them. "*.*" is eleven question
  // marks and so takes them in, while "." and ".." match only the entry that is equal in every
  // byte.
  EXPECT_TRUE(TemplateMatches(SearchTemplate("*.*"), DotEntry(false)));
  EXPECT_TRUE(TemplateMatches(SearchTemplate("*.*"), DotEntry(true)));
  EXPECT_TRUE(TemplateMatches(SearchTemplate(".."), DotEntry(true)));
  EXPECT_FALSE(TemplateMatches(SearchTemplate("."), DotEntry(true)));
  EXPECT_FALSE(TemplateMatches(SearchTemplate("A*"), DotEntry(false)));
}

TEST(ShortNames, DevicesWhateverTheirExtension) {
  EXPECT_EQ(DeviceOf("NUL"), Device::kNul);
  EXPECT_EQ(DeviceOf("nul.txt"), Device::kNul);
  EXPECT_EQ(DeviceOf("CON"), Device::kOther);
  EXPECT_EQ(DeviceOf("com1.x"), Device::kOther);
  EXPECT_EQ(DeviceOf("LPT3"), Device::kOther);
  // The numbered devices end at COM4 and LPT3, and a name that merely begins like a device is an
  // ordinary file.
  EXPECT_EQ(DeviceOf("COM5"), Device::kNone);
  EXPECT_EQ(DeviceOf("NULL"), Device::kNone);
  EXPECT_EQ(DeviceOf("CONFIG.SYS"), Device::kNone);
}

TEST(DosAttrib, TheCommonFormsAreRead) {
  struct Case {
    std::string value;
    int expected;  // -1: not understood
  };
  // The s suffix keeps the zero bytes inside the values. The refused rows are a version outside 1
  // to 5, a binary value too short for its header, a prefix without digits, and texts in neither
  // form.
  const Case cases[] = {
      {"0x20", 0x20},
      {"0x22", 0x22},
      {"0X6", 0x06},
      {"0x21", 0x20},  // read-only comes from the mode, never from here
      {"0x32\0"s, 0x22},
      // Text and binary form together, as current writers store it.
      {"0x22\0\0\0\x03\0\x03\0\0\0\x11\0\0\0\x22\0\0\0"s, 0x22},
      // The binary form behind an empty text: version 3, flags, attribute.
      {"\0\0\x03\0\x03\0\0\0\x11\0\0\0\x06\0\0\0"s, 0x06},
      // Version 1 has the attribute first.
      {"\0\0\x01\0\x01\0\0\0\x02\0\0\0"s, 0x02},
      {"\0\0\x09\0\x09\0\0\0\x11\0\0\0\x06\0\0\0"s, -1},
      {"\0\0\x03\0"s, -1},
      {"0x", -1},
      {"hidden", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    const auto bits = ParseDosAttrib(c.value);
    if (c.expected < 0) {
      EXPECT_FALSE(bits) << c.value.size();
    } else {
      ASSERT_TRUE(bits) << c.value;
      EXPECT_EQ(*bits, c.expected) << c.value;
    }
  }
  EXPECT_EQ(FormatDosAttrib(0x22), "0x22");
  // The trip through text is not exact for every value: 0x27 is written in full, but reading it
  // back drops the lowest bit.
  EXPECT_EQ(ParseDosAttrib(FormatDosAttrib(0x27)), 0x26);
}

// Builds a host time from local calendar fields, with the month counted from 1. The -1 lets mktime
// work out summer time, so that PackTime finds the same hour again.
std::time_t Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(PackedTimes, LocalTimePackedWithEvenSecondsAndClamped) {
  PackedDateTime p = PackTime(Local(1994, 1, 3, 14, 5, 33));
  // The year is stored as its distance from 1980, so 1994 is 14.
  EXPECT_EQ(p.date, (14 << 9) | (1 << 5) | 3);
  EXPECT_EQ(p.time, (14 << 11) | (5 << 5) | 16);  // 33 seconds keep as 32

  // One second before the earliest DOS time: the result is the start of 1980 itself, not a wrapped
  // year.
  p = PackTime(Local(1979, 12, 31, 23, 59, 59));
  EXPECT_EQ(p.date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(p.time, 0);
  // Time 0 falls in 1969 or 1970 depending on the time zone, and both are clamped alike.
  p = PackTime(0);
  EXPECT_EQ(p.date, (1 << 5) | 1);

  // The latest time has 29 in its seconds field, which stands for 58.
  p = PackTime(Local(2110, 1, 1, 0, 0, 0));
  EXPECT_EQ(p.date, (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(p.time, (23 << 11) | (59 << 5) | 29);

  // The second is even, so nothing is lost in packing and the round trip can be compared exactly.
  const std::time_t t = Local(2023, 1, 31, 23, 59, 58);
  EXPECT_EQ(UnpackTime(PackTime(t)), t);
  EXPECT_EQ(UnpackTime(PackedDateTime{0, 0}), Local(1980, 1, 1, 0, 0, 0));  // month and day 0 read as 1
}

TEST(Errno, OneTable) {
  struct Case {
    int errno_value;
    IoOp op;
    Error expected;
  };
  // EIO is the value whose result depends on the operation: 30 for a read, 29 for a write and 31
  // otherwise. The last row checks that errno 0 stays 0, which is no error.
  const Case cases[] = {
      {ENOENT, IoOp::kOther, 2},       {ENOTDIR, IoOp::kOther, 3},  {ENAMETOOLONG, IoOp::kOther, 3},
      {EMFILE, IoOp::kOther, 4},       {ENFILE, IoOp::kOther, 4},   {EACCES, IoOp::kOther, 5},
      {EPERM, IoOp::kOther, 5},        {EISDIR, IoOp::kOther, 5},   {EXDEV, IoOp::kOther, 17},
      {EROFS, IoOp::kWrite, 19},       {ENXIO, IoOp::kRead, 21},    {ENOMEDIUM, IoOp::kOther, 21},
      {EIO, IoOp::kRead, 30},          {EIO, IoOp::kWrite, 29},     {EIO, IoOp::kOther, 31},
      {0, IoOp::kOther, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FromErrno(c.errno_value, c.op), c.expected) << c.errno_value;
}

TEST(Errno, Texts) {
  EXPECT_EQ(ErrorText(1), "Invalid function");
  EXPECT_EQ(ErrorText(2), "File not found");
  EXPECT_EQ(ErrorText(3), "Path not found");
  EXPECT_EQ(ErrorText(4), "Too many open files");
  EXPECT_EQ(ErrorText(5), "Access denied");
  EXPECT_EQ(ErrorText(6), "Invalid handle");
  EXPECT_EQ(ErrorText(18), "No more files");
  EXPECT_EQ(ErrorText(21), "Drive not ready");
  EXPECT_EQ(ErrorText(32), "Sharing violation");
  // A code without a text gives an empty string, so a caller can tell that there is nothing to add
  // to the number.
  EXPECT_EQ(ErrorText(9999), "");
}

TEST(DriveMaps, ParsedOnTopOfTheDefaults) {
  DriveMap map = DriveMap::Parse("");
  EXPECT_EQ(map.roots.size(), 2u);
  EXPECT_EQ(map.roots['C'], "/");
  EXPECT_EQ(map.roots['Z'], "/");

  // An entry replaces the default for its own letter only, so Z keeps its root.
  map = DriveMap::Parse("C=/srv/bbs;D=/mnt/cd");
  EXPECT_EQ(map.roots['C'], "/srv/bbs");
  EXPECT_EQ(map.roots['D'], "/mnt/cd");
  EXPECT_EQ(map.roots['Z'], "/");

  // Letters are folded to upper case, a colon after the letter and a blank before it are accepted,
  // and doubled or trailing slashes go. "junk", the empty entry and the digit are passed over, and
  // "Z=" removes a default. That leaves C, E, F and G.
  map = DriveMap::Parse("e=/srv//x/;junk;;1=/no;F:=/f; G=/g;Z=");
  EXPECT_EQ(map.roots['E'], "/srv/x");
  EXPECT_EQ(map.roots['F'], "/f");
  EXPECT_EQ(map.roots['G'], "/g");
  // Missing letters are looked up with count, because operator[] would insert them and spoil the
  // size checked at the end.
  EXPECT_EQ(map.roots.count('Z'), 0u);
  EXPECT_EQ(map.roots.count('1'), 0u);
  EXPECT_EQ(map.roots.size(), 4u);
}

}  // namespace
}  // namespace platform::dos
