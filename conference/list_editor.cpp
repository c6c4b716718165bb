#include "conference/list_editor.h"

#include <algorithm>
#include <chrono>

#include "conference/conference_line.h"
#include "conference/control_file.h"
#include "conference/help_screens.h"
#include "conference/screen_services.h"
#include "conference/text_helpers.h"
#include "dirscreen/window.h"
#include "platform/text.h"

namespace forumist {

namespace {

using conference::Field;
using platform::AsciiUpper;
using std::chrono::seconds;

// The slot number as BASIC's STR$ writes it: a blank in front of the digits.
std::string NumberText(int slot) { return " " + std::to_string(slot); }

bool IsYes(std::string_view answer) { return AsciiUpper(conference::Trimmed(answer)) == "Y"; }

// Every character the field editor may take but the comma, which would split the control
// file's line: a typed comma is refused.
const std::string& NoCommaMask() {
  static const std::string mask = [] {
    std::string m;
    for (int c = 32; c <= 254; ++c)
      if (c != ',') m += static_cast<char>(c);
    return m;
  }();
  return mask;
}

// Whether a field may stand in the control file's line: no comma, and no double quote in front
// (the reader would take the rest of the line as one item).
bool FitsTheLine(std::string_view text) {
  return text.find(',') == std::string_view::npos && (text.empty() || text.front() != '"');
}

class Form {
 public:
  Form(Session& session, int slot) : s_(session), slot_(slot) {}

  void Run() {
    // A slot without a number holds no conference: its form starts empty, never with the
    // list's "* EMPTY *", and checks every field on its first pass.
    fresh_ = Entry(Field::kNumber).empty();
    if (fresh_)
      for (int f = conference::kName; f < conference::kFieldCount; ++f) Entry(static_cast<Field>(f)).clear();

    dirscreen::WindowFrame(s_.screen, 4, 7, 22, 76, 3, dirscreen::MakeColor(15, 1), 10, 0, 14,
                           " Editing Conference Number" + NumberText(slot_) + " ");
    ShowFields();
    s_.Color(15, 1);
    s_.At(13, 22, " Edit this Conference (Y/N)? ");
    const std::string answer = AsciiUpper(conference::Trimmed(TypedAnswer(s_)));
    if (answer != "Y") {
      if (answer != "N") s_.console.Beep();
      return;
    }
    s_.Color(14, 1);
    s_.At(13, 15, " Press enter on any line you do not wish to change! ");

    Name();
    AreaTag();
    Level(Field::kOutLevel, 16, " Enter Sec. Level To Post Out..... ", false);
    Level(Field::kInLevel, 17, " Enter Sec. Level To Post In...... ", true);
    CrossPostType();
    EchoFlag();
    File(Field::kUsersFile, 20, " Enter Users File.......", "U.", " ENTER to accept", " Must have a 'U' before the dot in ",
         " ENTER to Overide");
    File(Field::kMessageFile, 21, " Enter Message File.....", "M.", " ENTER to accept, Else input name ",
         " Must have a 'M' before the dot in ", " ENTER to Override");
    Description();

    if (s_.changed) Entry(Field::kNumber) = std::to_string(slot_);
  }

 private:
  std::string& Entry(Field f) { return s_.table.entry(slot_, f); }

  void ShowFields() {
    static constexpr const char* kLabels[] = {
        " Conference NAME .............. ", " Conference AREA TAG Name...... ", " XPOST Security to Post OUT.... ",
        " XPOST Security to Post In..... ", " Public or Private XPost ...... ", " Echo Conference .............. ",
        " Conference Users File......... ", " Conference Message File....... ", " Conference Description........ ",
    };
    for (int i = 0; i < 9; ++i) {
      const Field field = static_cast<Field>(conference::kName + i);
      s_.Color(0, 7);
      s_.At(4 + i, 9, kLabels[i]);
      s_.Color(4, 7);
      if (field == Field::kCrossPostType) {
        if (Entry(field) == "U") s_.console.Print(conference::PadRight("U.... Public Only", 35));
        else if (Entry(field) == "R") s_.console.Print(conference::PadRight("R.... Public and Private Allowed", 35));
      } else {
        s_.console.Print(conference::PadRight(Entry(field), 35));
      }
    }
  }

  // The prompt at column 8, then the field editor on `value` padded to `width`; the text as it
  // comes back, without blanks at its ends. A comma is refused as it is typed; a double quote
  // in front is caught after the edit, with a message, and the field is edited again.
  std::string Edit(int row, std::string_view prompt, int column, std::size_t width, std::string value) {
    for (;;) {
      s_.Color(15, 0);
      s_.At(row, 8, prompt);
      std::string text = conference::PadRight(value, static_cast<int>(std::max(width, value.size())));
      int key = 0;
      FieldEditor(s_, NoCommaMask(), text, s_.fill_character, row, column, key, 11);
      if (FitsTheLine(text)) return text;
      Message(1, " Excuse me, But... a field must not begin with a double quote", seconds(2), 79);
      value = text;
    }
  }

