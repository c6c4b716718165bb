// FORUMIST: the sysop's full-screen tool for the host's conference mail control file. It checks
// the file line by line, loads it into the conference table and loops over a main menu: the
// conference list editor, the two menu writers, a DOS shell, help (F1) and Noisy or Stealth
// Mode (F2). The file is loaded again after every action.
//
//   FORUMIST [control file]     the name upper-cased; CONFMAIL.DEF in the current directory
//
// Exit code 0 when the sysop quits; 1 (and one line on stderr) when the control file is not
// found, a line fails the check, or a run-time error ends the run through the error screen.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "conference/session.h"
#include "platform/machine.h"

namespace forumist {

int run(std::span<const std::string> args, platform::Machine& machine);

// The control file's name from the command tail: upper case, CONFMAIL.DEF when the tail is empty.
std::string ControlFileName(std::span<const std::string> args);

// The four items of the main menu.
extern const std::vector<std::string> kMainMenuItems;

// The main screen: with `whole`, the cleared screen, the banner and the control file's line;
// then the menu's window and the sound mode.
void MainScreen(Session& session, bool whole);
// The DOS shell: the user's shell, interactive, until the sysop leaves it.
void DosShell(Session& session);
// Asks whether to quit; true after the closing wipe, false for "n".
bool QuitDialog(Session& session);

}  // namespace forumist
