// Whole runs of LISTWARD that describe the entries of its lists from their files: the FILEID
// member of ZIP archives (made with zip), of ARC and PAK archives (written byte by byte) and the
// dimensions of GIF pictures, with the extended lines a member gives; the extractor run in a
// private directory with an argument list, and the files it must never read.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "hostfiles/fms_line.h"
#include "hostfiles/fms_test_support.h"
#include "listward/listward.h"
#include "listward/test_support.h"
#include "platform/testing/archive_fixtures.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace listward {
namespace {

using test_support::Day;
using test_support::Lines;

namespace fs = std::filesystem;
using platform::DateTime;
using platform::testing::Arc;
using platform::testing::ArcMember;
using platform::testing::CrLf;
using platform::testing::TestBoard;

constexpr DateTime kFileDay{1994, 2, 1, 10, 0, 0, 0, 0};
const std::string kFileDate = "02-01-94";

// A file entry line at the default widths (description 46, no count field, category 3).
std::string Entry(std::string_view name, std::uint64_t size, std::string_view description,
                  std::string_view category = "001") {
  return fms::testing::Entry(name, fms::SizeField(size), kFileDate, description, category);
}

// An extended line or header: its text across 79 columns, then the category mark.
std::string Marked(std::string_view text) { return fms::testing::Marked(text, false); }

using Members = std::vector<std::pair<std::string, std::string>>;

// A GIF's first bytes: the signature and the logical screen (width, height, packed fields).
std::string Gif(int width, int height, int packed, std::size_t length = 13) {
  std::string bytes = "GIF89a";
  bytes += static_cast<char>(width & 0xFF);
  bytes += static_cast<char>(width >> 8);
  bytes += static_cast<char>(height & 0xFF);
  bytes += static_cast<char>(height >> 8);
  bytes += static_cast<char>(packed);
  bytes += std::string("\0\0", 2);
  bytes.resize(length, '\0');
  return bytes;
}

// A board with the index in C:\ZORV, the configuration C:\ZORV\LISTWARD.CFG and the work
// directory C:\WORK; the list C:\ZORV\FILES.DIR of the area C:\FILES.
class Board {
 public:
  explicit Board(platform::testing::BoardOptions options = {}) : board(options) {
    board.MakeDir("C:\\ZORV");
    board.MakeDir("C:\\WORK");
  }

  // An archive made by zip from the members given; `options` go in front of its name.
  void Zip(std::string_view dos_path, const Members& members, const std::vector<std::string>& options = {}) {
    const fs::path source = board.root() / ("zip-" + std::to_string(++zips_));
    std::vector<std::string> args = {"-q", "-X"};
    args.insert(args.end(), options.begin(), options.end());
    const fs::path archive = board.Host(dos_path);
    fs::create_directories(archive.parent_path());
    fs::remove(archive);
    args.push_back(archive.string());
    for (const auto& [name, data] : members) {
      platform::testing::WriteHost(source / name, data);
      args.push_back(name);
    }
    const auto done = platform::testing::RunProcess("/usr/bin/zip", args, {"PATH=/usr/bin:/bin"}, source);
    ASSERT_EQ(done.exit_code, 0) << done.out << done.err;
    fs::remove_all(source);
    board.SetTime(dos_path, kFileDay);
  }
  void File(std::string_view dos_path, std::string_view bytes) { board.Write(dos_path, bytes, kFileDay); }
  std::uint64_t Size(std::string_view dos_path) { return fs::file_size(board.Host(dos_path)); }
  void List(const std::vector<std::string>& lines) { board.Write("C:\\ZORV\\FILES.DIR", CrLf(lines)); }
  void Config(const std::vector<std::string>& lines, bool work_dir = true) {
    std::vector<std::string> all = {"NAMEFILE C:\\ZORV\\FIDX.DEF", "LOCATIONFILE C:\\ZORV\\LIDX.DEF",
                                    "TABFILE C:\\ZORV\\FIDXT.DEF", "LOGFILE C:\\ZORV\\RUN.LOG",
                                    "FILESPEC C:\\FILES\\*.*",     "FMSFILE C:\\ZORV\\FILES.DIR"};
    if (work_dir) all.push_back("WORKDIR C:\\WORK");
    all.insert(all.end(), lines.begin(), lines.end());
    board.WriteLines("C:\\ZORV\\LISTWARD.CFG", all);
  }
  int Run() { return board.Run(&listward::run, {"C:\\ZORV\\LISTWARD.CFG"}, 255); }
  std::vector<std::string> Read() { return Lines(board.Read("C:\\ZORV\\FILES.DIR")); }
  std::vector<std::string> Log() { return Lines(board.Read("C:\\ZORV\\RUN.LOG")); }

