// Names and links meant to break out: a file area holding names a DOS search lists but a shell
// would take apart ($(X).ZIP, `ID`.ZIP, -RF.ZIP, %PATH%.ZIP, A'B.ZIP, A&B.ZIP), programs of the
// names they hide on the host and DOS paths that leave a mark when run, a link to a file outside
// the board, and archives whose members have "../" paths, absolute paths or are links. The
// built programs and stand-ins that take such names run on them; nothing may run, and nothing
// outside the board may be read into a board file or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/archive_fixtures.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::BoardEnvironment;
using platform::testing::Finished;
using platform::testing::ReadHost;
using platform::testing::TempDir;
using platform::testing::WriteHost;
using platform::testing::Zip;
using platform::testing::ZipMember;

const std::vector<std::string> kHostileNames = {"$(X).ZIP", "`ID`.ZIP", "-RF.ZIP", "%PATH%.ZIP", "A'B.ZIP", "A&B.ZIP"};

// What the programs hidden in those names, and the shell words around them, are called.
const std::vector<std::string> kMarkers = {"X", "ID", "-RF", "RF", "PATH", "A", "B", "B.ZIP"};

std::string Described(const std::string& name) { return "Described " + name; }

// The board: C:\FILES holds the hostile names, each a ZIP with its own FILE_ID.DIZ, a link out
// of the board (LINK.ZIP, LINK.TXT) and EVIL.ZIP, whose members escape or are links; the
// outside folder holds what the links point at; the host PATH begins with the markers.
struct Board {
  TempDir dir;
  fs::path c = dir.path() / "C";
  fs::path outside = dir.path() / "outside";
  fs::path marks = dir.path() / "marks";
  fs::path bin = dir.path() / "bin";

  Board() {
    for (const std::string& name : kHostileNames)
      WriteHost(c / "FILES" / name, Zip({{"FILE_ID.DIZ", Described(name) + "\r\n"}}));
    WriteHost(outside / "SECRET.ZIP", Zip({{"FILE_ID.DIZ", "SECRET from outside\r\n"}}));
    WriteHost(outside / "SECRET.TXT", "SECRET line two\r\nSECRET line one\r\n");
    fs::create_symlink(outside / "SECRET.ZIP", c / "FILES/LINK.ZIP");
    fs::create_symlink(outside / "SECRET.TXT", c / "FILES/LINK.TXT");
    WriteHost(c / "FILES/EVIL.ZIP",
              Zip({{"../../ESCAPED.TXT", "ESCAPED by a relative path\r\n"},
                   {(outside / "ESCAPED.TXT").string(), "ESCAPED by an absolute path\r\n"},
                   ZipMember("FILE_ID.DIZ").Link((outside / "SECRET.TXT").string()),
                   ZipMember("README.TXT").Link("../../../outside/SECRET.TXT")}));
    fs::create_directories(c / "WORK");
    fs::create_directories(c / "ZORV");
    WriteHost(c / "ZORV/LISTWARD.CFG",
              "LOGFILE C:\\ZORV\\LISTWARD.LOG\r\nFILESPEC C:\\FILES\\*.*\r\nFMSFILE C:\\ZORV\\FMS.DIR\r\n"
              "FILEID FILE_ID.DIZ\r\n");
    WriteHost(c / "ZORV/FMS.DIR", "");
    // Each marker says it ran, under its own name and as a DOS program.
    for (const std::string& name : kMarkers) {
      for (const std::string& file : {name, name + ".EXE", name + ".COM"}) {
        WriteHost(bin / file, "#!/bin/sh\necho \"$0 $*\" >> '" + marks.string() + "'\n");
        fs::permissions(bin / file, fs::perms::owner_all);
      }
    }
  }

  std::vector<std::string> Environment() const {
    std::vector<std::string> env = BoardEnvironment(dir.path());
    for (std::string& variable : env)
      if (variable.starts_with("PATH=")) variable = "PATH=" + bin.string() + ":/usr/bin:/bin";
    return env;
  }

