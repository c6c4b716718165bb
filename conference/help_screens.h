// FORUMIST's two help screens: the main menu's (F1 at the main menu) and the conference list's
// (F1 in the list). Each waits for a key; the caller draws its own screen again afterwards.
#pragma once

#include "conference/session.h"

namespace forumist {

void MainHelp(Session& session);
void EditorHelp(Session& session);

}  // namespace forumist
