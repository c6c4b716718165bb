// The built FORUMIST on a copy of the example board: in a real terminal (tmux) one conference
// is edited through the form and saved; with its keys piped in, both menus are written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/cp437.h"
#include "platform/testing/board.h"
#include "platform/testing/process.h"
#include "platform/testing/tmux.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ReadHost;
using platform::testing::TempDir;
using platform::testing::Terminal;

const fs::path kExampleBoard = fs::path(ZORV_SOURCE_DIR) / "examples" / "board";

// The example board's drive C: under the temporary directory.
fs::path CopyBoard(const TempDir& dir) {
  const fs::path c = dir.path() / "C";
  fs::copy(kExampleBoard / "C", c, fs::copy_options::recursive);
  return c;
}

TEST(ForumistEditorEndToEnd, OneConferenceEditedThroughTheFormAndSaved) {
  if (!platform::testing::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const fs::path c = CopyBoard(dir);
  const std::string before = ReadHost(c / "ZORV" / "CONFMAIL.DEF");
  ASSERT_FALSE(fs::exists(c / "ZORV" / "CONFMAIL.BAK"));
  const Terminal t(fs::path(ZORV_BIN_DIR) / "forumist", {}, {"ZORV_DRIVES=C=" + c.string(), "ZORV_DELAYS=off"},
                   c / "ZORV");
  ASSERT_TRUE(t.started());

  // The steps, each waiting for its screen before its keys; the first that does not come is
  // named by the failure.
  const std::pair<const char*, const char*> steps[] = {
      {" Line 1  Has 10", "Enter"},
      {" Line 2  Has 10", "Enter"},
      {" Line 3  Has 10", "Enter"},
      {"Create new cross post MENU", "Enter"},
      {"F-1 (help), INS (Insert), DEL (Delete), ENTER (Edit)", "Down Enter"},
      {"Editing Conference Number 2", "y Enter"},
      {" Enter 7 Char. Conference name....", "Enter"},
      {" Enter Conference AreaTag Name....", "Enter"},
      {" Enter Sec. Level To Post Out.....", "DC DC DC 5 0 Enter"},
      {" Enter Sec. Level To Post In......", "Enter"},
      {" Public or Private XPosts  (U/R)..", "Enter"},
      {" Is this a ECHO Conference (Y/N)..", "Enter"},
      {" Enter Users File....", "Enter"},
      {" Enter Message File..", "Enter"},
      {" Enter description...", "End BSpace BSpace BSpace BSpace BSpace o n l y Enter"},
      {"  2... Private to the only", "Escape"},
      {"Now Exiting, Do you wish to save changes (y/n)?", "y Enter"},
      {"Create new cross post MENU", "Escape"},
      {"Quit program (y/n)", "y"},
  };
  for (const auto& [screen, keys] : steps) {
    ASSERT_TRUE(t.WaitFor(screen)) << "waiting for \"" << screen << "\":\n" << t.Pane();
    t.Send(keys);
  }
  ASSERT_TRUE(t.WaitForEnd()) << "the program did not end";
  EXPECT_EQ(t.ExitCode(), 0);

  EXPECT_EQ(ReadHost(c / "ZORV" / "CONFMAIL.DEF"),
            "1,GENERAL,,10,10,U,N,C:\\ZORV\\MAIL\\GENERALU.DAT,C:\\ZORV\\MAIL\\GENERALM.DAT,General chat about the board\r\n"
            "2,SYSOP,,50,100,R,N,C:\\ZORV\\MAIL\\SYSOPU.DAT,C:\\ZORV\\MAIL\\SYSOPM.DAT,Private to the only\r\n"
            "3,NETCHAT,NETCHAT,20,20,U,Y,C:\\ZORV\\MAIL\\NETCHATU.DAT,C:\\ZORV\\MAIL\\NETCHATM.DAT,Echomail chat from the "
            "network\r\n");
  EXPECT_EQ(ReadHost(c / "ZORV" / "CONFMAIL.BAK"), before);
}

// The line scripts/demo runs: the checking screens passed, then the second and third menu items
// (P moves the bar down, as the letter shares Down's code), a name for each, and out.
TEST(ForumistEditorEndToEnd, BothMenusWithPipedKeys) {
  TempDir dir;
  const fs::path c = CopyBoard(dir);
  const std::string before = ReadHost(c / "ZORV" / "CONFMAIL.DEF");
  const platform::testing::Finished run = platform::testing::Start(
      "forumist", {}, dir.path(), c / "ZORV", "\r\r\rP\rconfmenu.ans\rPP\rXPOST.MNU\r\x1By");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string v = platform::cp437<"║">().str();
  const std::string menu = ReadHost(c / "ZORV" / "CONFMENU.ANS");
  EXPECT_NE(menu.find("{C9" + v + "{CA   1{CD)..{CEGeneral chat about the board  {C9" + v +
                      "{CA   2{CD)..{C8Private to the sysop           {C9" + v + "\r\n"),
            std::string::npos)
      << menu;
  const std::string xpost = ReadHost(c / "ZORV" / "XPOST.MNU");
  EXPECT_NE(xpost.find("{C9" + v + "{CA NETCHAT {CE   20{CD      Public Only      {C9" + v + std::string(36, ' ') + " {C9 " + v +
                       "\r\n"),
            std::string::npos)
      << xpost;
  EXPECT_EQ(ReadHost(c / "ZORV" / "CONFMAIL.DEF"), before);
  EXPECT_FALSE(fs::exists(c / "ZORV" / "CONFMAIL.BAK"));
}

}  // namespace