  Finished Run(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd) const {
    return platform::testing::RunProcess(program, args, Environment(), cwd);
  }

  // Every file under `root` (links as their target's text) with its bytes.
  static std::map<std::string, std::string> Files(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string name = entry.path().lexically_relative(root).string();
      if (entry.is_symlink()) files[name] = "-> " + fs::read_symlink(entry.path()).string();
      else if (entry.is_regular_file()) files[name] = ReadHost(entry.path());
    }
    return files;
  }
};

// The files of a directory a DOS search lists: the board locks' dot-named files are not among them.
int Visible(const fs::path& directory) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(directory)) count += !entry.path().filename().string().starts_with(".");
  return count;
}

fs::path Standin(std::string_view name) { return fs::path(ZORV_DOS_BIN_DIR) / name; }
fs::path Program(std::string_view name) { return fs::path(ZORV_BIN_DIR) / name; }

struct Row {
  const char* what;
  std::function<Finished(const Board&)> run;
  int exit_code;
  // What the board must hold afterwards, beyond the common checks.
  std::function<void(const Board&, const Finished&)> check = [](const Board&, const Finished&) {};
};

TEST(HostileNames, NothingRunsAndNothingOutsideTheBoardIsReadOrWritten) {
  const std::vector<Row> rows = {
      {"LISTWARD enters every archive of the area and describes it from its FILE_ID.DIZ",
       [](const Board& b) {
         // The first run enters the new files, the second describes them.
         const Finished first = b.Run(Program("listward"), {}, b.c / "ZORV");
         return first.exit_code != 0 ? first : b.Run(Program("listward"), {}, b.c / "ZORV");
       },
       0,
       [](const Board& b, const Finished& end) {
         const std::string list = ReadHost(b.c / "ZORV/FMS.DIR");
         for (const std::string& name : kHostileNames) {
           EXPECT_NE(list.find(name + " "), std::string::npos) << name << "\n" << list;
           // The list's first entry keeps its description whatever its archive holds.
           if (list.starts_with(name + " ")) continue;
           EXPECT_NE(list.find(Described(name)), std::string::npos) << name << "\n" << list;
         }
         // The link out of the board is no file of the area.
         EXPECT_EQ(list.find("LINK."), std::string::npos) << list;
         EXPECT_NE(list.find("EVIL.ZIP"), std::string::npos) << list << end.err;
       }},
      {"PKUNZIP takes each hostile name as the archive's name",
       [](const Board& b) {
         Finished last;
         for (const std::string& name : kHostileNames) {
           last = b.Run(Standin("PKUNZIP.EXE"), {"-o", "C:\\FILES\\" + name, "FILE_ID.DIZ"}, b.c / "WORK");
           if (last.exit_code != 0) return last;
           if (ReadHost(b.c / "WORK/FILE_ID.DIZ") != Described(name) + "\r\n") return Finished{99, "", name};
         }
         return last;
       },
       0},
      {"PKUNZIP does not open an archive through a link out of the board",
       [](const Board& b) { return b.Run(Standin("PKUNZIP.EXE"), {"C:\\FILES\\LINK.ZIP", "FILE_ID.DIZ"}, b.c / "WORK"); },
       2},
      {"PKUNZIP writes no member that is a link, nor one under another directory",
       [](const Board& b) {
         return b.Run(Standin("PKUNZIP.EXE"), {"C:\\FILES\\EVIL.ZIP", "FILE_ID.DIZ", "README.TXT", "ESCAPED.TXT"},
                      b.c / "WORK");
       },
       4,
       [](const Board& b, const Finished&) { EXPECT_EQ(Visible(b.c / "WORK"), 0) << "nothing extracted"; }},
      {"PKUNZIP refuses a member name with a path", [](const Board& b) {
         return b.Run(Standin("PKUNZIP.EXE"), {"C:\\FILES\\EVIL.ZIP", "..\\..\\ESCAPED.TXT"}, b.c / "WORK");
       },
       1},
      {"PKZIP packs the area without what the link points at",
       [](const Board& b) { return b.Run(Standin("PKZIP.EXE"), {"C:\\WORK\\AREA.ZIP", "C:\\FILES\\*.*"}, b.c / "WORK"); },
       0,
       [](const Board& b, const Finished&) {
         const std::string zip = ReadHost(b.c / "WORK/AREA.ZIP");
         for (const std::string& name : kHostileNames) EXPECT_NE(zip.find(name), std::string::npos) << name;
         EXPECT_EQ(zip.find("LINK."), std::string::npos);
       }},
      {"PKZIP does not pack a file named through a link out of the board",
       [](const Board& b) {
         return b.Run(Standin("PKZIP.EXE"), {"C:\\WORK\\LINK.ZIP", "C:\\FILES\\LINK.TXT"}, b.c / "WORK");
       },
       2},
      {"QSORT does not sort a file through a link out of the board",
       [](const Board& b) { return b.Run(Standin("QSORT.EXE"), {"C:\\FILES\\LINK.TXT"}, b.c / "WORK"); }, 2},
      {"VENDDESC reads a VENDINFO.DIZ under each hostile name",
       [](const Board& b) {
         // The example upload's VENDINFO.DIZ, under each name in turn.
         const fs::path syskit = fs::path(ZORV_SOURCE_DIR) / "examples/board/C/UPLOADS/SYSKIT.ZIP";
         fs::copy_file(syskit, b.c / "WORK/SYSKIT.ZIP");
         Finished got = b.Run(Standin("PKUNZIP.EXE"), {"C:\\WORK\\SYSKIT.ZIP", "VENDINFO.DIZ"}, b.c / "WORK");
         if (got.exit_code != 0) return got;
         const std::string vendinfo = ReadHost(b.c / "WORK/VENDINFO.DIZ");
         fs::remove(b.c / "WORK/SYSKIT.ZIP");
         fs::remove(b.c / "WORK/VENDINFO.DIZ");
         for (const std::string& zip : kHostileNames) {
           const std::string name = zip.substr(0, zip.size() - 4) + ".DIZ";
           WriteHost(b.c / "WORK" / name, vendinfo);
           got = b.Run(Program("venddesc"), {name, "OUT.DIZ"}, b.c / "WORK");
           if (got.exit_code != 0) return got;
           if (ReadHost(b.c / "WORK/OUT.DIZ").empty()) return Finished{99, "", name};
           fs::remove(b.c / "WORK" / name);
           fs::remove(b.c / "WORK/OUT.DIZ");
         }
         return got;
       },
       0,
       [](const Board& b, const Finished&) { EXPECT_EQ(Visible(b.c / "WORK"), 0) << "work files left"; }},
      {"VENDDESC does not read a VENDINFO.DIZ through a link out of the board",
       [](const Board& b) {
         fs::create_symlink(b.outside / "SECRET.TXT", b.c / "WORK/VENDINFO.DIZ");
         return b.Run(Program("venddesc"), {"VENDINFO.DIZ", "OUT.DIZ"}, b.c / "WORK");
       },
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Board board;
    const auto outside = Board::Files(board.outside);
    const Finished end = row.run(board);
    EXPECT_EQ(end.exit_code, row.exit_code) << end.out << end.err;
    row.check(board, end);
    EXPECT_FALSE(fs::exists(board.marks)) << ReadHost(board.marks);
    EXPECT_EQ(Board::Files(board.outside), outside) << "the outside folder is as it was";
    // Nothing of the outside files came into a board file, and no member escaped.
    for (const auto& [name, bytes] : Board::Files(board.dir.path())) {
      if (name.starts_with("outside/")) continue;
      EXPECT_EQ(bytes.find("SECRET from outside"), std::string::npos) << name;
      EXPECT_EQ(bytes.find("SECRET line"), std::string::npos) << name;
      EXPECT_EQ(name.find("ESCAPED"), std::string::npos) << name;
    }
  }
}

}  // namespace
