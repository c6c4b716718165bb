// QUILLET's program state: its settings, flags, files and stores, and the services they are
// reached through. One object per start; the restart after a count mismatch builds a new one,
// so every setting, store and flag is back at its default.
#pragma once

#include <string>

#include "dosserv/dosserv.h"
#include "platform/machine.h"
#include "quillet/config.h"
#include "quillet/formatted_view.h"
#include "quillet/keyboard.h"
#include "quillet/line_editor.h"
#include "quillet/locks.h"
#include "quillet/multitasker.h"
#include "quillet/prompt_files.h"
#include "quillet/video.h"

namespace quillet {

struct Quillet {
  // The line editor's Alt-H shows the help screen and then the main screen.
  Quillet(platform::Machine& m, LockServices& l);
  Quillet(const Quillet&) = delete;
  Quillet& operator=(const Quillet&) = delete;

  platform::Machine& machine;
  LockServices& locks;
  dosserv::DosServices services;
  Video video;
  Multitasker multitasker;
  Keyboard keyboard;
  Settings settings;
  FormattedView view;
  EditSettings edit_settings;  // never changed by QUILLET: all 0
  LineEditor editor;

  std::string config_file{kDefaultConfigFile};
  int multitasker_flag = 0;  // the DESQview version found at start-up
  int share_flag = 0;        // -1 when SHARE is installed

  PromptRecordFile records;
  PromptStore store;
  // FindPrompt's search string, kept from one search to the next.
  std::string search_string = std::string(PromptRecord::kTextLength, ' ');
};

}  // namespace quillet
