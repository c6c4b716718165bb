// VENDDESC runs on temporary boards: the package files are written as bytes, the archive is
// extracted by the build's PKUNZIP stand-in, and the FILE_ID.DIZ is compared byte for byte.
#include "venddesc/venddesc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/exit_codes.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"
#include "venddesc/package_fixture.h"

namespace venddesc {
namespace {

using platform::testing::CrLf;
using platform::testing::TestBoard;
using testing::Continuation;
using testing::Package;
using testing::SetDescription;

// Both messages repeat the DIZ name as it was typed, so they hold for runs whose first argument is
// exactly VENDINFO.DIZ.
constexpr const char* kNotVendinfo = "ERROR: VENDINFO.DIZ is not a VENDINFO.DIZ file, or is corrupted";
constexpr const char* kUnableToRead = "ERROR: Unable to read DIZ file: VENDINFO.DIZ";

// What the run showed: the lines that scrolled away and the screen's non-blank rows.
std::vector<std::string> Shown(TestBoard& board) {
  std::vector<std::string> lines = board.screen().scrolled_lines();
  for (int row = 0; row < 25; ++row) {
    std::string text = board.machine().console().row_text(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and then skipped.
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) lines.push_back(text);
  }
  return lines;
}

std::vector<std::string> Files(const TestBoard& board) { return board.Files(); }

// A package whose description 2 is the one that fits.
Package Described() {
  // Description 2 must win over the shorter description 1. Its CR LF falls in the middle of a
  // sentence, so the expected text also shows that a single line break is taken as a space and the
  // lines are wrapped anew.
  Package package;
  SetDescription(package.record, 1, "ZORV tools");
  SetDescription(package.record, 2,
                 "ZORV sysop tools: keep the file areas, lists and\r\nprompts of a ZORV board in order.");
  return package;
}

// The first line is 44 characters and the space after "lists", which makes the full width of 45;
// "and" moves down to the next line, and the space stays at the end of the first.
const std::string kDescribed = CrLf({"ZORV sysop tools: keep the file areas, lists ", "and prompts of a ZORV board in order."});

// Gives each test a board of its own and runs the command on it in-process. The usual order is to
// write a package with WriteDiz, call Run, then compare the screen, the files and, last, Stderr.
class VendDescRun : public ::testing::Test {
 protected:
  // Returns the exit code. A failure that run() throws instead of returning, such as the usage
  // error, also comes back as an exit code, with its text in last_failure().
  int Run(const std::vector<std::string>& args = {"VENDINFO.DIZ", "FILE_ID.DIZ"}) {
    return board_.Run(&venddesc::run, args);
  }
  void WriteDiz(const Package& package) { board_.Write("C:\\VENDINFO.DIZ", package.Diz()); }
  // Shuts the console down before reading what went to stderr, so a test that also looks at the
  // screen calls Shown first.
  std::string Stderr() {
    board_.machine().console().Shutdown();
    return board_.screen().stderr_text();
  }

  TestBoard board_;
};

TEST_F(VendDescRun, WritesTheDescriptionAndLeavesNoWorkFile) {
  Package package = Described();
  // Sealing comes after the last change to the record or the text: a change made later disagrees
  // with the stated sizes and checksums, which is what the result cases further down do on
  // purpose.
  WriteDiz(package.Seal());
  EXPECT_EQ(Run(), 0) << board_.last_failure();
  EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), kDescribed);
  EXPECT_TRUE(Shown(board_).empty());
  EXPECT_EQ(Files(board_), (std::vector<std::string>{"C/FILE_ID.DIZ", "C/VENDINFO.DIZ"}));
}

// The flag of each continuation says whether another record follows, so the last one has false.
// Words A, B and C are nonzero and differ from their replacements, so the data checksum agrees
// only when they are replaced before summing and the sum is then carried through all three
// continuations.
TEST_F(VendDescRun, ARealShapedPackageValidatesWithNoMessage) {
  // Three continuation records, the member stored as "VENDDATA." as real packages store it.
  Package package = Described();
  package.member = "VENDDATA.";
  package.text = testing::TextPortion(700);
  package.continuations = {Continuation('a', true), Continuation('b', true), Continuation('c', false)};
  package.record.SetU32(VendRecord::kWordA, 0x12345678);
  package.record.SetU32(VendRecord::kWordB, 0x9ABCDEF0);
  package.record.SetU32(VendRecord::kWordC, 0x0F0F0F0F);
  WriteDiz(package.Seal());
  EXPECT_EQ(Run(), 0) << board_.last_failure();
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(Shown(board_).empty()) << Shown(board_).front();
  EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), kDescribed);
  EXPECT_EQ(Files(board_), (std::vector<std::string>{"C/FILE_ID.DIZ", "C/VENDINFO.DIZ"}));
}

