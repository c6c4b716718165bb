#include "conference/forumist.h"

#include <new>

#include "conference/checking_pass.h"
#include "conference/control_file.h"
#include "conference/error_screen.h"
#include "conference/help_screens.h"
#include "conference/list_editor.h"
#include "conference/menu_writers.h"
#include "conference/screen_services.h"
#include "conference/sounds.h"
#include "conference/text_helpers.h"
#include "dirscreen/search.h"
#include "dirscreen/window.h"
#include "platform/board_lock.h"
#include "platform/dos/file.h"

namespace forumist {

const std::vector<std::string> kMainMenuItems = {
    " Edit Extended Conference file ",
    "  Create new conference menu   ",
    "  Create new cross post MENU   ",
    "        Shell to DOS           ",
};

namespace {

constexpr int kEditItem = 1;
constexpr int kConferenceMenuItem = 2;
constexpr int kCrossPostMenuItem = 3;
constexpr int kShellItem = 4;

bool ControlFileFound(Session& session) {
  const std::string& name = session.control_file;
  // A name with wildcards would find some other file, then load and save under the pattern.
  if (name.find_first_of("*?") != std::string::npos) return false;
  int error = 0;
  dirscreen::FindFirstEntry(session.machine.dos(), session.search_text, name, 0, error);
  return error == 0;
}

int NotFound(Session& session) {
  platform::console::Console& console = session.console;
  console.Locate(6, 1);
  console.PrintLine(" " + session.control_file + " Not Found ");
  session.Color(7, 0);
  console.PrintLine(" Enter the Conference mail control file name when running program");
  console.PrintLine(" Like FORUMIST MYCONF.DEF ");
  console.SetExitMessage("FORUMIST: " + session.control_file + " not found");
  return kFailureExitCode;
}

// From the checking pass to the quit dialog.
int RunSession(Session& session, std::span<const std::string> args) {
  session.place = Place::kStart;
  session.console.Cls();
  session.console.Cls();
  session.control_file = ControlFileName(args);
  if (!ControlFileFound(session)) return NotFound(session);
  // A save replaces the control file and its backup: where that would take the host's access
  // away, the sysop hears so now, not after an hour of editing.
  for (const std::string& file : {session.control_file, ControlBackupName(session.control_file)}) {
    const std::string refusal = session.machine.dos().ReplaceRefusal(file);
    if (refusal.empty()) continue;
    session.console.Locate(6, 1);
    session.console.PrintLine(" " + refusal);
    session.console.SetExitMessage("FORUMIST: " + refusal);
    return kFailureExitCode;
  }

  // Held for the whole session: a save rewrites the control file and its backup at any time.
  const platform::BoardLocks locks = platform::BoardLocks::Take(
      session.machine, "FORUMIST", {{session.control_file}, {ControlBackupName(session.control_file)}});

  session.place = Place::kCheckingPass;
  const CheckResult check = CheckingPass(session);
  if (!check.passed) {
    session.console.SetExitMessage("FORUMIST: line " + std::to_string(check.line) + " of " + session.control_file +
                                   " has " + std::to_string(check.fields) + " fields, not 10");
    return kFailureExitCode;
  }

  for (;;) {
    Load(session);
    MainScreen(session, true);
    for (bool again = true; again;) {
      session.place = Place::kMainMenu;
      again = false;
      switch (PopupMenu(session, kMainMenuItems)) {
        case kEditItem:
          ConferenceListEditor(session);
          break;
        case kConferenceMenuItem:
          ConferenceMenuWriter(session);
          break;
        case kCrossPostMenuItem:
          CrossPostMenuWriter(session);
          break;
        case kShellItem:
          DosShell(session);
          break;
        case kMenuHelp:
          session.place = Place::kHelp;
          MainHelp(session);
          break;
        case kMenuToggle:
          session.noisy = !session.noisy;
          MainScreen(session, false);
          again = true;
          break;
        case kMenuEscape:
          if (QuitDialog(session)) return 0;
          break;
        default:
          again = true;
          break;
      }
    }
  }
}

}  // namespace

std::string ControlFileName(std::span<const std::string> args) {
  std::string tail;
  for (const std::string& arg : args) {
    if (!tail.empty()) tail += ' ';
    tail += arg;
  }
  tail.erase(0, std::min(tail.find_first_not_of(' '), tail.size()));
  for (char& c : tail)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return tail.empty() ? "CONFMAIL.DEF" : tail;
}

void MainScreen(Session& session, bool whole) {
  platform::console::Console& console = session.console;
  if (whole) {
    session.Color(7, 0);
    console.Cls();
    Banner(session);
    session.Color(15, 0);
    session.At(4, 1, std::string(79, ' '));
    session.At(5, 1, std::string(79, ' '));
    session.At(4, 2, " Using... " + conference::PadRight(session.control_file, 35) + " Enter F-1 for help ");
  }
  dirscreen::WindowFrame(session.screen, 6, 3, 24, 78, 3, dirscreen::MakeColor(15, 2), 0, -3, 14, "");
  session.Color(1, 2);
  session.At(6, 34, " F-2 TOGGLES ");
  session.Color(15, 0);
  session.At(7, 34, session.noisy ? " Noisy MODE " : " Stealth Mode ");
}

void DosShell(Session& session) {
  session.place = Place::kShell;
  platform::console::Console& console = session.console;
  // The hint goes on the terminal's normal screen, so it stands above the shell's prompt.
  console.SetFullScreen(false);
  session.Color(7, 0);
  console.Cls();
  session.At(5, 1, " Enter EXIT to return ");
  console.Locate(6, 1);
  const int code = session.machine.exec().RunShell();
  console.SetFullScreen(true);
  if (code < 0) console.Beep();
}

bool QuitDialog(Session& session) {
  session.place = Place::kQuit;
  platform::console::Console& console = session.console;
  session.Color(14, 0);
  dirscreen::WindowFrame(session.screen, 6, 12, 20, 68, 3, dirscreen::MakeColor(15, 4), 10, -3, 15,
                         " Quiting TopicBoard Program ");
  dirscreen::WindowFrame(session.screen, 12, 26, 14, 58, 3, dirscreen::MakeColor(15, 1), 10, -3, 15, "");
  session.At(13, 30, " Quit program (y/n) ");
  console.FlushKeys();
  for (;;) {
    session.Color(7, 0);
    const std::string key = WaitKey(session);
    if (key == "N" || key == "n") return false;
    if (key == "Y" || key == "y") break;
  }
  // The screen is wiped from the middle outwards, a row down and a row up at each step.
  const std::string blank(79, ' ');
  for (int k = 0; k <= 13; ++k) {
    session.At(12 + k, 1, blank);
    session.screen.RetracePause(30);
    session.At(14 - k, 1, blank);
    SoundEffect(session, 4);
    session.screen.RetracePause(40);
  }
  // The farewell goes on the normal screen, where it stays above the shell's prompt.
  console.SetFullScreen(false);
  session.At(2, 1, "  Hasta...  ");
  return true;
}

int run(std::span<const std::string> args, platform::Machine& machine) {
  Session session(machine);
  machine.console().SetFullScreen(true);
  // The cursor shows only while an answer is typed (TypedAnswer, FieldEditor).
  machine.console().ShowCursor(false);
  try {
    return RunSession(session, args);
  } catch (const platform::console::NoMoreInput&) {
    throw;
  } catch (const platform::console::Interrupted&) {
    throw;
  } catch (const platform::BoardBusy&) {
    throw;  // another run's files: its one line and 75, no error screen
  } catch (const RuntimeError& e) {
    return ErrorScreen(session, e.number(), e.what());
  } catch (const platform::dos::DosFailure& e) {
    return ErrorScreen(session, ErrorNumberOf(e.code()), platform::FailureLine(e));
  } catch (const std::bad_alloc&) {
    return ErrorScreen(session, 7, "out of memory");
  } catch (const std::exception& e) {
    return ErrorScreen(session, kInternalError, e.what());
  }
}

}  // namespace forumist
