/*
 * Edits one line of text in place, key by key, on the cursor's screen row. MInput builds a
 * short-lived Edit, whose Setup turns text and mask into a vector of positions, whose Run reads
 * and applies keys until one ends the edit, and whose Finish writes the results back and redraws.
 * They must run in that order, and a false return from Setup skips the other two. Cursor moves,
 * deletion and insertion step from one editable position to the next, so mask characters stay
 * where they are. The view is a scroll offset plus a window column, redrawn after every key.
 */
#include "quillet/line_editor.h"

#include <algorithm>
#include <vector>

#include "quillet/beep.h"

namespace quillet {
namespace {

constexpr int kIndicatorRow = 25;
constexpr int kPositionColumn = 7;
constexpr int kModeColumn = 70;
// An attribute is the foreground plus 16 times the background, so this one is 14 + 16 = 30.
constexpr int kBracketAttribute = 14 + 1 * 16;  // yellow on blue
constexpr int kIndicatorAttribute = 15 + 1 * 16;  // white on blue

// Key codes of the characters the editor acts on.
constexpr int kCtrlD = 4;
constexpr int kCtrlG = 7;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kCtrlS = 19;
constexpr int kCtrlV = 22;
constexpr int kEsc = 27;

// Scan codes of the extended keys it acts on.
constexpr int kScanShiftTab = 0x0F;
constexpr int kScanAltH = 0x23;
constexpr int kScanHome = 0x47;
constexpr int kScanUp = 0x48;
constexpr int kScanLeft = 0x4B;
constexpr int kScanRight = 0x4D;
constexpr int kScanEnd = 0x4F;
constexpr int kScanDown = 0x50;
constexpr int kScanIns = 0x52;
constexpr int kScanDel = 0x53;

// A literal is neither editable nor filled and holds its mask character in ch. A typed blank
// counts as filled. When an editable position is not filled, ch may still hold a deleted
// character, so test filled before using ch.
struct Position {
  bool editable = true;
  bool filled = false;
  char ch = ' ';
};

// One call's editing state. Positions count from 1; the cursor's position is the scroll
// offset (positions hidden left of the window) plus its window column.
class Edit {
 public:
  Edit(Video& video, Keyboard& keyboard, Multitasker& multitasker, const EditSettings& settings,
       const std::function<void()>& help)
      : video_(video),
        console_(video.console()),
        keyboard_(keyboard),
        multitasker_(multitasker),
        settings_(settings),
        help_(help) {}

  // False when no position can be edited (only the mode indicator is drawn).
  bool Setup(std::string_view text, int length_arg, int window_width, std::string_view mask, int literal_colour,
             int edit_colour);
  void Run(int class_mask, int must_fill, int& exit_key);
  void Finish(std::string& text, int& length, std::string_view mask, std::string& raw);

 private:
  Position& At(int p) { return field_[static_cast<std::size_t>(p - 1)]; }
  int Cursor() const { return offset_ + column_; }
  int EndOfText() const;
  int Filled() const;
  int NextEditable(int p) const;

  void Place(int p);
  bool MoveLeft();
  bool MoveRight();
  void DelChar();
  void Type(std::uint8_t c, int class_mask);
  void End();
  void ToggleInsert();
  void Exit(int code, bool held_by_must_fill);

  void ShowMode();
  void ShowPosition();
  void SetShape();
  void DrawCells();
  void Redraw();
  void Beep() { quillet::Beep(console_, multitasker_); }

  Video& video_;
  platform::console::Console& console_;
  Keyboard& keyboard_;
  Multitasker& multitasker_;
  const EditSettings& settings_;
  const std::function<void()>& help_;

  std::vector<Position> field_;
  bool has_mask_ = false;
  int length_arg_ = 0;
  int limit_ = 0;  // the cursor and the result stay within the first `length_arg_` positions
  int window_ = 1;
  // First and last editable positions within limit_; 0 means there is none, which makes Setup
  // return false.
  int first_ = 0;
  int last_ = 0;
  int editable_count_ = 0;
  // After Setup, offset_ + column_ rests on an editable position, with column_ between 1 and
  // window_. DelChar and Type rely on this when they walk from the cursor to the end of the text.
  int offset_ = 0;
  int column_ = 1;
  bool insert_ = false;
  int must_fill_ = 0;
  bool done_ = false;
  int exit_key_ = 0;

