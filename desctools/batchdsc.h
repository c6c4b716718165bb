// BATCHDSC: turns the upload description lists that the Mossgate door records for a node into a
// .DOZ description file for the host. Each upload is four lines of the door's list (the first
// unused); each becomes a DOZ entry of two lines, the first beginning with the host's file name
// code:
//   BATCHDSC upload_desc_file batch_desc_file doz_file
// With a batch list every entry in it is converted, else the one entry of the upload description
// file. The uploader wrote the descriptions, and the host expands macro codes in the .DOZ file:
// colour codes pass, every other code is defused. Arguments that do not fit show the usage text
// (exit 0); a .DOZ that is one of the inputs is refused, and a failed write leaves the old .DOZ
// (both exit 1).
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/file.h"
#include "platform/machine.h"

namespace batchdsc {

inline constexpr int kFailureExitCode = 1;
// The door's lines are read into texts of this many characters; the rest of a line is lost.
inline constexpr std::size_t kMaxLine = 255;

inline constexpr std::array<std::string_view, 11> kUsage = {
    "",
    "BATCHDSC Version 1.0  Mossgate to .DOZ Converter",
    "",
    "COMMAND LINE:",
    "",
    "BATCHDSC upload_desc_file batch_desc_file doz_file",
    "",
    "EXAMPLE:",
    "",
    "BATCHDSC C:\\ZORV\\NODE1\\UDSC1.LST C:\\ZORV\\NODE1\\BTUP1.LST C:\\FILES\\UP\\NODE1.DOZ",
    "",
};

// Whether a file of that name opens for reading (a read-only list exists too); never for "".
bool FileExists(platform::dos::Dos& dos, std::string_view name);

// Lines 2, 3 and 4 of an upload entry; line 1 is the door's own and not used.
struct UploadEntry {
  std::string line2;
  std::string line3;
  std::string line4;
};

// A door list read line by line, each line cut to kMaxLine; past its end every line is empty.
class UploadList {
 public:
  UploadList(platform::dos::Dos& dos, std::string_view name);
  bool AtEnd();
  std::string ReadLine();

 private:
  platform::dos::TextReader reader_;
  std::string next_;
  bool has_next_ = false;
  bool end_ = false;
};

// Reads the four lines of one entry and gives lines 2, 3 and 4.
UploadEntry ReadUploadEntry(UploadList& list);

// A caller's text with every macro code defused that is not a colour code (C0-CF, G0-G7, CO,
// RC): its "{" becomes "(", so no upload can make the host show a viewer's data or drive the
// screen. A "{" that starts no code stays.
std::string DefuseMacroCodes(std::string_view text);

// The two lines of a DOZ entry, each with CR LF: "{FI " + line 2 + " " + line 4 + " X", then
// line 3, the uploader's texts defused.
std::string DozEntry(const UploadEntry& entry);
void WriteDozEntry(platform::dos::ReplaceFile& output, const UploadEntry& entry);

int BatchDescMain(std::span<const std::string> args, platform::Machine& machine);
inline int run(std::span<const std::string> args, platform::Machine& machine) { return BatchDescMain(args, machine); }

}  // namespace batchdsc