  // A folder of stand-ins: the built ones, and shell scripts of the test's own beside them.
  fs::path Standins() {
    const fs::path dir = board.root() / "standins";
    if (fs::exists(dir)) return dir;
    fs::create_directories(dir);
    for (const char* real : {"QSORT.EXE", "PKUNZIP.EXE", "PKXARC.EXE", "PKUNPAK.EXE"})
      fs::create_symlink(fs::path(ZORV_DOS_BIN_DIR) / real, dir / real);
    board.UseStandins(dir);
    return dir;
  }
  void Script(std::string_view name, const std::string& body) {
    const fs::path script = Standins() / name;
    std::ofstream(script) << "#!/bin/sh\n" << body;
    fs::permissions(script, fs::perms::owner_all);
  }

  TestBoard board;

 private:
  int zips_ = 0;
};

// SYSKIT's description file: an empty first line, control characters, lines that join and wrap.
const std::string kSyskitDiz = CrLf({
    "",
    "\x01SYSKIT 1.0: tools for the sysop\t\xC4\xC4\x7F",
    "New uploads enter the file lists with",
    "the descriptions their archives carry, lost files are marked, and the",
    "all-files list is rebuilt every night.",
});
const std::string kSyskitDescription = "SYSKIT 1.0: tools for the sysop";
const std::vector<std::string> kSyskitLines = {
    Marked("  New uploads enter the file lists with the descriptions their archives"),
    Marked("  carry, lost files are marked, and the all-files list is rebuilt every"),
    Marked("  night."),
};

// The member's first non-empty line becomes the description, its further lines extended lines:
// below the entry in a name-ordered list, in reading order; above it in a date-sorted list,
// the first directly above. A second run reads the member again and comes to the same list.
TEST(ListwardDescriptions, FileIdOfAZipInBothKindsOfList) {
  for (const bool name_ordered : {true, false}) {
    SCOPED_TRACE(name_ordered ? "name-ordered" : "date-sorted");
    Board t;
    t.Zip("C:\\FILES\\SYSKIT.ZIP", {{"FILE_ID.DIZ", kSyskitDiz}, {"SYSKIT.EXE", "MZ program"}});
    t.Zip("C:\\FILES\\OTHER.ZIP", {{"README.TXT", "no description file here"}});
    const std::uint64_t syskit = t.Size("C:\\FILES\\SYSKIT.ZIP");
    const std::uint64_t other = t.Size("C:\\FILES\\OTHER.ZIP");
    const std::string header = Marked(name_ordered ? "\\FMS TOP" : "\\FMS Files");
    t.List({header, Entry("SYSKIT.ZIP", 1, "<Description Unavailable>"), Entry("OTHER.ZIP", 1, "Kept as it is")});
    t.Config({"FILEID FILE_ID.DIZ"});
    std::vector<std::string> expected = {header};
    if (name_ordered) {
      expected.push_back(Entry("OTHER.ZIP", other, "Kept as it is"));
      expected.push_back(Entry("SYSKIT.ZIP", syskit, kSyskitDescription));
      expected.insert(expected.end(), kSyskitLines.begin(), kSyskitLines.end());
    } else {
      // Both dated alike: the sort puts the records in descending order.
      expected.insert(expected.end(), kSyskitLines.rbegin(), kSyskitLines.rend());
      expected.push_back(Entry("SYSKIT.ZIP", syskit, kSyskitDescription));
      expected.push_back(Entry("OTHER.ZIP", other, "Kept as it is"));
    }
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
      EXPECT_EQ(t.Read(), expected);
    }
    // Nothing is left of the extraction: the work directory is empty again.
    std::vector<std::string> files = t.board.Files();
    std::erase_if(files, [](const std::string& f) { return f.starts_with("C/ZORV/") && f != "C/ZORV/FILES.DIR"; });
    EXPECT_EQ(files, (std::vector<std::string>{"C/FILES/OTHER.ZIP", "C/FILES/SYSKIT.ZIP", "C/ZORV/FILES.DIR"}));
    EXPECT_TRUE(platform::testing::EmptyButLockFiles(t.board.Host("C:\\WORK")));
  }
}

