#include "conference/error_screen.h"

#include <utility>

#include "conference/screen_services.h"
#include "conference/sounds.h"
#include "conference/text_helpers.h"

namespace forumist {

namespace {

struct NumberText {
  int number;
  std::string_view text;
};

constexpr NumberText kErrorTexts[] = {
    {5, "ILLEGAL FUNCTION CALL"},
    {6, "OVERFLOW"},
    {7, "OUT OF MEMORY"},
    {9, "SEGMENT OR STACK EXPIRED"},
    {11, "DIVIDE BY 0"},
    {14, "OUT OF VARIABLE SPACE"},
    {24, "DEVICE TIMEOUT"},
    {25, "DEVICE FAULT"},
    {27, "NO PAPER"},
    {52, "IMPROPER FILE LOGIC"},
    {53, "FILE NOT ACCESSABLE"},
    {54, "BAD FILE MODE"},
    {55, "FILE IS OPEN"},
    {57, "DEVICE I/O"},
    {58, "FILE EXISTS"},
    {61, "DISK IS FULL"},
    {62, "UNEXPECTED END OF FILE"},
    {64, "BAD FILE NAME"},
    {67, "TOO MANY FILES OPEN"},
    {68, "DEVICE UNNAVAILABLE"},
    {70, "FILE LOCK"},
    {71, "DISK IS NOT READY"},
    {72, "DISK MEDIA ERROR"},
    {73, "ADVANCED FEATURE UNNAVAILABLE"},
    {74, "RENAME ACROSS DISKS"},
    {75, "BAD PATH/FILE"},
    {76, "PATH NOT FOUND"},
    {700, "FILE EXCEEDS 32K"},
};

// DOS error code to run-time error number, as BASIC's file statements reported them.
constexpr std::pair<platform::dos::Error, int> kDosErrors[] = {
    {2, 53},   // file not found
    {3, 76},   // path not found
    {4, 67},   // too many open files
    {5, 75},   // access denied
    {6, 52},   // invalid handle
    {12, 54},  // invalid access mode
    {15, 68},  // invalid drive
    {16, 75},  // the current directory
    {17, 74},  // not the same device
    {18, 53},  // no more files
    {19, 70},  // write-protected
    {20, 68},  // unknown unit
    {21, 71},  // drive not ready
    {22, 25},  // unknown command
    {23, 72},  // data error (CRC)
    {24, 25},  // bad request
    {25, 72},  // seek error
    {26, 72},  // unknown medium
    {27, 72},  // sector not found
    {28, 27},  // printer out of paper
    {29, 25},  // write fault
    {30, 57},  // read fault
    {31, 57},  // general failure
    {32, 70},  // sharing violation
    {33, 70},  // lock violation
    {39, 61},  // disk full
    {80, 58},  // file exists
};

}  // namespace

std::string_view ErrorText(int number) {
  for (const NumberText& e : kErrorTexts)
    if (e.number == number) return e.text;
  return "";
}

int ErrorNumberOf(platform::dos::Error code) {
  for (const auto& [dos, number] : kDosErrors)
    if (dos == code) return number;
  return kInternalError;
}

void ShowError(Session& session, std::string_view text, std::string_view number_text) {
  ShadowBox(session, 14, 20, 16, 60);
  const std::string line = " ERROR" + std::string(number_text) + " " + std::string(text);
  session.At(15, 40 - static_cast<int>(line.size()) / 2, line);
}

int ErrorScreen(Session& session, int number, const std::string& what_failed) {
  const std::string number_text = (number >= 0 ? " " : "") + std::to_string(number);
  std::string text(ErrorText(number));
  if (text.empty()) text = " AT PGM-CTR " + std::to_string(static_cast<int>(session.place));
  session.console.SetExitMessage("FORUMIST: error " + std::to_string(number) + " " + conference::Trimmed(text) +
                                 ": " + what_failed);
  ShowError(session, text, number_text);
  SoundEffect(session, 2);
  WaitKey(session);
  session.Color(7, 0);
  session.console.Cls();
  return kFailureExitCode;
}

}  // namespace forumist