  void Blank(int width) {
    s_.Color(15, 0);
    s_.At(24, 1, std::string(static_cast<std::size_t>(width), ' '));
  }

  // A message at row 24 with a beep, standing for `wait` (a key ends the wait and is kept for
  // the field that follows; with delays off it does not stand), then blanked with `blank` blanks (none for 0).
  void Message(int column, std::string_view text, seconds wait, int blank) {
    s_.Color(15, 0);
    s_.At(24, column, text);
    s_.console.Beep();
    s_.console.TimedKeyWait(wait);
    if (blank > 0) Blank(blank);
  }

  // Stores a field that changed and says whether its check is to run: when it changed, and in
  // the form of a new conference on the field's first pass.
  bool Take(Field field, const std::string& compared, const std::string& stored, bool first) {
    const bool changed = compared != Entry(field);
    if (changed) {
      Entry(field) = stored;
      s_.changed = true;
    }
    return changed || (fresh_ && first);
  }

  void Name() {
    for (bool first = true;; first = false) {
      const std::string got = Edit(14, " Enter 7 Char. Conference name.... ", 42, 12, Entry(Field::kName));
      if (!Take(Field::kName, got, AsciiUpper(got), first) || Entry(Field::kName).size() <= 7) return;
      Message(1, " Excuse me, But... Conference Name must be 7 Chars or less", seconds(3), 70);
    }
  }

  void AreaTag() {
    for (bool first = true;; first = false) {
      const std::string got = Edit(15, " Enter Conference AreaTag Name.... ", 42, 35, Entry(Field::kAreaTag));
      if (!Take(Field::kAreaTag, got, AsciiUpper(got), first) || Entry(Field::kAreaTag).find(' ') == std::string::npos)
        return;
      Message(1, " Excuse me, But... Conference AREA TAG Name must not have any Spaces", seconds(3), 70);
    }
  }

  // A new conference keeps being asked for its level until it is at least 1; a conference from
  // the file keeps what Enter leaves in the field after the message, as it always has.
  void Level(Field field, int row, std::string_view prompt, bool upper) {
    for (bool first = true;; first = false) {
      const std::string got = Edit(row, prompt, 42, Entry(field).size() + 3, Entry(field));
      const bool check = Take(field, got, upper ? AsciiUpper(got) : got, first) || fresh_;
      if (!check || conference::NumericValue(Entry(field)) >= 1) return;
      Message(1, " You Must enter a number greater than ZERO here", seconds(2), 70);
    }
  }

  void CrossPostType() {
    for (bool first = true;; first = false) {
      s_.Color(15, 0);
      s_.At(24, 10, " Enter a 'U' for Public Only OR 'R' for Public and Private");
      const std::string got = AsciiUpper(Edit(18, " Public or Private XPosts  (U/R).. ", 42,
                                              std::max<std::size_t>(Entry(Field::kCrossPostType).size(), 1),
                                              Entry(Field::kCrossPostType)));
      const std::string& type = Entry(Field::kCrossPostType);
      if (!Take(Field::kCrossPostType, got, got, first) || type == "R" || type == "U") return;
      Blank(70);
      Message(20, " You Must enter a 'R' or a 'U' Here", seconds(2), 79);
      Entry(Field::kCrossPostType) = "U";
      s_.changed = true;
    }
  }

  void EchoFlag() {
    for (bool first = true;; first = false) {
      Blank(79);
      const std::string got = AsciiUpper(Edit(19, " Is this a ECHO Conference (Y/N)..", 42,
                                              std::max<std::size_t>(Entry(Field::kEchoFlag).size(), 1),
                                              Entry(Field::kEchoFlag)));
      const std::string& echo = Entry(Field::kEchoFlag);
      if (!Take(Field::kEchoFlag, got, got, first) || echo == "Y" || echo == "N") return;
      Blank(70);
      Message(20, " You Must enter a 'Y' or a 'N' Here", seconds(2), 0);
      Entry(Field::kEchoFlag) = "N";
      s_.changed = true;
      Blank(70);
    }
  }

