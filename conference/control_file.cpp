#include "conference/control_file.h"

#include <map>

#include "conference/checking_pass.h"
#include "conference/conference_line.h"
#include "conference/screen_services.h"
#include "conference/text_helpers.h"
#include "platform/dos/file.h"
#include "platform/text.h"

namespace forumist {

namespace {

using conference::Field;
namespace dos = platform::dos;

// The save passes over an empty slot, known by its number entry alone: "* EMPTY *" is only
// what the list shows, and a real users file may be named C:\ZORV\EMPTYU.DAT.
bool EmptySlot(const conference::ConferenceRecord& record) {
  std::string number = record[Field::kNumber];
  conference::TrimBoth(number);
  return number.empty();
}

// The mark the list puts in an empty slot's fields.
bool MarkedEmpty(const conference::ConferenceRecord& record) {
  return platform::AsciiUpper(record[Field::kUsersFile]).find("EMPTY") != std::string::npos;
}

// A slot that holds a conference: one with a number, or with fields that are not the empty mark.
bool HoldsRecord(const TableSlot& slot) {
  if (!slot.record[Field::kNumber].empty()) return true;
  return !slot.record.empty() && !MarkedEmpty(slot.record);
}

// How the save line names a record: by its line in the file, else by its number.
std::string Named(const TableSlot& slot) {
  if (slot.line > 0) return "line " + std::to_string(slot.line);
  return "no. " + conference::Trimmed(slot.record[Field::kNumber]);
}

void AddGroup(std::string& line, std::string_view label, const std::vector<std::string>& names) {
  if (names.empty()) return;
  if (!line.empty()) line += "; ";
  line += std::string(label) + ": ";
  for (std::size_t i = 0; i < names.size(); ++i) line += (i > 0 ? ", " : "") + names[i];
}

// Cut to the 79 columns of a screen line.
std::string Fitted(std::string line) {
  if (line.size() > 79) line = line.substr(0, 76) + "...";
  return line;
}

// Colours 0 on 0 and a clear screen: how every save ends, whether it wrote or not.
void EndSave(Session& session) {
  session.Color(0, 0);
  session.console.Cls();
}

bool Exists(dos::Dos& d, std::string_view path) {
  std::uint8_t attribute = 0;
  return d.GetAttributes(path, attribute) == dos::kOk && (attribute & dos::kDirectory) == 0;
}

bool SameName(dos::Dos& d, std::string_view a, std::string_view b) {
  std::string full_a, full_b;
  if (d.FullName(a, full_a) != dos::kOk || d.FullName(b, full_b) != dos::kOk)
    return platform::AsciiUpper(a) == platform::AsciiUpper(b);
  return full_a == full_b;
}

}  // namespace

std::string ControlBackupName(const std::string& control) {
  const conference::PathParts parts = conference::SplitPath(control, -1);
  return parts.path + parts.name + ".BAK";
}

namespace {

// Writes the new text beside the control file and puts it in place; with a backup, the old
// control file's bytes (and time) become the backup first. Both are written and flushed before
// either is renamed, so a failure leaves the control file and the old backup as they were.
void WriteControlFile(Session& session, const std::string& text) {
  dos::Dos& d = session.machine.dos();
  const std::string& control = session.control_file;
  const std::string backup = ControlBackupName(control);

  dos::ReplaceFile fresh(d, control);
  fresh.Write(text);
  // A control file that is its own backup name is replaced without a copy.
  if (!Exists(d, control) || SameName(d, control, backup)) {
    fresh.Commit();
    return;
  }
  std::string old_bytes;
  if (const dos::Error e = dos::ReadWholeFile(d, control, old_bytes)) throw dos::DosFailure("cannot read", control, e);
  dos::PackedDateTime when{};
  const bool dated = d.GetPathTime(control, when) == dos::kOk;
  dos::ReplaceFile copy(d, backup);
  copy.Write(old_bytes);
  dos::CommitAll({&copy, &fresh});
  // The backup keeps the date of the file it copies; a date that cannot be set costs nothing.
  if (dated) d.SetPathTime(backup, when);
}

}  // namespace

void ReadControlRecords(std::string_view bytes,
                        const std::function<void(conference::ConferenceRecord& record, int line)>& take) {
  const std::vector<std::string> lines = ControlFileLines(bytes);
  conference::ConferenceRecord record;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    conference::ConferenceReader reader(lines[i]);
    int records = 0;
    for (;;) {
      const conference::ReadResult result = reader.Next(record);
      if (result == conference::ReadResult::kEnd) break;
      if (result == conference::ReadResult::kPartial)
        throw RuntimeError(62, "line " + std::to_string(line) +
                                   " of the control file ends inside its record (a field cut short, or one "
                                   "that begins with a double quote)");
      // A quoted field may hold a comma, but its line, written back without quotes, could not.
      for (const std::string& field : record.fields)
        if (field.find(',') != std::string::npos)
          throw RuntimeError(62, "line " + std::to_string(line) +
                                     " of the control file has a field that holds a comma: " + field);
      ++records;
      take(record, line);
    }
    if (records == 0) throw RuntimeError(62, "line " + std::to_string(line) + " of the control file is empty");
  }
}