// The members that give descriptions: FILEID names the member (case and all), ARC and PAK
// archives go to their own extractors, and a description that does not fill the field.
TEST(ListwardDescriptions, MembersOfEachKindOfArchive) {
  struct Case {
    const char* what;
    std::string fileid;
    std::string file;  // under C:\FILES
    std::string bytes;  // written as they are; empty: a ZIP of `zip_members`
    Members zip_members;
    std::string description;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"another member name", "DESC.SDI", "TOOLS.ZIP", "",
       {{"FILE_ID.DIZ", "Not this one\r\n"}, {"DESC.SDI", "Tools for the sysop\r\nand the callers\r\n"}},
       "Tools for the sysop", {Marked("  and the callers")}},
      {"a member name in another case is another name", "file_id.diz", "TOOLS.ZIP", "",
       {{"FILE_ID.DIZ", "Not this one\r\n"}}, "<Description Unavailable>", {}},
      {"an ARC archive", "FILE_ID.DIZ", "TOOLS.ARC",
       Arc({{"README.TXT", "read me"}, {"FILE_ID.DIZ", "An ARC of tools\r\n"}}), {}, "An ARC of tools", {}},
      {"a PAK archive", "FILE_ID.DIZ", "TOOLS.PAK", Arc({{"FILE_ID.DIZ", "A PAK of tools\r\nsecond line\r\n"}}), {},
       "A PAK of tools", {Marked("  second line")}},
      {"an ARC method the extractor cannot read", "FILE_ID.DIZ", "TOOLS.ARC",
       Arc({ArcMember("FILE_ID.DIZ", "crunched bytes").Method(7)}), {}, "<Description Unavailable>", {}},
      {"a member with two empty first lines gives an empty description", "FILE_ID.DIZ", "TOOLS.ZIP", "",
       {{"FILE_ID.DIZ", "\r\n\r\nthe third line\r\n"}}, "", {Marked("  the third line")}},
      {"an empty member leaves the entry", "FILE_ID.DIZ", "TOOLS.ZIP", "", {{"FILE_ID.DIZ", ""}},
       "<Description Unavailable>", {}},
      {"a name the shell would take apart", "FILE_ID.DIZ", "A&B.ZIP", "", {{"FILE_ID.DIZ", "Ampersand\r\n"}},
       "Ampersand", {}},
      {"a name with a shell substitution", "FILE_ID.DIZ", "$(X).ZIP", "", {{"FILE_ID.DIZ", "Dollar\r\n"}}, "Dollar",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board t;
    const std::string path = "C:\\FILES\\" + c.file;
    if (c.bytes.empty()) t.Zip(path, c.zip_members);
    else t.File(path, c.bytes);
    t.List({Marked("\\FMS TOP"), Entry(c.file, 1, "<Description Unavailable>")});
    t.Config({"FILEID " + c.fileid});
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    std::vector<std::string> expected = {Marked("\\FMS TOP"), Entry(c.file, t.Size(path), c.description)};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(t.Read(), expected);
    EXPECT_TRUE(platform::testing::EmptyButLockFiles(t.board.Host("C:\\WORK")));
  }
}

// Archives that unzip reads though their headers do not chain: a member written with a data
// descriptor (its sizes behind its data, as zip writes to a pipe), bytes in front of the archive,
// and the end record's short directory size of the vendor's packaging tool. The member behind
// is found from the central directory and extracted.
TEST(ListwardDescriptions, ArchivesWhoseHeadersDoNotChain) {
  const Members members = {{"README.TXT", "read me first"}, {"FILE_ID.DIZ", "Found behind the first\r\n"}};
  Board t;
  t.Zip("C:\\MADE.ZIP", members);
  const std::string made = t.board.Read("C:\\MADE.ZIP");
  const std::string streamed = platform::testing::Zip(
      {platform::testing::ZipMember(members[0].first, members[0].second).Descriptor(), {members[1].first, members[1].second}});
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"data descriptors", streamed},
      {"bytes in front", "MZ self-extractor\x1A" + made},
      {"a short directory size", platform::testing::StatingCentralSize(made, 42)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t.File("C:\\FILES\\TOOLS.ZIP", c.bytes);
    t.List({Marked("\\FMS TOP"), Entry("TOOLS.ZIP", 1, "<Description Unavailable>")});
    t.Config({"FILEID FILE_ID.DIZ"});
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    EXPECT_EQ(t.Read(), (std::vector<std::string>{Marked("\\FMS TOP"),
                                                  Entry("TOOLS.ZIP", c.bytes.size(), "Found behind the first")}));
    EXPECT_TRUE(platform::testing::EmptyButLockFiles(t.board.Host("C:\\WORK")));
  }
}

