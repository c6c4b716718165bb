#include "conference/list_editor.h"

namespace forumist {

// Not built yet: the menu item returns to the main screen at once.
void ConferenceListEditor(Session& session) { session.place = Place::kEditor; }

}  // namespace forumist