void LoadRecords(std::string_view bytes, ConferenceTable& table) {
  table.Clear();
  ReadControlRecords(bytes, [&table](conference::ConferenceRecord& record, int line) { table.Store(record, line); });
}

void Load(Session& session) {
  session.place = Place::kLoad;
  session.changed = false;
  std::string bytes;
  if (const dos::Error e = dos::ReadWholeFile(session.machine.dos(), session.control_file, bytes))
    throw dos::DosFailure("cannot read", session.control_file, e);
  LoadRecords(bytes, session.table);
}

std::string DroppedLine(const ConferenceTable& table) {
  std::string line;
  for (int index : {kFirstSlot, kLastSlot}) {
    const TableSlot& slot = table.slot(index);
    if (HoldsRecord(slot)) AddGroup(line, "slot " + std::to_string(index), {Named(slot)});
  }
  std::vector<std::string> replaced;
  for (const ReplacedRecord& r : table.replaced()) replaced.push_back("line " + std::to_string(r.line));
  AddGroup(line, "replaced at load", replaced);
  if (line.empty()) return "";
  return Fitted(" Not saved: " + line);
}

std::vector<std::vector<int>> SharedNumbers(const ConferenceTable& table) {
  std::map<int, std::vector<int>> by_target;
  std::vector<int> order;
  for (int index = kFirstSaved; index <= kLastSaved; ++index) {
    const TableSlot& slot = table.slot(index);
    if (EmptySlot(slot.record)) continue;
    const int target = ConferenceTable::SlotOf(slot.record[Field::kNumber]);
    std::vector<int>& slots = by_target[target];
    if (slots.empty()) order.push_back(target);
    slots.push_back(index);
  }
  std::vector<std::vector<int>> groups;
  for (int target : order)
    if (by_target[target].size() > 1) groups.push_back(by_target[target]);
  return groups;
}

std::string SavedText(ConferenceTable& table) {
  std::string text;
  for (int index = kFirstSaved; index <= kLastSaved; ++index) {
    conference::ConferenceRecord& record = table.slot(index).record;
    if (EmptySlot(record)) continue;
    conference::TrimBoth(record[Field::kNumber]);
    text += record.Line();
    text += "\r\n";
  }
  return text;
}

SaveOutcome Save(Session& session) {
  session.place = Place::kSave;
  platform::console::Console& console = session.console;
  if (!session.changed) {
    EndSave(session);
    return SaveOutcome::kDone;
  }
  const std::string dropped = DroppedLine(session.table);
  if (!dropped.empty()) session.screen.PrintAt(dropped, 25, 1, dirscreen::MakeColor(14, 0));
  session.Color(13, 0);
  session.At(24, 13, " Now Exiting, Do you wish to save changes (y/n)? ");
  if (platform::AsciiUpper(conference::Trimmed(TypedAnswer(session))) != "Y") {
    EndSave(session);
    return SaveOutcome::kDone;
  }

  const std::vector<std::vector<int>> shared = SharedNumbers(session.table);
  if (!shared.empty()) {
    std::string line;
    for (const std::vector<int>& group : shared) {
      line += line.empty() ? " " : "; ";
      line += conference::Trimmed(session.table.slot(group.front()).record[Field::kNumber]) + " (slots ";
      for (std::size_t i = 0; i < group.size(); ++i) line += (i > 0 ? ", " : "") + std::to_string(group[i]);
      line += ")";
    }
    const int blank = dirscreen::MakeColor(7, 0);
    session.screen.PrintAt(std::string(80, ' '), 24, 1, blank);
    session.screen.PrintAt(std::string(80, ' '), 25, 1, blank);
    session.screen.PrintAt(Fitted(" Nothing saved, numbers shared:" + line), 24, 1,
                           dirscreen::MakeColor(14, 0));
    session.screen.PrintAt(" Renumber all but one of each through its form. Press any key ", 25, 1,
                           dirscreen::MakeColor(15, 0));
    console.Beep();
    console.FlushKeys();
    console.ReadKey();
    return SaveOutcome::kRenumber;
  }

  session.Color(14, 0);
  console.Cls();
  session.At(10, 25, " Saving your changes.....");
  WriteControlFile(session, SavedText(session.table));
  EndSave(session);
  return SaveOutcome::kDone;
}

}  // namespace forumist
