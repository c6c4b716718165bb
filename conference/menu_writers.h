// The two caller menus FORUMIST writes from the control file: the conference list and the
// cross-post menu, framed with box characters and coloured with the host's macro codes.
#pragma once

#include "conference/session.h"

namespace forumist {

// The main menu's second and third items. Each returns when its menu is written (or the sysop
// gave it up); the caller loads the control file again and shows the main screen.
void ConferenceMenuWriter(Session& session);
void CrossPostMenuWriter(Session& session);

}  // namespace forumist
