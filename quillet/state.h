// QUILLET's program state: its settings, flags, files and stores, and the services they are
// reached through. One object per start; the restart after a count mismatch builds a new one,
// so every setting, store and flag is back at its default.
#pragma once

#include <string>

#include "dosserv/dosserv.h"
#include "platform/machine.h"
#include "quillet/config.h"
#include "quillet/formatted_view.h"
#include "quillet/multitasker.h"
#include "quillet/prompt_files.h"
#include "quillet/video.h"

namespace quillet {

struct Quillet {
  explicit Quillet(platform::Machine& m) : machine(m), services(m), video(m.console()), multitasker(m), view(video, settings) {}
  Quillet(const Quillet&) = delete;
  Quillet& operator=(const Quillet&) = delete;

  platform::Machine& machine;
  dosserv::DosServices services;
  Video video;
  Multitasker multitasker;
  Settings settings;
  FormattedView view;

  std::string config_file{kDefaultConfigFile};
  int multitasker_flag = 0;  // the DESQview version found at start-up
  int share_flag = 0;        // -1 when SHARE is installed

  PromptRecordFile records;
  PromptStore store;
};

}  // namespace quillet