// The archive of a package as the vendor's packaging tool writes it: one member "VENDDATA.",
// imploded, behind an end record that states a directory of 42 bytes for its entry's 55. The
// same layout made by Info-ZIP zip (the member stored) and patched to that size.
TEST_F(VendDescRun, ThePackagingToolsArchiveIsRead) {
  Package package = Described();
  package.member = "VENDDATA.";
  package.Seal();
  // This directory lies beside drive C under the board's root, so the file lists compared below do
  // not show it.
  const std::filesystem::path source = board_.root() / "src";
  platform::testing::WriteHost(source / "VENDDATA.", package.VendData());
  // -0 stores the member without compression and -X leaves out extra file attributes; the exact
  // size expected below depends on both.
  const platform::testing::Finished zipped = platform::testing::RunProcess(
      "/usr/bin/zip", {"-q", "-X", "-0", "pack.zip", "VENDDATA."}, {"PATH=/usr/bin:/bin"}, source);
  ASSERT_EQ(zipped.exit_code, 0) << zipped.err;
  const std::string made = platform::testing::ReadHost(source / "pack.zip");
  // A local header of 30 bytes and the 9-byte name, the data, a directory entry of 46 + 9 = 55
  // bytes, and the end record of 22.
  ASSERT_EQ(made.size(), 30 + 9 + package.VendData().size() + 55 + 22);
  // The stated 42 bytes do not even cover the 46 fixed bytes of one directory entry, so an
  // extractor that stopped at that size could not read the entry.
  for (const std::string& archive :
       {platform::testing::StatingCentralSize(made, 42),
        platform::testing::StatingCentralSize(
            platform::testing::Zip({platform::testing::Imploded("VENDDATA.", package.VendData())}), 42)}) {
    package.archive = archive;
    // No new Seal is needed: only the archive around the record changes, and the checksums cover
    // the text portion and the record's own bytes.
    WriteDiz(package);
    EXPECT_EQ(Run(), 0) << board_.last_failure();
    EXPECT_TRUE(Shown(board_).empty()) << Shown(board_).front();
    EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), kDescribed);
    EXPECT_EQ(Files(board_), (std::vector<std::string>{"C/FILE_ID.DIZ", "C/VENDINFO.DIZ"}));
    // Without this the second round could pass on the file that the first one wrote.
    std::filesystem::remove(board_.Host("C:\\FILE_ID.DIZ"));
  }
}

// One way to damage a sealed package, with all that the run must then show, return and leave on
// the disk.
struct ResultCase {
  const char* what;
  void (*spoil)(Package&);  // after sealing
  int exit_code;
  // The screen lines in order. The last is the one expected on stderr, so a case with a nonzero
  // exit code must list at least one line, or back() would be called on an empty vector.
  std::vector<std::string> shown;
  bool output_written;
  std::vector<std::string> left;  // work files left behind
};

// GoogleTest finds this overload by the argument's type and prints the case's description where it
// would otherwise dump the bytes of the struct.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.what; }

