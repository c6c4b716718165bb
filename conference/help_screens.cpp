/*
 * Both screens are drawn top to bottom through the session's console and then wait for a key
 * before returning. Neither reads or changes the conference table, and neither restores the colour
 * or the screen it found. MainHelp builds its paragraphs with Group, while EditorHelp builds rows
 * of mixed colours with HelpLine.
 */
#include "conference/help_screens.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "conference/screen_services.h"

namespace forumist {

namespace {

// One group of the main help: its texts run on without line breaks, so the screen wraps them.
void Group(Session& session, int colour, bool after_empty_line, std::initializer_list<std::string_view> texts) {
  session.Color(colour, 0);
  if (after_empty_line) session.console.PrintLine("");
  // Nothing is added between the texts, so the blanks at their ends are what keeps words apart:
  // "delete " followed by " conferences" shows two blanks.
  for (std::string_view text : texts) session.console.Print(text);
  // Ends the running text; without it the next group would go on in the same row.
  session.console.PrintLine("");
}

// A line of the editor help: texts in white, key names in yellow.
struct Part {
  std::string_view text;
  // The default lets plain text be written as {" Use"}; only key names need the flag.
  bool key = false;
};

// An empty list sets no colour and just ends the row, which is how the help gets its empty lines.
void HelpLine(Session& session, std::initializer_list<Part> parts) {
  for (const Part& p : parts) {
    // Set for each part, because a key name would otherwise leave the text after it yellow.
    session.Color(p.key ? 14 : 15, 0);
    session.console.Print(p.text);
  }
  session.console.PrintLine("");
}

}  // namespace

void MainHelp(Session& session) {
  platform::console::Console& console = session.console;
  session.Color(14, 0);
  console.Cls();
  console.PrintLine("");
  console.PrintLine(std::string(31, ' ') + "MEETPLUS Help");
  Group(session, 15, false,
        {" FORUMIST will edit, Create Conference menus, and create XPOST Menu.",
         "At the main menu you have 4 selections. Escape quits the program. "});
  Group(session, 14, true, {" Selection 1 will take you to the edit menu."});
  // The first text is 71 characters long, so the second starts at column 72 of the same row.
  Group(session, 15, false,
        {" With the edit function you can edit the conference selections, delete ",
         " conferences and insert new conferences."});
  Group(session, 14, true, {" Selection 2 will create a conference menu file. "});
  Group(session, 15, false,
        {" Using the the last entry in your ConfMail.DEF file for the description",
         " Due to space considerations the new conference menu will place conference",
         " listings side by side. ",
         " This limits the lenght of your conference descriptions to the maximum ",
         " lenght of 30 spaces. If longer than 30 then descriptions are truncated."});
  Group(session, 14, true, {" Selection 3 Create XPOST Menu will create a new cross posting menu "});
  Group(session, 15, false,
        {" You will be asked to enter the name of the Cross Post menu you wish to create",
         " You must enter the full Path and filename that you wish to create it in"});
  console.PrintLine("");
  console.PrintLine("");
  // The group before left white as the current colour, so yellow has to be set again.
  session.Color(14, 0);
  console.PrintLine(" The Menus created will use ChromaCode color codes to make them look");
  console.PrintLine(" Good. You may not require ANSI menus after running this program");
  // The joined string is a temporary that lives until Group returns, and Group keeps no view of
  // it.
  Group(session, 13, false, {std::string(30, ' ') + " Any key returns..."});
  WaitKey(session);
}

void EditorHelp(Session& session) {
  platform::console::Console& console = session.console;
  session.Color(15, 0);
  console.Cls();
  // The fifteen HelpLine calls below fill rows 5 to 19, which puts the key prompt on row 20; an
  // added line moves it down.
  console.Locate(5, 1);
  HelpLine(session, {{" Use"}});
  HelpLine(session, {{" Arrow , Page-Up, Page-Down Keys ", true}});
  HelpLine(session, {{" to select the conference that you wish to alter"}});
  HelpLine(session, {});
  HelpLine(session, {{" Press"}, {" ENTER", true}, {" on a highlighted conference to edit it"}});
  HelpLine(session, {});
  HelpLine(session, {{" Press"}, {" Delete", true}, {" on highlighted conference to Delete Conference AFTER "}});
  HelpLine(session, {{" confirming that you wish to delete it. You will also have the option"}});
  HelpLine(session, {{" of saving the space or deleting the space where the conference was  "}});
  HelpLine(session, {});
  HelpLine(session, {{" Press"}, {" Insert", true}, {" on highlighted conference will insert a blank conference"}});
  HelpLine(session, {{" in the spot right above the highlighted one."}});
  HelpLine(session, {});
  HelpLine(session, {{" ESC", true}, {" at any time will take you back to the main menu, saving any changes"}});
  HelpLine(session, {});
  session.Color(13, 0);
  console.PrintLine("                     Press any key to return  ");
  console.PrintLine("");
  // Black on black stays the current colour after the return, so the caller must set its own
  // before printing; ConferenceListEditor does so before it clears the screen.
  session.Color(0, 0);
  WaitKey(session);
}

}  // namespace forumist
