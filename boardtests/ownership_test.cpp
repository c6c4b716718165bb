// A board set up the usual Linux way: owned by the host's user 1001 and group 1002, files 0664,
// directories set-group-ID and group-writable, and kept by a sysop, user 1003, who is a member
// of that group. Every program runs as a real process under those numeric users (no account
// is needed) on a copy of the example board, as the host's batch files would start it.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/board_lock.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::Credentials;
using platform::testing::Finished;

constexpr uid_t kHostUser = 1001;
constexpr gid_t kBoardGroup = 1002;
constexpr uid_t kSysopUser = 1003;
const Credentials kHost{kHostUser, kBoardGroup, {kBoardGroup}};
// The sysop's own group is not the board's: what the sysop writes takes the board's group from
// the directory, not from the sysop.
const Credentials kSysop{kSysopUser, 1003, {kBoardGroup}};
constexpr char kStoredAttributes[] = "0x20";

// One program run of the board's day, and the files it replaces whole (relative to the board's
// root, as the host spells them) once the board has run once.
struct Step {
  std::string program;
  std::vector<std::string> args;
  std::string directory;  // the host directory it runs in, under the board's root
  std::string input;      // its stdin: the sysop's answers or keys
  std::vector<std::string> replaced;
  std::string log;  // the program's own log on the board, which a refusal writes to
  std::string made;  // a file it only makes, never over an old one: the sysop removes the old
};

std::vector<Step> Steps() {
  return {
      {"listward", {}, "C/ZORV", "", {"C/ZORV/FIDX.DEF", "C/ZORV/LIDX.DEF", "C/ZORV/DIRS/UTIL.DIR", "C/ZORV/DIRS/ALPHA.LST", "C/ZORV/OFFLINE.TXT"}, "C/ZORV/LISTWARD.LOG", ""},
      {"venddesc", {"VENDINFO.DIZ", "FILE_ID.DIZ"}, "C/WORK", "", {"C/WORK/FILE_ID.DIZ"}, "", ""},
      {"dirappnd", {}, "C/ZORV/DIR", "", {"C/ZORV/DIR/APPEND.FMS", "C/ZORV/DIR/READTEMP.TXT"}, "", ""},
      {"summalog", {}, "C/ZORV", "", {"C/ZORV/ALLFILES/ALLFILES.TXT", "C/ZORV/ALLFILES/ALLFILES.ZIP"}, "", ""},
      {"batchdsc",
       {"C:\\ZORV\\DOOR\\UDSC1.LST", "C:\\ZORV\\DOOR\\BTUP1.LST", "C:\\ZORV\\DOOR\\NODE1.DOZ"},
       "C/ZORV/DOOR",
       "",
       {"C/ZORV/DOOR/NODE1.DOZ"},
       "", ""},
      {"tallydn", {"C:\\ZORV\\TALLY\\TALLYDN.CFG"}, "C/ZORV/TALLY", "", {"C/ZORV/TALLY/FMSNOCNT.DIR", "C/ZORV/TALLY/FMS.CNT"}, "", ""},
      {"tallyup", {"C:\\ZORV\\TALLY\\TALLYUP.CFG"}, "C/ZORV/TALLY", "", {"C/ZORV/TALLY/FMSBACK.DIR"}, "", ""},
      {"fetchlst",
       {"/C:\\ZORV\\TALLY\\REQUESTS.LOG", "/C:\\ZORV\\TALLY\\FETCHED.LST", "/C:\\ZORV\\TALLY\\MAGIC.DAT"},
       "C/ZORV/TALLY",
       "",
       {"C/ZORV/TALLY/FETCHED.LST"},
       "", ""},
      {"tallyup", {"C:\\ZORV\\TALLY\\UPDATE.CFG"}, "C/ZORV/TALLY", "", {"C/ZORV/TALLY/FMS.DIR"}, "", ""},
      {"handover", {"/c:\\zorv\\zorv-pc.def", "/c:\\zorv", "/1"}, "C/ZORV", "", {"C/ZORV/PCBOARD.DAT"}, "", ""},
      {"descconv", {}, "C/ZORV", "zorv-pc.def\nNODE1.TXT\n", {}, "", "C/ZORV/NODE1.TXT"},
      {"confbld",
       {},
       "C/ZORV",
       "CONFMAIL.NUM\ngeneral\n\n10\n10\nu\nn\n\nsysop\n\n100\n100\nr\nn\n\nnetchat\nnetchat\n20\n20\nu\ny\n\n",
       {"C/ZORV/CONFMAIL.NEW"},
       "", ""},
      {"forumist", {}, "C/ZORV", "\r\r\rP\rCONFMENU.ANS\rPP\rXPOST.MNU\r\x1by", {"C/ZORV/CONFMAIL.DEF"}, "", ""},
      {"quillet", {}, "C/ZORV", "H\rXYZ\r\x1b", {"C/ZORV/ZORV-PC.TXT", "C/ZORV/ZORV-PC.LNG"}, "", ""},
  };
}

