/*
 * Turns the warning list into four byte strings and writes them as one set of files. Table cuts
 * the list and lays out single fields, the renderers place those three to a row inside their own
 * frames, and Lines ends each added line in CR LF. Names and texts are paired by index, so both
 * arrays must keep one order. Rendering touches neither file nor screen; WriteOfflineBulletin
 * does, and it commits only after the last text is written.
 */
#include "listward/bulletin.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "hostfiles/macro_codes.h"
#include "listward/common.h"
#include "listward/ffs_records.h"
#include "listward/run_state.h"
#include "platform/cp437.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace {

// The frames are drawn for these widths: a field of 17 + 6 = 23 columns and two blanks fill one
// run of 25 in the box, so a change here needs new run lengths in BoxFrame.
constexpr std::size_t kNameColumns = 17;
constexpr std::size_t kDaysColumns = 6;
constexpr std::size_t kFieldColumns = kNameColumns + kDaysColumns;
constexpr std::size_t kPerRow = 3;
constexpr std::size_t kBaseNameLength = 7;

constexpr std::string_view kHeading = "The following files will be moved OFFLINE in the number of days specified!";

// A macro code of the host's table, which the host replaces when it shows the bulletin.
std::string Macro(std::string_view code) {
  // Tested while the text is built, so a mistyped code throws instead of reaching the callers as
  // plain text.
  if (code.size() != 2 || quillet::LookupMacro(code[0], code[1]) == 0)
    throw std::logic_error("not a macro code of the host: " + std::string(code));
  return "{" + std::string(code);
}

std::string Sgr(std::string_view parameters) { return "\x1b[" + std::string(parameters) + "m"; }

// The 1 switches on bold, which gives the light shade, and the leading 0 of kReset clears it. Each
// sets its background too, so black returns after the blue behind OFFLINE.
const std::string kFrame = Sgr("1;34;40");     // light blue on black
const std::string kReset = Sgr("0;37;40");
const std::string kHeadingColour = Sgr("1;32;40");  // light green
const std::string kOffline = Sgr("1;36;44");        // light cyan on blue
const std::string kNameColour = Sgr("1;33;40");     // yellow
const std::string kDaysColour = Sgr("1;35;40");     // magenta