// Deriving from the run fixture gives each case its own fresh board, so files left by one case do
// not reach the next.
class VendDescResults : public VendDescRun, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(VendDescResults, MessageExitAndFiles) {
  const ResultCase& c = GetParam();
  Package package = Described();
  package.continuations = {Continuation('x', false)};
  package.Seal();
  // The damage is done after sealing, so the checksums do not cover it. Cases that must get past
  // the checksums seal the package again themselves.
  c.spoil(package);
  WriteDiz(package);
  EXPECT_EQ(Run(), c.exit_code) << c.what << ": " << board_.last_failure();
  EXPECT_EQ(Shown(board_), c.shown) << c.what;
  // An error is said once on stderr; a failed check, which still writes the description, warns.
  std::string said;
  if (c.exit_code != 0) said = "VENDDESC: " + c.shown.back() + "\n";
  // The missing author key is the exception: its line begins with "VALIDATION WARNING", is shown
  // on the screen alone, and leaves stderr empty.
  if (c.exit_code == 0 && !c.shown.empty() && c.shown.back().starts_with("VALIDATION FAILED"))
    said = "VENDDESC: warning: " + c.shown.back() + "\n";
  EXPECT_EQ(Stderr(), said) << c.what;
  std::vector<std::string> expected{"C/VENDINFO.DIZ"};
  if (c.output_written) expected.push_back("C/FILE_ID.DIZ");
  // A refused record ends the run before VENDDATA is deleted, so that file stays. VI_TEMP.ZIP is
  // gone by then, because it is deleted right after the extraction.
  for (const std::string& f : c.left) expected.push_back("C/" + f);
  // The board lists its files in sorted order, while the names were collected here in the order of
  // the checks.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Files(board_), expected) << c.what;
  if (c.output_written) {
    EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), kDescribed) << c.what;
  }
}

// Brings the checksums up to date after a change, so that the changed value itself is judged and
// not a checksum it upset.
void Reseal(Package& p) { p.Seal(); }
// Sealing again keeps the data checksum right, so the outcome depends on the version number alone.
void Version(Package& p, std::uint16_t v) {
  p.record.SetU16(VendRecord::kVersion, v);
  p.Seal();
}

// Versions 95 to 100 are accepted; 94 is taken for a foreign file, while 101 and 120 give the same
// message on either side of the reader's limit of 120. Offset 11 is the last tag byte. Offset 9000
// lies behind the description fields, which end at 2199 + 1501 = 3700, so the data check fails
// while the description still comes out right. Author key 0 needs a new seal because the key is
// summed as stored; otherwise the data check would fail as well. A failed check keeps exit code 0
// and the output, while an unreadable or refused record gives 1 and no output.
INSTANTIATE_TEST_SUITE_P(
    Cases, VendDescResults,
    ::testing::Values(
        ResultCase{"a sound package", [](Package&) {}, 0, {}, true, {}},
        ResultCase{"version 95", [](Package& p) { Version(p, 95); }, 0, {}, true, {}},
        ResultCase{"version 94", [](Package& p) { Version(p, 94); }, 1, {kNotVendinfo}, false, {"VENDDATA"}},
        ResultCase{"version 101", [](Package& p) { Version(p, 101); }, 1,
                   {"ERROR: VENDINFO file is later version than this software"}, false, {"VENDDATA"}},
        ResultCase{"version 120", [](Package& p) { Version(p, 120); }, 1,
                   {"ERROR: VENDINFO file is later version than this software"}, false, {"VENDDATA"}},
        ResultCase{"a wrong magic", [](Package& p) { p.record.bytes[0] = 'X'; }, 1, {kNotVendinfo}, false,
                   {"VENDDATA"}},
        ResultCase{"wrong tag bytes", [](Package& p) { p.record.bytes[11] = 6; }, 1, {kNotVendinfo}, false,
                   {"VENDDATA"}},
        ResultCase{"a byte of the first record off by one", [](Package& p) { p.record.bytes[9000] ^= 1; }, 0,
                   {"VALIDATION FAILED: Data portion of file has wrong size or CRC"}, true, {}},
        ResultCase{"a continuation byte with no record behind it",
                   [](Package& p) { p.continuations.back().back() = 1; }, 1, {kNotVendinfo}, false, {"VENDDATA"}},
        ResultCase{"a short continuation record", [](Package& p) { p.continuations.back().pop_back(); }, 1,
                   {kNotVendinfo}, false, {"VENDDATA"}},
        ResultCase{"a text CRC off by one",
                   [](Package& p) { p.record.SetU32(VendRecord::kTextCrc, p.record.U32(VendRecord::kTextCrc) + 1); }, 0,
                   {"VALIDATION FAILED: Text portion of file has wrong size or CRC"}, true, {}},
        ResultCase{"a text size off by one",
                   [](Package& p) { p.record.SetU32(VendRecord::kTextSize, p.record.U32(VendRecord::kTextSize) - 1); }, 0,
                   {"VALIDATION FAILED: Text portion of file has wrong size or CRC"}, true, {}},
        ResultCase{"a byte off by one in a continuation record", [](Package& p) { p.continuations[0][100] += 1; },
                   0, {"VALIDATION FAILED: Data portion of file has wrong size or CRC"}, true, {}},
        ResultCase{"author key 0",
                   [](Package& p) { p.record.SetU32(VendRecord::kAuthorKey, 0); Reseal(p); }, 0,
                   {"VALIDATION WARNING: No author authentication keys present"}, true, {}},
        ResultCase{"no VENDDATA in the archive", [](Package& p) { p.member = "OTHER"; }, 1, {kUnableToRead}, false,
                   {}},
        ResultCase{"VENDDATA stored in a directory", [](Package& p) { p.member = "DATA/VENDDATA"; }, 1,
                   {kUnableToRead}, false, {}},
        ResultCase{"a bad archive", [](Package& p) { p.archive = "PK\x03\x04 no archive at all"; }, 1,
                   {kUnableToRead}, false, {}},
        ResultCase{"no archive behind the text", [](Package& p) { p.archive = ""; }, 1, {kUnableToRead}, false,
                   {}}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(VendDescRun, AShortFirstRecordIsNotAVendinfoFile) {
  Package package = Described();
  package.Seal();
  // The cut at 5000 bytes leaves all description fields whole, as they end at 3700, yet a record
  // shorter than 9116 bytes must be refused.
  std::string data = package.VendData().substr(0, 5000);
  // The package is put together by hand here, because the archive has to hold the shortened
  // record.
  board_.Write("C:\\VENDINFO.DIZ", package.text + platform::testing::Zip({{"VENDDATA", data}}));
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Shown(board_), std::vector<std::string>{kNotVendinfo});
  EXPECT_EQ(Files(board_), (std::vector<std::string>{"C/VENDDATA", "C/VENDINFO.DIZ"}));
}

TEST_F(VendDescRun, TheReaderResultsOfTheSplit) {
  // No Ctrl-Z at all, and one too early to leave room for the text's own checksum fields.
  for (const std::string& bytes : {std::string(4000, 'T'), std::string(40, 'T') + "\x1A" + "PK"}) {
    // A new board for each input, so the file list shows what this run alone left.
    TestBoard board;
    board.Write("C:\\VENDINFO.DIZ", bytes);
    EXPECT_EQ(board.Run(&venddesc::run, {"VENDINFO.DIZ", "FILE_ID.DIZ"}), 1);
    EXPECT_EQ(Shown(board), std::vector<std::string>{kNotVendinfo});
    // The split had already been given VI_TEMP.ZIP as its target, so run() deletes that name
    // before it reports the error.
    EXPECT_EQ(board.Files(), std::vector<std::string>{"C/VENDINFO.DIZ"});
  }
  // The fixture's own board is still empty, so this run meets a DIZ that does not exist and must
  // end without creating a file.
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Shown(board_), std::vector<std::string>{kUnableToRead});
  EXPECT_TRUE(Files(board_).empty());
}

