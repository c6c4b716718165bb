// FORUMIST's six speaker patterns. They play only in Noisy MODE; Stealth Mode silences them (but
// not the plain beeps of the console). Kind 4 marks a move of a menu bar, a row of a generated
// menu and a step of the closing wipe; kind 2 the error screen.
#pragma once

#include "conference/session.h"

namespace forumist {

// 1 a rising then falling sweep, 2 ten quick rising runs, 3 ten falling runs, 4 a short click,
// 5 three groups of three two-tone chimes, 6 a low rumble; any other kind nothing.
void SoundEffect(Session& session, int kind);

}  // namespace forumist
