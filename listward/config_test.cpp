// The configuration lines: the matching rules, the value rules of each key and the rules applied
// after reading, checked on the settings a run takes from them.
#include "listward/config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "listward/run_state.h"
#include "platform/testing/board.h"
#include "platform/testing/manual.h"

namespace listward {
namespace {

using platform::testing::BoardOptions;
using platform::testing::TestBoard;

// One row of the table test. The name goes to the failure trace, the lines are read on a board of
// their own, and the check sees the settings after both steps of Read, so a value that the
// after-reading rules change is visible here in its final form only.
struct Case {
  const char* what;
  std::vector<std::string> lines;
  std::function<void(const Settings&)> check;
};

// Reads the lines as the run does: each applied in turn, then the after-reading rules.
Settings Read(TestBoard& board, const std::vector<std::string>& lines) {
  RunState run(board.machine());
  // The drive is C whatever current directory the board was built with. A test that depends on
  // another current drive or directory has to build its own RunState, as the later ones do.
  run.current_drive = 'C';
  for (const std::string& line : lines) ApplyConfigLine(run, line);
  ApplyAfterReading(run);
  return run.settings;
}

TEST(ListwardConfig, KeysValuesAndMatchingRules) {
  // Longer than the default FMSDESCLEN of 46, so a description that is not cut would show.
  const std::string sixty(60, 'D');
  const std::vector<Case> cases = {
      {"defaults", {},
       [](const Settings& s) {
         // No line is applied, but ApplyAfterReading still runs: these are the defaults as the
         // after-reading rules leave them.
         EXPECT_EQ(s.log_level, 0);
         EXPECT_EQ(s.sorter, "QSORT");
         EXPECT_EQ(s.date_sort, "/30:2Y /24:5 /-1");
         EXPECT_EQ(s.name_file, "FIDX.DEF");
         EXPECT_EQ(s.location_file, "LIDX.DEF");
         EXPECT_EQ(s.tab_file, "FIDXT.DEF");
         EXPECT_EQ(s.write_mode, "REPLACE");
         EXPECT_EQ(s.name_record_length, 18);
         EXPECT_EQ(s.dir_string, "DIRECTORY OF");
         EXPECT_EQ(s.fms_alpha_header, "\\FMS TOP NOSORT");
         EXPECT_EQ(s.date_separator, "-");
         // At 25 characters this is shorter than the 46 of FMSDESCLEN, so the cut applied to the
         // unknown description leaves it whole.
         EXPECT_EQ(s.unknown_desc, "<Description Unavailable>");
         EXPECT_EQ(s.max_extended_lines, 10);
         EXPECT_EQ(s.fms_cat_code, "999");
         EXPECT_EQ(s.fms_desc_len, 46);
         EXPECT_EQ(s.fms_extra, 0);
         EXPECT_EQ(s.fms_cat_len, 3);
         // The default extractors carry no blank at the end. The blank expected in the extractor
         // row further down therefore belongs to a configured value and is not added to every
         // command after reading.
         EXPECT_EQ(s.zip_command, "PKUNZIP");
         EXPECT_EQ(s.arc_command, "PKXARC");
         EXPECT_EQ(s.pak_command, "PKUNPAK");
       }},
      {"a lower-case key matches and an upper value is upper-cased",
       {"logfile c:\\run.log  "}, [](const Settings& s) { EXPECT_EQ(s.log_file, "C:\\RUN.LOG"); }},
      {"a key behind a blank, and comment lines, match nothing",
       {" LOGLEVEL 2", "*LOGLEVEL 3", ";LOGLEVEL 3", ""}, [](const Settings& s) { EXPECT_EQ(s.log_level, 0); }},
      {"an as-written value keeps its case", {"UnknownDesc  no words yet ", "DATESORT /a:2 /b"},
       [](const Settings& s) {
         // Blanks around the value go while those between its words stay, and the key itself
         // matches in mixed case.
         EXPECT_EQ(s.unknown_desc, "no words yet");
         EXPECT_EQ(s.date_sort, "/a:2 /b");
       }},
      {"FMSALPHAHEADER sets only the header", {"FMSALPHAHEADER \\fms top"},
       [](const Settings& s) {
         // FMSALPHA is the beginning of FMSALPHAHEADER, so a plain prefix match could take this
         // line for the shorter key. The empty listing below shows that it does not.
         EXPECT_EQ(s.fms_alpha_header, "\\FMS TOP");
         EXPECT_EQ(s.fms_alpha, "");
       }},
      {"FMSALPHA with its blank sets only the listing", {"FMSALPHA c:\\alpha.dir"},
       [](const Settings& s) {
         EXPECT_EQ(s.fms_alpha, "C:\\ALPHA.DIR");
         EXPECT_EQ(s.fms_alpha_header, "\\FMS TOP NOSORT");
       }},
      {"FMSALPHA without a blank behind it is no key", {"FMSALPHA", "FMSALPHAX C:\\A"},
       [](const Settings& s) { EXPECT_EQ(s.fms_alpha, ""); }},
      {"FMSEXTRA needs its blank", {"FMSEXTRAS 7", "fmsextra 5"}, [](const Settings& s) { EXPECT_EQ(s.fms_extra, 5); }},
      {"a key matches as a prefix", {"GIFS please"}, [](const Settings& s) { EXPECT_TRUE(s.gif); }},
      {"flags need no value",
       {"USEEMS", "NOSWAP", "FMSINDEX", "KEEPEXTENDED", "MAKEQDX"},
       [](const Settings& s) {
         EXPECT_TRUE(s.use_ems);
         EXPECT_TRUE(s.no_swap);
         EXPECT_TRUE(s.fms_index);
         EXPECT_TRUE(s.keep_extended);
         EXPECT_TRUE(s.make_qdx);
         // The flags of this row together lengthen the name record from its default of 18 to 21.
         // CheckDates opens the name file with this length, so it has to agree with the records
         // written.
         EXPECT_EQ(s.name_record_length, 21);
         // None of the lines names GIF, so setting the other flags must leave it alone.
         EXPECT_FALSE(s.gif);
       }},
      {"USEXMS clears USEEMS after reading", {"USEXMS", "USEEMS"},
       [](const Settings& s) {
         // USEEMS comes last on purpose: if USEXMS cleared it while its own line was read, the
         // later line would set it again. The result holds only when the rule runs after all
         // lines.
         EXPECT_TRUE(s.use_xms);
         EXPECT_FALSE(s.use_ems);
       }},
      {"the later scalar line wins, list lines add", {"SORTER one", "SORTER two", "FMSFILE C:\\A.DIR", "FMSFILE C:\\B.DIR"},
       [](const Settings& s) {
         EXPECT_EQ(s.sorter, "TWO");
         EXPECT_EQ(s.fms_files, (std::vector<std::string>{"C:\\A.DIR", "C:\\B.DIR"}));
       }},
      {"list keys", {"CDROMDRIVE d", "FILENAMEEXCLUDE files.bbs", "NEVERDELETE c:\\keep\\x.zip", "FILEDIR c:\\list.txt"},
       [](const Settings& s) {
         // One CDROMDRIVE line does two things: it sets the flag and adds the upper-cased drive
         // letter to the list.
         EXPECT_TRUE(s.cdrom);
         EXPECT_EQ(s.cdrom_drives, std::vector<std::string>{"D"});
         EXPECT_EQ(s.filename_exclude, std::vector<std::string>{"FILES.BBS"});
         EXPECT_EQ(s.never_delete, std::vector<std::string>{"C:\\KEEP\\X.ZIP"});
         EXPECT_EQ(s.file_dirs, std::vector<std::string>{"C:\\LIST.TXT"});
       }},
      {"numbers", {"LOGLEVEL 2.5", "FMSDESCLEN 40abc", "FMSCATLEN 99999", "FMSEXTRA -3"},
       [](const Settings& s) {
         // A half is rounded to the even neighbour, so 2.5 gives 2, not 3.
         EXPECT_EQ(s.log_level, 2);
         // The number ends at the first character that cannot belong to it: 40abc is 40.
         EXPECT_EQ(s.fms_desc_len, 40);
         // A value beyond the 16-bit range is held at its upper end instead of wrapping.
         EXPECT_EQ(s.fms_cat_len, 32767);
         // Reading keeps a negative width as it is; turning it down is left to RefusedSetting.
         EXPECT_EQ(s.fms_extra, -3);
       }},
      {"a number without digits is 0", {"LOGLEVEL two"}, [](const Settings& s) { EXPECT_EQ(s.log_level, 0); }},
      {"MAXEXTENDEDLINES 250 is 199", {"MAXEXTENDEDLINES 250"},
       [](const Settings& s) { EXPECT_EQ(s.max_extended_lines, 199); }},
      {"MAXEXTENDEDLINES 199 stays", {"MAXEXTENDEDLINES 199"},
       [](const Settings& s) { EXPECT_EQ(s.max_extended_lines, 199); }},
      {"MAXEXTENDEDLINES 0 stays", {"MAXEXTENDEDLINES 0"}, [](const Settings& s) { EXPECT_EQ(s.max_extended_lines, 0); }},
      {"CATEGORYCHANGE pairs", {"CATEGORYCHANGE A  BB ", "CATEGORYCHANGE C", "CATEGORYCHANGE"},
       [](const Settings& s) {
         // Three lines give one pair, since a line with one word or none adds nothing. ASSERT
         // stops the check here, because the lines below would otherwise index an empty vector.
         ASSERT_EQ(s.category_change.size(), 1u);
         EXPECT_EQ(s.category_change[0].first, "A");
         EXPECT_EQ(s.category_change[0].second, "BB");
       }},
      {"a CATEGORYDIRCHANGE directory gets its backslash, case kept",
       {"CATEGORYDIRCHANGE c:\\Files 12", "CATEGORYDIRCHANGE C:\\UP\\ 7"},
       [](const Settings& s) {
         ASSERT_EQ(s.category_dir_change.size(), 2u);
         // A missing backslash is added, and the second directory, which already ends in one, does
         // not get another.
         EXPECT_EQ(s.category_dir_change[0].first, "c:\\Files\\");
         EXPECT_EQ(s.category_dir_change[0].second, "12");
         EXPECT_EQ(s.category_dir_change[1].first, "C:\\UP\\");
       }},
      {"BULLETINFILE without days gives no bulletin", {"BULLETINFILE c:\\bull\\off.txt 7", "BULLETINFILE c:\\bull\\off.txt"},
       [](const Settings& s) {
         // The first line is complete, yet the second empties both values: a later line replaces
         // the whole setting, even when it lacks the days.
         EXPECT_EQ(s.bulletin_file, "");
         EXPECT_EQ(s.bulletin_days, "");
       }},
      {"BULLETINFILE with days", {"BULLETINFILE c:\\bull\\off.txt   7 "},
       [](const Settings& s) {
         EXPECT_EQ(s.bulletin_file, "C:\\BULL\\OFF.TXT");
         // The days stay text here; CheckDates turns them into a number with NumberValue.
         EXPECT_EQ(s.bulletin_days, "7");
       }},
      {"FMSDUPEPATH with a value", {"FMSDUPEPATH c:\\Dupes"},
       [](const Settings& s) {
         EXPECT_EQ(s.fms_dupe_path, "c:\\Dupes\\");
         EXPECT_FALSE(s.delete_duplicates);
       }},
      {"FMSDUPEPATH without a value deletes", {"FMSDUPEPATH   "},
       [](const Settings& s) {
         // Blanks alone count as no value. The path then stays empty instead of becoming a lone
         // backslash, and the key switches to deleting.
         EXPECT_EQ(s.fms_dupe_path, "");
         EXPECT_TRUE(s.delete_duplicates);
       }},
      {"FILEID names the member and sets the flag", {"FILEID FILE_ID.DIZ"},
       [](const Settings& s) {
         EXPECT_EQ(s.file_id, "FILE_ID.DIZ");
         EXPECT_TRUE(s.file_id_flag);
       }},
      {"extractors get a blank appended", {"ZIPCOMMAND  myunzip -o ", "ARCCOMMAND X", "PAKCOMMAND Y"},
       [](const Settings& s) {
         // The value ends in exactly one blank although the line already had one, and the blanks
         // ahead of it are dropped.
         EXPECT_EQ(s.zip_command, "myunzip -o ");
         EXPECT_EQ(s.arc_command, "X ");
         EXPECT_EQ(s.pak_command, "Y ");
       }},
      {"UNKNOWNDESC is cut to FMSDESCLEN", {"UNKNOWNDESC " + sixty},
       [sixty](const Settings& s) { EXPECT_EQ(s.unknown_desc, sixty.substr(0, 46)); }},
      {"UNKNOWNDESC is cut to a FMSDESCLEN given after it", {"UNKNOWNDESC " + sixty, "FMSDESCLEN 10"},
       [sixty](const Settings& s) { EXPECT_EQ(s.unknown_desc, sixty.substr(0, 10)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new board for each row keeps files and settings of one case out of the next.
    TestBoard board;
    c.check(Read(board, c.lines));
  }
}

TEST(ListwardConfig, OnOffText) {
  EXPECT_EQ(OnOffText(true), "On");
  EXPECT_EQ(OnOffText(false), "Off");
}

TEST(ListwardConfig, NumberValue) {
  // Halves go to the even neighbour (2.5 is 2, 3.5 is 4), other fractions to the nearest number,
  // and text behind the number is ignored, so 7.6x is 8. Text without leading digits gives 0, and
  // results are held between -32768 and 32767.
  struct {
    const char* text;
    int value;
  } cases[] = {{"12", 12}, {"-4", -4}, {"+3", 3}, {"2.5", 2}, {"3.5", 4}, {"7.6x", 8}, {"", 0}, {"x9", 0},
               {"40000", 32767}, {"-40000", -32768}, {"99999999999999", 32767}, {".", 0}};
  for (auto& c : cases) EXPECT_EQ(NumberValue(c.text), c.value) << c.text;
}

TEST(ListwardConfig, WorkDir) {
  TestBoard board(BoardOptions{.drives = "CD", .cwd = "D:\\"});
  board.MakeDir("C:\\WORK");
  board.MakeDir("D:\\TEMP");
  // Each call starts from a new RunState, so an empty work directory below is the result of that
  // line and not something left from the one before.
  auto read = [&](std::string line) { return Read(board, {line}); };

  Settings s = read("WORKDIR c:\\work\\");
  // The closing backslash is dropped, unlike the directories of FMSDUPEPATH and CATEGORYDIRCHANGE,
  // which gain one.
  EXPECT_EQ(s.work_dir, "C:\\WORK");
  EXPECT_EQ(s.work_drive, 'C');
  s = read("WORKDIR C:\\NOPE");
  EXPECT_EQ(s.work_dir, "");
  s = read("WORKDIR d");
  // A single letter is taken as a drive and gets its colon.
  EXPECT_EQ(s.work_dir, "D:");
  EXPECT_EQ(s.work_drive, 'D');
  // A drive that does not answer is no work directory.
  s = read("WORKDIR Q:");
  EXPECT_EQ(s.work_dir, "");
  // Q: above is not among the board's drives; C: is, but the fault makes it not ready. Both must
  // end the same way.
  board.dos().faults().not_ready.push_back('C');
  s = read("WORKDIR C:");
  EXPECT_EQ(s.work_dir, "");
  board.dos().faults().not_ready.clear();
}

TEST(ListwardConfig, WorkDirWithoutADriveLiesOnTheCurrentDrive) {
  TestBoard board(BoardOptions{.drives = "CD", .cwd = "D:\\"});
  board.MakeDir("D:\\TEMP");
  RunState run(board.machine());
  run.current_drive = 'D';
  ApplyConfigLine(run, "WORKDIR \\TEMP");
  // The directory is kept without a drive letter, and the drive is stored separately from
  // current_drive. Code that needs the full path has to join the two.
  EXPECT_EQ(run.settings.work_dir, "\\TEMP");
  EXPECT_EQ(run.settings.work_drive, 'D');
}

TEST(ListwardConfig, FileSpecEntries) {
  TestBoard board;
  board.MakeDir("C:\\FILES");
  board.MakeDir("C:\\OTHER");
  const Settings s = Read(board, {
                                     "DIRECTORYEXCLUDE C:\\OTHER\\*.*",
                                     "FILESPEC c:\\files\\*.*",
                                     "FILESPEC C:\\OTHER\\*.*",
                                     "FILESPEC C:\\FILES\\*.ZIP C:\\OFF",
                                     "FILESPEC C:\\FILES\\*.ARC /S C:\\OFF  30",
                                     "FILESPEC C:\\FILES\\*.TXT C:\\OFF\\ 9",
                                 });
  // Five FILESPEC lines leave four entries: the one for C:\OTHER is dropped by the
  // DIRECTORYEXCLUDE line read ahead of it.
  ASSERT_EQ(s.file_specs.size(), 4u);
  EXPECT_EQ(s.file_specs[0].spec, "C:\\FILES\\*.*");
  EXPECT_EQ(s.file_specs[0].offline_dir, "");
  EXPECT_EQ(s.file_specs[1].spec, "C:\\FILES\\*.ZIP");
  EXPECT_EQ(s.file_specs[1].offline_dir, "");  // no days: no offline moving for it
  EXPECT_EQ(s.file_specs[2].spec, "C:\\FILES\\*.ARC");
  // The /S is not mistaken for the offline directory. The closing backslash matters because
  // MoveToDirectory appends the file name directly: without it, A.TXT would go to C:\OFFA.TXT.
  EXPECT_EQ(s.file_specs[2].offline_dir, "C:\\OFF\\");
  EXPECT_EQ(s.file_specs[2].days, "30");
  EXPECT_EQ(s.file_specs[3].offline_dir, "C:\\OFF\\");
  EXPECT_EQ(s.file_specs[3].days, "9");
  EXPECT_TRUE(s.offline_moving);
}

// A line that matches no key, or a key only as a prefix, is read as before and said once, naming
// the line's first word and the key it was read as; a comment line (anything but a letter
// first) is not.
TEST(ListwardConfig, LinesReadAsSomethingElseAreSaid) {
  TestBoard board;
  RunState run(board.machine());
  const std::vector<std::string> lines = {"* a comment",        "; another",       "  SORTER indented", "COLOUR 7",
                                          "SORTERS QSORT2",     "fmsalphaheaderX", "FMSALPHA C:\\A.TXT", "GIF",
                                          "GIFS",               "9LIVES",          "[section]",          "FMSEXTRA 2"};
  for (const std::string& line : lines) {
    ++run.config_notes.line;
    run.config_notes.text = line;
    ApplyConfigLine(run, line);
  }
  EXPECT_EQ(run.config_notes.warnings, (std::vector<std::string>{
                                           "LISTWARD.CFG line 4: COLOUR is not a key; the line is ignored",
                                           "LISTWARD.CFG line 5: SORTERS is read as SORTER",
                                           "LISTWARD.CFG line 6: fmsalphaheaderX is read as FMSALPHAHEADER",
                                           "LISTWARD.CFG line 9: GIFS is read as GIF",
                                       }));
  EXPECT_TRUE(run.config_notes.faults.empty());
  // Read as the keys they begin with, as before.
  EXPECT_EQ(run.settings.sorter, "S QSORT2");
  // Whatever follows the matched key becomes the value, with no blank required between them:
  // SORTERS QSORT2 leaves S QSORT2, and here a single X remains.
  EXPECT_EQ(run.settings.fms_alpha_header, "X");
  EXPECT_EQ(run.settings.fms_alpha, "C:\\A.TXT");
  EXPECT_EQ(run.settings.fms_extra, 2);
}

TEST(ListwardConfig, IndexFilesInTheWorkAndCurrentDirectoryAreExcluded) {
  {
    TestBoard board(BoardOptions{.drives = "CD"});
    board.MakeDir("D:\\WORK");
    const Settings s = Read(board, {"WORKDIR D:\\WORK", "FILESPEC D:\\WORK\\*.*", "FILESPEC D:\\WORK\\*.ZIP"});
    // Two FILESPEC lines for the work directory add the name once. The other index files are not
    // listed, as D:\WORK is not the current directory.
    EXPECT_EQ(s.filename_exclude, std::vector<std::string>{"FIDX.WRK"});
  }
  {
    TestBoard board(BoardOptions{.cwd = "C:\\ZORV"});
    board.MakeDir("C:\\ZORV");
    RunState run(board.machine());
    run.current_drive = 'C';
    // The current directory is held without its drive and leading backslash.
    run.current_directory = "ZORV";
    for (auto line : {"NAMEFILE C:\\ZORV\\NAMES.DEF", "TABFILE TABS.DEF", "FILESPEC C:\\ZORV\\*.*"})
      ApplyConfigLine(run, line);
    ApplyAfterReading(run);
    // Entries are bare file names, whether the setting had a path (NAMES.DEF), had none (TABS.DEF)
    // or was left at its default (LIDX.DEF). The name file is paired with its WRK file, the other
    // two with a BAK file.
    EXPECT_EQ(run.settings.filename_exclude,
              (std::vector<std::string>{"NAMES.DEF", "NAMES.WRK", "LIDX.DEF", "LIDX.BAK", "TABS.DEF", "TABS.BAK"}));
  }
  {
    // Started in the root, a FILESPEC on the current drive leaves the index files out too; one
    // on another drive does not.
    TestBoard board(BoardOptions{.drives = "CD"});
    board.MakeDir("D:\\FILES");
    const Settings s = Read(board, {"FILESPEC C:\\*.*"});
    EXPECT_EQ(s.filename_exclude.size(), 6u);
    const Settings other = Read(board, {"FILESPEC D:\\FILES\\*.*"});
    EXPECT_TRUE(other.filename_exclude.empty());
  }
}

TEST(ListwardConfig, RefusedWidths) {
  Settings s;
  // An empty text means that nothing is refused.
  EXPECT_EQ(RefusedSetting(s), "");
  s.fms_desc_len = 0;
  EXPECT_NE(RefusedSetting(s).find("FMSDESCLEN 0"), std::string::npos);
  // Starting again from the defaults leaves one bad width at a time, so each message can only come
  // from the setting under test.
  s = {};
  s.fms_cat_len = -1;
  EXPECT_NE(RefusedSetting(s).find("FMSCATLEN -1"), std::string::npos);
  s = {};
  s.fms_extra = -1;
  EXPECT_NE(RefusedSetting(s).find("FMSEXTRA -1"), std::string::npos);
  s = {};
  // The smallest widths accepted: FMSEXTRA may be 0, while the other two need at least 1.
  s.fms_extra = 0;
  s.fms_desc_len = 1;
  s.fms_cat_len = 1;
  EXPECT_EQ(RefusedSetting(s), "");
}

// The manual names every key the reader knows, and the example board's configuration uses only
// such keys, so the page, the reader and the example cannot drift apart.
TEST(ListwardConfig, TheManualAndTheExampleBoardKnowEveryKey) {
  const std::vector<std::string_view> keys = ConfigKeys();
  // The count is fixed, so adding or removing a key fails here until this number is changed as
  // well.
  EXPECT_EQ(keys.size(), 45u);
  EXPECT_EQ(platform::testing::KeysMissingFrom(platform::testing::ManualPage("listward"), keys),
            std::vector<std::string>{});
  // Lines starting with an asterisk or semicolon are passed over as comments. Looking at the first
  // character is valid for an empty line too, where std::string yields a null character.
  EXPECT_EQ(platform::testing::LinesOfNoKey(platform::testing::ExampleBoardFile("C/ZORV/LISTWARD.CFG"), keys,
                                            [](const std::string& line) { return line[0] == '*' || line[0] == ';'; }),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace listward
