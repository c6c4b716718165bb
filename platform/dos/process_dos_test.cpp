#include "platform/dos/process_dos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/board.h"

namespace platform::dos {
namespace {

namespace fs = std::filesystem;

TEST(ProcessDos, DrivesFromTheEnvironmentLocksInItsFolder) {
  const platform::testing::TempDir dir;
  fs::create_directories(dir.path() / "board");
  fs::create_directories(dir.path() / "locks");
  Environment env;
  env.Set("ZORV_DRIVES", "C=" + (dir.path() / "board").string());
  env.Set("ZORV_LOCKDIR", (dir.path() / "locks").string());
  const std::unique_ptr<Dos> dos = ProcessDos(env);
  EXPECT_EQ(dos->drives().roots.at('C'), dir.path() / "board");
  EXPECT_EQ(dos->drives().roots.at('Z'), fs::path("/"));
  EXPECT_EQ(dos->host_cwd(), fs::current_path());

  bool acquired = false;
  ASSERT_EQ(dos->AcquireNamedLock("TALLY", acquired), kOk);
  EXPECT_TRUE(acquired);
  EXPECT_FALSE(fs::is_empty(dir.path() / "locks"));
  EXPECT_EQ(dos->ReleaseNamedLock("TALLY"), kOk);
}

TEST(ProcessDos, WithoutTheVariablesTheDefaultDrives) {
  const std::unique_ptr<Dos> dos = ProcessDos(Environment());
  EXPECT_EQ(dos->drives().roots.at('C'), fs::path("/"));
  EXPECT_EQ(dos->drives().roots.at('Z'), fs::path("/"));
  EXPECT_EQ(dos->drives().roots.count('D'), 0u);
}

// Each value a sysop might mistype: the one line names the variable and the part that is wrong,
// and shows the form expected.
TEST(DriveSetupCheck, AValueThatIsWrongIsOneLineNamingTheBadPart) {
  const struct {
    std::string value;
    std::string names;  // text the line must hold beside the variable and the expected form
  } cases[] = {
      {"C=/srv/bbs;junk", "\"junk\" is not a drive mapping"},
      {"C:/srv/bbs", "\"C:/srv/bbs\" is not a drive mapping"},
      {"1=/srv", "\"1=/srv\" is not a drive mapping"},
      {"C", "\"C\" is not a drive mapping"},
      {"C=/srv/bbs;c=/srv/other", "drive C: is given twice"},
      {"D=/mnt/cd;D:=", "drive D: is given twice"},
      {"C=srv/bbs", "drive C: maps to the relative path \"srv/bbs\""},
      {"C=/srv;E=./cd", "drive E: maps to the relative path \"./cd\""},
  };
  for (const auto& c : cases) {
    std::string fault;
    DriveMap::Parse(c.value, &fault);
    EXPECT_EQ(fault.rfind("ZORV_DRIVES: ", 0), 0u) << c.value << ": " << fault;
    EXPECT_NE(fault.find(c.names), std::string::npos) << c.value << ": " << fault;
    EXPECT_NE(fault.find("expected LETTER=/absolute/path entries separated by ';'"), std::string::npos) << fault;
    EXPECT_EQ(fault.find('\n'), std::string::npos) << fault;
  }
  // What the programs and the demo write is good: blanks, a trailing ';', "X:=" and "D=".
  for (const std::string value : {"", "C=/srv/bbs", "C=/srv/bbs;D=/mnt/cd;", " c=/srv ; D:=/mnt;Z=", "C=/"}) {
    std::string fault;
    DriveMap::Parse(value, &fault);
    EXPECT_EQ(fault, "") << value;
  }
}

TEST(DriveSetupCheck, AMissingDirectoryWarnsAndAnUnmappedWorkingDirectoryIsAFault) {
  const platform::testing::TempDir dir;
  fs::create_directories(dir.path() / "board");
  Environment env;
  env.Set("ZORV_DRIVES", "C=" + (dir.path() / "board").string() + ";D=" + (dir.path() / "cdrom").string() + ";Z=");

  DriveSetup setup = CheckDriveSetup(env, *ProcessDos(env));
  ASSERT_TRUE(setup.fault.has_value());  // the test runs outside the board
  EXPECT_NE(setup.fault->find("the working directory " + fs::current_path().string() + " is on no drive"),
            std::string::npos)
      << *setup.fault;
  EXPECT_NE(setup.fault->find("C=" + (dir.path() / "board").string()), std::string::npos) << *setup.fault;
  ASSERT_EQ(setup.warnings.size(), 1u);
  EXPECT_EQ(setup.warnings[0], "ZORV_DRIVES: drive D: maps to " + (dir.path() / "cdrom").string() +
                                   ", which is not a directory; the drive is not ready until it is there");

  // Under a drive's root the same set-up starts, the missing drive staying one that is not ready.
  const fs::path here = fs::current_path();
  fs::current_path(dir.path() / "board");
  setup = CheckDriveSetup(env, *ProcessDos(env));
  fs::current_path(here);
  EXPECT_FALSE(setup.fault.has_value()) << *setup.fault;
  EXPECT_EQ(setup.warnings.size(), 1u);

  // The defaults map the whole host: every directory is on C:.
  setup = CheckDriveSetup(Environment(), *ProcessDos(Environment()));
  EXPECT_FALSE(setup.fault.has_value());
  EXPECT_TRUE(setup.warnings.empty());
}

}  // namespace
}  // namespace platform::dos