  // The users or message file: a name not found, or found without its letter before the dot,
  // is shown at row 24 and the field edited again; Enter on the same name accepts it.
  void File(Field field, int row, std::string_view prompt, std::string_view letter_dot, std::string_view accept,
            std::string_view letter_message, std::string_view override_text) {
    for (bool first = true;; first = false) {
      const std::string got = AsciiUpper(Edit(row, prompt, 29, 48, Entry(field)));
      s_.Color(15, 0);
      s_.At(24, 1, std::string(79, ' '));
      s_.Color(14, 1);
      if (!Take(field, got, got, first)) return;
      const std::string& name = Entry(field);
      if (!conference::FileFound(s_.machine.dos(), name)) {
        s_.console.Locate(24, 1);
        s_.Color(31, 1);
        s_.console.Print(" Can't find ");
        s_.Color(13, 1);
        s_.console.Print(name);
        s_.Color(15, 1);
        s_.console.Print(accept);
      } else if (const std::size_t at = name.find(letter_dot); at == std::string::npos || at == 0) {
        s_.console.Locate(24, 1);
        s_.Color(14, 1);
        s_.console.Print(std::string(letter_message) + name);
        s_.Color(15, 1);
        s_.console.Print(override_text);
      } else {
        return;
      }
      s_.console.Beep();
      s_.Color(14, 1);
    }
  }

  void Description() {
    s_.Color(15, 0);
    s_.At(22, 8, " Enter description......");
    s_.Color(14, 0);
    s_.At(22, 32, std::string(30, ' ') + "<-Max length");
    const std::string got = Edit(22, " Enter description......", 32, 30, Entry(Field::kDescription));
    Take(Field::kDescription, got, got, false);
  }

  Session& s_;
  const int slot_;
  bool fresh_ = false;
};

std::vector<std::string> ListLines(ConferenceTable& table) {
  table.MarkEmptySlots();
  std::vector<std::string> lines;
  lines.reserve(kLastSaved);
  for (int slot = kFirstSaved; slot <= kLastSaved; ++slot) {
    TableSlot& s = table.slot(slot);
    s.list_line = ListLine(slot, s.record[Field::kDescription]);
    lines.push_back(s.list_line);
  }
  return lines;
}

void Delete(Session& session, int slot) {
  session.Color(14, 0);
  session.At(24, 19, " Delete Conference Number" + NumberText(slot) + " ? (y/n) ");
  if (!IsYes(TypedAnswer(session))) return;
  session.table.RemoveAt(slot);
  session.Color(15, 0);
  session.At(24, 15, "Leave a Space for Conference Number" + NumberText(slot) + " ? (y/n) ");
  if (IsYes(TypedAnswer(session))) session.table.InsertEmptyAt(slot);
  session.changed = true;
}

void Insert(Session& session, int slot) {
  session.Color(14, 0);
  session.At(24, 15, " Insert Before Conference Number" + NumberText(slot) + " (y/n)");
  if (!IsYes(TypedAnswer(session))) return;
  session.table.InsertEmptyAt(slot);
  session.Color(15, 0);
  session.At(24, 15, " Enter Info for new Conference Number" + NumberText(slot) + " now (y/n)");
  if (IsYes(TypedAnswer(session))) {
    EditForm(session, slot);
  } else {
    session.changed = true;
  }
}

}  // namespace

std::string ListLine(int slot, std::string_view description) {
  std::string number = NumberText(slot);
  if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
  return number + "... " + std::string(description);
}

ListChoice Chosen(const std::vector<std::string>& lines, std::string_view answer) {
  const std::size_t dot = answer.find('.');
  const double value = conference::NumericValue(answer.substr(0, dot == std::string_view::npos ? answer.size() : dot + 1));
  if (!(value >= 1 && value <= static_cast<double>(lines.size()))) return {};
  const int slot = static_cast<int>(value);
  const std::string& line = lines[static_cast<std::size_t>(slot - 1)];
  if (answer == line) return {slot, ListKey::kEdit};
  if (answer == line + " /D") return {slot, ListKey::kDelete};
  if (answer == line + " /I") return {slot, ListKey::kInsert};
  return {};
}

void EditForm(Session& session, int slot) { Form(session, slot).Run(); }

void ConferenceListEditor(Session& session) {
  for (;;) {
    session.place = Place::kEditor;
    session.Color(15, 0);
    session.console.Cls();
    session.console.ShowCursor(false);
    session.Color(4, 7);
    session.At(2, 14, " F-1 (help), INS (Insert), DEL (Delete), ENTER (Edit) ");
    const std::vector<std::string> lines = ListLines(session.table);
    if (session.browser_bar == 0) session.browser_bar = 1;
    const std::string answer = ListBrowser(session, lines, session.browser_first, session.browser_bar);
    if (answer.empty()) {
      if (Save(session) == SaveOutcome::kDone) return;
      continue;
    }
    if (answer == "HELP") {
      EditorHelp(session);
      continue;
    }
    const ListChoice choice = Chosen(lines, answer);
    if (choice.slot == 0) continue;
    switch (choice.key) {
      case ListKey::kDelete:
        Delete(session, choice.slot);
        break;
      case ListKey::kInsert:
        Insert(session, choice.slot);
        break;
      case ListKey::kEdit:
        EditForm(session, choice.slot);
        break;
    }
  }
}

}  // namespace forumist
