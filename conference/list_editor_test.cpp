#include "conference/list_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conference/control_file.h"
#include "conference/forumist_fixture.h"

namespace forumist {
namespace {

using namespace forumist::testing;
using platform::testing::CrLf;

constexpr const char* kControl = "C:\\ZORV\\CONFMAIL.DEF";

std::string Conf(int n) { return Conference(n, "CONF" + std::to_string(n), "Conference " + std::to_string(n)); }

std::string ControlOf(const std::vector<int>& numbers) {
  std::vector<std::string> lines;
  for (int n : numbers) lines.push_back(Conf(n));
  return CrLf(lines);
}

// The editor on a loaded table, with keys scripted ahead.
struct Editor {
  TestBoard board;
  Session session{board.machine()};
  std::string original;

  explicit Editor(const std::string& control) : original(control) {
    board.Write(kControl, control);
    session.control_file = kControl;
    Load(session);
  }
  Editor& Keys(std::vector<Key> keys) {
    board.screen().Script(std::move(keys));
    return *this;
  }
  Editor& Text(std::string_view text) {
    board.screen().ScriptText(text);
    return *this;
  }
  // Bar down to slot n (from the list's first row).
  Editor& To(int n) {
    return Keys(std::vector<Key>(static_cast<std::size_t>(n - 1), keys::kDown));
  }
  void Run() { ConferenceListEditor(session); }