// GIF dimensions go in front of the description, which moves right and is cut at the end of its
// field; a second run sees the parentheses and leaves the entry alone. With GIF set, an archive
// whose description begins with "(" is not read either; a file too short for the header is not
// described.
TEST(ListwardDescriptions, GifDimensions) {
  Board t;
  t.File("C:\\FILES\\TITLE.GIF", Gif(320, 200, 0xF3));
  t.File("C:\\FILES\\WIDE.GIF", Gif(640, 480, 0x07));
  t.File("C:\\FILES\\SHORT.GIF", Gif(320, 200, 0xF3, 10));
  t.Zip("C:\\FILES\\NOTED.ZIP", {{"FILE_ID.DIZ", "Would replace the note\r\n"}});
  const std::string long_text = "Title picture of the board, drawn for the sysop";
  t.List({
      Marked("\\FMS TOP"),
      Entry("TITLE.GIF", 1, long_text),
      Entry("WIDE.GIF", 1, "Wide"),
      Entry("SHORT.GIF", 1, "Too short to read"),
      Entry("NOTED.ZIP", 1, "(see the note) tools"),
  });
  t.Config({"GIF", "FILEID FILE_ID.DIZ"});
  const std::vector<std::string> expected = {
      Marked("\\FMS TOP"),
      Entry("NOTED.ZIP", t.Size("C:\\FILES\\NOTED.ZIP"), "(see the note) tools"),
      Entry("SHORT.GIF", 10, "Too short to read"),
      Entry("TITLE.GIF", 13, "(320x200x16) " + long_text.substr(0, 46 - 13)),
      Entry("WIDE.GIF", 13, "(640x480x256) Wide"),
  };
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    EXPECT_EQ(t.Read(), expected);
  }
}

// Entries that own extended lines: without KEEPEXTENDED the member's lines replace them (a
// member with only its description leaves none); with it the entry keeps its lines and its
// description and no member is read. The list's first line is never described.
TEST(ListwardDescriptions, KeepExtendedAndTheFirstLine) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "KEEPEXTENDED" : "without KEEPEXTENDED");
    Board t;
    t.Zip("C:\\FILES\\FIRST.ZIP", {{"FILE_ID.DIZ", "Never read: the first line\r\n"}});
    t.Zip("C:\\FILES\\OWNS.ZIP", {{"FILE_ID.DIZ", "From the member\r\nIts own line\r\n"}});
    t.Zip("C:\\FILES\\BARE.ZIP", {{"FILE_ID.DIZ", "Only a description\r\n"}});
    t.Zip("C:\\FILES\\PLAIN.ZIP", {{"FILE_ID.DIZ", "Plain from the member\r\n"}});
    const std::uint64_t first = t.Size("C:\\FILES\\FIRST.ZIP"), owns = t.Size("C:\\FILES\\OWNS.ZIP"),
                        bare = t.Size("C:\\FILES\\BARE.ZIP"), plain = t.Size("C:\\FILES\\PLAIN.ZIP");
    t.List({
        Entry("FIRST.ZIP", first, "The first line"),
        Entry("OWNS.ZIP", owns, "Owns two lines"),
        Marked("  first of OWNS"),
        Marked("  second of OWNS"),
        Entry("BARE.ZIP", bare, "Owns one line"),
        Marked("  the line of BARE"),
        Entry("PLAIN.ZIP", plain, "No lines"),
    });
    std::vector<std::string> config = {"FILEID FILE_ID.DIZ", "FMSFORMAT NAME"};
    if (keep) config.push_back("KEEPEXTENDED");
    t.Config(config);
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    if (keep) {
      EXPECT_EQ(t.Read(), (std::vector<std::string>{
                              Entry("BARE.ZIP", bare, "Owns one line"),
                              Marked("  the line of BARE"),
                              Entry("FIRST.ZIP", first, "The first line"),
                              Entry("OWNS.ZIP", owns, "Owns two lines"),
                              Marked("  first of OWNS"),
                              Marked("  second of OWNS"),
                              Entry("PLAIN.ZIP", plain, "Plain from the member"),
                          }));
    } else {
      EXPECT_EQ(t.Read(), (std::vector<std::string>{
                              Entry("BARE.ZIP", bare, "Only a description"),
                              Entry("FIRST.ZIP", first, "The first line"),
                              Entry("OWNS.ZIP", owns, "From the member"),
                              Marked("  Its own line"),
                              Entry("PLAIN.ZIP", plain, "Plain from the member"),
                          }));
    }
  }
}