// 5000 bytes are 2048 + 2048 + 904, which puts the Ctrl-Z in the third block; size and checksum
// must be carried over two full blocks.
TEST_F(VendDescRun, ATextPortionOverTwoBlocks) {
  Package package = Described();
  package.text = testing::TextPortion(5000);
  WriteDiz(package.Seal());
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(Shown(board_).empty());
  EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), kDescribed);
}

TEST_F(VendDescRun, AnUnwritableTemporaryFile) {
  WriteDiz(Described().Seal());
  // A directory of that name stands in the way, so the temporary file cannot be created.
  board_.MakeDir("C:\\VI_TEMP.ZIP");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Shown(board_), std::vector<std::string>{"ERROR: Unable to write temporary VI_TEMP.ZIP file"});
}

TEST_F(VendDescRun, AVenddataThatCannotBeRemovedIsNeverRead) {
  // An old record would be read as this package's.
  WriteDiz(Described().Seal());
  // Deleting a directory as a file fails with something other than "not found", and run() then
  // stops before the extractor is started.
  board_.MakeDir("C:\\VENDDATA");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Shown(board_), std::vector<std::string>{kUnableToRead});
  // VI_TEMP.ZIP was already written at this point and must be removed on this path too. The
  // directory itself does not appear, since the list holds files.
  EXPECT_EQ(Files(board_), std::vector<std::string>{"C/VENDINFO.DIZ"});
}