  int row_ = 1;
  int start_column_ = 1;
  int page_ = 0;
  // Both attributes are cut to one byte, so they never equal the -1 that DrawCells starts from.
  int literal_attribute_ = 0;
  int edit_attribute_ = 0;
  // The cursor shape found at the call, which Finish puts back.
  CursorShape entry_shape_;
};

bool Edit::Setup(std::string_view text, int length_arg, int window_width, std::string_view mask, int literal_colour,
                 int edit_colour) {
  length_arg_ = std::max(length_arg, 0);
  literal_attribute_ = literal_colour & 0xFF;
  edit_attribute_ = edit_colour & 0xFF;

  // The working copy: the text without trailing blanks; a shorter one than the field ends in
  // one blank, then empty positions.
  const std::size_t last = text.find_last_not_of(' ');
  // A text of blanks gives 0, yet it still receives the one filled blank below, so its end is
  // position 1.
  const std::size_t trimmed = last == std::string_view::npos ? 0 : last + 1;
  for (std::size_t i = 0; i < trimmed; ++i) field_.push_back(Position{true, true, text[i]});
  if (trimmed < static_cast<std::size_t>(length_arg_)) {
    field_.push_back(Position{true, true, ' '});
    field_.resize(static_cast<std::size_t>(length_arg_), Position{});
  }

  has_mask_ = !mask.empty();
  const int positions = has_mask_ ? static_cast<int>(mask.size()) : length_arg_;
  // Without a mask this cuts a longer text to the length argument. A longer mask keeps what was
  // loaded and adds empty positions; a shorter one cuts the rest off.
  field_.resize(static_cast<std::size_t>(positions), Position{});
  limit_ = std::min(positions, length_arg_);
  for (int p = 1; p <= positions; ++p) {
    Position& pos = At(p);
    if (has_mask_) {
      const char m = mask[static_cast<std::size_t>(p - 1)];
      // The mask character replaces whatever the text held there: "abcde" under "[###]" keeps only
      // b, c and d as editable content.
      if (m != '#' && m != ' ') pos = Position{false, false, m};
    }
    // Text past the length argument survives only before the start position. With length 2, start
    // 4 and mask "#####", "abcde" keeps c in position 3 while 4 and 5 become empty.
    if (pos.editable && p > length_arg_ && p >= settings_.start_position) pos = Position{};
  }

  row_ = console_.CsrLin();
  start_column_ = console_.Pos();
  int mode = 0, columns = 0;
  video_.VideoMode(mode, columns, page_);
  // The BIOS toggle is read once, here; afterwards insert_ changes only through ToggleInsert.
  insert_ = keyboard_.KeyboardToggles().insert != 0;
  entry_shape_ = CursorInfo(console_);
  ShowMode();

  for (int p = 1; p <= limit_; ++p) {
    if (!At(p).editable) continue;
    if (first_ == 0) first_ = p;
    last_ = p;
    ++editable_count_;
  }
  // The window clamp and the start clamp below need at least one position and a nonzero first_, so
  // this return must come before them.
  if (first_ == 0) return false;
  window_ = std::clamp(window_width, 1, positions);

  int start = settings_.start_position == 0 ? first_ : std::clamp(settings_.start_position, first_, limit_);
  // A start on a literal moves on to the next editable position, or back to the last one when none
  // follows. In "[###]" a start of 5 finds nothing after it and becomes 4.
  if (!At(start).editable) start = NextEditable(start) != 0 ? NextEditable(start) : last_;
  Place(start);
  ShowPosition();
  Redraw();
  return true;
}

// Returns the last filled editable position, or 0 when there is none. Empty gaps before it belong
// to the text.
int Edit::EndOfText() const {
  // The text the edit works on ends within the first length-argument positions: what a longer
  // mask keeps beyond them is neither moved nor reached.
  for (int p = limit_; p >= 1; --p) {
    const Position& pos = field_[static_cast<std::size_t>(p - 1)];
    if (pos.editable && pos.filled) return p;
  }
  return 0;
}

int Edit::Filled() const {
  int n = 0;
  for (int p = 1; p <= limit_; ++p) {
    const Position& pos = field_[static_cast<std::size_t>(p - 1)];
    if (pos.editable && pos.filled) ++n;
  }
  return n;
}

// Returns 0 when no editable position follows p within limit_; callers must test for that or know
// that one exists.
int Edit::NextEditable(int p) const {
  for (int q = p + 1; q <= limit_; ++q)
    if (field_[static_cast<std::size_t>(q - 1)].editable) return q;
  return 0;
}

// Scrolls only as far as p needs, leaving it in the rightmost column if it lies beyond the window.
// With a window of 65, position 65 gives offset 0 and column 65, and 66 gives offset 1 and column
// 65.
void Edit::Place(int p) {
  offset_ = p > window_ ? p - window_ : 0;
  column_ = p - offset_;
}

bool Edit::MoveLeft() {
  // The walk uses copies, so a search that meets only literals leaves cursor and view untouched.
  // In "[###]", Left from position 2 reaches the bracket, returns false and the cursor stays on 2.
  int offset = offset_, column = column_;
  while (offset + column > 1) {
    if (column > 1) --column;
    else --offset;
    if (At(offset + column).editable) {
      offset_ = offset;
      column_ = column;
      return true;
    }
  }
  return false;
}

// Mirrors MoveLeft: the column grows up to the window's edge, then the view scrolls, and limit_
// stops the walk.
bool Edit::MoveRight() {
  int offset = offset_, column = column_;
  while (offset + column < limit_) {
    if (column < window_) ++column;
    else ++offset;
    if (At(offset + column).editable) {
      offset_ = offset;
      column_ = column;
      return true;
    }
  }
  return false;
}

void Edit::DelChar() {
  // Beyond the end of the text there is nothing to close up: a Backspace in the empty part of
  // the field leaves the text as it is.
  const int end = EndOfText();
  if (Cursor() > end) return;
  int q = Cursor();
  // Each editable position takes over the next one's content, gaps included, and the literals
  // between them are skipped. The walk reaches end exactly because the cursor and end are both
  // editable.
  while (q != end) {
    const int next = NextEditable(q);
    At(q).filled = At(next).filled;
    At(q).ch = At(next).ch;
    q = next;
  }
  At(end).filled = false;
}

void Edit::Type(std::uint8_t c, int class_mask) {
  // Testing the last position first guarantees that end lies before last_, so every character
  // shifted below has an editable position to move to. It also means a full field answers before
  // the class filter does.
  if (insert_ && At(last_).filled) {
    if (settings_.beep_on_full != 0) Beep();
    return;
  }
  if ((ClassOf(c) & class_mask) == 0) {
    if (settings_.beep_on_refused != 0) Beep();
    return;
  }
  char ch = static_cast<char>(c);
  if ((settings_.case_mode == 1 || settings_.case_mode == 2) && ch >= 'a' && ch <= 'z')
    ch = static_cast<char>(ch - 'a' + 'A');
  const int cursor = Cursor();
  const int end = EndOfText();
  if (insert_ && cursor <= end) {
    // From the end of the text back to the cursor, each character one editable position on.
    std::vector<int> run;
    for (int q = cursor; q != 0 && q <= end; q = NextEditable(q)) run.push_back(q);
    // Going backwards keeps a character from being overwritten before it has moved. Typing X on
    // position 2 of "abc" plus its trailing blank moves 4 to 5, 3 to 4 and 2 to 3, giving "aXbc".
    for (auto it = run.rbegin(); it != run.rend(); ++it) At(NextEditable(*it)) = At(*it);
  }
  // Typing past the end leaves the positions in between empty; Finish later turns them into blanks
  // or zeros.
  At(cursor) = Position{true, true, ch};
  if (settings_.auto_exit != 0 && cursor == last_) {
    done_ = true;
    exit_key_ = kEnter;
  }
  // On the last editable position this does nothing, so the next character in overwrite mode
  // replaces the one just typed.
  MoveRight();
}

void Edit::End() {
  const int end = EndOfText();
  if (end <= first_) Beep();
  if (end <= window_) {
    // The cursor goes just after the text, where typing continues it. "Hello" ends at 6 with its
    // trailing blank, so End gives 7; if no editable position follows, the cursor stays on the
    // last filled one.
    int target = end == 0 ? first_ : NextEditable(end);
    if (target == 0) target = end;
    Place(target);
  } else {
    // A text longer than the window puts its last filled position, not the one after it, in the
    // right column: end 128 with window 65 gives offset 63.
    offset_ = end - window_;
    column_ = window_;
  }
}

void Edit::ToggleInsert() {
  // The editor's own mode; the BIOS toggle is the keyboard's business.
  insert_ = !insert_;
  ShowMode();
  SetShape();
}

void Edit::Exit(int code, bool held_by_must_fill) {
  // A refused exit leaves done_ false, so Run goes on to the next key. Blanks count as filled:
  // "###" with only "1" typed has 1 of 3 and is held.
  if (held_by_must_fill && must_fill_ != 0 && Filled() != editable_count_) {
    Beep();
    return;
  }
  done_ = true;
  exit_key_ = code;
}

void Edit::Run(int class_mask, int must_fill, int& exit_key) {
  must_fill_ = must_fill;
  while (!done_) {
    keyboard_.FlushKeyboard();
    const KeyPress key = keyboard_.GetKey(settings_.key_reader);
    const int cursor = Cursor();
    if (key.ascii != 0) {
      switch (key.ascii) {
        case kEnter: Exit(kEnter, true); break;
        case kEsc: Exit(kEsc, false); break;
        case kTab:
          if (cursor == last_) Beep();
          // Four moves count editable positions, so literals on the way add to the distance:
          // without a mask, 1 goes to 5.
          if (cursor + 4 < length_arg_) {
            for (int i = 0; i < 4; ++i) MoveRight();
          } else {
            Beep();
          }
          break;
        case kCtrlV: ToggleInsert(); break;
        case kBackspace:
          if (cursor > first_) {
            // Past first_ there is always an editable position to the left, so the move succeeds
            // and DelChar acts on the character before the old cursor.
            MoveLeft();
            DelChar();
          } else {
            Beep();
          }
          break;
        case kCtrlG:
          // The test keeps Del and Ctrl-G from closing an empty gap inside the text, which DelChar
          // alone would do.
          if (At(cursor).filled) DelChar();
          break;
        case kCtrlS:
          if (cursor == first_) Beep();
          else MoveLeft();
          break;
        case kCtrlD:
          if (cursor == last_) Beep();
          else MoveRight();
          break;
        default:
          // Control codes without a case above are dropped here; codes from 32 up go to the class
          // filter in Type.
          if (key.ascii >= 32) Type(static_cast<std::uint8_t>(key.ascii), class_mask);
          break;
      }
    } else {
      switch (key.scan) {
        case kScanUp: Exit(kExitUp, true); break;
        case kScanDown: Exit(kExitDown, true); break;
        case kScanAltH:
          if (help_) help_();
          Exit(kEsc, false);
          break;
        case kScanShiftTab:
          if (cursor == first_) Beep();
          // From position 5, 5 - 4 is not greater than 1, so the cursor is placed on the first
          // editable position directly.
          if (cursor - 4 > first_) {
            for (int i = 0; i < 4; ++i) MoveLeft();
          } else {
            Place(first_);
          }
          break;
        case kScanIns: ToggleInsert(); break;
        case kScanDel:
          if (At(cursor).filled) DelChar();
          break;
        case kScanLeft:
          if (cursor == first_) Beep();
          else MoveLeft();
          break;
        case kScanRight:
          if (cursor == last_) Beep();
          else MoveRight();
          break;
        case kScanHome: Place(first_); break;
        case kScanEnd: End(); break;
        default:
          // The negative code keeps these keys apart from the other exit codes: F5, scan code
          // 0x3F, gives -63. A scan code of 0 is left out because an exit key of 0 reports a field
          // with nothing to edit.
          if (settings_.exit_on_extended != 0 && key.scan != 0) Exit(-key.scan, true);
          break;
      }
    }
    // This also runs after the key that ended the edit, which draws the field again after the help
    // has used the screen.
    ShowPosition();
    Redraw();
  }
  exit_key = exit_key_;
}

void Edit::Finish(std::string& text, int& length, std::string_view mask, std::string& raw) {
  console_.Locate(row_, start_column_);
  // Setting bit 0x20 in the start line hides the cursor, so one that was hidden at the call is
  // hidden again.
  console_.SetCursorShape(entry_shape_.start_line | (entry_shape_.visible != 0 ? 0 : 0x20), entry_shape_.stop_line);

  // The count must be taken before the loop below marks empty positions as filled. An untouched
  // "Hello" gives 6, its trailing blank included.
  length = has_mask_ ? static_cast<int>(mask.size()) : Filled();
  std::size_t raw_at = 0;
  for (int p = 1; p <= limit_; ++p) {
    Position& pos = At(p);
    const auto i = static_cast<std::size_t>(p - 1);
    if (pos.editable) {
      if (!pos.filled) pos = Position{true, true, has_mask_ && mask[i] == '#' ? '0' : ' '};
      // Literals do not advance raw_at, so "[120]" gives "120"; characters beyond the size of raw
      // are dropped.
      if (raw_at < raw.size()) raw[raw_at] = pos.ch;
      ++raw_at;
    }
    // A text shorter than the field keeps its length: what lies beyond it is not written.
    if (i < text.size()) text[i] = pos.ch;
  }
  // The final picture starts at position 1 wherever the view had scrolled. Positions filled in
  // above now show their blank or zero instead of the fill character.
  offset_ = 0;
  DrawCells();
}

// --- The screen.

void Edit::ShowMode() {
  const int no_wait = settings_.no_wait;
  video_.PutText("[", kIndicatorRow, kModeColumn, kBracketAttribute, page_, no_wait);
  video_.PutText(insert_ ? "INS" : "OVR", kIndicatorRow, kModeColumn + 1, kIndicatorAttribute, page_, no_wait);
  video_.PutText("]", kIndicatorRow, kModeColumn + 4, kBracketAttribute, page_, no_wait);
}

void Edit::ShowPosition() {
  std::string number = std::to_string(Cursor());
  if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
  // Shows exactly three characters: 7 is padded to "  7", and 1234 would show as "234".
  number = number.substr(number.size() - 3);
  const int no_wait = settings_.no_wait;
  video_.PutText("[", kIndicatorRow, kPositionColumn, kBracketAttribute, page_, no_wait);
  video_.PutText(number, kIndicatorRow, kPositionColumn + 1, kIndicatorAttribute, page_, no_wait);
  video_.PutText("]", kIndicatorRow, kPositionColumn + 4, kBracketAttribute, page_, no_wait);
}

void Edit::SetShape() {
  const int bottom = CursorInfo(console_).bottom_line;
  const int underline = bottom;
  // With a bottom line of 7, the quarter starts at 7 - 8 / 4 = 5 and the half at 7 - 8 / 2 = 3.
  const int quarter = bottom - (bottom + 1) / 4;
  const int half = bottom - (bottom + 1) / 2;
  const int block = 0;
  int start = 0;
  // The two modes number their shapes differently: 3 is the half block in both, but other unlisted
  // values, 0 included, mean a full block when inserting and a half block when overwriting.
  if (insert_) {
    switch (settings_.insert_shape) {
      case 1: start = underline; break;
      case 2: start = quarter; break;
      case 3: start = half; break;
      default: start = block; break;
    }
  } else {
    switch (settings_.overwrite_shape) {
      case 1: start = underline; break;
      case 2: start = quarter; break;
      case 4: start = block; break;
      default: start = half; break;
    }
  }
  console_.SetCursorShape(start, bottom);
}

// Joins neighbouring cells of one attribute into a single PutText, so "[###]" in two different
// colours takes three writes.
void Edit::DrawCells() {
  const int end = EndOfText();
  const int positions = static_cast<int>(field_.size());
  std::string run;
  int run_attribute = -1;
  int run_column = 0;
  auto flush = [&] {
    if (!run.empty()) video_.PutText(run, row_, start_column_ + run_column - 1, run_attribute, page_, settings_.no_wait);
    run.clear();
  };
  for (int column = 1; column <= window_ && offset_ + column <= positions; ++column) {
    const Position& pos = At(offset_ + column);
    char ch = pos.ch;
    int attribute = literal_attribute_;
    if (pos.editable) {
      attribute = edit_attribute_;
      // The fill character marks only what follows the text; an empty gap inside it shows as a
      // blank.
      if (offset_ + column > end) ch = static_cast<char>(settings_.fill_character);
      else if (!pos.filled) ch = ' ';
    }
    if (attribute != run_attribute) {
      flush();
      run_attribute = attribute;
      run_column = column;
    }
    run += ch;
  }
  flush();
}

void Edit::Redraw() {
  // The case change is stored in the field before drawing, so both the screen and the result carry
  // it. Only filled editable positions are written back, which leaves literals as the mask has
  // them.
  if (settings_.case_mode == 2) {
    // Empty positions count as no letter, so they end a word as a blank would.
    std::string working;
    for (const Position& pos : field_) working += pos.editable && pos.filled ? pos.ch : '\xFF';
    ProperCase(working);
    for (std::size_t i = 0; i < field_.size(); ++i)
      if (field_[i].editable && field_[i].filled) field_[i].ch = working[i];
  }
  DrawCells();
  // The cursor is placed after the drawing, at the window column rather than the field position,
  // since the view may be scrolled.
  console_.Locate(row_, start_column_ + column_ - 1);
  SetShape();
}

}  // namespace

// --- The settings store.

void EditSettings::SetEditSettings1(std::string_view fill, int exit_extended, int beep_refused, int beep_full,
                                    int wait_flag) {
  // The cast keeps codes above 127 positive where char is signed. The getter returns this code,
  // not the string.
  fill_character = fill.empty() ? '_' : static_cast<std::uint8_t>(fill[0]);
  exit_on_extended = exit_extended;
  beep_on_refused = beep_refused;
  beep_on_full = beep_full;
  no_wait = wait_flag;
}

void EditSettings::GetEditSettings1(int& fill, int& exit_extended, int& beep_refused, int& beep_full,
                                    int& wait_flag) const {
  fill = fill_character;
  exit_extended = exit_on_extended;
  beep_refused = beep_on_refused;
  beep_full = beep_on_full;
  wait_flag = no_wait;
}

// The start is stored as given; Setup brings it into the field's range at each call.
void EditSettings::SetEditSettings2(int start, int auto_exit_flag) {
  start_position = start;
  auto_exit = auto_exit_flag;
}

void EditSettings::GetEditSettings2(int& start, int& auto_exit_flag) const {
  start = start_position;
  auto_exit_flag = auto_exit;
}

void EditSettings::SetEditSettings3(int case_setting, int spare_value) {
  case_mode = case_setting;
  spare = spare_value;
}

void EditSettings::GetEditSettings3(int& case_setting, int& spare_value) const {
  case_setting = case_mode;
  spare_value = spare;
}

// Shape numbers are not checked here; SetShape gives unlisted ones its default.
void EditSettings::SetEditSettings4(int reader, int overwrite, int insert) {
  key_reader = reader;
  overwrite_shape = overwrite;
  insert_shape = insert;
}

void EditSettings::GetEditSettings4(int& reader, int& overwrite, int& insert) const {
  reader = key_reader;
  overwrite = overwrite_shape;
  insert = insert_shape;
}

// --- The editor.

void LineEditor::MInput(std::string& text, int& length, int window_width, std::string_view mask, std::string& raw,
                        int class_mask, int must_fill, int literal_colour, int edit_colour, int& exit_key) {
  // Set before anything can return, so a field without editable positions reports 0.
  exit_key = 0;
  // The settings as they stand at the call; the help screen cannot change them mid-edit.
  const EditSettings settings = settings_;
  // A negative length counts as 0 here, since converted to size_t it would ask for an enormous
  // string. With a mask, raw keeps the caller's size, which limits how much Finish can store.
  if (mask.empty()) raw.assign(static_cast<std::size_t>(std::max(length, 0)), ' ');
  // Edit keeps references to the local settings and to help_, so the copy must be declared before
  // it and outlive it.
  Edit edit(video_, keyboard_, multitasker_, settings, help_);
  // On this return text and length are unchanged.
  if (!edit.Setup(text, length, window_width, mask, literal_colour, edit_colour)) return;
  edit.Run(class_mask, must_fill, exit_key);
  edit.Finish(text, length, mask, raw);
}

}  // namespace quillet
