/*
 * Runs both menu writers on a test board with scripted keys and compares the menus they write byte
 * for byte with text assembled here. A test turns a list of Conf into a control file, gives it to
 * a MenuRun, scripts the answers and only then calls a writer, which takes its keys while it runs.
 * The expected frame pieces are built separately from the writers' own constants, so a layout
 * change must be made in both places. Several tests also list the board's files, which shows that
 * nothing extra was left behind.
 */
#include "conference/menu_writers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "conference/forumist_fixture.h"
#include "platform/cp437.h"

namespace forumist {
namespace {

using namespace forumist::testing;
using platform::cp437;
using platform::testing::CrLf;

constexpr const char* kControl = "C:\\ZORV\\CONFMAIL.DEF";

const std::string kV = cp437<"║">().str();
const std::string kTop = cp437<"╔">().str() + std::string(76, '\xCD') + cp437<"╗">().str();
const std::string kBottom = cp437<"╚">().str() + std::string(76, '\xCD') + cp437<"╝">().str();
// 37 and 38 bars around the divider make the same 78 columns as the outer box: 1+37+1+38+1. The
// right half is one wider because a blank precedes its closing side.
const std::string kColumns =
    "{C9" + cp437<"╠">().str() + std::string(37, '\xCD') + cp437<"╦">().str() + std::string(38, '\xCD') + cp437<"╣">().str();
const std::string kClosing = "{C9" + cp437<"╚">().str() + std::string(37, '\xCD') + cp437<"╩">().str() +
                             std::string(38, '\xCD') + cp437<"╝">().str() + "{RC";
// Colour codes take no columns, so this shows 36+1+1 = 38 blanks and then the side, the width of a
// filled right half.
const std::string kBlankHalf = std::string(36, ' ') + " {C9 " + kV;

// The date is literal, month first, so the comparison holds only while the board's clock stands on
// that day.
std::string ConferenceHead() {
  return CrLf({"{CD" + kTop, "{CA         Conference list for {BN       {CBUpdated 04-03-1994", "{CD" + kBottom, "{C9" + kTop,
               "{C9" + kV + " {CANum     {CEDescription                   {CANum    {CEDescription                   {C9" + kV,
               kColumns});
}

std::string CrossPostHead() {
  return CrLf({"{CD" + kTop, "{CA         Cross Post Menu for {BN", "{CD" + kBottom, "{C9" + kTop,
               "{C9" + kV + " {CAName of {CELevel Rq'd {CBType of Msg        {CAName of {CELevel Rq'd {CBType of Msg       {C9" + kV,
               "{C9" + kV + " {CA Conf.  {CE to post   {CB  Allowed          {CA Conf.  {CE to post   {CB  Allowed         {C9" + kV,
               kColumns});
}

// The empty entry stands for the blank line CloseMenu writes after the bottom border.
std::string Foot() { return CrLf({kClosing, ""}); }

// A control file of these conferences (number, name, OUT level, type, description).
struct Conf {
  // All five are strings filled by position, so two values swapped in a test's list would still
  // compile.
  std::string number, name, out, type, description;
};
std::string ControlFile(const std::vector<Conf>& confs) {
  std::vector<std::string> lines;
  // The fields given as constants here reach neither menu; only the five from Conf do.
  for (const Conf& c : confs)
    lines.push_back(Line({c.number, c.name, "", c.out, "20", c.type, "N", "C:\\ZORV\\U.DAT", "C:\\ZORV\\M.DAT",
                          c.description}));
  return CrLf(lines);
}

struct MenuRun {
  // Must stay declared before session, which is initialised from the board's machine.
  TestBoard board;
  Session session{board.machine()};
  explicit MenuRun(const std::string& control_bytes) {
    board.Write(kControl, control_bytes);
    session.control_file = kControl;
  }
};

// Numbers and OUT levels of one, two and three digits exercise the right alignment, the
// 41-character description exercises the cut to 30, and the odd count leaves the last row half
// empty.
const std::vector<Conf> kThree = {
    {"1", "GENERAL", "10", "U", "General chat"},
    {"12", "PRIV", "5", "R", "The Private Room"},
    {"123", "SYSOPS", "100", "", "pRiVaTe sysops - a long one cut at thirty"},
};

// Two conferences a row; "PRIVATE" in any case dims a description; the blank half closes a row
// of one.
std::string ThreeConferenceMenu() {
  // A conference half shows 1+3+3+30 = 37 columns: a blank, the number, ")..", the description.
  return ConferenceHead() +
         CrLf({"{C9" + kV + "{CA   1{CD)..{CEGeneral chat                  {C9" + kV +
                   "{CA  12{CD)..{C8The Private Room               {C9" + kV,
               "{C9" + kV + "{CA 123{CD)..{C8pRiVaTe sysops - a long one cu{C9" + kV + kBlankHalf}) +
         Foot();
}

TEST(ForumistMenuWriters, TheConferenceMenuOfThreeRecords) {
  MenuRun run(ControlFile(kThree));
  run.board.screen().ScriptText("main list.ans\r");
  ConferenceMenuWriter(run.session);
  // The name is upper-cased, its blanks removed.
  EXPECT_EQ(run.board.Read("C:\\MAINLIST.ANS"), ThreeConferenceMenu());
  EXPECT_EQ(run.board.Files(), (std::vector<std::string>{"C/MAINLIST.ANS", "C/ZORV/CONFMAIL.DEF"}));
  // The window's question and the progress, one line per row written.
  // The question in the window, the answer behind " ? " on the next row; at the end the
  // window's rows cleared and the new menu named.
  const std::string side = "\xBA";  // the window's sides
  // The snapshot counts rows from 0, so [9] is screen row 10. It is needed because the closing
  // message has replaced the question by the time the writer returns.
  EXPECT_EQ(LastSnapshot(run.board)[9], std::string(16, ' ') + side + "  Enter Name of new Conference Mail Menu file   " + side);
  EXPECT_EQ(LastSnapshot(run.board)[10], std::string(16, ' ') + side + "  ? main list.ans" + std::string(31, ' ') + side);
  // AnnounceMenu clears the area and steps down one row before printing, so the name lands on row
  // 11 and row 10 stays blank.
  EXPECT_EQ(Row(run.board, 11), std::string(16, ' ') + side + "     New MAINLIST.ANS Created..." + std::string(16, ' ') + side);
  // Column 23 is the N of "New": the side is in column 17 and five blanks follow it. Blue 1 times
  // 16 plus colour 13 gives 0x1D.
  EXPECT_EQ(Row(run.board, 10), std::string(16, ' ') + side + std::string(48, ' ') + side);
  // The last line in magenta on blue.
  EXPECT_EQ(Attr(run.board, 11, 23), 0x1D);
}

// The type is padded to 26 characters with its three-character colour code counted, so 23 show:
// "Public Only" gets six blanks behind it, and a half is again 1+8+5+23 = 37 columns.
TEST(ForumistMenuWriters, TheCrossPostMenuOfThreeRecords) {
  MenuRun run(ControlFile(kThree));
  run.board.screen().ScriptText("C:\\ZORV\\Xpost.mnu\r");
  CrossPostMenuWriter(run.session);
  // Only "U" is public only; "R" and an empty type allow both; a 7-character name has one
  // blank behind it, an OUT level of 10 three in front.
  EXPECT_EQ(run.board.Read("C:\\ZORV\\Xpost.mnu"),
            CrossPostHead() +
                CrLf({"{C9" + kV + "{CA GENERAL {CE   10{CD      Public Only      {C9" + kV +
                          "{CA PRIV    {CE    5{CB  Private and Public    {C9" + kV,
                      "{C9" + kV + "{CA SYSOPS  {CE  100{CB  Private and Public   {C9" + kV + kBlankHalf}) +
                Foot());
  // The name is taken as typed.
  EXPECT_EQ(run.board.Files(), (std::vector<std::string>{"C/ZORV/CONFMAIL.DEF", "C/ZORV/Xpost.mnu"}));
}

// With one record the row loop runs once: at(2) is null, which selects the blank half, and the
// next index, 3, is past the limit of 2.
TEST(ForumistMenuWriters, OneRecord) {
  MenuRun run(ControlFile({{"7", "CHAT", "1", "u", "Chat"}}));
  run.board.screen().ScriptText("one.ans\r");
  ConferenceMenuWriter(run.session);
  EXPECT_EQ(run.board.Read("C:\\ONE.ANS"),
            ConferenceHead() + CrLf({"{C9" + kV + "{CA   7{CD)..{CEChat                          {C9" + kV + kBlankHalf}) +
                Foot());

  run.board.screen().ScriptText("one.mnu\r");
  CrossPostMenuWriter(run.session);
  // A lower-case "u" is not "U".
  EXPECT_EQ(run.board.Read("C:\\one.mnu"),
            CrossPostHead() +
                CrLf({"{C9" + kV + "{CA CHAT    {CE    1{CB  Private and Public   {C9" + kV + kBlankHalf}) + Foot());
}

// 500 records, the most the table takes, in the reverse of their number order: every one is
// written, in file order.
TEST(ForumistMenuWriters, FiveHundredRecordsInFileOrder) {
  // 500 is even, so the loop reaches index 501, finds no left record and stops without writing an
  // empty row.
  std::vector<Conf> confs;
  for (int n = 500; n >= 1; --n)
    confs.push_back({std::to_string(n), "C" + std::to_string(n), std::to_string(n % 7 + 1), n % 2 ? "U" : "R",
                     n % 10 == 0 ? "Private " + std::to_string(n) : "Conference " + std::to_string(n)});
  // The format pads to 30 but does not cut, so the descriptions generated above must stay within
  // 30 characters.
  auto conference_half = [](const Conf& c) {
    char text[64];
    std::snprintf(text, sizeof text, "{CA %3s{CD)..%s%-30s", c.number.c_str(),
                  c.description.rfind("Private", 0) == 0 ? "{C8" : "{CE", c.description.c_str());
    return std::string(text);
  };
  auto cross_half = [](const Conf& c) {
    char text[80];
    std::snprintf(text, sizeof text, "{CA %-8s{CE%5s%-26s", c.name.c_str(), c.out.c_str(),
                  c.type == "U" ? "{CD      Public Only" : "{CB  Private and Public ");
    return std::string(text);
  };
  std::string conference_rows, cross_rows;
  // Reading confs[i + 1] relies on the even count.
  for (std::size_t i = 0; i < confs.size(); i += 2) {
    // Only the right half has a blank before its side.
    conference_rows += "{C9" + kV + conference_half(confs[i]) + "{C9" + kV + conference_half(confs[i + 1]) + " {C9" + kV + "\r\n";
    cross_rows += "{C9" + kV + cross_half(confs[i]) + "{C9" + kV + cross_half(confs[i + 1]) + " {C9" + kV + "\r\n";
  }

  MenuRun run(ControlFile(confs));
  // Both answers are queued at once; each writer consumes one up to its Enter.
  run.board.screen().ScriptText("ALL.ANS\rALL.MNU\r");
  ConferenceMenuWriter(run.session);
  CrossPostMenuWriter(run.session);
  EXPECT_EQ(run.board.Read("C:\\ALL.ANS"), ConferenceHead() + conference_rows + Foot());
  EXPECT_EQ(run.board.Read("C:\\ALL.MNU"), CrossPostHead() + cross_rows + Foot());
}

TEST(ForumistMenuWriters, MoreThanFiveHundredRecordsIsErrorNine) {
  // Identical records still count one by one; the 501st arrives when 500 are held and raises the
  // error.
  std::vector<Conf> confs(501, Conf{"1", "A", "1", "U", "A"});
  MenuRun run(ControlFile(confs));
  run.board.screen().ScriptText("ALL.ANS\r");
  try {
    ConferenceMenuWriter(run.session);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 9);
  }
  // The records are read before the ReplaceFile is created, so the failure leaves no menu.
  EXPECT_FALSE(run.board.Exists("C:\\ALL.ANS"));
}

TEST(ForumistMenuWriters, AnEmptyNameWritesNothing) {
  MenuRun run(ControlFile(kThree));
  // The first writer strips the two blanks and is left with an empty name; the second gets a bare
  // Enter.
  run.board.screen().ScriptText("  \r\r");
  ConferenceMenuWriter(run.session);
  CrossPostMenuWriter(run.session);
  EXPECT_EQ(run.board.Files(), std::vector<std::string>{"C/ZORV/CONFMAIL.DEF"});
}

TEST(ForumistMenuWriters, TheControlFileAndItsBackupAreRefusedWithABeep) {
  const std::string control = ControlFile(kThree);
  MenuRun run(control);
  // Known contents make an overwritten backup visible, not just a missing one.
  run.board.Write("C:\\ZORV\\CONFMAIL.BAK", "old");
  // Each writer is offered the control file and its backup under other spellings, then an
  // empty name.
  run.board.screen().ScriptText("c:\\zorv\\confmail.def\rC:\\ZORV\\..\\ZORV\\CONFMAIL.BAK\r\r"
                                "c:/zorv/confmail.def\rc:\\zorv\\confmail.bak\r\r");
  ConferenceMenuWriter(run.session);
  CrossPostMenuWriter(run.session);
  EXPECT_EQ(run.board.Read(kControl), control);
  EXPECT_EQ(run.board.Read("C:\\ZORV\\CONFMAIL.BAK"), "old");
  EXPECT_EQ(run.board.Files(), (std::vector<std::string>{"C/ZORV/CONFMAIL.BAK", "C/ZORV/CONFMAIL.DEF"}));
  // Tones sharing a call number count as one beep. Two refusals in each writer make four, and both
  // return before any sound effect is played.
  int beeps = 0;
  int last_call = -1;
  for (const platform::console::Tone& t : run.board.screen().speaker_log())
    if (t.hz == 800 && t.call != last_call) {
      ++beeps;
      last_call = t.call;
    }
  EXPECT_EQ(beeps, 4);
}

TEST(ForumistMenuWriters, AnOldMenuIsReplacedWhole) {
  MenuRun run(ControlFile(kThree));
  // Far longer than the new menu, so writing over it in place without truncating would leave a
  // tail of x.
  run.board.Write("C:\\MAIN.ANS", std::string(10000, 'x'));
  run.board.screen().ScriptText("MAIN.ANS\r");
  ConferenceMenuWriter(run.session);
  EXPECT_EQ(run.board.Read("C:\\MAIN.ANS"), ThreeConferenceMenu());
  // Neither a temporary file nor a .BAK of the old menu remains.
  EXPECT_EQ(run.board.Files(), (std::vector<std::string>{"C/MAIN.ANS", "C/ZORV/CONFMAIL.DEF"}));
}

}  // namespace
}  // namespace forumist
