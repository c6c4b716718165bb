#include "platform/dos/dos.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/file.h"
#include "platform/dos/names.h"
#include "platform/testing/process.h"

namespace platform::dos {
namespace {

namespace fs = std::filesystem;

// A fresh directory holding drives C: and D: for each test.
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zorv-dos-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    tmp_ = pattern;
    fs::create_directories(tmp_ / "C");
    fs::create_directories(tmp_ / "D");
    fs::create_directories(tmp_ / "locks");
    dos_ = MakeDos(tmp_ / "C");
  }
  void TearDown() override {
    dos_.reset();
    std::error_code ec;
    fs::remove_all(tmp_, ec);
  }

  std::unique_ptr<Dos> MakeDos(const fs::path& cwd) {
    DriveMap drives = DriveMap::Parse("");
    drives.roots['C'] = tmp_ / "C";
    drives.roots['D'] = tmp_ / "D";
    return std::make_unique<Dos>(drives, cwd, tmp_ / "locks");
  }

  fs::path Host(const std::string& relative) const { return tmp_ / relative; }
  void Put(const std::string& relative, const std::string& bytes = "x") {
    const fs::path path = Host(relative);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The names a search gives, in order.
  std::vector<std::string> Names(std::string_view spec, std::uint8_t attribute = 0, Error* end = nullptr) {
    std::vector<std::string> names;
    FindRecord record;
    Error e = dos_->FindFirst(spec, attribute, record);
    while (e == kOk) {
      names.push_back(record.name());
      e = dos_->FindNext(record);
    }
    if (end) *end = e;
    return names;
  }

  fs::path tmp_;
  std::unique_ptr<Dos> dos_;
};

using List = std::vector<std::string>;

TEST_F(DosTest, CurrentDriveAndDirectoryFromTheWorkingDirectory) {
  fs::create_directories(Host("C/zorv/Dir"));
  auto dos = MakeDos(Host("C/zorv/Dir"));
  EXPECT_EQ(dos->CurrentDrive(), 2);
  std::string dir;
  ASSERT_EQ(dos->CurrentDirectory(0, dir), kOk);
  EXPECT_EQ(dir, "ZORV\\DIR");
  ASSERT_EQ(dos->CurrentDirectory(4, dir), kOk);  // D: at its root
  EXPECT_EQ(dir, "");
  EXPECT_EQ(dos->CurrentDirectory(5, dir), kInvalidDrive);

  // The longest root wins; on a tie C: comes before Z:.
  DriveMap drives = DriveMap::Parse("");
  drives.roots['C'] = tmp_;
  drives.roots['E'] = tmp_ / "C" / "zorv";
  Dos nested(drives, Host("C/zorv/Dir"), tmp_);
  EXPECT_EQ(nested.CurrentDrive(), 'E' - 'A');
  ASSERT_EQ(nested.CurrentDirectory(0, dir), kOk);
  EXPECT_EQ(dir, "DIR");
  Dos plain(DriveMap::Parse(""), "/usr/share", tmp_);
  EXPECT_EQ(plain.CurrentDrive(), 2);
  ASSERT_EQ(plain.CurrentDirectory(0, dir), kOk);
  EXPECT_EQ(dir, "USR\\SHARE");

  // Relative names start there.
  Put("C/zorv/Dir/fms.dir", "list");
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(*dos, "FMS.DIR", bytes), kOk);
  EXPECT_EQ(bytes, "list");
  ASSERT_EQ(ReadWholeFile(*dos, "..\\DIR\\.\\fms.DIR", bytes), kOk);
  EXPECT_EQ(dos->host_cwd(), Host("C/zorv/Dir"));
}

TEST_F(DosTest, NamesAreFoundWithoutRegardToCase) {
  Put("C/zorv/Dir/Fms.Dir", "a");
  fs::path host;
  ASSERT_EQ(dos_->HostPath("C:\\ZORV\\DIR\\FMS.DIR", host), kOk);
  EXPECT_EQ(host, Host("C/zorv/Dir/Fms.Dir"));
  ASSERT_EQ(dos_->HostPath("c:/zorv/dir/fms.dir", host), kOk);  // either separator
  EXPECT_EQ(host, Host("C/zorv/Dir/Fms.Dir"));
  // A new file keeps the name as given, in the directory as the host spells it.
  ASSERT_EQ(dos_->HostPath("C:\\ZORV\\DIR\\New.Txt", host), kOk);
  EXPECT_EQ(host, Host("C/zorv/Dir/New.Txt"));
  Handle h = -1;
  ASSERT_EQ(dos_->Create("C:\\ZORV\\DIR\\New.Txt", 0, h), kOk);
  ASSERT_EQ(dos_->Close(h), kOk);
  EXPECT_TRUE(fs::exists(Host("C/zorv/Dir/New.Txt")));

  // Exact first, else the first spelling in byte order.
  Put("C/same/foo.txt", "lower");
  Put("C/same/Foo.txt", "mixed");
  ASSERT_EQ(dos_->HostPath("C:\\SAME\\foo.txt", host), kOk);
  EXPECT_EQ(host.filename(), "foo.txt");
  ASSERT_EQ(dos_->HostPath("C:\\SAME\\FOO.TXT", host), kOk);
  EXPECT_EQ(host.filename(), "Foo.txt");
  Put("C/same/FOO.TXT", "upper");
  ASSERT_EQ(dos_->HostPath("C:\\SAME\\fOO.txt", host), kOk);
  EXPECT_EQ(host.filename(), "FOO.TXT");
  // Only one of them is listed: the one an open reaches.
  EXPECT_EQ(Names("C:\\SAME\\*.*"), List{"FOO.TXT"});

  // A name changed by the host shows at once.
  Put("C/same/later.txt", "new");
  ASSERT_EQ(dos_->HostPath("C:\\SAME\\LATER.TXT", host), kOk);
  EXPECT_EQ(host.filename(), "later.txt");
  fs::remove(Host("C/same/later.txt"));
  Put("C/same/Later.TXT", "renamed");
  ASSERT_EQ(dos_->HostPath("C:\\SAME\\LATER.TXT", host), kOk);
  EXPECT_EQ(host.filename(), "Later.TXT");
}

TEST_F(DosTest, WhatTheHostChangesIsSeenAtOnce) {
  // Files appear, vanish and change their spelling between lookups, many in one clock tick.
  fs::create_directories(Host("C/busy"));
  fs::path host;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "file" + std::to_string(i) + ".txt";
    Put("C/busy/" + name);
    ASSERT_EQ(dos_->HostPath("C:\\BUSY\\FILE" + std::to_string(i) + ".TXT", host), kOk);
    ASSERT_EQ(host.filename(), name);
    if (i % 3 == 0) {
      fs::rename(Host("C/busy/" + name), Host("C/busy/File" + std::to_string(i) + ".TXT"));
      ASSERT_EQ(dos_->HostPath("C:\\BUSY\\FILE" + std::to_string(i) + ".TXT", host), kOk);
      ASSERT_EQ(host.filename(), "File" + std::to_string(i) + ".TXT");
    } else if (i % 3 == 1) {
      fs::remove(Host("C/busy/" + name));
      std::uint8_t attribute = 0;
      ASSERT_EQ(dos_->GetAttributes("C:\\BUSY\\FILE" + std::to_string(i) + ".TXT", attribute), kFileNotFound);
    }
  }
  // FILE29 itself and the seven of FILE290..FILE299 still there.
  EXPECT_EQ(Names("C:\\BUSY\\FILE29?.*").size(), 8u);
}

TEST_F(DosTest, DotDotStopsAtTheRootAndFullNames) {
  std::string full;
  ASSERT_EQ(dos_->FullName("C:\\..\\..\\zorv\\.\\x\\..\\fms.dir", full), kOk);
  EXPECT_EQ(full, "C:\\ZORV\\FMS.DIR");
  ASSERT_EQ(dos_->FullName("d:", full), kOk);
  EXPECT_EQ(full, "D:\\");
  ASSERT_EQ(dos_->FullName("a/b//c", full), kOk);
  EXPECT_EQ(full, "C:\\A\\B\\C");
  EXPECT_EQ(dos_->FullName("Q:\\X", full), kInvalidDrive);
  ASSERT_EQ(dos_->FullName("C:\\README.\\...\\X.", full), kOk);  // "NAME." is "NAME"
  EXPECT_EQ(full, "C:\\README\\X");
  Put("D/top.txt", "t");
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(*dos_, "D:\\..\\..\\..\\TOP.TXT", bytes), kOk);
  EXPECT_EQ(bytes, "t");

  EXPECT_EQ(dos_->DosPathOf(Host("C/zorv/Fms.dir")), "C:\\ZORV\\FMS.DIR");
  EXPECT_EQ(dos_->DosPathOf(Host("D")), "D:\\");
  EXPECT_EQ(dos_->DosPathOf("/etc/passwd"), "Z:\\ETC\\PASSWD");

  Put("C/a/one.txt");
  EXPECT_TRUE(dos_->SameFile("C:\\A\\ONE.TXT", "c:\\a\\..\\A\\one.txt"));
  EXPECT_FALSE(dos_->SameFile("C:\\A\\ONE.TXT", "C:\\A\\TWO.TXT"));
  EXPECT_TRUE(dos_->SameFile("C:\\A\\TWO.TXT", "c:/a/two.txt"));  // neither exists: same name
}

TEST_F(DosTest, DrivesAndPathsThatAreNotThere) {
  Handle h = -1;
  EXPECT_EQ(dos_->Open("Q:\\X", kOpenRead, h), kInvalidDrive);
  fs::remove(Host("D"));
  EXPECT_EQ(dos_->Open("D:\\X", kOpenRead, h), kNotReady);
  DiskSpace space;
  EXPECT_EQ(dos_->DiskFree(4, space), kNotReady);
  EXPECT_EQ(dos_->DiskFree(17, space), kInvalidDrive);

  Put("C/file.txt");
  EXPECT_EQ(dos_->Open("C:\\NOPE.TXT", kOpenRead, h), kFileNotFound);
  EXPECT_EQ(dos_->Open("C:\\NODIR\\X.TXT", kOpenRead, h), kPathNotFound);
  EXPECT_EQ(dos_->Open("C:\\FILE.TXT\\X.TXT", kOpenRead, h), kPathNotFound);
  EXPECT_EQ(dos_->Open("", kOpenRead, h), kPathNotFound);
  EXPECT_EQ(dos_->Delete(""), kPathNotFound);
  EXPECT_EQ(dos_->Open("C:\\*.TXT", kOpenRead, h), kFileNotFound);
  EXPECT_EQ(dos_->Open("C:\\FILE.TXT", 0x03, h), kInvalidAccess);
  EXPECT_EQ(dos_->Open("C:\\", kOpenRead, h), kAccessDenied);
  // The name a DOS call takes ends at its zero byte.
  EXPECT_EQ(dos_->Open(std::string_view("C:\\FILE.TXT\0junk", 16), kOpenRead, h), kOk);
  EXPECT_EQ(dos_->Close(h), kOk);
  EXPECT_EQ(dos_->Close(h), kInvalidHandle);
}

TEST_F(DosTest, NulIsTheNullDeviceAndOtherDevicesAreRefused) {
  Handle h = -1;
  ASSERT_EQ(dos_->Open("NUL", kOpenWrite, h), kOk);
  std::size_t n = 0;
  EXPECT_EQ(dos_->Write(h, "abc", 3, n), kOk);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(dos_->Close(h), kOk);
  ASSERT_EQ(dos_->Create("C:\\nul.txt", 0, h), kOk);
  EXPECT_EQ(dos_->Close(h), kOk);
  EXPECT_FALSE(fs::exists(Host("C/nul.txt")));
  // As DOS had it, NUL is in every directory that exists, and only there.
  fs::create_directories(Host("C/zorv"));
  std::uint8_t attribute = 0xFF;
  EXPECT_EQ(dos_->GetAttributes("C:\\ZORV\\NUL", attribute), kOk);
  EXPECT_EQ(dos_->GetAttributes("C:\\NOPE\\NUL", attribute), kPathNotFound);
  for (const char* device : {"CON", "prn", "AUX", "COM1", "LPT2.TXT"})
    EXPECT_EQ(dos_->Open(device, kOpenRead, h), kAccessDenied) << device;
  EXPECT_EQ(dos_->Create("C:\\ZORV\\CON", 0, h), kAccessDenied);
}

