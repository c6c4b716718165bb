#include "conference/menu_writers.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "conference/conference_line.h"
#include "conference/control_file.h"
#include "conference/screen_services.h"
#include "conference/sounds.h"
#include "conference/text_helpers.h"
#include "dirscreen/window.h"
#include "platform/cp437.h"
#include "platform/dos/file.h"
#include "platform/text.h"

namespace forumist {

namespace {

using conference::ConferenceRecord;
using conference::Field;
using platform::cp437;
namespace dos = platform::dos;

// The most records a menu takes, as many as the conference table has slots after slot 0.
constexpr std::size_t kMaxRecords = 500;

// The window's interior as a small screen of its own: text printed at its cursor wraps at its
// right edge, and a line end on its last row scrolls only the window's rows.
class TextArea {
 public:
  TextArea(Session& session, int top, int left, int bottom, int right)
      : session_(session), console_(session.console), top_(top), left_(left), bottom_(bottom), right_(right), row_(top), column_(left) {}

  void Clear() {
    console_.Scroll(0, top_ - 1, left_ - 1, bottom_ - 1, right_ - 1, console_.attribute());
    row_ = top_;
    column_ = left_;
  }

  void Print(std::string_view text) {
    for (char c : text) {
      if (column_ > right_) NewLine();
      console_.WriteAt(row_ - 1, column_ - 1, std::string_view(&c, 1), console_.attribute());
      ++column_;
    }
  }

  void NewLine() {
    column_ = left_;
    if (row_ < bottom_) {
      ++row_;
      return;
    }
    console_.Scroll(1, top_ - 1, left_ - 1, bottom_ - 1, right_ - 1, console_.attribute());
  }

  void PrintLine(std::string_view text) {
    Print(text);
    NewLine();
  }

  // The prompt, then an answer typed behind it, no longer than the row has room for.
  std::string Input(std::string_view prompt) {
    Print(prompt);
    if (column_ > right_) NewLine();
    console_.Locate(row_, column_);
    const std::string answer = TypedAnswer(session_, static_cast<std::size_t>(right_ - column_ + 1));
    NewLine();
    return answer;
  }