TEST_F(VendDescRun, AnOldVenddataIsReplaced) {
  Package old = Described();
  // The old record is sealed and would pass the checks. With description 2 empty it would give
  // "ZORV tools", so the output tells which record was read.
  SetDescription(old.record, 2, "");
  old.Seal();
  board_.Write("C:\\VENDDATA", old.VendData());
  WriteDiz(Described().Seal());
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), kDescribed);
  EXPECT_FALSE(board_.Exists("C:\\VENDDATA"));
}

TEST_F(VendDescRun, TheChoiceOfDescription) {
  Package package;
  SetDescription(package.record, 1, "one");
  SetDescription(package.record, 5, "five");
  std::string ten;
  // Each text line is followed by an empty one, which makes 20 lines where 10 are allowed.
  // Description 6 is therefore passed over and 5 is the next longest.
  for (int i = 0; i < 10; ++i) ten += "Line " + std::to_string(i) + " of the long description.\r\n\r\n";
  SetDescription(package.record, 6, ten);  // twenty lines with its paragraph breaks
  WriteDiz(package.Seal());
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), CrLf({"five"}));

  Package six;
  std::string lines;
  // 44 letters and a space are exactly 45 characters, and ten of these are exactly ten lines: the
  // largest text that still fits. The space at the very end must not start an eleventh line.
  for (int i = 0; i < 10; ++i) lines += std::string(44, static_cast<char>('A' + i)) + " ";
  SetDescription(six.record, 6, lines);
  SetDescription(six.record, 1, "one");
  WriteDiz(six.Seal());
  EXPECT_EQ(Run(), 0);
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) expected.push_back(std::string(44, static_cast<char>('A' + i)) + " ");
  EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), CrLf(expected));
}

TEST_F(VendDescRun, AllDescriptionsEmptyWriteAnEmptyFile) {
  WriteDiz(Package().Seal());
  // An old output shows that the file is really replaced with an empty one and not merely left
  // alone when there is nothing to write.
  board_.Write("C:\\FILE_ID.DIZ", "an old description\r\n");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), "");
}

TEST_F(VendDescRun, TheUsage) {
  // No argument, one too few and one too many: the count must be exactly two, and it is checked
  // before a file is touched.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"VENDINFO.DIZ"}, {"VENDINFO.DIZ", "FILE_ID.DIZ", "MORE"}}) {
    TestBoard board;
    EXPECT_EQ(board.Run(&venddesc::run, args), platform::kExitUsage);
    EXPECT_EQ(board.last_failure(), "USAGE: <vendinfo.diz> <file_id.diz>");
    EXPECT_TRUE(board.Files().empty());
  }
}

TEST_F(VendDescRun, WorkFilesAndTheDizAreRefusedAsNames) {
  // The names are spelled in ways that DOS resolves to the same file: other letter case, a drive
  // and root, a trailing dot, a "." directory. The message repeats the name as typed and gives the
  // work file's own name in parentheses. VENDDATA is refused as a DIZ although no such file
  // exists, since the names alone are compared.
  const struct {
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {{"VENDINFO.DIZ", "VI_TEMP.ZIP"}, "ERROR: VI_TEMP.ZIP is a work file of VENDDESC (VI_TEMP.ZIP)"},
      {{"VENDINFO.DIZ", "c:\\vendData."}, "ERROR: c:\\vendData. is a work file of VENDDESC (VENDDATA)"},
      {{"vi_temp.zip", "FILE_ID.DIZ"}, "ERROR: vi_temp.zip is a work file of VENDDESC (VI_TEMP.ZIP)"},
      {{"VENDDATA", "FILE_ID.DIZ"}, "ERROR: VENDDATA is a work file of VENDDESC (VENDDATA)"},
      {{"VENDINFO.DIZ", "C:\\.\\vendinfo.diz"}, "ERROR: Output file C:\\.\\vendinfo.diz is the DIZ file VENDINFO.DIZ"},
  };
  for (const auto& c : cases) {
    TestBoard board;
    board.Write("C:\\VENDINFO.DIZ", Described().Seal().Diz());
    EXPECT_EQ(board.Run(&venddesc::run, c.args), 1) << c.shown;
    EXPECT_EQ(Shown(board), std::vector<std::string>{c.shown});
    // The refusal comes before the split, so the DIZ is still there and no work file was made.
    EXPECT_EQ(board.Files(), std::vector<std::string>{"C/VENDINFO.DIZ"}) << c.shown;
  }
}