TEST_F(DosTest, SearchesListShortNamesInOrder) {
  for (const char* name : {"zeta.zip", "Alpha.ZIP", "beta.txt", "B.ZIP", "long name.zip", "longfilename.zip",
                           "two.dots.zip", ".hidden.zip", "README"})
    Put(std::string("C/area/") + name);
  fs::create_directories(Host("C/area/Sub"));
  EXPECT_EQ(Names("C:\\AREA\\*.*"), (List{"ALPHA.ZIP", "B.ZIP", "BETA.TXT", "README", "ZETA.ZIP"}));
  EXPECT_EQ(Names("C:\\AREA\\*.ZIP"), (List{"ALPHA.ZIP", "B.ZIP", "ZETA.ZIP"}));
  EXPECT_EQ(Names("c:/area/?.zip"), (List{"B.ZIP"}));
  EXPECT_EQ(Names("C:\\AREA\\*"), (List{"README"}));
  EXPECT_EQ(Names("C:\\AREA\\*.*", kDirectory), (List{".", "..", "ALPHA.ZIP", "B.ZIP", "BETA.TXT", "README", "SUB",
                                                       "ZETA.ZIP"}));
  EXPECT_EQ(Names("C:\\*.*", kDirectory), (List{"AREA"}));  // no "." and ".." at a root
  // Invisible to searches, the long names still open exactly.
  Handle h = -1;
  ASSERT_EQ(dos_->Open("C:\\AREA\\longfilename.zip", kOpenRead, h), kOk);
  EXPECT_EQ(dos_->Close(h), kOk);

  Error end = kOk;
  EXPECT_TRUE(Names("C:\\AREA\\*.ARC", 0, &end).empty());
  EXPECT_EQ(end, kNoMoreFiles);
  EXPECT_TRUE(Names("C:\\NOPE\\*.*", 0, &end).empty());
  EXPECT_EQ(end, kPathNotFound);
  EXPECT_TRUE(Names("C:\\AREA\\README\\*.*", 0, &end).empty());
  EXPECT_EQ(end, kPathNotFound);
  EXPECT_TRUE(Names("", 0, &end).empty());
  EXPECT_EQ(end, kPathNotFound);

  // The relative forms search the current directory.
  ASSERT_EQ(dos_->ChangeDirectory("C:\\AREA"), kOk);
  EXPECT_EQ(Names("B*.*"), (List{"B.ZIP", "BETA.TXT"}));
  EXPECT_EQ(Names("C:Z*.*"), (List{"ZETA.ZIP"}));
  EXPECT_EQ(Names("..\\AREA\\R*"), (List{"README"}));
}

TEST_F(DosTest, SearchRecordsCarryEntryAndState) {
  Put("C/d/big.dat", std::string(70000, 'x'));
  Put("C/d/hid.dat");
  Put("C/d/sys.dat");
  Put("C/d/ro.dat");
  ::setxattr(Host("C/d/hid.dat").c_str(), "user.DOSATTRIB", "0x22", 4, 0);
  ::setxattr(Host("C/d/sys.dat").c_str(), "user.DOSATTRIB", "0x4", 3, 0);
  fs::permissions(Host("C/d/ro.dat"), fs::perms::owner_read);
  EXPECT_EQ(Names("C:\\D\\*.DAT"), (List{"BIG.DAT", "RO.DAT"}));
  EXPECT_EQ(Names("C:\\D\\*.DAT", kHidden), (List{"BIG.DAT", "HID.DAT", "RO.DAT"}));
  EXPECT_EQ(Names("C:\\D\\*.DAT", kHidden | kSystem), (List{"BIG.DAT", "HID.DAT", "RO.DAT", "SYS.DAT"}));

  FindRecord record;
  ASSERT_EQ(dos_->FindFirst("C:\\D\\BIG.DAT", 0, record), kOk);
  EXPECT_EQ(record.name(), "BIG.DAT");
  EXPECT_EQ(record.attribute(), kArchive);
  EXPECT_EQ(record.size(), 70000u);
  struct stat st {};
  ASSERT_EQ(::stat(Host("C/d/big.dat").c_str(), &st), 0);
  const PackedDateTime when = PackTime(st.st_mtim.tv_sec);
  EXPECT_EQ(record.time(), when.time);
  EXPECT_EQ(record.date(), when.date);
  EXPECT_EQ(record.bytes[42], 0);
  ASSERT_EQ(dos_->FindFirst("C:\\D\\RO.DAT", 0, record), kOk);
  EXPECT_EQ(record.attribute(), kArchive | kReadOnly);
  ASSERT_EQ(dos_->FindFirst("C:\\D\\HID.DAT", kHidden, record), kOk);
  EXPECT_EQ(record.attribute(), kArchive | kHidden);
  // A failed search leaves the record as it was.
  EXPECT_EQ(dos_->FindFirst("C:\\D\\NONE.*", 0, record), kNoMoreFiles);
  EXPECT_EQ(record.name(), "HID.DAT");

  std::uint8_t attribute = 0;
  ASSERT_EQ(dos_->GetAttributes("C:\\D", attribute), kOk);
  EXPECT_EQ(attribute, kDirectory);
  ASSERT_EQ(dos_->SetAttributes("C:\\D\\BIG.DAT", kHidden), kOk);
  ASSERT_EQ(dos_->GetAttributes("C:\\D\\BIG.DAT", attribute), kOk);
  EXPECT_EQ(attribute, kHidden);
  char value[16] = {};
  ASSERT_EQ(::getxattr(Host("C/d/big.dat").c_str(), "user.DOSATTRIB", value, sizeof value), 3);
  EXPECT_STREQ(value, "0x2");
  ASSERT_EQ(dos_->SetAttributes("C:\\D\\BIG.DAT", kArchive), kOk);
  ASSERT_EQ(dos_->GetAttributes("C:\\D\\BIG.DAT", attribute), kOk);
  EXPECT_EQ(attribute, kArchive);
  EXPECT_EQ(dos_->SetAttributes("C:\\D\\BIG.DAT", kDirectory), kAccessDenied);
}

TEST_F(DosTest, ACopiedSearchRecordResumes) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) Put(std::string("C/") + name);
  FindRecord record;
  ASSERT_EQ(dos_->FindFirst("C:\\*.TXT", 0, record), kOk);
  ASSERT_EQ(dos_->FindNext(record), kOk);
  const FindRecord copy = record;  // at B.TXT
  ASSERT_EQ(dos_->FindNext(record), kOk);
  ASSERT_EQ(dos_->FindNext(record), kOk);
  EXPECT_EQ(record.name(), "D.TXT");
  FindRecord resumed = copy;
  ASSERT_EQ(dos_->FindNext(resumed), kOk);
  EXPECT_EQ(resumed.name(), "C.TXT");
  // Another search beside it does not disturb it.
  FindRecord other;
  ASSERT_EQ(dos_->FindFirst("C:\\A.TXT", 0, other), kOk);
  ASSERT_EQ(dos_->FindNext(resumed), kOk);
  EXPECT_EQ(resumed.name(), "D.TXT");
  EXPECT_EQ(dos_->FindNext(resumed), kNoMoreFiles);
  // The listing is gone once the search ended, for every copy.
  FindRecord late = copy;
  EXPECT_EQ(dos_->FindNext(late), kNoMoreFiles);
  FindRecord never;
  EXPECT_EQ(dos_->FindNext(never), kNoMoreFiles);

  // Slots are reused once many searches are open; a record of a reused slot ends, never
  // continues another search.
  FindRecord oldest;
  ASSERT_EQ(dos_->FindFirst("C:\\*.TXT", 0, oldest), kOk);
  for (int i = 0; i < 200; ++i) {
    FindRecord r;
    ASSERT_EQ(dos_->FindFirst("C:\\*.TXT", 0, r), kOk);
  }
  EXPECT_EQ(dos_->FindNext(oldest), kNoMoreFiles);

  // A search left at its last entry (a look for one file) gives its slot up before a search that
  // has entries to come: a walk that saved its place and looks for many files meanwhile resumes.
  FindRecord walk;
  ASSERT_EQ(dos_->FindFirst("C:\\*.TXT", 0, walk), kOk);
  for (int i = 0; i < 200; ++i) {
    FindRecord look;
    ASSERT_EQ(dos_->FindFirst("C:\\B.TXT", 0, look), kOk);
  }
  ASSERT_EQ(dos_->FindNext(walk), kOk);
  EXPECT_EQ(walk.name(), "B.TXT");
}

TEST_F(DosTest, AnEntryGoneSinceTheListingIsSkipped) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) Put(std::string("C/") + name);
  FindRecord record;
  ASSERT_EQ(dos_->FindFirst("C:\\*.TXT", 0, record), kOk);
  fs::remove(Host("C/b.txt"));
  ASSERT_EQ(dos_->FindNext(record), kOk);
  EXPECT_EQ(record.name(), "C.TXT");
}

// A search through many entries hands out what it would one entry at a time: each entry's
// size, time and attributes in name order, whatever it reads at once. What this process changes
// through the DOS layer between two find-nexts shows in the entries after them: a file deleted,
// hidden or grown. A copy of the record put back reads its entries anew.
TEST_F(DosTest, AManyEntrySearchGivesEachEntryAsItIsAndSeesItsOwnChanges) {
  struct Expected {
    std::string name;
    std::uint8_t attribute = kArchive;
    std::uint32_t size = 0;
  };
  std::vector<Expected> expected;
  for (int i = 0; i < 700; ++i) {
    const std::string name = "F" + std::to_string(i) + ".DAT";
    Put("C/many/" + name, std::string(static_cast<std::size_t>(i), 'x'));
    Expected e{name, kArchive, static_cast<std::uint32_t>(i)};
    if (i % 9 == 4) {
      ::setxattr(Host("C/many/" + name).c_str(), "user.DOSATTRIB", "0x22", 4, 0);
      e.attribute |= kHidden;
    }
    if (i % 13 == 6) {
      fs::permissions(Host("C/many/" + name), fs::perms::owner_read);
      e.attribute |= kReadOnly;
    }
    if (i % 100 == 50) fs::create_directories(Host("C/many/D" + std::to_string(i)));
    if (i % 9 != 4) expected.push_back(e);
  }
  std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) { return a.name < b.name; });

  const auto search = [&](const std::vector<std::string>& skipped) {
    std::vector<Expected> got;
    FindRecord record;
    for (Error e = dos_->FindFirst("C:\\MANY\\*.*", 0, record); e == kOk; e = dos_->FindNext(record))
      got.push_back({record.name(), record.attribute(), record.size()});
    std::vector<Expected> want;
    for (const Expected& e : expected)
      if (std::find(skipped.begin(), skipped.end(), e.name) == skipped.end()) want.push_back(e);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(want[i].name);
      EXPECT_EQ(got[i].name, want[i].name);
      EXPECT_EQ(got[i].attribute, want[i].attribute);
      EXPECT_EQ(got[i].size, want[i].size);
    }
  };
  search({});
  search({});  // the kept listing and its stored attributes serve alike

  // Changes between find-nexts, each to an entry a few after the one just handed out.
  FindRecord record;
  ASSERT_EQ(dos_->FindFirst("C:\\MANY\\*.*", 0, record), kOk);
  ASSERT_EQ(dos_->FindNext(record), kOk);
  ASSERT_EQ(record.name(), expected[1].name);
  const FindRecord copy = record;
  const std::string deleted = expected[3].name, hidden = expected[6].name, grown = expected[9].name;
  ASSERT_EQ(dos_->Delete("C:\\MANY\\" + deleted), kOk);
  ASSERT_EQ(dos_->FindNext(record), kOk);
  EXPECT_EQ(record.name(), expected[2].name);
  ASSERT_EQ(dos_->SetAttributes("C:\\MANY\\" + hidden, kHidden), kOk);
  Handle handle = -1;
  ASSERT_EQ(dos_->Open("C:\\MANY\\" + grown, kOpenReadWrite, handle), kOk);
  std::uint32_t end = 0;
  ASSERT_EQ(dos_->Seek(handle, 0, 2, end), kOk);
  std::size_t written = 0;
  ASSERT_EQ(dos_->Write(handle, "12345", 5, written), kOk);
  ASSERT_EQ(dos_->Close(handle), kOk);
  List rest;
  std::uint32_t grown_size = 0;
  while (dos_->FindNext(record) == kOk && rest.size() < 8) {
    rest.push_back(record.name());
    if (record.name() == grown) grown_size = record.size();
  }
  EXPECT_EQ(rest, (List{expected[4].name, expected[5].name, expected[7].name, expected[8].name, expected[9].name,
                        expected[10].name, expected[11].name, expected[12].name}));
  EXPECT_EQ(grown_size, expected[9].size + 5);
  // The copy taken before the changes reads the entries after it as they are now.
  FindRecord resumed = copy;
  ASSERT_EQ(dos_->FindNext(resumed), kOk);
  EXPECT_EQ(resumed.name(), expected[2].name);
  ASSERT_EQ(dos_->FindNext(resumed), kOk);
  EXPECT_EQ(resumed.name(), expected[4].name);
  expected[9].size += 5;
  search({deleted, hidden});
}