// MAXEXTENDEDLINES 250 is read as 199: an entry with 205 lines above it keeps the 199 nearest,
// as with 199 itself; a member far longer than the table gives at most its lines, and at most
// the first 64 KiB of it is read.
TEST(ListwardDescriptions, TheExtendedLineTableNeverOverflows) {
  std::vector<std::string> above;
  for (int n = 205; n >= 1; --n) above.push_back(Marked("  line " + std::to_string(n)));
  std::string huge;
  for (int n = 1; huge.size() < 100 * 1024; ++n)
    huge += "Member line " + std::to_string(n) + " is long enough to stand on its own in the list, no join\r\n";
  std::string words;
  for (int n = 0; n < 8000; ++n) words += "a ";
  std::vector<std::string> results[2];
  for (const char* limit : {"250", "199"}) {
    SCOPED_TRACE(limit);
    Board t;
    t.File("C:\\FILES\\MANY.TXT", "x");
    t.Zip("C:\\FILES\\HUGE.ZIP", {{"FILE_ID.DIZ", "Huge\r\n" + huge}});
    t.Zip("C:\\FILES\\WORDS.ZIP", {{"FILE_ID.DIZ", "Words\r\n" + words + "\r\n"}});
    std::vector<std::string> list = {Marked("\\FMS Files")};
    list.insert(list.end(), above.begin(), above.end());
    list.push_back(Entry("MANY.TXT", 1, "Many lines"));
    list.push_back(Entry("HUGE.ZIP", 1, "<Description Unavailable>"));
    list.push_back(Entry("WORDS.ZIP", 1, "<Description Unavailable>"));
    t.List(list);
    t.Config({"FILEID FILE_ID.DIZ", std::string("MAXEXTENDEDLINES ") + limit});
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    const std::vector<std::string> lines = t.Read();
    results[limit[1] == '5' ? 0 : 1] = lines;
    // Each entry with the lines above it (a date-sorted list).
    std::vector<std::size_t> entries;
    for (std::size_t i = 1; i < lines.size(); ++i)
      if (lines[i][0] != ' ') entries.push_back(i);
    ASSERT_EQ(entries.size(), 3u);
    std::size_t from = 1;
    for (std::size_t at : entries) {
      EXPECT_LE(at - from, 199u) << lines[at];
      const std::string name = lines[at].substr(0, 13);
      if (name.starts_with("MANY.TXT")) {
        EXPECT_EQ(at - from, 199u);
        EXPECT_EQ(lines[at - 1], Marked("  line 1"));
        EXPECT_EQ(lines[from], Marked("  line 199"));
      } else if (name.starts_with("HUGE.ZIP")) {
        // 198 lines fill the table with the place kept for the last one's overflow.
        EXPECT_EQ(at - from, 198u);
        EXPECT_EQ(lines[at - 1], Marked("  Member line 1 is long enough to stand on its own in the list, no join"));
      } else {
        EXPECT_EQ(at - from, 199u);
        EXPECT_EQ(lines[at - 1], Marked("  " + words.substr(0, 73)));
      }
      from = at + 1;
    }
  }
  EXPECT_EQ(results[0], results[1]);
}

// The extractor runs once for each archive whose member list holds the member, with the
// archive's full name and the member as its arguments, in a private directory of its own that
// is gone after the run; an archive without the member starts nothing. The sysop's own
// FILE_ID.DIZ in the current directory stays as it is.
TEST(ListwardDescriptions, TheExtractorRunsInAPrivateDirectory) {
  for (const bool work_dir : {true, false}) {
    SCOPED_TRACE(work_dir ? "in WORKDIR" : "in the system temp directory");
    Board t;
    const fs::path log = t.board.root() / "extractor.log";
    const fs::path temp = t.board.root() / "temp";
    fs::create_directories(temp);
    t.board.env().Set("TMPDIR", temp.string());
    t.Script("COUNTZIP.EXE", "echo \"$(pwd) $*\" >> '" + log.string() + "'\nexec '" +
                                 (fs::path(ZORV_DOS_BIN_DIR) / "PKUNZIP.EXE").string() + "' \"$@\"\n");
    t.board.Write("C:\\FILE_ID.DIZ", "The sysop's own\r\n");
    t.Zip("C:\\FILES\\ONE.ZIP", {{"FILE_ID.DIZ", "One\r\n"}});
    t.Zip("C:\\FILES\\TWO.ZIP", {{"FILE_ID.DIZ", "Two\r\n"}});
    t.Zip("C:\\FILES\\NONE.ZIP", {{"README.TXT", "nothing to describe"}});
    t.Zip("C:\\FILES\\DEEP.ZIP", {{"DOCS/FILE_ID.DIZ", "Stored with a directory\r\n"}});
    t.List({Marked("\\FMS TOP"), Entry("DEEP.ZIP", 1, "Deep"), Entry("NONE.ZIP", 1, "None"),
            Entry("ONE.ZIP", 1, "One?"), Entry("TWO.ZIP", 1, "Two?")});
    t.Config({"FILEID FILE_ID.DIZ", "ZIPCOMMAND COUNTZIP"}, work_dir);
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    EXPECT_EQ(t.Read(), (std::vector<std::string>{
                            Marked("\\FMS TOP"),
                            Entry("DEEP.ZIP", t.Size("C:\\FILES\\DEEP.ZIP"), "Deep"),
                            Entry("NONE.ZIP", t.Size("C:\\FILES\\NONE.ZIP"), "None"),
                            Entry("ONE.ZIP", t.Size("C:\\FILES\\ONE.ZIP"), "One"),
                            Entry("TWO.ZIP", t.Size("C:\\FILES\\TWO.ZIP"), "Two"),
                        }));
    EXPECT_EQ(t.board.Read("C:\\FILE_ID.DIZ"), "The sysop's own\r\n");

    const std::vector<std::string> calls = platform::testing::OutputLines(platform::testing::ReadHost(log));
    ASSERT_EQ(calls.size(), 2u);
    const fs::path base = work_dir ? t.board.Host("C:\\WORK") : temp;
    std::vector<std::string> directories;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const std::string& call = calls[i];
      const std::size_t blank = call.find(' ');
      const fs::path directory = call.substr(0, blank);
      EXPECT_EQ(directory.parent_path(), base) << call;
      EXPECT_EQ(directory.filename().string().substr(0, 2), "LW") << call;
      EXPECT_FALSE(fs::exists(directory)) << call;
      directories.push_back(directory.string());
      EXPECT_EQ(call.substr(blank + 1), std::string("C:\\FILES\\") + (i == 0 ? "ONE" : "TWO") + ".ZIP FILE_ID.DIZ");
    }
    // Named for the process, made afresh for each archive and removed after it.
    EXPECT_EQ(directories[0], directories[1]);
    EXPECT_TRUE(platform::testing::EmptyButLockFiles(base));
  }
}

