// The exit codes of the suite, one table for every program, so that a script or a crontab line
// can tell what ended a run. A program's own failures keep their codes: DIRAPPND's DOS error
// numbers (1-88), LISTWARD's 255, the 1 and 2 of the others.
#pragma once

namespace platform {

inline constexpr int kExitOk = 0;
// The command line was not understood: an unknown or missing argument, or one given to a
// program that takes none; or the drives it runs on were (ZORV_DRIVES, the working directory).
inline constexpr int kExitUsage = 64;
// Another run holds the board's files; try again later. Nothing was touched.
inline constexpr int kExitBusy = 75;
// A request to end (SIGINT, SIGTERM, SIGHUP) ended the run: 128 + the signal's number, as a
// shell reports a job a signal killed.
inline constexpr int kExitSignalBase = 128;
constexpr int ExitForSignal(int signal_number) { return kExitSignalBase + signal_number; }

}  // namespace platform
