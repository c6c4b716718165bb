// The control file's load into the conference table and the save that writes the table back,
// with one backup copy (.BAK) beside it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "conference/conference_line.h"
#include "conference/session.h"

namespace forumist {

// The control file's records as the load and the menu writers read them, each handed to `take`
// with the line it stands on (from 1). A line holds whole records: a line that ends inside one
// (a field cut short, or one that begins with a double quote and so runs to the line's end over
// the commas behind it) or holds none would shift every later record into the wrong fields, and
// a save would write them so; it is error 62, naming the line. So is a field that holds a comma
// (a quoted one may), which the line written back would split.
void ReadControlRecords(std::string_view bytes,
                        const std::function<void(conference::ConferenceRecord& record, int line)>& take);

// Files every record of the control file's bytes under its number, the later of two records
// with one number winning; clears the table first. A number outside 0-500 is error 9, a line
// that ends inside a record error 62.
void LoadRecords(std::string_view bytes, ConferenceTable& table);
// Reads the session's control file into its table and clears the changed flag.
void Load(Session& session);

// The one line (at most 79 characters) that names the records the save leaves out: those in
// slots 0 and 500, and those a later record with the same number replaced at the load. Empty
// when there are none.
std::string DroppedLine(const ConferenceTable& table);

// Slots 1-499 that the save would write with numbers that file them under one slot, so that the
// next load would keep only one of each group: each group in slot order, the groups in order
// of their first slot.
std::vector<std::vector<int>> SharedNumbers(const ConferenceTable& table);

// The lines the save writes: slots 1-499 in order, without the empty slots (those without a
// number); each number is trimmed of its blanks, in the table too.
std::string SavedText(ConferenceTable& table);

// The backup a save makes of the control file: its name with the extension .BAK.
std::string ControlBackupName(const std::string& control);

enum class SaveOutcome {
  kDone,      // saved, or nothing to save or not wanted: the caller loads and shows the main screen
  kRenumber,  // nothing written: two records would share a number; back to the list to renumber
};

// Asks whether to save a changed table and writes it: the new text beside the control file,
// then the old control file's bytes as the backup and the new file put in place, so a failure
// leaves both as they were. A control file named *.BAK keeps no backup.
SaveOutcome Save(Session& session);

}  // namespace forumist
