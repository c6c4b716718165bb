// The private directory the extractor runs in, kept for the whole list: whatever an extractor
// leaves there goes before the next archive, so no archive is read from another's leftovers,
// and nothing is left once the list is done.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hostfiles/fms_line.h"
#include "hostfiles/fms_test_support.h"
#include "listward/listward.h"
#include "listward/test_support.h"
#include "platform/testing/archive_fixtures.h"
#include "platform/testing/board.h"

namespace listward {
namespace {

namespace fs = std::filesystem;
using platform::testing::CrLf;

constexpr platform::DateTime kFileDay{1994, 2, 1, 10, 0, 0, 0, 0};

std::string Entry(std::string_view name, std::uint64_t size, std::string_view description) {
  return fms::testing::Entry(name, fms::SizeField(size), "02-01-94", description, "001");
}

const std::string kRealExtractor = (fs::path(ZORV_DOS_BIN_DIR) / "PKUNZIP.EXE").string();

// A board whose list names the archives given, each of a FILE_ID.DIZ "From <name>", described
// with the extractor script EXTRACT.EXE; returns the list the run should come to, with the
// archives in `undescribed` left as they were.
std::vector<std::string> Prepare(platform::testing::TestBoard& board, const std::string& script,
                                 const std::vector<std::string>& names, const std::string& undescribed = "") {
  board.MakeDir("C:\\ZORV");
  board.MakeDir("C:\\WORK");
  const fs::path standins = board.root() / "standins";
  fs::create_directories(standins);
  fs::create_symlink(fs::path(ZORV_DOS_BIN_DIR) / "QSORT.EXE", standins / "QSORT.EXE");
  std::ofstream(standins / "EXTRACT.EXE") << "#!/bin/sh\n" << script;
  fs::permissions(standins / "EXTRACT.EXE", fs::perms::owner_all);
  board.UseStandins(standins);
  std::vector<std::string> list = {fms::testing::Marked("\\FMS TOP", false)};
  std::vector<std::string> expected = list;
  for (const std::string& name : names) {
    const std::string zip = platform::testing::Zip({{"FILE_ID.DIZ", "From " + name + "\r\n"}});
    board.Write("C:\\FILES\\" + name, zip, kFileDay);
    list.push_back(Entry(name, 1, "Unknown"));
    expected.push_back(Entry(name, zip.size(), name == undescribed ? "Unknown" : "From " + name));
  }
  board.Write("C:\\ZORV\\FILES.DIR", CrLf(list));
  board.WriteLines("C:\\ZORV\\LISTWARD.CFG",
                   {"NAMEFILE C:\\ZORV\\FIDX.DEF", "LOCATIONFILE C:\\ZORV\\LIDX.DEF", "TABFILE C:\\ZORV\\FIDXT.DEF",
                    "LOGFILE C:\\ZORV\\RUN.LOG", "FILESPEC C:\\FILES\\*.*", "FMSFILE C:\\ZORV\\FILES.DIR",
                    "WORKDIR C:\\WORK", "FILEID FILE_ID.DIZ", "ZIPCOMMAND EXTRACT"});
  return expected;
}

int RunListward(platform::testing::TestBoard& board) { return board.Run(&listward::run, {"C:\\ZORV\\LISTWARD.CFG"}, 255); }

TEST(ListwardPrivateDirectory, WhatAnExtractorLeavesGoesBeforeTheNextArchive) {
  // What the extractor leaves beside the member; it writes no member for EMPTY.ZIP, which must
  // not be described from the member of the archive before it.
  struct Case {
    const char* what;
    const char* leaves;
  };
  const Case cases[] = {
      {"nothing", ""},
      {"files of other names", "echo left > LEFT.TXT; echo more > OTHER.DAT\n"},
      {"a directory tree", "mkdir -p SUB/DEEPER; echo left > SUB/DEEPER/LEFT.TXT; echo left > SUB/X.TXT\n"},
      {"a temporary DOS does not list", "echo half > .unzip-temporary\n"},
      {"a link", "ln -s /etc/passwd LINK.TXT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::testing::TestBoard board;
    const std::vector<std::string> expected =
        Prepare(board, "case \"$1\" in *EMPTY.ZIP) ;; *) '" + kRealExtractor + "' \"$@\" || exit 1;; esac\n" + c.leaves,
                {"A.ZIP", "B.ZIP", "C.ZIP", "EMPTY.ZIP"}, "EMPTY.ZIP");
    ASSERT_EQ(RunListward(board), 0) << board.last_failure();
    EXPECT_EQ(test_support::Lines(board.Read("C:\\ZORV\\FILES.DIR")), expected);
    EXPECT_TRUE(platform::testing::EmptyButLockFiles(board.Host("C:\\WORK")));
    EXPECT_EQ(board.Read("C:\\ZORV\\RUN.LOG").find("Could not remove"), std::string::npos);
  }
}

// A directory that holds a temporary under a name DOS does not list keeps the private directory
// from being emptied: it is said in the log, and the next archive gets a directory of its own
// all the same.
TEST(ListwardPrivateDirectory, AnUnlistedLeftoverIsReportedAndPassedBy) {
  platform::testing::TestBoard board;
  const std::vector<std::string> expected =
      Prepare(board, "'" + kRealExtractor + "' \"$@\" || exit 1\n"
                     "case \"$1\" in *A.ZIP) mkdir SUB; echo half > SUB/.unzip-temporary;; esac\n",
              {"A.ZIP", "B.ZIP"});
  ASSERT_EQ(RunListward(board), 0) << board.last_failure();
  EXPECT_EQ(test_support::Lines(board.Read("C:\\ZORV\\FILES.DIR")), expected);
  const std::string log = board.Read("C:\\ZORV\\RUN.LOG");
  EXPECT_NE(log.find("Could not remove C:\\WORK\\LW"), std::string::npos) << log;
  // The one left is the one that held the temporary, and only it.
  int left = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(board.Host("C:\\WORK")))
    if (entry.is_directory()) {
      ++left;
      EXPECT_TRUE(fs::exists(entry.path() / "SUB" / ".unzip-temporary")) << entry.path();
    }
  EXPECT_EQ(left, 1);
}

}  // namespace
}  // namespace listward