TEST_F(VendDescRun, AnOutputThatCannotBeWritten) {
  WriteDiz(Described().Seal());
  // The missing directory is noticed when the output is opened, after the package has been read
  // and checked. Both work files are deleted by then, so the DIZ alone remains.
  EXPECT_EQ(Run({"VENDINFO.DIZ", "C:\\NOWHERE\\FILE_ID.DIZ"}), 1);
  EXPECT_EQ(Shown(board_), std::vector<std::string>{"OUTPUT ERROR: Could not open output file C:\\NOWHERE\\FILE_ID.DIZ"});
  EXPECT_EQ(Files(board_), std::vector<std::string>{"C/VENDINFO.DIZ"});
}

TEST_F(VendDescRun, NamesFromTheArchiveNeverReachACommandLine) {
  // The package lies in a directory whose name the command interpreter would take apart.
  board_.MakeDir("C:\\A&B");
  board_.Write("C:\\A&B\\$(X).DIZ", Described().Seal().Diz());
  // The extractor's command line is a fixed text that names VI_TEMP.ZIP and VENDDATA in the
  // current directory. The two arguments go to file calls, where "&" and "$(" are plain
  // characters.
  EXPECT_EQ(Run({"C:\\A&B\\$(X).DIZ", "C:\\A&B\\FILE_ID.DIZ"}), 0);
  EXPECT_EQ(board_.Read("C:\\A&B\\FILE_ID.DIZ"), kDescribed);
}

// The example board's upload: its VENDINFO.DIZ, taken out by the PKUNZIP stand-in, checks and
// gives its fourth description, the longest that fits.
TEST_F(VendDescRun, TheExampleBoardsPackage) {
  std::ifstream in(std::string(ZORV_SOURCE_DIR) + "/examples/board/C/UPLOADS/SYSKIT.ZIP", std::ios::binary);
  board_.Write("C:\\UPLOADS\\SYSKIT.ZIP", std::string(std::istreambuf_iterator<char>(in), {}));
  // Extracts into the current directory, where Run's default arguments look for the DIZ. It is an
  // ASSERT because the rest of the test has no input without that file.
  ASSERT_EQ(board_.machine().exec().Run("PKUNZIP -o C:\\UPLOADS\\SYSKIT.ZIP VENDINFO.DIZ > nul").exit_code, 0);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(Shown(board_).empty()) << Shown(board_).front();
  // The empty sixth line is a paragraph break that the wrapping keeps, and it counts as a line:
  // eight of the ten allowed.
  EXPECT_EQ(board_.Read("C:\\FILE_ID.DIZ"), CrLf({"SYSKIT 1.0 keeps a ZORV bulletin board in ",
                                                  "order. New uploads enter the file lists with ",
                                                  "the descriptions their archives carry, lost ",
                                                  "files are marked, and the all-files list is ",
                                                  "rebuilt every night. ",
                                                  "",
                                                  "Shareware: register for $15 to receive the ",
                                                  "conference tools and printed documentation."}));
}

// The built program, started with its stdout piped, on a board named by ZORV_DRIVES.
TEST(VendDescProgram, RunsEndToEnd) {
  TestBoard board;
  board.Write("C:\\UPLOADS\\VENDINFO.DIZ", Described().Seal().Diz());
  std::vector<std::string> env = platform::testing::BoardEnvironment(board.root());
  // Two string literals joined by the compiler, so the build must define ZORV_DOS_BIN_DIR as a
  // quoted string.
  env.push_back("ZORV_STANDINS=" ZORV_DOS_BIN_DIR);
  // The program starts in the host directory of C:\UPLOADS, so the bare DIZ name is found there,
  // and the final file list shows that its work files are gone from there.
  const platform::testing::Finished run = platform::testing::RunProcess(
      ZORV_BIN_DIR "/venddesc", {"VENDINFO.DIZ", "C:\\UPLOADS\\FILE_ID.DIZ"}, env, board.Host("C:\\UPLOADS"));
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(board.Read("C:\\UPLOADS\\FILE_ID.DIZ"), kDescribed);
  EXPECT_EQ(board.Files(), (std::vector<std::string>{"C/UPLOADS/FILE_ID.DIZ", "C/UPLOADS/VENDINFO.DIZ"}));
}

}  // namespace
}  // namespace venddesc