 private:
  Session& session_;
  platform::console::Console& console_;
  int top_, left_, bottom_, right_;
  int row_, column_;
};

// A text right-aligned in `width` characters; a longer one whole.
std::string RightAligned(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

// Whether a menu under this name would overwrite the control file or its backup.
bool IsControlFile(Session& session, std::string_view name) {
  const conference::PathParts parts = conference::SplitPath(session.control_file, -1);
  const std::string backup = parts.path + parts.name + ".BAK";
  const dos::Dos& d = session.machine.dos();
  return d.SameFile(name, session.control_file) || d.SameFile(name, backup);
}

// The control file's records in file order, read as the load reads them.
std::vector<ConferenceRecord> ReadRecords(Session& session) {
  std::string bytes;
  if (const dos::Error e = dos::ReadWholeFile(session.machine.dos(), session.control_file, bytes))
    throw dos::DosFailure("cannot read", session.control_file, e);
  std::vector<ConferenceRecord> records;
  ReadControlRecords(bytes, [&records](ConferenceRecord& record, int) {
    if (records.size() == kMaxRecords)
      throw RuntimeError(9, "the control file holds more than 500 records, more than a menu takes");
    std::string& description = record[Field::kDescription];
    if (description.size() > conference::kDescriptionLength) description.resize(conference::kDescriptionLength);
    records.push_back(std::move(record));
  });
  return records;
}

// The records as the writers index them, from 1; an index past the last is no record.
class Records {
 public:
  explicit Records(std::vector<ConferenceRecord> records) : records_(std::move(records)) {}
  std::size_t size() const { return records_.size(); }
  const ConferenceRecord* at(std::size_t i) const { return i >= 1 && i <= records_.size() ? &records_[i - 1] : nullptr; }

 private:
  std::vector<ConferenceRecord> records_;
};

// Box lines, each with the colour code in front.
const std::string kRule = std::string(76, '\xCD');  // ═
std::string TopLine(std::string_view colour) { return std::string(colour) + cp437<"╔">().str() + kRule + cp437<"╗">().str(); }
std::string BottomLine(std::string_view colour) {
  return std::string(colour) + cp437<"╚">().str() + kRule + cp437<"╝">().str();
}
std::string ColumnsLine() {
  return "{C9" + cp437<"╠">().str() + std::string(37, '\xCD') + cp437<"╦">().str() + std::string(38, '\xCD') +
         cp437<"╣">().str();
}
std::string ClosingLine() {
  return "{C9" + cp437<"╚">().str() + std::string(37, '\xCD') + cp437<"╩">().str() + std::string(38, '\xCD') +
         cp437<"╝">().str() + "{RC";
}
const std::string kSide = cp437<"║">().str();
// The right half of a row whose second conference is missing.
const std::string kBlankHalf = std::string(36, ' ') + " {C9 " + kSide;

std::string Today(Session& session) {
  const platform::DateTime now = session.machine.clock().Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month, now.day, now.year);
  return text;
}

// The description as the conference menu shows it: cut to 30 and padded to 30, after {C8
// (dimmed) when it names a private conference, else after {CE.
std::string ColouredDescription(const ConferenceRecord& record) {
  const std::string padded = conference::PadRight(record[Field::kDescription], 30);
  return (platform::AsciiUpper(padded).find("PRIVATE") != std::string::npos ? "{C8" : "{CE") + padded;
}

std::string ConferenceHalf(const ConferenceRecord& record) {
  return "{CA " + RightAligned(record[Field::kNumber], 3) + "{CD).." + ColouredDescription(record);
}

std::string CrossPostHalf(const ConferenceRecord& record) {
  const std::string type = record[Field::kCrossPostType] == "U" ? "{CD      Public Only" : "{CB  Private and Public ";
  return "{CA " + conference::PadRight(record[Field::kName], 8) + "{CE" + RightAligned(record[Field::kOutLevel], 5) +
         conference::PadRight(type, 26);
}

// A row of the table: two conferences side by side, or the last one beside a blank half.
std::string TableRow(const ConferenceRecord& left, const ConferenceRecord* right,
                     std::string (*half)(const ConferenceRecord&)) {
  return "{C9" + kSide + half(left) + "{C9" + kSide + (right != nullptr ? half(*right) + " {C9" + kSide : kBlankHalf);
}

// The menu's title in its box, then the top of the table.
void WriteHeading(dos::ReplaceFile& menu, std::string_view title) {
  menu.WriteLine(TopLine("{CD"));
  menu.WriteLine(title);
  menu.WriteLine(BottomLine("{CD"));
  menu.WriteLine(TopLine("{C9"));
}

// The bottom of the table, and the menu put in place.
void CloseMenu(dos::ReplaceFile& menu) {
  menu.WriteLine(ClosingLine());
  menu.WriteLine("");
  menu.Commit();
}

void AnnounceMenu(Session& session, TextArea& area, std::string_view name) {
  area.Clear();
  session.Color(13, 1);
  area.NewLine();
  area.PrintLine("    New " + std::string(name) + " Created...");
}

void Pause(Session& session, std::chrono::milliseconds wait) { session.console.Sleep(wait); }

}  // namespace

void ConferenceMenuWriter(Session& session) {
  session.place = Place::kMenuWriter;
  dirscreen::WindowFrame(session.screen, 10, 18, 12, 65, 3, dirscreen::MakeColor(15, 1), 10, -3, 31, " Enter Aborts ");
  session.Color(14, 1);
  TextArea area(session, 10, 19, 12, 65);
  std::string name;
  for (;;) {
    area.PrintLine(" Enter Name of new Conference Mail Menu file");
    name.clear();
    for (char c : area.Input(" ? "))
      if (c != ' ') name += c;
    name = platform::AsciiUpper(name);
    if (name.empty()) return;
    if (!IsControlFile(session, name)) break;
    session.console.Beep();
  }

  const Records records(ReadRecords(session));
  area.NewLine();
  area.NewLine();
  session.Color(13, 1);
  area.PrintLine(" Creating " + name + " from " + session.control_file);
  Pause(session, std::chrono::seconds(1));
  SoundEffect(session, 4);

  dos::ReplaceFile menu(session.machine.dos(), name);
  WriteHeading(menu, "{CA         Conference list for {BN       {CBUpdated " + Today(session));
  menu.WriteLine("{C9" + kSide + " {CANum     {CEDescription                   {CANum    {CEDescription                   {C9" +
                 kSide);
  menu.WriteLine(ColumnsLine());
  session.Color(15, 1);
  for (std::size_t i = 1; i <= records.size() + 1; i += 2) {
    SoundEffect(session, 4);
    const ConferenceRecord* left = records.at(i);
    if (left == nullptr) break;
    const ConferenceRecord* right = records.at(i + 1);
    menu.WriteLine(TableRow(*left, right, ConferenceHalf));
    area.PrintLine(" Conference Number " + (right != nullptr ? (*right)[Field::kNumber] : std::string()));
    Pause(session, std::chrono::milliseconds(100));
  }
  CloseMenu(menu);
  AnnounceMenu(session, area, name);
  Pause(session, std::chrono::seconds(2));
}

void CrossPostMenuWriter(Session& session) {
  session.place = Place::kMenuWriter;
  dirscreen::WindowFrame(session.screen, 10, 7, 12, 76, 3, dirscreen::MakeColor(15, 1), 10, -3, 31, " Enter Aborts ");
  session.Color(14, 1);
  TextArea area(session, 10, 7, 12, 76);
  area.Clear();
  std::string name;
  for (;;) {
    // The name as typed, blanks inside kept; those at its ends would only hide it on the host.
    name = conference::Trimmed(area.Input(" Enter Name of Xpost Menu to create "));
    if (name.empty()) return;
    if (!IsControlFile(session, name)) break;
    session.console.Beep();
  }

  session.Color(15, 1);
  const Records records(ReadRecords(session));
  dos::ReplaceFile menu(session.machine.dos(), name);
  WriteHeading(menu, "{CA         Cross Post Menu for {BN");
  menu.WriteLine("{C9" + kSide + " {CAName of {CELevel Rq'd {CBType of Msg        {CAName of {CELevel Rq'd {CBType of Msg       {C9" +
                 kSide);
  menu.WriteLine("{C9" + kSide + " {CA Conf.  {CE to post   {CB  Allowed          {CA Conf.  {CE to post   {CB  Allowed         {C9" +
                 kSide);
  menu.WriteLine(ColumnsLine());
  for (std::size_t i = 1; i <= records.size() + 1; i += 2) {
    const ConferenceRecord* left = records.at(i);
    // A conference without a name on the left ends the rows, as the host's menu always did.
    if (left == nullptr || (*left)[Field::kName].empty()) break;
    const ConferenceRecord* right = records.at(i + 1);
    menu.WriteLine(TableRow(*left, right, CrossPostHalf));
    area.PrintLine(" Conference Number " + (*left)[Field::kNumber] + " ");
    SoundEffect(session, 4);
    Pause(session, std::chrono::milliseconds(100));
  }
  CloseMenu(menu);
  AnnounceMenu(session, area, name);
  session.console.Beep();
  Pause(session, std::chrono::seconds(2));
}

}  // namespace forumist
