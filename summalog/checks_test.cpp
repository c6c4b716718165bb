/*
 * Runs FindInPath on test boards, first with ZORV_PATH set to a given text and then with it unset.
 * The first test compares against written-out results, the second against the interpreter's own
 * program search, since the result there depends on the board.
 */
#include "summalog/checks.h"

#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <vector>

#include "platform/testing/board.h"

namespace summalog {
namespace {

using platform::testing::BoardOptions;
using platform::testing::TestBoard;

BoardOptions In(std::string cwd) {
  BoardOptions o;
  // Drive D is needed by the row that starts at "D:\".
  o.drives = "CD";
  o.cwd = std::move(cwd);
  return o;
}

TEST(SummalogFindInPath, EntriesOfTheDosPath) {
  struct Case {
    std::string name;
    std::string path;  // ZORV_PATH
    std::string cwd;
    std::string program;
    std::string found;
  };
  // C:\DOS holds only PKZIP.EXE, so rows that list it first show the search moving on to the next
  // entry. The relative entry at "D:\" fails because TOOLS exists only under C:\BBS.
  const std::vector<Case> cases = {
      {"the first entry that holds it", "C:\\DOS;C:\\UTIL", "C:\\", "qsort.exe", "C:\\UTIL\\QSORT.EXE"},
      {"entries with their backslash", "C:\\UTIL\\;C:\\DOS\\", "C:\\", "QSORT.EXE", "C:\\UTIL\\QSORT.EXE"},
      {"a relative entry under the current directory", "TOOLS", "C:\\BBS", "QSORT.EXE", "C:\\BBS\\TOOLS\\QSORT.EXE"},
      {"a relative entry at a root", "TOOLS", "D:\\", "QSORT.EXE", "BadFileName"},
      {"an empty path searches the current drive's root", "", "C:\\BBS", "ROOT.EXE", "\\ROOT.EXE"},
      {"not on the path", "C:\\DOS", "C:\\", "QSORT.EXE", "BadFileName"},
      {"a name with a directory", "C:\\UTIL", "C:\\", "UTIL\\QSORT.EXE", "BadFileName"},
      {"a name with a drive", "C:\\UTIL", "C:\\", "C:QSORT.EXE", "BadFileName"},
      {"a name with a slash", "C:\\UTIL", "C:\\", "UTIL/QSORT.EXE", "BadFileName"},
      {"NO PATH", "no path set", "C:\\", "QSORT.EXE", "NO PATH"},
      {"what follows the last ; is an entry only with the appended one", "C:\\DOS;C:\\UTIL;", "C:\\", "QSORT.EXE",
       "C:\\UTIL\\QSORT.EXE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new board for each row keeps the current directory and ZORV_PATH of one row out of the
    // next.
    TestBoard board(In(c.cwd));
    board.Write("C:\\UTIL\\QSORT.EXE", "x");
    board.Write("C:\\DOS\\PKZIP.EXE", "x");
    board.Write("C:\\BBS\\TOOLS\\QSORT.EXE", "x");
    board.Write("C:\\ROOT.EXE", "x");
    board.env().Set("ZORV_PATH", c.path);
    // FindInPath upper-cases its argument in place, so it gets a copy of the constant row's name.
    std::string program = c.program;
    EXPECT_EQ(FindInPath(board.machine(), program), c.found);
  }
}

TEST(SummalogFindInPath, WithoutZorvPathTheStandinsComeFirst) {
  TestBoard board;
  board.env().Unset("ZORV_PATH");
  std::string program = "QSORT.EXE";
  const std::string found = FindInPath(board.machine(), program);
  // Rules out "BadFileName" and "NO PATH" before the two searches are compared.
  EXPECT_NE(found.find("QSORT.EXE"), std::string::npos) << found;
  std::string program_found = board.machine().exec().FindProgram("QSORT.EXE");
  // FindInPath returns its path in upper case, so the other result is raised to match before the
  // comparison.
  for (char& ch : program_found) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(found, program_found);
}

}  // namespace
}  // namespace summalog