  // Whether some screen the run waited on held `text` within one of its rows.
  bool Saw(std::string_view text) {
    for (const auto& snapshot : board.screen().snapshots())
      for (const std::string& row : snapshot)
        if (row.find(text) != std::string::npos) return true;
    return false;
  }
  int Beeps() {
    int beeps = 0, last = -1;
    for (const platform::console::Tone& t : board.screen().speaker_log())
      if (t.hz == 800 && t.call != last) {
        ++beeps;
        last = t.call;
      }
    return beeps;
  }
};

TEST(ForumistListEditor, ListLinesAndTheKeyOfTheAnswer) {
  EXPECT_EQ(ListLine(7, "Chat"), "  7... Chat");
  EXPECT_EQ(ListLine(42, "* EMPTY *"), " 42... * EMPTY *");
  EXPECT_EQ(ListLine(123, "Big"), " 123... Big");
  EXPECT_EQ(ListLine(499, ""), " 499... ");

  const std::vector<std::string> lines = {ListLine(1, "Plain"), ListLine(2, "Sale /D"), ListLine(3, "Ends /I")};
  struct Case {
    std::string answer;
    int slot;
    ListKey key;
  };
  const Case cases[] = {
      {lines[0], 1, ListKey::kEdit},
      {lines[0] + " /D", 1, ListKey::kDelete},
      {lines[0] + " /I", 1, ListKey::kInsert},
      // Descriptions that end like the keys' marks are lines to edit.
      {lines[1], 2, ListKey::kEdit},
      {lines[2], 3, ListKey::kEdit},
      {lines[1] + " /D", 2, ListKey::kDelete},
      {lines[2] + " /I", 3, ListKey::kInsert},
      {"  9... None", 0, ListKey::kEdit},
      {"  1... Other", 0, ListKey::kEdit},
  };
  for (const Case& c : cases) {
    const ListChoice choice = Chosen(lines, c.answer);
    EXPECT_EQ(choice.slot, c.slot) << c.answer;
    if (c.slot != 0) {
      EXPECT_EQ(choice.key, c.key) << c.answer;
    }
  }
}

TEST(ForumistListEditor, DeleteWithoutASpaceMovesTheLaterRecordsUpWithTheirNumbers) {
  Editor e(ControlOf({1, 2, 3, 4, 5, 6, 7, 8}));
  e.To(5).Keys({keys::kDel}).Text("y\rn\r").Keys({keys::kEsc}).Text("y\r");
  e.Run();
  // The list showed conference 6 on the fifth line; the save wrote the rest with their numbers.
  EXPECT_TRUE(e.Saw("  5... Conference 6"));
  EXPECT_TRUE(e.Saw(" Delete Conference Number 5 ? (y/n) y"));
  EXPECT_EQ(e.board.Read(kControl), ControlOf({1, 2, 3, 4, 6, 7, 8}));
  EXPECT_EQ(e.board.Read("C:\\ZORV\\CONFMAIL.BAK"), e.original);
  // So the next load puts them back at their own slots.
  Load(e.session);
  EXPECT_EQ(e.session.table.entry(6, conference::kName), "CONF6");
  EXPECT_EQ(e.session.table.entry(5, conference::kNumber), "");
}

TEST(ForumistListEditor, DeleteWithASpaceLeavesTheSlotEmptyAndUnsaved) {
  Editor e(ControlOf({1, 2, 3, 4, 5, 6, 7, 8}));
  e.To(5).Keys({keys::kDel}).Text("y\ry\r").Keys({keys::kEsc}).Text("y\r");
  e.Run();
  EXPECT_TRUE(e.Saw("  5... * EMPTY *"));
  EXPECT_TRUE(e.Saw("  6... Conference 6"));
  EXPECT_EQ(e.board.Read(kControl), ControlOf({1, 2, 3, 4, 6, 7, 8}));
}

TEST(ForumistListEditor, ARefusedDeleteChangesNothingAndAsksNoSave) {
  Editor e(ControlOf({1, 2, 3}));
  e.To(2).Keys({keys::kDel}).Text("n\r").Keys({keys::kEsc});
  e.Run();
  EXPECT_FALSE(e.session.changed);
  EXPECT_FALSE(e.Saw("Now Exiting"));
  EXPECT_EQ(e.board.Files(), std::vector<std::string>{"C/ZORV/CONFMAIL.DEF"});
}

TEST(ForumistListEditor, InsertWithoutANewRecordWritesTheFileAsItWas) {
  Editor e(ControlOf({1, 2, 3, 4, 5, 6}));
  e.To(5).Keys({keys::kIns}).Text("y\rn\r").Keys({keys::kEsc}).Text("y\r");
  e.Run();
  EXPECT_TRUE(e.Saw(" Insert Before Conference Number 5 (y/n)y"));
  EXPECT_TRUE(e.Saw("  5... * EMPTY *"));
  EXPECT_TRUE(e.Saw("  6... Conference 5"));
  // The records keep their numbers, so the file is written as it was.
  EXPECT_EQ(e.board.Read(kControl), e.original);
  EXPECT_EQ(e.board.Read("C:\\ZORV\\CONFMAIL.BAK"), e.original);
}

// A new record entered through Insert takes its slot's number; the record moved on still has
// that number, so the save asks for a renumbering, which that record's form gives.
TEST(ForumistListEditor, InsertWithANewRecordThenRenumberTheOneMovedOn) {
  Editor e(ControlOf({1, 2, 3, 4, 5, 10, 20}));
  e.board.Write("C:\\ZORV\\MAIL\\NEWU.DAT", "");
  e.board.Write("C:\\ZORV\\MAIL\\NEWM.DAT", "");
  e.To(5).Keys({keys::kIns}).Text("y\ry\r");
  // The form of the new record: every field starts empty and is checked on its first pass.
  e.Text("y\r");
  e.Text("new\r");                     // name
  e.Text("\r");                        // area tag: none
  e.Text("\r5\r");                     // OUT level: empty is asked again
  e.Text("7\r");                       // IN level
  e.Text("x\r\r");                     // type: X becomes U
  e.Text("\r\r");                      // echo flag: empty becomes N
  e.Text("C:\\ZORV\\MAIL\\NEWU.DAT\r");  // users file, found
  e.Text("c:\\zorv\\mail\\newm.dat\r");  // message file, found
  e.Text("New conference\r");
  // The save finds two records numbered 5 and writes nothing; the one moved to slot 6 is
  // renumbered through its form (Enter on every field), and the save goes through.
  e.Keys({keys::kEsc}).Text("y\r").Keys({keys::Char(' ')});
  e.To(6).Keys({keys::kEnter}).Text("y\r\r\r\r\r\r\r\r\r\r").Keys({keys::kEsc}).Text("y\r");
  e.Run();
  EXPECT_TRUE(e.Saw(" 5 (slots 5, 6)"));
  EXPECT_EQ(e.board.Read(kControl),
            CrLf({Conf(1), Conf(2), Conf(3), Conf(4),
                  "5,NEW,,5,7,U,N,C:\\ZORV\\MAIL\\NEWU.DAT,C:\\ZORV\\MAIL\\NEWM.DAT,New conference",
                  Line({"6", "CONF5", "", "10", "10", "U", "N", "C:\\ZORV\\MAIL\\C5U.DAT", "C:\\ZORV\\MAIL\\C5M.DAT",
                        "Conference 5"}),
                  Conf(10), Conf(20)}));
}

TEST(ForumistListEditor, AnEmptySlotsFormStartsEmptyAndAsksForLevelsTypeAndEcho) {
  Editor e(ControlOf({1, 3}));
  e.To(2).Keys({keys::kEnter}).Text("y\r");
  e.Text("\r\r");        // name, area tag: empty
  e.Text("\r0\r").Keys({keys::kDel}).Text("2\r");                              // OUT: empty, then 0, asked again
  e.Text("abc\r\r").Keys({keys::kDel, keys::kDel, keys::kDel}).Text("3\r");  // IN: letters, even unchanged
  e.Text("\r\r");        // type: U
  e.Text("\r\r");        // echo: N
  e.Text("\r\r");        // users file: not found, accepted
  e.Text("\r\r");        // message file: not found, accepted
  e.Text("Two\r");
  e.Keys({keys::kEsc}).Text("y\r");
  e.Run();
  // The form showed no "* EMPTY *".
  EXPECT_TRUE(e.Saw(" Editing Conference Number 2 "));
  EXPECT_TRUE(e.Saw(" Conference NAME .............. " + std::string(35, ' ')));
  EXPECT_FALSE(e.Saw(" Conference NAME .............. * EMPTY *"));
  EXPECT_EQ(e.board.Read(kControl), CrLf({Conf(1), "2,,,2,3,U,N,,,Two", Conf(3)}));
}

TEST(ForumistListEditor, AnEmptySlotsFormLeftWithNStaysEmpty) {
  Editor e(ControlOf({1, 3}));
  e.To(2).Keys({keys::kEnter}).Text("n\r").Keys({keys::kEsc});
  e.Run();
  EXPECT_FALSE(e.session.changed);
  EXPECT_EQ(e.session.table.entry(2, conference::kNumber), "");
  EXPECT_EQ(e.board.Files(), std::vector<std::string>{"C/ZORV/CONFMAIL.DEF"});
}

// The form's checks on a record from the file: each flagged value shows its message, and
// Enter on the value left in the field accepts it (the type is first forced to U).
TEST(ForumistListEditor, TheFormsChecks) {
  struct Case {
    const char* why;
    int field;            // 0 name .. 8 description
    std::string keys;     // typed into that field, after its old text is deleted
    std::string message;  // row 24 while the message stands
    std::string line;     // the record as saved
  };
  const std::string files = "C:\\ZORV\\MAIL\\C3U.DAT,C:\\ZORV\\MAIL\\C3M.DAT";
  const Case cases[] = {
      {"a 9-character name", 0, "toolongnm\r\r", " Excuse me, But... Conference Name must be 7 Chars or less",
       "3,TOOLONGNM,ECHO3,10,20,R,Y," + files + ",Conference 3"},
      {"a blank in the area tag", 1, "my area\r\r", " Excuse me, But... Conference AREA TAG Name must not have any Spaces",
       "3,CONF3,MY AREA,10,20,R,Y," + files + ",Conference 3"},
      {"letters in a level", 2, "abc\r\r", " You Must enter a number greater than ZERO here",
       "3,CONF3,ECHO3,abc,20,R,Y," + files + ",Conference 3"},
      {"a level of 0 in the IN field", 3, "0\r\r", " You Must enter a number greater than ZERO here",
       "3,CONF3,ECHO3,10,0,R,Y," + files + ",Conference 3"},
      {"X for the type becomes U", 4, "x\r\r", std::string(19, ' ') + " You Must enter a 'R' or a 'U' Here",
       "3,CONF3,ECHO3,10,20,U,Y," + files + ",Conference 3"},
      {"Q for the echo flag becomes N", 5, "q\r\r", std::string(19, ' ') + " You Must enter a 'Y' or a 'N' Here",
       "3,CONF3,ECHO3,10,20,R,N," + files + ",Conference 3"},
      {"a missing users file", 6, "c:\\zorv\\nosuchu.dat\r\r", " Can't find C:\\ZORV\\NOSUCHU.DAT ENTER to accept",
       "3,CONF3,ECHO3,10,20,R,Y,C:\\ZORV\\NOSUCHU.DAT,C:\\ZORV\\MAIL\\C3M.DAT,Conference 3"},
      {"a users file without U. before the dot", 6, "C:\\ZORV\\MAIL\\USERS.DAT\r\r",
       " Must have a 'U' before the dot in C:\\ZORV\\MAIL\\USERS.DAT ENTER to Overide",
       "3,CONF3,ECHO3,10,20,R,Y,C:\\ZORV\\MAIL\\USERS.DAT,C:\\ZORV\\MAIL\\C3M.DAT,Conference 3"},
      {"a missing message file", 7, "C:\\ZORV\\NOM.DAT\r\r", " Can't find C:\\ZORV\\NOM.DAT ENTER to accept, Else input name",
       "3,CONF3,ECHO3,10,20,R,Y,C:\\ZORV\\MAIL\\C3U.DAT,C:\\ZORV\\NOM.DAT,Conference 3"},
      {"a message file without M. before the dot", 7, "C:\\ZORV\\MAIL\\USERS.DAT\r\r",
       " Must have a 'M' before the dot in C:\\ZORV\\MAIL\\USERS.DAT ENTER to Override",
       "3,CONF3,ECHO3,10,20,R,Y,C:\\ZORV\\MAIL\\C3U.DAT,C:\\ZORV\\MAIL\\USERS.DAT,Conference 3"},
      {"a comma is refused as it is typed", 8, "a,b\r", "", "3,CONF3,ECHO3,10,20,R,Y," + files + ",ab"},
      {"a double quote in front is refused as it is typed", 0, "\"q\r", "", "3,Q,ECHO3,10,20,R,Y," + files + ",Conference 3"},
      {"a double quote brought to the front is caught on leaving", 0, "a\"q\x01\r\x01\r",
       " Excuse me, But... a field must not begin with a double quote", "3,Q,ECHO3,10,20,R,Y," + files + ",Conference 3"},
  };
  const std::vector<std::string> old = {"CONF3", "ECHO3", "10", "20", "R", "Y", "C:\\ZORV\\MAIL\\C3U.DAT",
                                        "C:\\ZORV\\MAIL\\C3M.DAT", "Conference 3"};
  for (const Case& c : cases) {
    Editor e(CrLf({Conf(1), Line({"3", "CONF3", "ECHO3", "10", "20", "R", "Y", "C:\\ZORV\\MAIL\\C3U.DAT",
                                  "C:\\ZORV\\MAIL\\C3M.DAT", "Conference 3"})}));
    for (const char* f : {"C:\\ZORV\\MAIL\\C3U.DAT", "C:\\ZORV\\MAIL\\C3M.DAT", "C:\\ZORV\\MAIL\\USERS.DAT"}) e.board.Write(f, "");
    e.To(3).Keys({keys::kEnter}).Text("y\r");
    for (int f = 0; f < 9; ++f) {
      if (f != c.field) {
        e.Text("\r");
        continue;
      }
      e.Keys(std::vector<Key>(old[static_cast<std::size_t>(f)].size(), keys::kDel));
      for (char k : c.keys) {
        // \x01 stands for Home then Del: the quote taken out again.
        if (k == '\x01') e.Keys({keys::kHome, keys::kDel});
        else e.Text(std::string(1, k));
      }
    }
    e.Keys({keys::kEsc}).Text("y\r");
    e.Run();
    if (!c.message.empty()) {
      EXPECT_TRUE(Shown(e.board, 24, c.message)) << c.why;
    }
    EXPECT_EQ(e.board.Read(kControl), CrLf({Conf(1), c.line})) << c.why;
  }
}

TEST(ForumistListEditor, EnterThroughAnUnchangedFormChangesNothing) {
  Editor e(ControlOf({1, 2}));
  e.To(2).Keys({keys::kEnter}).Text("y\r\r\r\r\r\r\r\r\r\r").Keys({keys::kEsc});
  e.Run();
  EXPECT_FALSE(e.session.changed);
  EXPECT_FALSE(e.Saw("Now Exiting"));
  EXPECT_EQ(e.board.Files(), std::vector<std::string>{"C/ZORV/CONFMAIL.DEF"});
}

TEST(ForumistListEditor, TheEditQuestionBeepsOnAnythingButYOrN) {
  Editor e(ControlOf({1, 2}));
  e.To(2).Keys({keys::kEnter}).Text("maybe\r").Keys({keys::kEsc});
  e.Run();
  EXPECT_EQ(e.Beeps(), 1);
  EXPECT_FALSE(e.session.changed);
}

TEST(ForumistListEditor, ADescriptionEndingInAKeyMarkIsEdited) {
  Editor e(CrLf({Conf(1), Conference(2, "SALE", "For sale /D"), Conference(3, "INS", "Inserts /I")}));
  e.To(2).Keys({keys::kEnter}).Text("n\r").Keys({keys::kDown, keys::kEnter}).Text("n\r").Keys({keys::kEsc});
  e.Run();
  EXPECT_TRUE(e.Saw(" Editing Conference Number 2 "));
  EXPECT_TRUE(e.Saw(" Editing Conference Number 3 "));
  EXPECT_FALSE(e.Saw("Delete Conference"));
  EXPECT_FALSE(e.Saw("Insert Before"));
  EXPECT_FALSE(e.session.changed);
}

TEST(ForumistListEditor, HelpAndBackToTheList) {
  Editor e(ControlOf({1}));
  e.Keys({keys::F(1), keys::Char(' '), keys::kEsc});
  e.Run();
  EXPECT_TRUE(e.Saw(" to select the conference that you wish to alter"));
  EXPECT_TRUE(Shown(e.board, 2, std::string(13, ' ') + " F-1 (help), INS (Insert), DEL (Delete), ENTER (Edit)"));
}

}  // namespace
}  // namespace forumist