// An archive that many entries name is extracted once a run, and each entry is given what that
// one extraction gave: the copies of an entry come to the list one extraction each would make.
TEST(ListwardDescriptions, AnArchiveNamedAgainIsExtractedOnce) {
  Board t;
  const fs::path log = t.board.root() / "extractor.log";
  t.Script("COUNTZIP.EXE", "echo \"$*\" >> '" + log.string() + "'\nexec '" +
                               (fs::path(ZORV_DOS_BIN_DIR) / "PKUNZIP.EXE").string() + "' \"$@\"\n");
  t.Zip("C:\\FILES\\ONE.ZIP", {{"FILE_ID.DIZ", kSyskitDiz}});
  t.Zip("C:\\FILES\\TWO.ZIP", {{"FILE_ID.DIZ", "Two\r\n"}});
  const std::vector<std::string> copies = {Marked("\\FMS TOP"), Entry("ONE.ZIP", 1, "One?"), Entry("TWO.ZIP", 1, "Two?"),
                                           Entry("ONE.ZIP", 1, "Again?"), Entry("ONE.ZIP", 1, "Once more?")};
  t.List(copies);
  t.Config({"FILEID FILE_ID.DIZ", "ZIPCOMMAND COUNTZIP"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  std::vector<std::string> expected = {Marked("\\FMS TOP"),
                                       Entry("ONE.ZIP", t.Size("C:\\FILES\\ONE.ZIP"), kSyskitDescription)};
  expected.insert(expected.end(), kSyskitLines.begin(), kSyskitLines.end());
  expected.push_back(Entry("TWO.ZIP", t.Size("C:\\FILES\\TWO.ZIP"), "Two"));
  EXPECT_EQ(t.Read(), expected);
  EXPECT_EQ(platform::testing::OutputLines(platform::testing::ReadHost(log)),
            (std::vector<std::string>{"C:\\FILES\\ONE.ZIP FILE_ID.DIZ", "C:\\FILES\\TWO.ZIP FILE_ID.DIZ"}));
}

// A private directory that a killed run left in the system temp directory is removed by the
// next run that describes an archive, with what an extractor killed along with it left there
// (its temporary, which DOS does not list); one of a process still running, and a name of
// another form, are not its to remove.
TEST(ListwardDescriptions, APrivateDirectoryAKilledRunLeftIsRemoved) {
  Board t;
  const fs::path temp = t.board.root() / "temp";
  t.board.env().Set("TMPDIR", temp.string());
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) std::_Exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  char stale[16];
  std::snprintf(stale, sizeof stale, "LW%06X", static_cast<unsigned>(ended));
  platform::testing::WriteHost(temp / stale / "FILE_ID.DIZ", "left by a killed run\r\n");
  platform::testing::WriteHost(temp / stale / ".PKUNZIP-Ab1xYz", "half a member");
  platform::testing::WriteHost(temp / stale / "SUB" / ".PKXARC-q2W3e4", "half a member");
  platform::testing::WriteHost(temp / "LW000001" / "FILE_ID.DIZ", "a running process's\r\n");
  platform::testing::WriteHost(temp / "LX0ABCDE" / "FILE_ID.DIZ", "not named for a process\r\n");
  t.Zip("C:\\FILES\\ONE.ZIP", {{"FILE_ID.DIZ", "One\r\n"}});
  t.List({Marked("\\FMS TOP"), Entry("ONE.ZIP", 1, "One?")});
  t.Config({"FILEID FILE_ID.DIZ"}, false);
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read()[1], Entry("ONE.ZIP", t.Size("C:\\FILES\\ONE.ZIP"), "One"));
  EXPECT_FALSE(fs::exists(temp / stale));
  EXPECT_TRUE(fs::exists(temp / "LW000001" / "FILE_ID.DIZ"));
  EXPECT_TRUE(fs::exists(temp / "LX0ABCDE" / "FILE_ID.DIZ"));
}