// A time set on a handle holds through the writes after it, which the close puts back: a search
// going on meanwhile hands the file out with that time, as it would one entry at a time.
TEST_F(DosTest, ASearchGoingOnShowsTheTimeACloseGivesBack) {
  for (int i = 0; i < 100; ++i) Put("C/dated/F" + std::to_string(100 + i) + ".DAT", "x");
  const PackedDateTime fixed{0x6000, 0x1C21};
  Handle handle = -1;
  ASSERT_EQ(dos_->Open("C:\\DATED\\F150.DAT", kOpenReadWrite, handle), kOk);
  ASSERT_EQ(dos_->SetFileTime(handle, fixed), kOk);
  std::size_t written = 0;
  ASSERT_EQ(dos_->Write(handle, "12345", 5, written), kOk);
  FindRecord record;
  ASSERT_EQ(dos_->FindFirst("C:\\DATED\\*.*", 0, record), kOk);
  ASSERT_EQ(dos_->FindNext(record), kOk);
  ASSERT_EQ(dos_->Close(handle), kOk);
  while (record.name() != "F150.DAT") ASSERT_EQ(dos_->FindNext(record), kOk);
  EXPECT_EQ(record.date(), fixed.date);
  EXPECT_EQ(record.time(), fixed.time);
  EXPECT_EQ(record.size(), 5u);
}

// A listing reads each entry where the name leads: a link shows its target's size and stored
// attributes, and a link that leads nowhere is no entry.
TEST_F(DosTest, SearchesFollowLinksToTheirTargets) {
  Put("C/store/target.dat", std::string(1234, 'x'));
  Put("C/store/plain.dat");
  ::setxattr(Host("C/store/target.dat").c_str(), "user.DOSATTRIB", "0x22", 4, 0);
  fs::create_directories(Host("C/area"));
  fs::create_symlink(Host("C/store/target.dat"), Host("C/area/link.dat"));
  fs::create_symlink(Host("C/store/plain.dat"), Host("C/area/plain.dat"));
  fs::create_symlink(Host("C/store/gone.dat"), Host("C/area/broken.dat"));
  fs::create_directory_symlink(Host("C/store"), Host("C/area/store"));
  EXPECT_EQ(Names("C:\\AREA\\*.*"), (List{"PLAIN.DAT"}));
  EXPECT_EQ(Names("C:\\AREA\\*.*", kHidden | kDirectory), (List{".", "..", "LINK.DAT", "PLAIN.DAT", "STORE"}));
  FindRecord record;
  ASSERT_EQ(dos_->FindFirst("C:\\AREA\\LINK.DAT", kHidden, record), kOk);
  EXPECT_EQ(record.attribute(), kArchive | kHidden);
  EXPECT_EQ(record.size(), 1234u);
  ASSERT_EQ(dos_->FindFirst("C:\\AREA\\STORE", kDirectory, record), kOk);
  EXPECT_EQ(record.attribute(), kDirectory);
}

// A search for directories in one call hands out what FindFirst and FindNext hand out: hidden
// and system files and directories left out, links followed (a broken one skipped), names with
// no 8.3 form unseen, two spellings of one name once, "." and ".." counted where they exist.
TEST_F(DosTest, SubdirectoriesAreWhatADirectorySearchHandsOut) {
  Put("C/store/plain.dat");
  Put("C/store/hid.dat");
  ::setxattr(Host("C/store/hid.dat").c_str(), "user.DOSATTRIB", "0x22", 4, 0);
  Put("C/store/sys.dat");
  ::setxattr(Host("C/store/sys.dat").c_str(), "user.DOSATTRIB", "0x4", 3, 0);
  Put("C/store/a long name.dat");
  Put("C/store/Sub/x.dat");
  Put("C/store/sub/y.dat");
  fs::create_directories(Host("C/store/hidden"));
  ::setxattr(Host("C/store/hidden").c_str(), "user.DOSATTRIB", "0x12", 4, 0);
  fs::create_directories(Host("C/store/b.dir"));
  fs::create_directory_symlink(Host("C/store/b.dir"), Host("C/store/a"));
  fs::create_symlink(Host("C/store/plain.dat"), Host("C/store/file.lnk"));
  fs::create_symlink(Host("C/store/gone"), Host("C/store/broken"));
  fs::create_directories(Host("C/empty"));
  Put("C/onlyhid/h.dat");
  ::setxattr(Host("C/onlyhid/h.dat").c_str(), "user.DOSATTRIB", "0x22", 4, 0);
  Put("D/top.dat");
  fs::create_directories(Host("D/dir"));
  fs::create_directories(Host("D/bare"));
  // Enough files for their stored attributes to be read on several threads at once.
  for (int i = 0; i < 300; ++i) {
    const std::string name = "C/many/f" + std::to_string(i) + ".dat";
    Put(name);
    if (i % 7 == 3) ::setxattr(Host(name).c_str(), "user.DOSATTRIB", "0x22", 4, 0);
    if (i % 11 == 5) ::setxattr(Host(name).c_str(), "user.DOSATTRIB", "0x4", 3, 0);
    if (i % 50 == 0) fs::create_directories(Host("C/many/d" + std::to_string(i)));
  }
  Put("C/manyhid/h.dat");
  for (int i = 0; i < 100; ++i) {
    const std::string name = "C/manyhid/h" + std::to_string(i) + ".dat";
    Put(name);
    ::setxattr(Host(name).c_str(), "user.DOSATTRIB", i % 2 ? "0x22" : "0x4", i % 2 ? 4 : 3, 0);
  }

  for (const char* spec : {"C:\\STORE\\*.*", "C:\\EMPTY\\*.*", "C:\\ONLYHID\\*.*", "D:\\*.*", "D:\\BARE\\*.*",
                           "C:\\STORE\\S*.*", "C:\\NOWHERE\\*.*", "C:\\MANY\\*.*", "C:\\MANY\\F1*.*",
                           "C:\\MANYHID\\*.*"}) {
    SCOPED_TRACE(spec);
    Error end = kOk;
    const List names = Names(spec, kDirectory, &end);
    List directories;
    bool holds_entries = false;
    FindRecord record;
    for (Error e = dos_->FindFirst(spec, kDirectory, record); e == kOk; e = dos_->FindNext(record)) {
      const std::string name = record.name();
      if (name == "." || name == "..") continue;
      holds_entries = true;
      if ((record.attribute() & kDirectory) != 0) directories.push_back(name);
    }
    SubdirectoryListing found;
    const Error e = dos_->FindSubdirectories(spec, found);
    EXPECT_EQ(e, names.empty() ? end : kOk);
    EXPECT_EQ(found.entries, names.size());
    EXPECT_EQ(found.holds_entries, holds_entries);
    EXPECT_EQ(found.directories, directories);
  }
  EXPECT_EQ(Names("C:\\STORE\\*.*", kDirectory),
            (List{".", "..", "A", "B.DIR", "FILE.LNK", "PLAIN.DAT", "SUB"}));

  // A directory reached through a link is the directory itself.
  SubdirectoryListing direct, linked;
  ASSERT_EQ(dos_->FindSubdirectories("C:\\STORE\\B.DIR\\*.*", direct), kOk);
  ASSERT_EQ(dos_->FindSubdirectories("C:\\STORE\\A\\*.*", linked), kOk);
  EXPECT_EQ(direct.identity, linked.identity);
  SubdirectoryListing other;
  ASSERT_EQ(dos_->FindSubdirectories("C:\\EMPTY\\*.*", other), kOk);
  EXPECT_FALSE(other.identity == direct.identity);
}

// Whether the file system under `path` stamps changes finely enough for a listing to be kept.
bool KeepsListings(const fs::path& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return false;
  const auto type = static_cast<unsigned long>(fs.f_type);
  return type == EXT4_SUPER_MAGIC || type == TMPFS_MAGIC || type == XFS_SUPER_MAGIC || type == BTRFS_SUPER_MAGIC;
}

// Waits until the clock that stamps file changes has passed the last change to any of `paths`.
void WaitPastChanges(const std::vector<fs::path>& paths) {
  timespec last{};
  for (const fs::path& path : paths) {
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
    for (const timespec& t : {st.st_mtim, st.st_ctim})
      if (t.tv_sec > last.tv_sec || (t.tv_sec == last.tv_sec && t.tv_nsec > last.tv_nsec)) last = t;
  }
  for (;;) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec > last.tv_sec || (now.tv_sec == last.tv_sec && now.tv_nsec > last.tv_nsec)) return;
    ::usleep(1000);
  }
}

