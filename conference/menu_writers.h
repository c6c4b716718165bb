// The two caller menus FORUMIST writes from the control file: the conference list and the
// cross-post menu, framed with box characters and coloured with the host's macro codes ("{"
// and two letters, which the host expands when it shows a menu to a caller).
//
// Each writer asks for the menu's name in a small window, reads the control file afresh in file
// order (at most 500 records), and writes two conferences to a row. A menu is written beside its
// name and renamed into place when complete, since the host may be showing the old one to a
// caller; no backup is kept. A name that reaches the control file or its backup is refused with
// a beep and asked again.
#pragma once

#include "conference/session.h"

namespace forumist {

// The main menu's second and third items. Each returns when its menu is written (or the sysop
// gave it up with an empty name); the caller loads the control file again and shows the main
// screen. The conference menu's name is upper-cased with its blanks removed; the cross-post
// menu's is taken as typed, without the blanks at its ends.
void ConferenceMenuWriter(Session& session);
void CrossPostMenuWriter(Session& session);

}  // namespace forumist
