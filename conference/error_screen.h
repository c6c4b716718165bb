// FORUMIST's error screen: every run-time error ends the run in a framed box that names the
// error, a key, and a cleared screen. One table maps the host's DOS error codes to the run-time
// error numbers, and one gives each number its text; a number without a text shows where the
// run was instead (" AT PGM-CTR" and the place).
#pragma once

#include <string>
#include <string_view>

#include "conference/session.h"
#include "platform/dos/dos.h"

namespace forumist {

// The error screen's text of a run-time error number; "" for a number without one.
std::string_view ErrorText(int number);
// The run-time error number of a DOS error code; 51 for a code without one of its own.
int ErrorNumberOf(platform::dos::Error code);
// A run-time error that has no number of its own (shown with the place of the failure).
inline constexpr int kInternalError = 51;

// The error box: " ERROR" + number text + " " + text, centred on column 40 of row 15 in a
// ShadowBox at rows 14-16, columns 20-60.
void ShowError(Session& session, std::string_view text, std::string_view number_text);

// Shows the error, plays sound effect 2, waits for a key and clears the screen. The line for
// stderr ("FORUMIST: error 53 FILE NOT ACCESSABLE: " + what failed) is set first, so it stands
// also when no key can come. The exit code for the run.
int ErrorScreen(Session& session, int number, const std::string& what_failed);

}  // namespace forumist