// A directory searched again in a run is listed once while it stays as it was, and whatever
// the host changes shows at once: a name added, a file's stored attributes set, the directory
// changed in the very tick it was listed in. A directory holding a link is listed each time.
TEST_F(DosTest, AListingIsReusedOnlyWhileItsDirectoryIsUnchanged) {
  if (!KeepsListings(tmp_)) GTEST_SKIP() << "the file system of " << tmp_ << " keeps no listings";
  Put("C/area/a.txt");
  Put("C/area/b.txt");
  Put("C/area/hid.dat");
  Put("C/area/sub/x.dat");
  ::setxattr(Host("C/area/hid.dat").c_str(), "user.DOSATTRIB", "0x22", 4, 0);
  WaitPastChanges({Host("C/area"), Host("C/area/a.txt"), Host("C/area/b.txt"), Host("C/area/hid.dat")});
  const std::uint64_t& listings = dos_->faults().listings;
  const std::uint64_t before = listings;

  // The walk's look for sub-directories and the search for files after it list it once.
  SubdirectoryListing found;
  ASSERT_EQ(dos_->FindSubdirectories("C:\\AREA\\*.*", found), kOk);
  EXPECT_EQ(found.entries, 5u);
  EXPECT_EQ(Names("C:\\AREA\\*.*"), (List{"A.TXT", "B.TXT"}));
  EXPECT_EQ(Names("C:\\AREA\\*.*", kHidden | kDirectory), (List{".", "..", "A.TXT", "B.TXT", "HID.DAT", "SUB"}));
  EXPECT_EQ(Names("C:\\AREA\\?.TXT"), (List{"A.TXT", "B.TXT"}));
  EXPECT_EQ(Names("C:\\AREA\\HID.DAT", kHidden), (List{"HID.DAT"}));
  EXPECT_EQ(listings, before + 1);

  // Stored attributes set since, either way, show though the directory holds its times.
  ::setxattr(Host("C/area/a.txt").c_str(), "user.DOSATTRIB", "0x22", 4, 0);
  ::setxattr(Host("C/area/hid.dat").c_str(), "user.DOSATTRIB", "0x20", 4, 0);
  EXPECT_EQ(Names("C:\\AREA\\*.*"), (List{"B.TXT", "HID.DAT"}));
  ASSERT_EQ(dos_->FindSubdirectories("C:\\AREA\\*.*", found), kOk);
  EXPECT_EQ(found.entries, 5u);
  EXPECT_EQ(listings, before + 1);

  // A name added or taken away lists the directory again.
  Put("C/area/c.txt");
  EXPECT_EQ(Names("C:\\AREA\\*.*"), (List{"B.TXT", "C.TXT", "HID.DAT"}));
  EXPECT_EQ(listings, before + 2);
  // The tick of that change may not be over: what it brings next is seen all the same.
  fs::remove(Host("C/area/b.txt"));
  EXPECT_EQ(Names("C:\\AREA\\*.*"), (List{"C.TXT", "HID.DAT"}));
  Put("C/area/d.txt");
  EXPECT_EQ(Names("C:\\AREA\\*.*"), (List{"C.TXT", "D.TXT", "HID.DAT"}));
  // Once it is over the directory is listed once more at most (none when the last listing
  // already came after it).
  WaitPastChanges({Host("C/area"), Host("C/area/d.txt")});
  const std::uint64_t settled = listings;
  EXPECT_EQ(Names("C:\\AREA\\*.*"), (List{"C.TXT", "D.TXT", "HID.DAT"}));
  EXPECT_EQ(Names("C:\\AREA\\*.*"), (List{"C.TXT", "D.TXT", "HID.DAT"}));
  EXPECT_LE(listings, settled + 1);

  // Forgotten, the kept listings go: a search under way goes on with its own, the next one
  // lists the directory afresh.
  FindRecord record;
  ASSERT_EQ(dos_->FindFirst("C:\\AREA\\*.*", 0, record), kOk);
  const std::uint64_t forgotten = listings;
  dos_->ForgetKeptListings();
  List going = {record.name()};
  while (dos_->FindNext(record) == kOk) going.push_back(record.name());
  EXPECT_EQ(going, (List{"C.TXT", "D.TXT", "HID.DAT"}));
  EXPECT_EQ(listings, forgotten);
  EXPECT_EQ(Names("C:\\AREA\\*.*"), (List{"C.TXT", "D.TXT", "HID.DAT"}));
  EXPECT_EQ(listings, forgotten + 1);

  // A link may lead elsewhere while its directory stands still.
  Put("C/store/t.dat");
  fs::create_directories(Host("C/linked"));
  fs::create_symlink(Host("C/store/t.dat"), Host("C/linked/t.dat"));
  WaitPastChanges({Host("C/linked"), Host("C/store/t.dat")});
  const std::uint64_t linked = listings;
  EXPECT_EQ(Names("C:\\LINKED\\*.*"), (List{"T.DAT"}));
  EXPECT_EQ(Names("C:\\LINKED\\*.*"), (List{"T.DAT"}));
  EXPECT_EQ(listings, linked + 2);
}

// A file system that keeps no extended attributes (here the kernel's settings) gives every
// file the usual attributes, the first of a listing and the rest alike.
TEST_F(DosTest, FilesWhereNoAttributesAreKeptHaveTheUsualOnes) {
  const fs::path kernel = "/proc/sys/kernel";
  std::error_code ec;
  if (!fs::exists(kernel / "ostype", ec)) GTEST_SKIP() << "no " << kernel << " on this host";
  DriveMap drives = DriveMap::Parse("");
  drives.roots['P'] = kernel;
  Dos dos(drives, tmp_ / "C", tmp_ / "locks");
  FindRecord record;
  int files = 0;
  for (Error e = dos.FindFirst("P:\\*.*", 0, record); e == kOk; e = dos.FindNext(record), ++files)
    EXPECT_EQ(record.attribute() & ~kReadOnly, kArchive) << record.name();
  EXPECT_GT(files, 1);
  ASSERT_EQ(dos.FindFirst("P:\\OSTYPE", 0, record), kOk);
  EXPECT_EQ(record.attribute(), kArchive | kReadOnly);
  std::uint8_t attribute = 0;
  ASSERT_EQ(dos.GetAttributes("P:\\OSTYPE", attribute), kOk);
  EXPECT_EQ(attribute, kArchive | kReadOnly);

  // A search for directories counts every file as a search of all entries does.
  int entries = 0;
  std::vector<std::string> directories;
  for (Error e = dos.FindFirst("P:\\*.*", kDirectory, record); e == kOk; e = dos.FindNext(record), ++entries)
    if ((record.attribute() & kDirectory) && record.name() != "." && record.name() != "..") directories.push_back(record.name());
  SubdirectoryListing found;
  ASSERT_EQ(dos.FindSubdirectories("P:\\*.*", found), kOk);
  EXPECT_EQ(static_cast<int>(found.entries), entries);
  EXPECT_EQ(found.directories, directories);
}

TEST_F(DosTest, ReadOnlyFilesAreKeptEvenFromRoot) {
  Put("C/ro.txt", "old");
  Put("C/other.txt", "other");
  fs::permissions(Host("C/ro.txt"), fs::perms::owner_read | fs::perms::group_read);
  Handle h = -1;
  EXPECT_EQ(dos_->Open("C:\\RO.TXT", kOpenWrite, h), kAccessDenied);
  EXPECT_EQ(dos_->Open("C:\\RO.TXT", kOpenReadWrite, h), kAccessDenied);
  EXPECT_EQ(dos_->Create("C:\\RO.TXT", 0, h), kAccessDenied);
  EXPECT_EQ(dos_->Delete("C:\\RO.TXT"), kAccessDenied);
  EXPECT_EQ(dos_->Rename("C:\\OTHER.TXT", "C:\\RO.TXT"), kAccessDenied);
  std::string temp;
  EXPECT_EQ(dos_->CreateReplacement("C:\\RO.TXT", h, temp), kAccessDenied);
  EXPECT_EQ(Get("C/ro.txt"), "old");
  ASSERT_EQ(dos_->Open("C:\\RO.TXT", kOpenRead, h), kOk);
  EXPECT_EQ(dos_->Close(h), kOk);

  // Clearing the attribute gives the owner the write bit back.
  ASSERT_EQ(dos_->SetAttributes("C:\\RO.TXT", kArchive), kOk);
  EXPECT_EQ(dos_->Delete("C:\\RO.TXT"), kOk);
  // Created read-only, the file still takes the writes of its handle.
  ASSERT_EQ(dos_->Create("C:\\NEW.TXT", kReadOnly, h), kOk);
  std::size_t n = 0;
  EXPECT_EQ(dos_->Write(h, "abc", 3, n), kOk);
  EXPECT_EQ(dos_->Close(h), kOk);
  std::uint8_t attribute = 0;
  ASSERT_EQ(dos_->GetAttributes("C:\\NEW.TXT", attribute), kOk);
  EXPECT_EQ(attribute, kArchive | kReadOnly);
  EXPECT_EQ(dos_->Delete("C:\\NEW.TXT"), kAccessDenied);
}

TEST_F(DosTest, HandlesReadWriteSeekAndCut) {
  Handle h = -1;
  ASSERT_EQ(dos_->Create("C:\\F.DAT", 0, h), kOk);
  std::size_t n = 0;
  ASSERT_EQ(dos_->Write(h, "0123456789", 10, n), kOk);
  std::uint32_t position = 0;
  ASSERT_EQ(dos_->Seek(h, 4, 0, position), kOk);
  EXPECT_EQ(position, 4u);
  ASSERT_EQ(dos_->Write(h, "", 0, n), kOk);  // a write of nothing cuts the file here
  std::uint32_t size = 0;
  ASSERT_EQ(dos_->FileSize(h, size), kOk);
  EXPECT_EQ(size, 4u);
  ASSERT_EQ(dos_->Seek(h, -1, 2, position), kOk);
  EXPECT_EQ(position, 3u);
  char buffer[8] = {};
  ASSERT_EQ(dos_->Read(h, buffer, 8, n), kOk);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(buffer[0], '3');
  ASSERT_EQ(dos_->Seek(h, -1, 0, position), kOk);  // a 32-bit pointer, as DOS kept it
  EXPECT_EQ(position, 0xFFFFFFFFu);
  EXPECT_EQ(dos_->Seek(h, 0, 3, position), kInvalidFunction);
  ASSERT_EQ(dos_->Commit(h), kOk);
  ASSERT_EQ(dos_->Close(h), kOk);
  EXPECT_EQ(Get("C/F.DAT"), "0123");

  ASSERT_EQ(dos_->Open("C:\\F.DAT", kOpenRead, h), kOk);
  EXPECT_EQ(dos_->Write(h, "x", 1, n), kAccessDenied);
  EXPECT_EQ(dos_->Close(h), kOk);
  ASSERT_EQ(dos_->Open("C:\\F.DAT", kOpenWrite, h), kOk);
  EXPECT_EQ(dos_->Read(h, buffer, 1, n), kAccessDenied);
  EXPECT_EQ(dos_->Close(h), kOk);
  EXPECT_EQ(dos_->CreateNew("C:\\f.dat", 0, h), kFileExists);
  ASSERT_EQ(dos_->CreateNew("C:\\G.DAT", 0, h), kOk);
  EXPECT_EQ(dos_->Close(h), kOk);
}

TEST_F(DosTest, SizesOfFourGigabytesAndMoreReadAsTheLargest) {
  Put("C/huge.dat", "");
  ASSERT_EQ(::truncate(Host("C/huge.dat").c_str(), (off_t{5} << 30)), 0);  // sparse
  Handle h = -1;
  ASSERT_EQ(dos_->Open("C:\\HUGE.DAT", kOpenRead, h), kOk);
  std::uint32_t size = 0;
  ASSERT_EQ(dos_->FileSize(h, size), kOk);
  EXPECT_EQ(size, 4294967295u);
  std::uint32_t position = 0;
  ASSERT_EQ(dos_->Seek(h, 0, 2, position), kOk);
  EXPECT_EQ(position, 4294967295u);
  char bytes[4] = {};
  std::size_t n = 1;
  ASSERT_EQ(dos_->Read(h, bytes, 1, n), kOk);
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(dos_->Seek(h, -1, 2, position), kOk);
  ASSERT_EQ(dos_->Read(h, bytes, 4, n), kOk);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(dos_->Close(h), kOk);
  EXPECT_EQ(dos_->Close(-2147483647 - 1), kInvalidHandle);
  FindRecord record;
  ASSERT_EQ(dos_->FindFirst("C:\\HUGE.DAT", 0, record), kOk);
  EXPECT_EQ(record.size(), 4294967295u);
}