// What an extractor leaves is read only when it is a regular file of the member's name in the
// private directory: never through a symbolic link, never a directory; a member that is not
// extracted (an encrypted one: there is no password to ask for) leaves the entry as it was.
TEST(ListwardDescriptions, OnlyARegularFileIsRead) {
  Board t;
  t.board.Write("C:\\SECRET.TXT", "The sysop's secret\r\n");
  const std::string secret = t.board.Host("C:\\SECRET.TXT").string();
  t.Script("LINKZIP.EXE", "ln -s '" + secret + "' FILE_ID.DIZ\n");
  t.Script("DIRZIP.EXE", "mkdir FILE_ID.DIZ\n");
  t.Zip("C:\\FILES\\LINKED.ZIP", {{"FILE_ID.DIZ", "Linked\r\n"}});
  t.Zip("C:\\FILES\\LOCKED.ZIP", {{"FILE_ID.DIZ", "Locked\r\n"}}, {"-P", "secret"});
  t.List({Marked("\\FMS TOP"), Entry("LINKED.ZIP", 1, "Linked?"), Entry("LOCKED.ZIP", 1, "Locked?")});
  for (const char* extractor : {"LINKZIP", "DIRZIP", "PKUNZIP"}) {
    SCOPED_TRACE(extractor);
    t.Config({"FILEID FILE_ID.DIZ", std::string("ZIPCOMMAND ") + extractor});
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    EXPECT_EQ(t.Read(), (std::vector<std::string>{Marked("\\FMS TOP"),
                                                  Entry("LINKED.ZIP", t.Size("C:\\FILES\\LINKED.ZIP"),
                                                        std::string(extractor) == "PKUNZIP" ? "Linked" : "Linked?"),
                                                  Entry("LOCKED.ZIP", t.Size("C:\\FILES\\LOCKED.ZIP"), "Locked?")}));
    EXPECT_EQ(t.board.Read("C:\\SECRET.TXT"), "The sysop's secret\r\n");
    EXPECT_TRUE(platform::testing::EmptyButLockFiles(t.board.Host("C:\\WORK")));
    // Reset the description for the next extractor.
    t.List({Marked("\\FMS TOP"), Entry("LINKED.ZIP", 1, "Linked?"), Entry("LOCKED.ZIP", 1, "Locked?")});
  }
}

// Names that are not valid 8.3 names, or that hold "\", "/" or ":", never reach the extractor;
// an extractor that cannot be found is said once in the log and describes nothing.
TEST(ListwardDescriptions, NamesThatAreNeverPassed) {
  Board t;
  const fs::path log = t.board.root() / "extractor.log";
  t.Script("COUNTZIP.EXE", "echo \"$*\" >> '" + log.string() + "'\n");
  t.Zip("C:\\FILES\\ODD.ZIP", {{"DOCS/FILE_ID.DIZ", "Stored with a directory\r\n"},
                               {"CON", "A device\r\n"},
                               {"TOO_LONG_NAME.DIZ", "No 8.3 name\r\n"}});
  t.List({Marked("\\FMS TOP"), Entry("ODD.ZIP", 1, "Odd")});
  for (const char* fileid : {"DOCS/FILE_ID.DIZ", "CON", "TOO_LONG_NAME.DIZ"}) {
    SCOPED_TRACE(fileid);
    t.Config({std::string("FILEID ") + fileid, "ZIPCOMMAND COUNTZIP"});
    ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
    EXPECT_EQ(t.Read()[1], Entry("ODD.ZIP", t.Size("C:\\FILES\\ODD.ZIP"), "Odd"));
  }
  EXPECT_FALSE(fs::exists(log));

  t.Zip("C:\\FILES\\ODD.ZIP", {{"FILE_ID.DIZ", "Described\r\n"}});
  t.Zip("C:\\FILES\\TWO.ZIP", {{"FILE_ID.DIZ", "Described too\r\n"}});
  t.List({Marked("\\FMS TOP"), Entry("ODD.ZIP", 1, "Odd"), Entry("TWO.ZIP", 1, "Two")});
  t.Config({"FILEID FILE_ID.DIZ", "ZIPCOMMAND NOSUCHX"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read()[1], Entry("ODD.ZIP", t.Size("C:\\FILES\\ODD.ZIP"), "Odd"));
  EXPECT_EQ(t.Read()[2], Entry("TWO.ZIP", t.Size("C:\\FILES\\TWO.ZIP"), "Two"));
  const std::vector<std::string> lines = t.Log();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.starts_with("! ") && l.find("The extractor NOSUCHX did not run") != std::string::npos;
                          }),
            1);
}

