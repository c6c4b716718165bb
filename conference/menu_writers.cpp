#include "conference/menu_writers.h"

namespace forumist {

// Not built yet: the menu items return to the main screen at once.
void ConferenceMenuWriter(Session& session) { session.place = Place::kMenuWriter; }
void CrossPostMenuWriter(Session& session) { session.place = Place::kMenuWriter; }

}  // namespace forumist