TEST_F(DosTest, NamesChange) {
  Put("C/a/Mixed.Zip", "m");
  fs::create_directories(Host("C/b"));
  // Moved under its own name, a file keeps its host spelling.
  ASSERT_EQ(dos_->Rename("C:\\A\\MIXED.ZIP", "C:\\B\\MIXED.ZIP"), kOk);
  EXPECT_TRUE(fs::exists(Host("C/b/Mixed.Zip")));
  ASSERT_EQ(dos_->Rename("C:\\B\\MIXED.ZIP", "C:\\B\\Other.zip"), kOk);
  EXPECT_TRUE(fs::exists(Host("C/b/Other.zip")));
  Put("C/b/taken.zip");
  EXPECT_EQ(dos_->Rename("C:\\B\\OTHER.ZIP", "C:\\B\\TAKEN.ZIP"), kAccessDenied);
  EXPECT_EQ(dos_->Rename("C:\\B\\OTHER.ZIP", "D:\\OTHER.ZIP"), kNotSameDevice);
  EXPECT_EQ(dos_->Rename("C:\\B\\NONE.ZIP", "C:\\B\\X.ZIP"), kFileNotFound);
  EXPECT_EQ(dos_->Rename("C:\\B\\OTHER.ZIP", "C:\\NODIR\\X.ZIP"), kPathNotFound);

  ASSERT_EQ(dos_->MakeDirectory("C:\\B\\New"), kOk);
  EXPECT_TRUE(fs::is_directory(Host("C/b/New")));
  EXPECT_EQ(dos_->MakeDirectory("C:\\B\\NEW"), kAccessDenied);
  EXPECT_EQ(dos_->MakeDirectory("C:\\NODIR\\NEW"), kPathNotFound);
  ASSERT_EQ(dos_->ChangeDirectory("C:\\B\\NEW"), kOk);
  EXPECT_EQ(dos_->RemoveDirectory("C:\\B\\NEW"), kCurrentDirectory);
  ASSERT_EQ(dos_->ChangeDirectory(".."), kOk);
  std::string dir;
  ASSERT_EQ(dos_->CurrentDirectory(0, dir), kOk);
  EXPECT_EQ(dir, "B");
  EXPECT_EQ(dos_->RemoveDirectory("C:\\B"), kCurrentDirectory);
  EXPECT_EQ(dos_->RemoveDirectory("NEW"), kOk);
  EXPECT_EQ(dos_->RemoveDirectory("NEW"), kPathNotFound);
  ASSERT_EQ(dos_->ChangeDirectory("D:\\"), kOk);
  EXPECT_EQ(dos_->CurrentDrive(), 3);
  EXPECT_EQ(dos_->host_cwd(), Host("D"));
  EXPECT_EQ(dos_->RemoveDirectory("C:\\B"), kCurrentDirectory);  // each drive keeps its own
  ASSERT_EQ(dos_->CurrentDirectory(3, dir), kOk);
  EXPECT_EQ(dir, "B");
  ASSERT_EQ(dos_->ChangeDirectory("C:\\"), kOk);
  ASSERT_EQ(dos_->ChangeDirectory("D:\\"), kOk);
  EXPECT_EQ(dos_->RemoveDirectory("C:\\B"), kAccessDenied);  // not empty
  EXPECT_EQ(dos_->ChangeDirectory("C:\\B\\TAKEN.ZIP"), kPathNotFound);
  EXPECT_EQ(dos_->Delete("C:\\B\\TAKEN.ZIP"), kOk);
  EXPECT_EQ(dos_->Delete("C:\\B\\TAKEN.ZIP"), kFileNotFound);
  EXPECT_EQ(dos_->Delete("C:\\B"), kAccessDenied);
}