// The DOS name of a board file ("C/ZORV/FIDX.DEF" is C:\ZORV\FIDX.DEF).
std::string DosName(const std::string& path) {
  std::string name = "C:\\" + path.substr(2);
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

// How a refusal goes on for a file of the host's that the group may not write.
constexpr char kHostsAlone[] =
    " belongs to user 1001 and group 1002, and is not group-writable: run as user 1001, or make the board "
    "group-writable";

std::string WithoutBlanks(std::string text) {
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r'; });
  return text;
}

// What the host sees of a file: its bytes, owner, group, mode, date and stored DOS attributes.
struct HostFile {
  std::string bytes;
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  ino_t inode = 0;
  timespec mtime{};
  std::string attributes;  // user.DOSATTRIB, empty when there is none
  bool directory = false;

  bool operator==(const HostFile& other) const {
    // A directory's date moves with every temporary file made and removed in it: not compared.
    const bool same_date = directory || (mtime.tv_sec == other.mtime.tv_sec && mtime.tv_nsec == other.mtime.tv_nsec);
    return bytes == other.bytes && uid == other.uid && gid == other.gid && mode == other.mode && same_date &&
           attributes == other.attributes && directory == other.directory;
  }
};

std::ostream& operator<<(std::ostream& out, const HostFile& f) {
  return out << (f.directory ? "directory" : "file") << " of " << f.bytes.size() << " bytes, uid " << f.uid
             << ", gid " << f.gid << ", mode " << std::oct << f.mode << std::dec << ", date " << f.mtime.tv_sec
             << "." << f.mtime.tv_nsec << ", attributes \"" << f.attributes << "\"";
}

// Every file and directory of the board's drive C, by its path under the board's root.
std::map<std::string, HostFile> Look(const fs::path& root) {
  std::map<std::string, HostFile> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "C")) {
    // The board locks' files say who ran last, not what a run changed.
    if (entry.path().filename().string().rfind(platform::kLockFilePrefix, 0) == 0) continue;
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    HostFile f;
    f.uid = st.st_uid;
    f.gid = st.st_gid;
    f.mode = st.st_mode & 07777;
    f.inode = st.st_ino;
    f.mtime = st.st_mtim;
    f.directory = S_ISDIR(st.st_mode);
    if (!f.directory) f.bytes = platform::testing::ReadHost(entry.path());
    char value[64];
    const ssize_t length = ::getxattr(entry.path().c_str(), "user.DOSATTRIB", value, sizeof value);
    if (length > 0) f.attributes.assign(value, static_cast<std::size_t>(length));
    files[fs::relative(entry.path(), root).string()] = std::move(f);
  }
  return files;
}

class OwnershipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::testing::CanChangeUser()) GTEST_SKIP() << "needs root to run the programs as other users; skipped";
    const fs::path root = board_.path();
    // The other users reach the board, the named locks and their own stdin through here.
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    fs::copy(fs::path(ZORV_SOURCE_DIR) / "examples/board", root, fs::copy_options::recursive);
    // The upload's VENDINFO.DIZ taken out where VENDDESC reads it, as the host would leave it.
    fs::create_directories(root / "C/WORK");
    const Finished unpacked =
        platform::testing::RunProcess(fs::path(platform::testing::detail::kBuildStandins) / "PKUNZIP.EXE",
                                      {"-o", "C:\\UPLOADS\\SYSKIT.ZIP", "VENDINFO.DIZ"},
                                      platform::testing::BoardEnvironment(root), root / "C/WORK");
    ASSERT_EQ(unpacked.exit_code, 0) << unpacked.out << unpacked.err;
    ASSERT_EQ(::chmod((root / "io").c_str(), 01777), 0);
    HandToTheHost();
  }

  // The whole board the host's: user 1001, group 1002, files 0664 with their stored DOS
  // attributes, directories 02775.
  void HandToTheHost() {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(board_.path() / "C")) {
      const bool directory = entry.is_directory();
      ASSERT_EQ(::chown(entry.path().c_str(), kHostUser, kBoardGroup), 0);
      ASSERT_EQ(::chmod(entry.path().c_str(), directory ? 02775 : 0664), 0);
      if (!directory) {
        ASSERT_EQ(::setxattr(entry.path().c_str(), "user.DOSATTRIB", kStoredAttributes, sizeof kStoredAttributes - 1, 0),
                  0);
      }
    }
    ASSERT_EQ(::chown((board_.path() / "C").c_str(), kHostUser, kBoardGroup), 0);
    ASSERT_EQ(::chmod((board_.path() / "C").c_str(), 02775), 0);
  }

  Finished Run(const Credentials& who, const Step& step) {
    return platform::testing::StartAs(who, step.program, step.args, board_.path(), board_.path() / step.directory,
                                      step.input);
  }

  // Each step run as the user `who(i)` says, every one succeeding.
  template <typename Who>
  void RunDay(Who who) {
    const std::vector<Step> steps = Steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Credentials& as = who(i);
      if (!steps[i].made.empty()) fs::remove(board_.path() / steps[i].made);
      const Finished done = Run(as, steps[i]);
      EXPECT_EQ(done.exit_code, 0) << steps[i].program << " as user " << as.uid << ":\n" << done.out << done.err;
    }
  }

  // What every file on the board must be after runs by the host and the sysop: in the board's
  // group, the host's to write through it, and what was there before with its mode and stored
  // attributes; a file no run changed is still the host's.
  void ExpectTheHostKeepsTheBoard(const std::map<std::string, HostFile>& before) {
    for (const auto& [path, now] : Look(board_.path())) {
      SCOPED_TRACE(path);
      EXPECT_EQ(now.gid, kBoardGroup);
      EXPECT_EQ(now.mode & 0060, 0060u) << "not group-writable";
      const auto old = before.find(path);
      if (old == before.end()) continue;  // made by a run: the group's, as checked
      EXPECT_EQ(now.mode, old->second.mode);
      EXPECT_EQ(now.attributes, old->second.attributes);
      if (now.inode == old->second.inode && now.bytes == old->second.bytes) {
        EXPECT_EQ(now.uid, kHostUser);
      }
      EXPECT_TRUE(now.uid == kHostUser || now.uid == kSysopUser) << now.uid;
    }
  }

  // With `replaced` the host's alone (0644), the step run as the sysop refuses, naming it, and
  // leaves every file of the board as it was; only the program's own log takes the refusal.
  // `refusal`: the line expected, "replace ..." when not given. `backups`: the backups a run
  // makes before it looks at what it moves may stand new beside their files.
  void ExpectRefusedUnchanged(const Step& step, const std::string& replaced, std::string refusal = {},
                              bool backups = false) {
    const fs::path file = board_.path() / replaced;
    ASSERT_TRUE(fs::exists(file));
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    std::map<std::string, HostFile> before = Look(board_.path());
    const std::string log_before = step.log.empty() ? "" : before[step.log].bytes;
    if (!step.log.empty()) before.erase(step.log);

    const Finished done = Run(kSysop, step);
    EXPECT_NE(done.exit_code, 0);
    if (refusal.empty()) refusal = "cannot replace " + DosName(replaced) + ", which" + kHostsAlone;
    // Said in one line: on stderr or the screen (which may wrap it: compared without blanks and
    // line ends), and in the log where the program keeps one.
    if (step.log.empty()) {
      // On stderr the file's DOS name comes with the host path behind it.
      std::string on_stderr = refusal;
      const std::string dos_name = DosName(replaced);
      if (const std::size_t at = on_stderr.find(dos_name); at != std::string::npos)
        on_stderr.insert(at + dos_name.size(), " (" + file.string() + ")");
      const std::string said = WithoutBlanks(done.out + done.err);
      EXPECT_TRUE(said.find(WithoutBlanks(refusal)) != std::string::npos ||
                  said.find(WithoutBlanks(on_stderr)) != std::string::npos)
          << done.out << done.err;
    }
    std::map<std::string, HostFile> after = Look(board_.path());
    if (!step.log.empty()) {
      const std::string log_after = after[step.log].bytes;
      EXPECT_EQ(log_after.compare(0, log_before.size(), log_before), 0);
      const std::string added = log_after.substr(std::min(log_before.size(), log_after.size()));
      const std::size_t at = added.find(refusal);
      ASSERT_NE(at, std::string::npos) << added;
      EXPECT_EQ(added[added.rfind('\n', at) + 1], '!') << added;
      after.erase(step.log);
    }
    if (backups) {
      for (auto it = after.begin(); it != after.end();)
        it = it->first.ends_with(".BAK") ? after.erase(it) : std::next(it);
      std::erase_if(before, [](const auto& entry) { return entry.first.ends_with(".BAK"); });
    }
    EXPECT_EQ(after, before);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
  }

  platform::testing::TempDir board_;
};

