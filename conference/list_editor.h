// The conference list editor: the table's slots 1-499 as a scrolling list, with delete, insert
// and an edit form for each conference; leaving the list hands over to the save.
#pragma once

#include "conference/session.h"

namespace forumist {

// The main menu's first item. Returns when the sysop has left the list (through the save);
// the caller loads the control file again and shows the main screen.
void ConferenceListEditor(Session& session);

}  // namespace forumist