// Names the sysop wrote relative to the current directory keep their meaning while the
// extractor runs in its own: a ZIPCOMMAND with a directory, and a relative LOGFILE, which a
// command line too long to run is reported in.
TEST(ListwardDescriptions, RelativeNamesKeepTheirMeaning) {
  Board t(platform::testing::InZorv());
  const fs::path script = t.board.Host("C:\\ZORV\\TOOLS\\MYZIP.EXE");
  platform::testing::WriteHost(script, "#!/bin/sh\nexec '" + (fs::path(ZORV_DOS_BIN_DIR) / "PKUNZIP.EXE").string() +
                                           "' \"$@\"\n");
  fs::permissions(script, fs::perms::owner_all);
  t.Zip("C:\\FILES\\ONE.ZIP", {{"FILE_ID.DIZ", "One from the member\r\n"}});
  t.List({Marked("\\FMS TOP"), Entry("ONE.ZIP", 1, "One")});
  auto config = [&](const std::string& extractor) {
    t.board.WriteLines("C:\\ZORV\\LISTWARD.CFG", {"LOGFILE RUN.LOG", "WORKDIR C:\\WORK", "FILESPEC C:\\FILES\\*.*",
                                                   "FMSFILE C:\\ZORV\\FILES.DIR", "FILEID FILE_ID.DIZ",
                                                   "ZIPCOMMAND " + extractor});
  };
  config("TOOLS\\MYZIP");
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read()[1], Entry("ONE.ZIP", t.Size("C:\\FILES\\ONE.ZIP"), "One from the member"));

  t.List({Marked("\\FMS TOP"), Entry("ONE.ZIP", 1, "One")});
  std::string options;
  for (int i = 0; i < 30; ++i) options += " -o";
  config("TOOLS\\MYZIP" + options);
  auto files = [&t] {
    std::vector<std::string> all = t.board.Files();
    std::erase_if(all, [](const std::string& f) { return f.ends_with(".BAK"); });
    return all;
  };
  const std::vector<std::string> before = files();
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read()[1], Entry("ONE.ZIP", t.Size("C:\\FILES\\ONE.ZIP"), "One"));
  EXPECT_EQ(files(), before);
  const std::vector<std::string> log = t.Log();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.starts_with("! ") && l.find("Command line over 115 characters, not run: TOOLS\\MYZIP -o") != std::string::npos;
  }));
  EXPECT_TRUE(platform::testing::EmptyButLockFiles(t.board.Host("C:\\WORK")));
}

// An entry whose file the index holds without a directory (the verification put a missing
// entry back) is not looked at: a picture of that name in the current directory is not read.
TEST(ListwardDescriptions, ARecordWithoutADirectoryIsNotAnalysed) {
  Board t;
  t.File("C:\\FILES\\HERE.GIF", Gif(16, 16, 0));
  t.board.Write("C:\\GONE.GIF", Gif(320, 200, 3));
  t.List({Marked("\\FMS TOP"), Entry("GONE.GIF", 13, "A picture since deleted"), Entry("HERE.GIF", 13, "Here")});
  t.Config({"GIF", "FMSMISSING *MISSING*"});
  ASSERT_EQ(t.Run(), 0) << t.board.last_failure();
  EXPECT_EQ(t.Read(), (std::vector<std::string>{
                          Marked("\\FMS TOP"),
                          fms::testing::Entry("GONE.GIF", "*MISSING*", kFileDate, "A picture since deleted", "001"),
                          Entry("HERE.GIF", 13, "(16x16x2) Here"),
                      }));
}

}  // namespace
}  // namespace listward