TEST_F(OwnershipTest, ASysopInTheBoardsGroupRunsEveryProgramAndTheHostKeepsItsFiles) {
  const std::map<std::string, HostFile> before = Look(board_.path());
  RunDay([](std::size_t) -> const Credentials& { return kSysop; });
  ExpectTheHostKeepsTheBoard(before);
  // The host's view of the board it shares: the lists it appends to are still its to write.
  EXPECT_TRUE(fs::exists(board_.path() / "C/ZORV/DIR/APPEND.FMS"));
}

TEST_F(OwnershipTest, TheHostAndTheSysopTakeTurnsOnOneBoard) {
  const std::map<std::string, HostFile> before = Look(board_.path());
  for (int round = 0; round < 2; ++round)
    RunDay([round](std::size_t i) -> const Credentials& { return (i + round) % 2 == 0 ? kSysop : kHost; });
  ExpectTheHostKeepsTheBoard(before);
}

// One file the host alone may write (0644): the program that would replace it refuses before
// it changes anything, naming the file, and the board is as it was to the last byte and date;
// only a program's own log takes the refusal.
TEST_F(OwnershipTest, AFileOnlyTheHostMayWriteStopsTheProgramBeforeItChangesAnything) {
  RunDay([](std::size_t) -> const Credentials& { return kHost; });  // every replaced file is there now
  HandToTheHost();
  for (const Step& step : Steps()) {
    for (const std::string& replaced : step.replaced) {
      SCOPED_TRACE(step.program + " replacing " + replaced);
      ExpectRefusedUnchanged(step, replaced);
    }
  }
}

// A file LISTWARD would move offline that the host alone may write: the run stops before it
// moves anything or writes the bulletin, naming the file; only its backups and log are new.
TEST_F(OwnershipTest, AFileToGoOfflineThatOnlyTheHostMayWriteStopsListwardBeforeAnyMove) {
  const Step listward = Steps().front();
  const std::string file = "C/FILES/ARCHIVE/OLDNEWS.TXT";
  ExpectRefusedUnchanged(listward, file,
                         "cannot copy " + DosName(file) + " to C:\\OFFLINE\\OLDNEWS.TXT, as " + DosName(file) + kHostsAlone,
                         true);
  EXPECT_FALSE(fs::exists(board_.path() / "C/OFFLINE/OLDNEWS.TXT"));
  EXPECT_FALSE(fs::exists(board_.path() / "C/ZORV/OFFLINE.TXT"));
  // Given the group's write, the same run moves it.
  const Finished done = Run(kSysop, listward);
  EXPECT_EQ(done.exit_code, 0) << done.out << done.err;
  EXPECT_TRUE(fs::exists(board_.path() / "C/OFFLINE/OLDNEWS.TXT"));
}

}  // namespace