// A file moved away under another name and back, as a program moves a list aside while it
// works on it, comes back under the host's spelling: a board kept in lower case stays so.
TEST_F(DosTest, AMovedFileKeepsTheHostsSpelling) {
  struct Case {
    const char* host;  // the file as the host spells it, in C:\DIR
    const char* to;    // the DOS name it is moved to
    const char* moved;  // the host name it gets
  };
  const Case cases[] = {
      {"append.fms", "C:\\DIR\\DIRAPPND.$$$", "dirappnd.$$$"},
      {"dirappnd.$$$", "C:\\DIR\\APPEND.FMS", "append.fms"},
      {"Append.Fms", "C:\\DIR\\DIRAPPND.$$$", "DIRAPPND.$$$"},  // a mixed spelling: the name as given
      {"APPEND.FMS", "C:\\DIR\\dirappnd.$$$", "dirappnd.$$$"},
      {"12345.$$$", "C:\\DIR\\APPEND.FMS", "APPEND.FMS"},  // no letters: no style to keep
      {"file.zip", "C:\\OFF\\FILE.ZIP", "file.zip"},       // moved to another directory
      {"file.zip", "C:\\OFF\\OTHER.ZIP", "other.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " to " + c.to);
    fs::remove_all(Host("C"));
    Put(std::string("C/dir/") + c.host, "lines");
    fs::create_directories(Host("C/off"));
    ASSERT_EQ(dos_->Rename(std::string("C:\\DIR\\") + c.host, c.to), kOk);
    const std::string to(c.to);
    const std::string dir = to.substr(3, to.rfind('\\') - 3) == "OFF" ? "C/off/" : "C/dir/";
    EXPECT_EQ(Get(dir + c.moved), "lines");
  }
}

TEST_F(DosTest, TimesArePackedAndSet) {
  Put("C/t.txt", "t");
  const PackedDateTime when{(13 << 11) | (45 << 5) | 15, (14 << 9) | (4 << 5) | 3};  // 1994-04-03 13:45:30
  ASSERT_EQ(dos_->SetPathTime("C:\\T.TXT", when), kOk);
  PackedDateTime read;
  ASSERT_EQ(dos_->GetPathTime("C:\\T.TXT", read), kOk);
  EXPECT_EQ(read.time, when.time);
  EXPECT_EQ(read.date, when.date);
  struct stat st {};
  ASSERT_EQ(::stat(Host("C/t.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, UnpackTime(when));

  // A date set on a handle stays through the writes that follow it, as DOS kept it.
  Handle h = -1;
  ASSERT_EQ(dos_->Create("C:\\COPY.TXT", 0, h), kOk);
  ASSERT_EQ(dos_->SetFileTime(h, when), kOk);
  std::size_t n = 0;
  ASSERT_EQ(dos_->Write(h, "later", 5, n), kOk);
  ASSERT_EQ(dos_->GetFileTime(h, read), kOk);
  EXPECT_EQ(read.date, when.date);
  ASSERT_EQ(dos_->Close(h), kOk);
  ASSERT_EQ(dos_->GetPathTime("C:\\COPY.TXT", read), kOk);
  EXPECT_EQ(read.time, when.time);
  EXPECT_EQ(read.date, when.date);
}

TEST_F(DosTest, SharingModesAndRecordLocks) {
  Put("C/s.dat", std::string(100, 's'));
  Handle first = -1, second = -1;
  ASSERT_EQ(dos_->Open("C:\\S.DAT", kOpenRead | kShareDenyWrite, first), kOk);
  EXPECT_EQ(dos_->Open("C:\\S.DAT", kOpenReadWrite | kShareDenyNone, second), kSharingViolation);
  EXPECT_EQ(dos_->Open("C:\\S.DAT", kOpenWrite, second), kSharingViolation);
  ASSERT_EQ(dos_->Open("C:\\S.DAT", kOpenRead | kShareDenyNone, second), kOk);
  EXPECT_EQ(dos_->Close(second), kOk);
  EXPECT_EQ(dos_->Create("C:\\S.DAT", 0, second), kSharingViolation);
  EXPECT_EQ(Get("C/s.dat"), std::string(100, 's')) << "a refused create truncates nothing";
  ASSERT_EQ(dos_->Close(first), kOk);

  ASSERT_EQ(dos_->Open("C:\\S.DAT", kOpenReadWrite | kShareDenyNone, first), kOk);
  EXPECT_EQ(dos_->Open("C:\\S.DAT", kOpenRead | kShareDenyWrite, second), kSharingViolation);
  EXPECT_EQ(dos_->Open("C:\\S.DAT", kOpenRead | kShareDenyAll, second), kSharingViolation);
  ASSERT_EQ(dos_->Open("C:\\S.DAT", kOpenReadWrite | kShareDenyNone, second), kOk);

  // Record locks: exclusive between handles, released exactly as taken.
  ASSERT_EQ(dos_->LockRegion(first, 10, 20), kOk);
  EXPECT_EQ(dos_->LockRegion(second, 25, 10), kLockViolation);
  EXPECT_EQ(dos_->LockRegion(first, 15, 1), kLockViolation);
  ASSERT_EQ(dos_->LockRegion(second, 30, 10), kOk);
  EXPECT_EQ(dos_->UnlockRegion(first, 10, 5), kLockViolation);
  ASSERT_EQ(dos_->UnlockRegion(first, 10, 20), kOk);
  ASSERT_EQ(dos_->LockRegion(second, 10, 20), kOk);
  EXPECT_EQ(dos_->Close(second), kOk);
  EXPECT_EQ(dos_->LockRegion(first, 10, 20), kOk);  // closing freed them
  EXPECT_EQ(dos_->Close(first), kOk);

  // A read-only handle's lock still keeps others out.
  ASSERT_EQ(dos_->Open("C:\\S.DAT", kOpenRead | kShareDenyNone, first), kOk);
  ASSERT_EQ(dos_->Open("C:\\S.DAT", kOpenRead | kShareDenyNone, second), kOk);
  ASSERT_EQ(dos_->LockRegion(first, 0, 4), kOk);
  EXPECT_EQ(dos_->LockRegion(second, 2, 4), kLockViolation);
  EXPECT_EQ(dos_->Close(first), kOk);
  EXPECT_EQ(dos_->Close(second), kOk);

  // Sharing holds between processes' views too: a second DOS on the same files.
  auto other = MakeDos(tmp_ / "C");
  ASSERT_EQ(dos_->Open("C:\\S.DAT", kOpenReadWrite | kShareDenyAll, first), kOk);
  EXPECT_EQ(other->Open("C:\\S.DAT", kOpenRead | kShareDenyNone, second), kSharingViolation);
  EXPECT_EQ(dos_->Close(first), kOk);
  ASSERT_EQ(other->Open("C:\\S.DAT", kOpenRead | kShareDenyNone, second), kOk);
  EXPECT_EQ(other->Close(second), kOk);
}

TEST_F(DosTest, NamedLocks) {
  auto other = MakeDos(tmp_ / "C");
  bool acquired = false;
  ASSERT_EQ(dos_->AcquireNamedLock("ZORV.NODE1", acquired), kOk);
  EXPECT_TRUE(acquired);
  ASSERT_EQ(other->AcquireNamedLock("ZORV.NODE1", acquired), kOk);
  EXPECT_FALSE(acquired);
  ASSERT_EQ(other->AcquireNamedLock("ZORV.NODE2", acquired), kOk);
  EXPECT_TRUE(acquired);
  ASSERT_EQ(dos_->ReleaseNamedLock("ZORV.NODE1"), kOk);
  ASSERT_EQ(other->AcquireNamedLock("ZORV.NODE1", acquired), kOk);
  EXPECT_TRUE(acquired);
  EXPECT_TRUE(fs::exists(tmp_ / "locks" / "ZL5A4F52562E4E4F444531.LCK"));
}

TEST_F(DosTest, ReplacementsKeepOwnerAndModeAndTheOldFileOnFailure) {
  Put("C/list.dir", "old");
  ASSERT_EQ(::chmod(Host("C/list.dir").c_str(), 0640), 0);
  ASSERT_EQ(::chown(Host("C/list.dir").c_str(), 1234, 2345), 0);  // the tests run as root
  {
    ReplaceFile file(*dos_, "C:\\LIST.DIR");
    file.WriteLine("new");
    file.Commit();
  }
  EXPECT_EQ(Get("C/list.dir"), "new\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(Host("C/list.dir").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 2345u);
  EXPECT_EQ(Names("C:\\*.*"), (List{"LIST.DIR"}));

  // A commit that cannot be done leaves the old file, and the temporary file goes.
  dos_->faults().io_faults.push_back({"list.dir", IoOp::kWrite, kWriteFault});
  {
    ReplaceFile file(*dos_, "C:\\LIST.DIR");
    file.Write("lost");
    try {
      file.Commit();
      ADD_FAILURE() << "the commit went through";
    } catch (const DosFailure& failure) {
      EXPECT_EQ(failure.code(), kWriteFault);
      EXPECT_EQ(std::string(failure.what()), "cannot replace: C:\\LIST.DIR: DOS error 29 (Write fault)");
    }
  }
  EXPECT_EQ(Get("C/list.dir"), "new\r\n");
  EXPECT_EQ(Names("C:\\*.*"), (List{"LIST.DIR"}));
  dos_->faults().io_faults.clear();

  // Not committed: nothing changes.
  {
    ReplaceFile file(*dos_, "C:\\LIST.DIR");
    file.Write("dropped");
  }
  EXPECT_EQ(Get("C/list.dir"), "new\r\n");
  EXPECT_EQ(Names("C:\\*.*"), (List{"LIST.DIR"}));
}

// The usual Linux board: the host's user 1001 and group 1002 own it, and the sysop 1003 is in
// that group. A replacement goes ahead only where the host keeps its access to the new file.
TEST_F(DosTest, AReplacementKeepsTheHostsAccessOrIsRefusedBeforeItBegins) {
  if (!testing::CanChangeUser()) GTEST_SKIP() << "needs root to run as other users; skipped";
  ASSERT_EQ(::chmod(tmp_.c_str(), 0755), 0);
  struct Case {
    const char* what;
    mode_t file_mode;
    testing::Credentials as;
    mode_t dir_mode;  // of the directory, in group 1002
    // What is expected: refused, else the new file's owner and group (the mode is kept).
    const char* refusal;
    uid_t uid;
    gid_t gid;
  };
  const Case cases[] = {
      {"a sysop in the group, group-writable", 0664, {1003, 1003, {1002}}, 0775, nullptr, 1003, 1002},
      {"the same through a set-group-ID directory", 0664, {1003, 1003, {1002}}, 02775, nullptr, 1003, 1002},
      {"the owner", 0644, {1001, 1001, {1002}}, 0775, nullptr, 1001, 1002},
      {"the owner, whose group the directory gives", 0644, {1001, 1001, {}}, 02775, nullptr, 1001, 1002},
      {"root", 0640, {0, 0, {}}, 0775, nullptr, 1001, 1002},
      {"a sysop in the group, not group-writable", 0644, {1003, 1003, {1002}}, 0775,
       "cannot replace C:\\BOARD\\FMS.DIR, which belongs to user 1001 and group 1002, and is not group-writable: "
       "run as user 1001, or make the board group-writable",
       0, 0},
      {"a user outside the group", 0666, {1003, 1003, {1004}}, 0777,
       "cannot replace C:\\BOARD\\FMS.DIR, which belongs to user 1001 and group 1002, a group user 1003 is not in: "
       "run as user 1001, or as a member of group 1002 with the board group-writable",
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Host("C/board"));
    Put("C/board/fms.dir", "old");
    const fs::path dir = Host("C/board");
    const fs::path file = Host("C/board/fms.dir");
    ASSERT_EQ(::chown(dir.c_str(), 1001, 1002), 0);
    ASSERT_EQ(::chmod(dir.c_str(), c.dir_mode), 0);
    ASSERT_EQ(::chown(file.c_str(), 1001, 1002), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.file_mode), 0);
    ASSERT_EQ(::setxattr(file.c_str(), "user.DOSATTRIB", "0x22", 4, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    const int code = testing::RunAs(c.as, [&] {
      auto dos = MakeDos(tmp_ / "C");
      const std::string refusal = dos->ReplaceRefusal("C:\\BOARD\\FMS.DIR");
      if (refusal != (c.refusal ? c.refusal : "")) return 10;
      try {
        ReplaceFile replacement(*dos, "C:\\BOARD\\FMS.DIR");
        if (c.refusal) return 11;
        replacement.Write("new");
        replacement.Commit();
      } catch (const DosFailure& failure) {
        if (!c.refusal) return 12;
        if (failure.what() != std::string(c.refusal) || failure.code() != kAccessDenied) return 13;
      }
      return 0;
    });
    ASSERT_EQ(code, 0);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(Names("C:\\BOARD\\*.*", kHidden), (List{"FMS.DIR"}));  // no temporary file left either way
    char value[16] = {};
    EXPECT_EQ(::getxattr(file.c_str(), "user.DOSATTRIB", value, sizeof value), 4);
    EXPECT_STREQ(value, "0x22");
    EXPECT_EQ(after.st_mode & 07777, c.file_mode);
    if (c.refusal) {
      EXPECT_EQ(Get("C/board/fms.dir"), "old");
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
      EXPECT_EQ(after.st_uid, 1001u);
    } else {
      EXPECT_EQ(Get("C/board/fms.dir"), "new");
      EXPECT_EQ(after.st_uid, c.uid);
      EXPECT_EQ(after.st_gid, c.gid);
    }
  }
}

// A directory the sysop cannot write in is named before anything is begun in it.
TEST_F(DosTest, AReplacementInADirectoryTheUserCannotWriteIsRefused) {
  if (!testing::CanChangeUser()) GTEST_SKIP() << "needs root to run as other users; skipped";
  ASSERT_EQ(::chmod(tmp_.c_str(), 0755), 0);
  Put("C/board/fms.dir", "old");
  ASSERT_EQ(::chown(Host("C/board").c_str(), 1001, 1002), 0);
  ASSERT_EQ(::chmod(Host("C/board").c_str(), 0755), 0);
  ASSERT_EQ(::chown(Host("C/board/fms.dir").c_str(), 1001, 1002), 0);
  ASSERT_EQ(::chmod(Host("C/board/fms.dir").c_str(), 0664), 0);
  const int code = testing::RunAs({1003, 1003, {1002}}, [&] {
    auto dos = MakeDos(tmp_ / "C");
    for (const char* name : {"C:\\BOARD\\FMS.DIR", "C:\\BOARD\\NEW.DIR"}) {
      if (dos->ReplaceRefusal(name) !=
          "cannot write in C:\\BOARD, which belongs to user 1001 and group 1002: run as user 1001, or make the "
          "board group-writable")
        return 10;
    }
    Handle h = -1;
    std::string temp;
    return dos->CreateReplacement("C:\\BOARD\\FMS.DIR", h, temp) == kAccessDenied ? 0 : 11;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Get("C/board/fms.dir"), "old");
}

// What the sysop makes on a group-writable board is the group's too, whatever the umask, and
// in the directory's group; elsewhere it follows the umask.
TEST_F(DosTest, NewFilesInAGroupWritableDirectoryAreTheGroups) {
  if (!testing::CanChangeUser()) GTEST_SKIP() << "needs root to run as other users; skipped";
  ASSERT_EQ(::chmod(tmp_.c_str(), 0755), 0);
  fs::create_directories(Host("C/shared"));
  fs::create_directories(Host("C/own"));
  ASSERT_EQ(::chown(Host("C/shared").c_str(), 1001, 1002), 0);
  ASSERT_EQ(::chmod(Host("C/shared").c_str(), 0775), 0);  // no set-group-ID bit: the suite sets the group
  ASSERT_EQ(::chown(Host("C/own").c_str(), 1003, 1003), 0);
  ASSERT_EQ(::chmod(Host("C/own").c_str(), 0755), 0);
  const int code = testing::RunAs({1003, 1003, {1002}, 022}, [&] {
    auto dos = MakeDos(tmp_ / "C");
    for (const char* dir : {"C:\\SHARED\\", "C:\\OWN\\"}) {
      const std::string d = dir;
      Handle h = -1;
      if (dos->Create(d + "MADE.TXT", 0, h) != kOk || dos->Close(h) != kOk) return 10;
      if (dos->CreateNew(d + "NEW.TXT", 0, h) != kOk || dos->Close(h) != kOk) return 11;
      ReplaceFile replaced(*dos, d + "WHOLE.TXT");
      replaced.Write("x");
      replaced.Commit();
      if (dos->MakeDirectory(d + "SUB") != kOk) return 12;
    }
    return 0;
  });
  ASSERT_EQ(code, 0);
  for (const char* name : {"made.txt", "new.txt", "whole.txt", "sub"}) {
    SCOPED_TRACE(name);
    const bool directory = std::string_view(name) == "sub";
    struct stat shared {}, own {};
    ASSERT_EQ(::stat(Host(std::string("C/shared/") + (directory ? "SUB" : AsciiUpper(name))).c_str(), &shared), 0);
    ASSERT_EQ(::stat(Host(std::string("C/own/") + (directory ? "SUB" : AsciiUpper(name))).c_str(), &own), 0);
    EXPECT_EQ(shared.st_uid, 1003u);
    EXPECT_EQ(shared.st_gid, 1002u);
    EXPECT_EQ(shared.st_mode & 07777, directory ? 0775u : 0664u);
    EXPECT_EQ(own.st_gid, 1003u);
    EXPECT_EQ(own.st_mode & 07777, directory ? 0755u : 0644u);
  }
}

// A copy takes its source's group and mode (and, from root, its owner), not those of the file
// it replaces; its stored DOS attributes stay the old target's.
TEST_F(DosTest, ACopyTakesItsSourcesGroupAndMode) {
  Put("C/from/file.zip", "zip");
  Put("D/to/FILE.ZIP", "old");
  ASSERT_EQ(::chown(Host("C/from/file.zip").c_str(), 1001, 1002), 0);  // the tests run as root
  ASSERT_EQ(::chmod(Host("C/from/file.zip").c_str(), 0660), 0);
  Handle h = -1;
  std::string temp;
  ASSERT_EQ(dos_->CreateReplacement("D:\\TO\\FILE.ZIP", h, temp, "C:\\FROM\\FILE.ZIP"), kOk);
  std::size_t n = 0;
  ASSERT_EQ(dos_->Write(h, "zip", 3, n), kOk);
  ASSERT_EQ(dos_->Close(h), kOk);
  ASSERT_EQ(dos_->CommitReplacements({{temp, "D:\\TO\\FILE.ZIP"}}), kOk);
  struct stat st {};
  ASSERT_EQ(::stat(Host("D/to/FILE.ZIP").c_str(), &st), 0);
  EXPECT_EQ(Get("D/to/FILE.ZIP"), "zip");
  EXPECT_EQ(st.st_uid, 1001u);
  EXPECT_EQ(st.st_gid, 1002u);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(dos_->CreateReplacement("D:\\TO\\FILE.ZIP", h, temp, "C:\\FROM\\NONE.ZIP"), kFileNotFound);
}

// Copied by a sysop in the file's group, a file stays the host's to write only through the
// group: one the group may not write is not copied, and the line names both files.
TEST_F(DosTest, ACopyTheHostCouldNotWriteIsRefused) {
  if (!testing::CanChangeUser()) GTEST_SKIP() << "needs root to run as other users; skipped";
  ASSERT_EQ(::chmod(tmp_.c_str(), 0755), 0);
  Put("C/from/file.zip", "zip");
  fs::create_directories(Host("D/to"));
  for (const char* dir : {"C", "C/from", "D", "D/to"}) {
    ASSERT_EQ(::chown(Host(dir).c_str(), 1001, 1002), 0);
    ASSERT_EQ(::chmod(Host(dir).c_str(), 02775), 0);
  }
  ASSERT_EQ(::chown(Host("C/from/file.zip").c_str(), 1001, 1002), 0);
  for (const mode_t mode : {mode_t{0644}, mode_t{0664}}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(Host("C/from/file.zip").c_str(), mode), 0);
    const int code = testing::RunAs({1003, 1003, {1002}}, [&] {
      auto dos = MakeDos(tmp_ / "C");
      const std::string refusal = dos->ReplaceRefusal("D:\\TO\\FILE.ZIP", "C:\\FROM\\FILE.ZIP");
      Handle h = -1;
      std::string temp;
      const Error e = dos->CreateReplacement("D:\\TO\\FILE.ZIP", h, temp, "C:\\FROM\\FILE.ZIP");
      if (mode == 0644) {
        const bool named = refusal ==
                           "cannot copy C:\\FROM\\FILE.ZIP to D:\\TO\\FILE.ZIP, as C:\\FROM\\FILE.ZIP belongs to "
                           "user 1001 and group 1002, and is not group-writable: run as user 1001, or make the "
                           "board group-writable";
        return named && e == kAccessDenied ? 0 : 10;
      }
      if (!refusal.empty() || e != kOk) return 11;
      std::size_t n = 0;
      if (dos->Write(h, "zip", 3, n) != kOk || dos->Close(h) != kOk) return 12;
      return dos->CommitReplacements({{temp, "D:\\TO\\FILE.ZIP"}}) == kOk ? 0 : 13;
    });
    ASSERT_EQ(code, 0);
  }
  struct stat st {};
  ASSERT_EQ(::stat(Host("D/to/FILE.ZIP").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1003u);
  EXPECT_EQ(st.st_gid, 1002u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST_F(DosTest, ASetOfReplacementsIsRenamedAfterAllAreWritten) {
  Put("C/idx/Index.1", "one");
  ReplaceFile first(*dos_, "C:\\IDX\\INDEX.1");
  ReplaceFile second(*dos_, "C:\\IDX\\INDEX.2");  // new: just renamed in
  first.Write("ONE");
  second.Write("TWO");
  EXPECT_NE(first.temp_path(), second.temp_path());
  CommitAll({&first, &second});
  EXPECT_EQ(Get("C/idx/Index.1"), "ONE");
  EXPECT_EQ(Get("C/idx/INDEX.2"), "TWO");
  EXPECT_EQ(Names("C:\\IDX\\*.*"), (List{"INDEX.1", "INDEX.2"}));
}

// The host name as temporary names carry it.
std::string ThisHost() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// A pid that no process has now: a child that has ended and been waited for.
pid_t EndedPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST_F(DosTest, TemporariesAreDotNamedAndThoseOfEndedProcessesAreSwept) {
  Put("C/area/FILE.ZIP", "zip");
  const std::string host = ThisHost();
  const std::string gone = ".zr." + std::to_string(EndedPid()) + ".1f." + host;
  const std::string running = ".zr." + std::to_string(::getppid()) + ".2." + host;  // the test's parent runs
  const std::string elsewhere = ".zr." + std::to_string(EndedPid()) + ".3.another-host";
  const std::string sysops = ".zr.notes";
  for (const std::string& name : {gone, running, elsewhere, sysops}) Put("C/area/" + name, "left over");

  ReplaceFile file(*dos_, "C:\\AREA\\LIST.TXT");
  // The temporary is named for this process and host and never listed.
  const std::string temp_name = file.temp_path().substr(file.temp_path().rfind('\\') + 1);
  EXPECT_EQ(temp_name.rfind(".ZR." + std::to_string(::getpid()) + ".", 0), 0u) << temp_name;
  EXPECT_EQ(Names("C:\\AREA\\*.*", kHidden | kSystem | kDirectory), (List{".", "..", "FILE.ZIP"}));
  std::error_code ec;
  EXPECT_FALSE(fs::exists(Host("C/area/" + gone), ec));
  for (const std::string& name : {running, elsewhere, sysops})
    EXPECT_TRUE(fs::exists(Host("C/area/" + name), ec)) << name;
  file.Write("new");
  file.Commit();
  EXPECT_EQ(Get("C/area/LIST.TXT"), "new");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(Host("C/area"))) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = {running, elsewhere, sysops, "FILE.ZIP", "LIST.TXT"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

TEST_F(DosTest, EmptyIfUnchangedCutsOnlyAFileNobodyElseHoldsAtItsExpectedSize) {
  Put("C/append.fms", "one\r\ntwo\r\n");
  EmptyOutcome outcome = EmptyOutcome::kEmptied;
  EXPECT_EQ(dos_->EmptyIfUnchanged("C:\\APPEND.FMS", 5, outcome), kOk);
  EXPECT_EQ(outcome, EmptyOutcome::kChanged);
  {
    // A writer that keeps it open could add a line between the look and the cut.
    const int writer = ::open(Host("C/append.fms").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(dos_->EmptyIfUnchanged("C:\\APPEND.FMS", 10, outcome), kOk);
    EXPECT_EQ(outcome, EmptyOutcome::kHeldOpen);
    ::close(writer);
    Handle reader = -1;
    ASSERT_EQ(dos_->Open("C:\\APPEND.FMS", kOpenRead, reader), kOk);
    EXPECT_EQ(dos_->EmptyIfUnchanged("C:\\APPEND.FMS", 10, outcome), kOk);
    EXPECT_EQ(outcome, EmptyOutcome::kHeldOpen);
    dos_->Close(reader);
  }
  EXPECT_EQ(Get("C/append.fms"), "one\r\ntwo\r\n");
  EXPECT_EQ(dos_->EmptyIfUnchanged("C:\\APPEND.FMS", 10, outcome), kOk);
  EXPECT_EQ(outcome, EmptyOutcome::kEmptied);
  EXPECT_EQ(Get("C/append.fms"), "");
  EXPECT_EQ(dos_->EmptyIfUnchanged("C:\\MISSING.FMS", 0, outcome), kFileNotFound);
}

TEST_F(DosTest, ALinkCopiedForAMoveIsALinkToTheSameFileFromItsNewPlace) {
  Put("C/area/REAL.ZIP", "zip");
  Put("C/area/PLAIN.TXT", "plain");
  fs::create_directories(Host("C/old/deep"));
  const std::string absolute = Host("C/area/REAL.ZIP").string();
  ASSERT_EQ(::symlink("REAL.ZIP", Host("C/area/IN.ZIP").c_str()), 0);
  ASSERT_EQ(::symlink("../area/./REAL.ZIP", Host("C/area/UP.ZIP").c_str()), 0);
  ASSERT_EQ(::symlink(absolute.c_str(), Host("C/area/ABS.ZIP").c_str()), 0);
  struct Case {
    const char* from;
    const char* to;
    Error error;
    const char* made;  // the host file made, with its link text; null for none
    std::string text;
  };
  const Case cases[] = {
      // A relative link is aimed anew from its new directory.
      {"C:\\AREA\\IN.ZIP", "C:\\OLD\\IN.ZIP", kOk, "C/old/IN.ZIP", "../area/REAL.ZIP"},
      {"C:\\AREA\\UP.ZIP", "C:\\OLD\\DEEP\\UP.ZIP", kOk, "C/old/deep/UP.ZIP", "../../area/REAL.ZIP"},
      // An absolute one names the same file from anywhere.
      {"C:\\AREA\\ABS.ZIP", "C:\\OLD\\ABS.ZIP", kOk, "C/old/ABS.ZIP", absolute},
      // Where it is there already, it is not overwritten.
      {"C:\\AREA\\IN.ZIP", "C:\\OLD\\IN.ZIP", kFileExists, nullptr, ""},
      // From D:, whose root does not hold the file, no link would be followed: none is made.
      {"C:\\AREA\\IN.ZIP", "D:\\IN.ZIP", kAccessDenied, nullptr, ""},
      {"C:\\AREA\\ABS.ZIP", "D:\\ABS.ZIP", kAccessDenied, nullptr, ""},
      // A plain file is left to the copy.
      {"C:\\AREA\\PLAIN.TXT", "C:\\OLD\\PLAIN.TXT", kOk, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    bool linked = true;
    EXPECT_EQ(dos_->CopyLink(c.from, c.to, linked), c.error);
    EXPECT_EQ(linked, c.made != nullptr);
    if (c.made == nullptr) continue;
    std::error_code ec;
    EXPECT_EQ(fs::read_symlink(Host(c.made), ec).string(), c.text);
    Handle h = -1;
    ASSERT_EQ(dos_->Open(c.to, kOpenRead, h), kOk);
    char bytes[8] = {};
    std::size_t n = 0;
    EXPECT_EQ(dos_->Read(h, bytes, sizeof bytes, n), kOk);
    EXPECT_EQ(std::string(bytes, n), "zip");
    dos_->Close(h);
  }
  EXPECT_TRUE(fs::is_empty(Host("D")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Host("C/old/PLAIN.TXT"))));
  EXPECT_EQ(Get("C/area/REAL.ZIP"), "zip");
}

TEST_F(DosTest, ALinkIsFollowedOnlyBeneathTheRootOfTheDriveItWasReachedThrough) {
  Put("outside/SECRET.TXT", "secret");
  fs::create_directories(Host("outside/SUB"));
  Put("C/area/REAL.ZIP", "zip");
  Put("D/OTHER.TXT", "other");
  struct Link {
    const char* name;
    std::string target;
  };
  const Link links[] = {
      {"OUT.ZIP", Host("outside/SECRET.TXT").string()},  // absolute, out of the board
      {"REL.ZIP", "../../outside/SECRET.TXT"},           // relative, climbing out
      {"OND.TXT", Host("D/OTHER.TXT").string()},         // onto another drive: out of C:'s root
      {"OUTDIR", Host("outside/SUB").string()},          // a directory out of the board
      {"NEW.TXT", Host("outside/NEW.TXT").string()},     // nothing there yet
      {"ABS.ZIP", Host("C/area/REAL.ZIP").string()},     // absolute, under C:'s root
      {"IN.ZIP", "REAL.ZIP"},                            // relative, beside it
      {"UP.ZIP", "../area/./REAL.ZIP"},                  // relative, climbing within the drive
  };
  for (const Link& link : links)
    ASSERT_EQ(::symlink(link.target.c_str(), Host("C/area/" + std::string(link.name)).c_str()), 0) << link.name;

  // The default Z: maps "/", under which every target lies: a link is judged by the drive it
  // was reached through, so C: still hides those that leave C:'s root.
  ASSERT_TRUE(dos_->DriveMapped('Z'));
  EXPECT_EQ(Names("C:\\AREA\\*.*", kDirectory), (List{".", "..", "ABS.ZIP", "IN.ZIP", "REAL.ZIP", "UP.ZIP"}));
  for (const char* name : {"ABS.ZIP", "IN.ZIP", "UP.ZIP"}) {
    Handle h = -1;
    ASSERT_EQ(dos_->Open(std::string("C:\\AREA\\") + name, kOpenRead, h), kOk) << name;
    char bytes[8] = {};
    std::size_t n = 0;
    EXPECT_EQ(dos_->Read(h, bytes, sizeof bytes, n), kOk);
    EXPECT_EQ(std::string(bytes, n), "zip") << name;
    dos_->Close(h);
  }
  for (const char* name : {"OUT.ZIP", "REL.ZIP", "OND.TXT", "OUTDIR\\X.TXT", "NEW.TXT"}) {
    const std::string path = std::string("C:\\AREA\\") + name;
    Handle h = -1;
    EXPECT_NE(dos_->Open(path, kOpenRead, h), kOk) << name;
    EXPECT_EQ(dos_->Open(path, kOpenReadWrite, h) == kOk, false) << name;
    EXPECT_EQ(dos_->Create(path, 0, h), kAccessDenied) << name;
  }
  for (const char* name : {"OUT.ZIP", "REL.ZIP", "OND.TXT"}) {
    Handle h = -1;
    EXPECT_EQ(dos_->Open(std::string("C:\\AREA\\") + name, kOpenReadWrite, h), kAccessDenied) << name;
  }
  Error end = kOk;
  EXPECT_TRUE(Names("C:\\AREA\\OUTDIR\\*.*", 0, &end).empty());
  EXPECT_EQ(end, kPathNotFound);
  EXPECT_EQ(Get("outside/SECRET.TXT"), "secret");
  EXPECT_EQ(Get("D/OTHER.TXT"), "other");
  std::error_code ec;
  EXPECT_FALSE(fs::exists(Host("outside/NEW.TXT"), ec));
  EXPECT_FALSE(fs::exists(Host("outside/SUB/X.TXT"), ec));

  // Reached through Z:, whose root holds the targets, the same links are followed.
  Handle h = -1;
  ASSERT_EQ(dos_->Open((dos_->DosPathOf(Host("C/area/OUT.ZIP")).value_or("?")), kOpenRead, h), kAccessDenied);
  const std::string through_z = "Z:" + Host("C/area/OUT.ZIP").string();
  ASSERT_EQ(dos_->Open(through_z, kOpenRead, h), kOk) << through_z;
  dos_->Close(h);
}

TEST_F(DosTest, AFullDiskIsAShortWrite) {
  Handle h = -1;
  ASSERT_EQ(dos_->Create("C:\\FULL.DAT", 0, h), kOk);
  dos_->faults().bytes_left = 5;
  std::size_t n = 0;
  ASSERT_EQ(dos_->Write(h, "0123456789", 10, n), kOk);
  EXPECT_EQ(n, 5u);
  ASSERT_EQ(dos_->Write(h, "x", 1, n), kOk);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(dos_->Close(h), kOk);
  EXPECT_EQ(Get("C/FULL.DAT"), "01234");

  File file = File::Create(*dos_, "C:\\FULL2.DAT");
  try {
    file.Write("abc");
    ADD_FAILURE() << "a short write passed";
  } catch (const DosFailure& failure) {
    EXPECT_EQ(failure.code(), kDiskFull);
    EXPECT_EQ(std::string(failure.what()), "cannot write: C:\\FULL2.DAT: DOS error 39 (Insufficient disk space)");
  }
}

TEST_F(DosTest, TheFaultSeam) {
  Put("C/data.txt", "data");
  Put("D/d.txt", "d");
  Handle h = -1;
  ASSERT_EQ(dos_->Open("C:\\DATA.TXT", kOpenRead, h), kOk);

  dos_->faults().not_ready = {'c'};
  FindRecord record;
  EXPECT_EQ(dos_->FindFirst("C:\\*.*", 0, record), kNotReady);
  EXPECT_EQ(dos_->Open("C:\\DATA.TXT", kOpenRead, h), kNotReady);
  char buffer[4];
  std::size_t n = 0;
  EXPECT_EQ(dos_->Read(h, buffer, 4, n), kNotReady);
  DiskSpace space;
  EXPECT_EQ(dos_->DiskFree(3, space), kNotReady);
  EXPECT_EQ(dos_->Open("D:\\D.TXT", kOpenRead, h), kOk) << "other drives still answer";
  dos_->faults().not_ready.clear();
  EXPECT_EQ(dos_->Read(h, buffer, 1, n), kOk);

  dos_->faults().write_protected = {'C'};
  Handle w = -1;
  EXPECT_EQ(dos_->Create("C:\\NEW.TXT", 0, w), kWriteProtected);
  EXPECT_EQ(dos_->Delete("C:\\DATA.TXT"), kWriteProtected);
  EXPECT_EQ(dos_->Open("C:\\DATA.TXT", kOpenReadWrite, w), kWriteProtected);
  EXPECT_EQ(dos_->MakeDirectory("C:\\X"), kWriteProtected);
  std::string temp;
  EXPECT_EQ(dos_->CreateReplacement("C:\\DATA.TXT", w, temp), kWriteProtected);
  ASSERT_EQ(dos_->Open("C:\\DATA.TXT", kOpenRead, w), kOk);
  EXPECT_EQ(dos_->Close(w), kOk);
  dos_->faults().write_protected.clear();

  dos_->faults().io_faults.push_back({"data.txt", IoOp::kRead, kReadFault});
  ASSERT_EQ(dos_->Open("C:\\DATA.TXT", kOpenRead, w), kOk);
  EXPECT_EQ(dos_->Read(w, buffer, 4, n), kReadFault);
  EXPECT_EQ(dos_->Close(w), kOk);
  dos_->faults().io_faults.clear();

  dos_->faults().free_space = DiskSpace{32, 100, 512, 1000};
  ASSERT_EQ(dos_->DiskFree(0, space), kOk);
  EXPECT_EQ(space.free_clusters, 100);
  EXPECT_FALSE(dos_->faults().empty());
  dos_->faults().free_space.reset();
  EXPECT_TRUE(dos_->faults().empty());
  ASSERT_EQ(dos_->DiskFree(0, space), kOk);
  EXPECT_EQ(space.bytes_per_sector, 512);
  EXPECT_EQ(space.sectors_per_cluster, 32);
  EXPECT_LE(space.free_clusters, space.total_clusters);
  EXPECT_GT(space.total_clusters, 0);
  EXPECT_EQ(dos_->Close(h), kOk);
}

TEST_F(DosTest, TheSeamCountsOperationsByKind) {
  Put("C/data.txt", "data");
  FaultSeam& seam = dos_->faults();
  Handle h = -1;
  char buffer[8];
  std::size_t n = 0;
  ASSERT_EQ(dos_->Open("C:\\DATA.TXT", kOpenRead, h), kOk);
  ASSERT_EQ(dos_->Read(h, buffer, 2, n), kOk);
  ASSERT_EQ(dos_->Read(h, buffer, 2, n), kOk);
  ASSERT_EQ(dos_->Close(h), kOk);
  ASSERT_EQ(dos_->Create("C:\\NEW.TXT", 0, h), kOk);
  ASSERT_EQ(dos_->Write(h, "abc", 3, n), kOk);
  ASSERT_EQ(dos_->Commit(h), kOk);
  ASSERT_EQ(dos_->SetFileTime(h, PackedDateTime{0, 0x1C21}), kOk);
  ASSERT_EQ(dos_->Close(h), kOk);
  ASSERT_EQ(dos_->Rename("C:\\NEW.TXT", "C:\\OLD.TXT"), kOk);
  ASSERT_EQ(dos_->SetAttributes("C:\\OLD.TXT", kArchive), kOk);
  ASSERT_EQ(dos_->SetPathTime("C:\\OLD.TXT", PackedDateTime{0, 0x1C21}), kOk);
  ASSERT_EQ(dos_->MakeDirectory("C:\\SUB"), kOk);
  ASSERT_EQ(dos_->RemoveDirectory("C:\\SUB"), kOk);
  ASSERT_EQ(dos_->Delete("C:\\OLD.TXT"), kOk);
  // A set of two replacements: an open and a write each, then a flush and a rename each.
  ReplaceFile first(*dos_, "C:\\DATA.TXT");
  ReplaceFile second(*dos_, "C:\\MORE.TXT");
  first.Write("1");
  second.Write("2");
  CommitAll({&first, &second});
  // Refused calls never reach the host and are not counted.
  EXPECT_EQ(dos_->Open("C:\\NOPE.TXT", kOpenRead, h), kFileNotFound);
  EXPECT_EQ(dos_->Rename("C:\\NOPE.TXT", "C:\\X.TXT"), kFileNotFound);

  const std::vector<std::pair<OpKind, std::uint64_t>> expected = {
      {OpKind::kOpen, 4},          {OpKind::kRead, 2},        {OpKind::kWrite, 3},
      {OpKind::kFlush, 3},         {OpKind::kClose, 4},       {OpKind::kRename, 3},
      {OpKind::kDelete, 1},        {OpKind::kMakeDirectory, 1}, {OpKind::kRemoveDirectory, 1},
      {OpKind::kSetAttributes, 1}, {OpKind::kSetTime, 2},
  };
  for (const auto& [kind, count] : expected) EXPECT_EQ(seam.count(kind), count) << OpKindName(kind);
  // Creates (3), writes (3), renames (3), delete, two directories, attributes and two times.
  EXPECT_EQ(seam.changes, 15u);
  EXPECT_TRUE(seam.empty()) << "counting alone is no fault";
}

TEST_F(DosTest, TheSeamFailsTheKthOperationOfAKindOnceOrFromThereOn) {
  FaultSeam& seam = dos_->faults();
  Handle h = -1;
  std::size_t n = 0;
  ASSERT_EQ(dos_->Create("C:\\W.TXT", 0, h), kOk);
  seam.counted_fault = FaultSeam::CountedFault{OpKind::kWrite, 2, false, kWriteFault};
  EXPECT_FALSE(seam.empty());
  EXPECT_EQ(dos_->Write(h, "a", 1, n), kOk);
  EXPECT_EQ(dos_->Write(h, "b", 1, n), kWriteFault);
  EXPECT_EQ(dos_->Write(h, "c", 1, n), kOk) << "once: the next write goes through";
  seam.counted_fault = FaultSeam::CountedFault{OpKind::kWrite, 5, true, kDiskFull};
  EXPECT_EQ(dos_->Write(h, "d", 1, n), kOk);
  EXPECT_EQ(n, 1u);
  for (const char* bytes : {"e", "f"}) {
    EXPECT_EQ(dos_->Write(h, bytes, 1, n), kOk) << "a full disk is a short write";
    EXPECT_EQ(n, 0u);
  }
  seam.counted_fault.reset();
  EXPECT_EQ(dos_->Close(h), kOk);
  EXPECT_EQ(Get("C/W.TXT"), "acd");

  // A failing close still gives its handle up; a failing rename or read changes nothing.
  ASSERT_EQ(dos_->Open("C:\\W.TXT", kOpenRead, h), kOk);
  seam.counted_fault = FaultSeam::CountedFault{OpKind::kRead, seam.count(OpKind::kRead) + 1, false, kReadFault};
  char buffer[4];
  EXPECT_EQ(dos_->Read(h, buffer, 4, n), kReadFault);
  EXPECT_EQ(n, 0u);
  seam.counted_fault = FaultSeam::CountedFault{OpKind::kClose, seam.count(OpKind::kClose) + 1, false, kWriteFault};
  EXPECT_EQ(dos_->Close(h), kWriteFault);
  EXPECT_EQ(dos_->Close(h), kInvalidHandle);
  seam.counted_fault = FaultSeam::CountedFault{OpKind::kRename, 1, true, kWriteFault};
  EXPECT_EQ(dos_->Rename("C:\\W.TXT", "C:\\V.TXT"), kWriteFault);
  EXPECT_EQ(Names("C:\\*.*"), (List{"W.TXT"}));

  // The second rename of a set fails: the set is caught half renamed.
  Put("C/one", "old 1");
  Put("C/two", "old 2");
  ReplaceFile first(*dos_, "C:\\ONE");
  ReplaceFile second(*dos_, "C:\\TWO");
  first.Write("new 1");
  second.Write("new 2");
  seam.counted_fault = FaultSeam::CountedFault{OpKind::kRename, seam.count(OpKind::kRename) + 2, false, kWriteFault};
  EXPECT_THROW(CommitAll({&first, &second}), DosFailure);
  EXPECT_EQ(Get("C/one"), "new 1");
  EXPECT_EQ(Get("C/two"), "old 2");
}

TEST_F(DosTest, TheSeamStopsTheProcessDeadAtTheKthChange) {
  Put("C/keep.txt", "old");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FaultSeam& seam = dos_->faults();
    seam.stop_at_change = 3;  // the create, the write, then the rename
    Handle h = -1;
    std::string temp;
    std::size_t n = 0;
    if (dos_->CreateReplacement("C:\\KEEP.TXT", h, temp) != kOk) ::_exit(1);
    if (dos_->Write(h, "new", 3, n) != kOk) ::_exit(2);
    if (dos_->Close(h) != kOk) ::_exit(3);
    dos_->CommitReplacements({{temp, "C:\\KEEP.TXT"}});
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 86);
  EXPECT_EQ(Get("C/keep.txt"), "old");
  // No clean-up ran: the written temporary is still there beside the old file.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(Host("C"))) left.push_back(entry.path().filename().string());
  ASSERT_EQ(left.size(), 2u);
  for (const std::string& name : left) {
    if (name != "keep.txt") {
      EXPECT_EQ(Get("C/" + name), "new");
    }
  }
}

TEST_F(DosTest, TheCriticalTrapKeepsTheFirstCriticalError) {
  Handle h = -1;
  dos_->ArmCriticalTrap();
  EXPECT_EQ(dos_->Open("C:\\NOPE", kOpenRead, h), kFileNotFound);
  EXPECT_EQ(dos_->RecordedCriticalError(), kOk);
  dos_->faults().write_protected = {'C'};
  EXPECT_EQ(dos_->Create("C:\\X", 0, h), kWriteProtected);
  dos_->faults().not_ready = {'C'};
  EXPECT_EQ(dos_->Open("C:\\X", kOpenRead, h), kNotReady);
  EXPECT_EQ(dos_->RecordedCriticalError(), kWriteProtected);
  dos_->DisarmCriticalTrap();
  EXPECT_EQ(dos_->RecordedCriticalError(), kOk);
  EXPECT_EQ(dos_->Open("C:\\X", kOpenRead, h), kNotReady);
  EXPECT_EQ(dos_->RecordedCriticalError(), kOk);  // disarmed: nothing kept
  dos_->ArmCriticalTrap();
  EXPECT_EQ(dos_->RecordedCriticalError(), kOk);
}

}  // namespace
}  // namespace platform::dos