std::string Repeat(std::string_view piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

std::string LeftAligned(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

struct Frame {
  std::string top, middle, bottom;
};

Frame BoxFrame() {
  const std::string double_line = platform::cp437<"═">().str();
  const std::string single_line = platform::cp437<"─">().str();
  const std::string double_run = Repeat(double_line, 25);
  const std::string single_run = Repeat(single_line, 25);
  // The top has no junctions because the heading below it spans the whole width. Its run of 77
  // equals three runs of 25 and two junctions, so with the corners each line has 79 columns.
  return {
      platform::cp437<"╔">().str() + Repeat(double_line, 77) + platform::cp437<"╗">().str(),
      platform::cp437<"╟">().str() + single_run + platform::cp437<"┬">().str() + single_run +
          platform::cp437<"┬">().str() + single_run + platform::cp437<"╢">().str(),
      platform::cp437<"╚">().str() + double_run + platform::cp437<"╧">().str() + double_run +
          platform::cp437<"╧">().str() + double_run + platform::cp437<"╝">().str(),
  };
}

class Table {
 public:
  // Taking the smaller count keeps the end iterator inside a short list and drops the entries
  // beyond kMaxWarnings from a long one.
  explicit Table(const std::vector<OfflineWarning>& warnings)
      : warnings_(warnings.begin(), warnings.begin() + static_cast<std::ptrdiff_t>(
                                                           std::min(warnings.size(), kMaxWarnings))) {}

  // Rounds up, so a part-filled row counts: 4 entries give (4 + 2) / 3 = 2 rows, and an empty list
  // gives none.
  std::size_t rows() const { return (warnings_.size() + kPerRow - 1) / kPerRow; }

  // Entry i (from 0) of a row: its name in 17 columns and its days left in 6, with the days
  // colour between the two in the ANSI rendering; blank past the end of the list.
  std::string Field(std::size_t i, bool ansi) const {
    // The renderers ask for three fields per row without checking the count; full-width blanks
    // keep the right-hand border in place.
    if (i >= warnings_.size()) return std::string(kFieldColumns, ' ');
    std::string name = warnings_[i].name;
    // One character for one, so the name keeps its width.
    std::replace(name.begin(), name.end(), '{', '(');
    return LeftAligned(name, kNameColumns) + (ansi ? kDaysColour : std::string{}) +
           LeftAligned(warnings_[i].days_left, kDaysColumns);
  }

 private:
  std::vector<OfflineWarning> warnings_;
};

class Lines {
 public:
  void Add(std::string_view line) {
    text_ += line;
    text_ += "\r\n";
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

std::string Plain(const Table& table) {
  const std::string rule(78, '-');
  Lines out;
  out.Add("");
  out.Add(rule);
  out.Add("  " + std::string(kHeading));
  out.Add(rule);
  for (std::size_t r = 0; r < table.rows(); ++r) {
    // Row r starts at entry 3r: row 1 shows entries 3, 4 and 5. Three fields of 23 with three
    // blanks before each make 78, the length of the rule.
    const std::size_t k = r * kPerRow;
    out.Add("   " + table.Field(k, false) + "   " + table.Field(k + 1, false) + "   " + table.Field(k + 2, false));
  }
  out.Add(rule);
  out.Add(Macro("PB"));
  out.Add("");
  return out.text();
}

std::string Box(const Table& table) {
  const Frame frame = BoxFrame();
  const std::string side = platform::cp437<"║">().str();
  const std::string bar = platform::cp437<"│">().str();
  Lines out;
  out.Add("");
  out.Add(frame.top);
  // Border, blank, the 74 characters of the heading, two blanks and border make 79 columns; a
  // heading of another length needs other padding.
  out.Add(side + " " + std::string(kHeading) + "  " + side);
  out.Add(frame.middle);
  for (std::size_t r = 0; r < table.rows(); ++r) {
    const std::size_t k = r * kPerRow;
    out.Add(side + "  " + table.Field(k, false) + bar + "  " + table.Field(k + 1, false) + bar + "  " +
            table.Field(k + 2, false) + side);
  }
  out.Add(frame.bottom);
  out.Add(Macro("PB"));
  out.Add("");
  return out.text();
}

// The ANSI bulletin from its frame line on; the ANSI file puts an empty line before it, the
// RIPscrip file its scene.
std::string AnsiBody(const Table& table) {
  const Frame frame = BoxFrame();
  const std::string side = platform::cp437<"║">().str();
  const std::string bar = platform::cp437<"│">().str();
  Lines out;
  out.Add(kFrame + frame.top + kReset);
  // The heading is written out again here to colour one word, so a change to kHeading must be made
  // here too.
  out.Add(kFrame + side + " " + kHeadingColour + "The following files will be moved " + kOffline + "OFFLINE" +
          kHeadingColour + " in the number of days specified!  " + kFrame + side + kReset);
  out.Add(kFrame + frame.middle + kReset);
  for (std::size_t r = 0; r < table.rows(); ++r) {
    const std::size_t k = r * kPerRow;
    // Field leaves the days colour switched on, so each bar sets the frame colour again. The row
    // ends without a reset because the line after it starts with kFrame.
    out.Add(kFrame + side + "  " + kNameColour + table.Field(k, true) + kFrame + bar + "  " + kNameColour +
            table.Field(k + 1, true) + kFrame + bar + "  " + kNameColour + table.Field(k + 2, true) + kFrame +
            side);
  }
  out.Add(kFrame + frame.bottom + kReset);
  out.Add(Macro("PB"));
  out.Add("");
  return out.text();
}

// The RIPscrip scene: a framed window titled with the board's name, the icons, six buttons
// (ENTER, Y, N, A, C, J) and the mouse regions that send them, each with a carriage return.
std::string RipScene() {
  const std::string board = Macro("BN");
  Lines out;
  // A RIPscrip line starts with "!|", and each further | begins a command. Only the board macro is
  // filled in, twice in the third line; the rest is fixed text.
  out.Add("!|1K|*|w0010271610|W00|=00000001|S0107|B0000HR19|c00|L0000001A|L0000HP00|c0F");
  out.Add("!|L0019HP19|LHQ00HQ19|R0705HI14|c08|LHG040504|L05050513|L0813HH13|LHG06HG12");
  out.Add("!|Y01000200|@0C0A" + board + "|c0B|@0B09" + board + "|w0007270V10|1C0000HR1B0|w0007271010|B008FHR9P");
  out.Add("!|c0F|R008FHR9P|c00|L008F009P|L008FHP8F|c0F|R078LHK9J|c08|L058K059H|L058KHI8K");
  out.Add("!|L089IHI9I|LHI8MHI9H|1I0G8S00110IC1.ICN|1I508S00110BLANKBUT.ICN|1P788S000");
  out.Add("!|1P9G8S000|1PBO8S000|1PDW8S000|c0B|Y00000100|@188WENTER|@568YY|@7E8YN|@9M8YA");
  // The ^M is a caret and an M here; a real carriage return would break the line in two.
  out.Add("!|@BU8YC|@E28YJ|1M000G8S3A961000000^M|1M01508S5K981000000Y^M");
  out.Add("!|1M02788S7S981000000N^M|1M039G8SA0981000000A^M|1M04BO8SC8981000000C^M");
  out.Add("!|1M05DW8SEG981000000J^M|#|#|#");
  return out.text();
}

}  // namespace

// Taken by value because SplitPath rewrites its argument; the paths come out in upper case.
std::array<std::string, kBulletinFiles> BulletinFileNames(std::string base_path) {
  std::string directory, name, extension;
  SplitPath(base_path, directory, name, extension, true);
  // The cut applies to the first file too, so BULLETIN.TXT is written as BULLETI.TXT.
  if (name.size() > kBaseNameLength) name.resize(kBaseNameLength);
  const std::string stem = directory + name;
  return {stem + extension, stem + "G" + extension, stem + "C" + extension, stem + "R" + extension};
}

BulletinTexts RenderOfflineBulletin(const std::vector<OfflineWarning>& warnings) {
  const Table table(warnings);
  const std::string ansi = AnsiBody(table);
  Lines rip_head;
  rip_head.Add(Macro("SO") + Macro("NS"));
  rip_head.Add("\x0c");
  Lines rip_tail;
  rip_tail.Add(Macro("SN") + Macro("CS"));
  rip_tail.Add("");
  return {Plain(table), Box(table), "\r\n" + ansi, rip_head.text() + RipScene() + rip_tail.text() + ansi};
}

void WriteOfflineBulletin(RunState& run) {
  const Settings& s = run.settings;
  auto& console = run.console;
  run.log.Write('+', "Creating Bulletin " + s.bulletin_file, LogClass::kDetail);
  console.Color(6, 0);
  console.Print("Bulletin ");
  console.Color(11, 0);

  const auto names = BulletinFileNames(s.bulletin_file);
  const BulletinTexts texts = RenderOfflineBulletin(run.dates.warnings);
  // The four belong together: renamed into place once all are written, so a failure leaves the
  // earlier set whole.
  std::vector<std::unique_ptr<platform::dos::ReplaceFile>> files;
  // With the cursor in column 10, 70 characters are left. From column 80 on the room is set to 0,
  // since a negative difference would turn into a huge unsigned number.
  const int column = console.Pos();
  // Each name replaces the one before at the same place, cut so that it never wraps the row.
  const std::size_t room = column < 80 ? static_cast<std::size_t>(80 - column) : 0;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < kBulletinFiles; ++i) {
    PollAbortKey(run);
    const std::string name = names[i].substr(0, room);
    console.Locate(console.CsrLin(), column);
    // Blanks wipe what is left of a longer name: 12 characters after 20 are followed by 8 blanks.
    console.Print(name + std::string(shown > name.size() ? shown - name.size() : 0, ' '));
    console.Locate(console.CsrLin(), column + static_cast<int>(name.size()));
    shown = name.size();
    files.push_back(std::make_unique<platform::dos::ReplaceFile>(run.dos, names[i]));
    files.back()->Write(texts[i]);
  }
  // These pointers are borrowed: files owns the objects and has to outlive the commit. The abort
  // key is not polled between the last write and the commit.
  std::vector<platform::dos::ReplaceFile*> all;
  for (auto& file : files) all.push_back(file.get());
  platform::dos::CommitAll(all);
  PrintBlankLines(console, 2);
}

}  // namespace listward
