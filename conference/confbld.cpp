/*
 * Builds the new control file through a dialogue at the console. Run takes the lock, asks for the
 * number file and reads it whole into records; each record then goes through Ask and Review until
 * the sysop accepts it, and its line is written. The output takes its final name at Commit, after
 * the last record, so an exception before that leaves the old file alone. Commas are kept out of
 * the lines on both ways in: FitsTheLine checks what is typed, ReadNumberFile what the number file
 * holds.
 */
#include "conference/confbld.h"

#include <stdexcept>

#include "dirscreen/search.h"
#include "platform/board_lock.h"
#include "platform/dos/file.h"
#include "platform/text.h"

namespace confbld {

namespace {

using conference::ConferenceNumberRecord;
using conference::ConferenceRecord;
using conference::Field;
namespace dos = platform::dos;

constexpr int kHeading = 14;      // headings and values
constexpr int kExplanation = 15;  // explanations and questions

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The number file's text up to its end: a Ctrl-Z, or the line end behind the last line that
// holds more than blanks. The blank lines an editor leaves at the end would otherwise read as
// one more record of empty items, cut short.
std::string_view NumberFileText(std::string_view bytes) {
  // Without a Ctrl-Z, find returns npos and substr keeps the whole text.
  bytes = bytes.substr(0, bytes.find('\x1A'));
  // Goes back over blanks and line ends to the last real character, then forward again over what
  // belongs to that line. With "Three", two blanks and two CR LF pairs, it stops behind the last
  // e, then takes in the two blanks and the first CR LF; the second pair is left out.
  std::size_t end = bytes.size();
  while (end > 0 && (IsBlank(bytes[end - 1]) || IsLineEnd(bytes[end - 1]))) --end;
  // Nothing but blanks and line ends: the empty text gives no records at all.
  if (end == 0) return {};
  // The last line keeps its own trailing blanks (a description may end in them) and line end.
  while (end < bytes.size() && IsBlank(bytes[end])) ++end;
  // CR and LF are each optional, so CR LF, a lone LF, a lone CR and no line end at all are handled
  // alike.
  if (end < bytes.size() && bytes[end] == '\r') ++end;
  if (end < bytes.size() && bytes[end] == '\n') ++end;
  return bytes.substr(0, end);
}

// One run of the dialogue. It holds references to the machine and its console, so both must
// outlive it.
class Confbld {
 public:
  explicit Confbld(platform::Machine& machine) : machine_(machine), console_(machine.console()) {}

  int Run() {
    // Taken before the dialogue: a sysop is not asked through every conference only to find
    // CONFMAIL.NEW in another run's hands.
    const platform::BoardLocks locks = platform::BoardLocks::Take(machine_, "CONFBLD", {{std::string(kOutputName)}});
    console_.Cls();
    console_.Color(kHeading);
    console_.PrintLine("");
    console_.PrintLine(" This will create a CONFMAIL.NEW file ");
    console_.PrintLine(" Using your Conference Mail Number file and your input!");
    console_.Color(kExplanation);
    console_.PrintLine("");
    console_.PrintLine(" Enter name of CONFMAIL NUMBER file");
    console_.Print(" Ie; CONFMAIL.NUM ");
    const std::string name = console_.LineInput();

    if (!Found(name)) return Refuse(" " + name + " Not Found ", name + " not found");
    // The comparison is by file and not by spelling: c:\confmail.new is caught too. Otherwise the
    // run would read its own output file as input and replace it at the end.
    if (machine_.dos().SameFile(name, kOutputName))
      return Refuse(" " + name + " is the CONFMAIL.NEW this run writes: name the number file ",
                    name + " is " + std::string(kOutputName) + ", the file this run writes");

    std::string bytes;
    if (const dos::Error e = dos::ReadWholeFile(machine_.dos(), name, bytes)) throw dos::DosFailure("cannot read", name, e);
    const std::vector<ConferenceNumberRecord> records = ReadNumberFile(bytes, name);

    // Opened only after the whole number file has been accepted, so a refused file leaves no
    // started output behind.
    dos::ReplaceFile out(machine_.dos(), kOutputName);
    for (const ConferenceNumberRecord& number : records) {
      ConferenceRecord record;
      // A rejected review repeats all of Ask, which clears the record first, so no answer from the
      // earlier round remains.
      do Ask(number, record);
      while (!Review(record));
      out.WriteLine(record.Line());
    }
    // Without records nothing has been written, and Commit still puts an empty file in the place
    // of an old one.
    out.Commit();

    console_.Color(7, 0);
    console_.PrintLine("");
    console_.PrintLine("All Done, CONFMAIL.NEW created!");
    return 0;
  }

 private:
  // A name with wildcards would find some other file; it counts as not found.
  bool Found(const std::string& name) {
    if (name.find_first_of("*?") != std::string::npos) return false;
    std::string search_text = dirscreen::NewSearchText();
    int error = 0;
    // An empty name has no wildcard and gets this far; the search then reports an error, which
    // counts as not found.
    dirscreen::FindFirstEntry(machine_.dos(), search_text, name, 0, error);
    return error == 0;
  }

  // Ends a run that cannot go on: the sysop sees the one text on the screen, the other is left as
  // the exit message for stderr. The returned code is passed on by Run as its own result.
  int Refuse(const std::string& shown, const std::string& reason) {
    console_.PrintLine(shown);
    console_.Beep();
    console_.Beep();
    console_.Color(7);
    console_.SetExitMessage("CONFBLD: " + reason);
    return kFailureExitCode;
  }

  void Line(std::string_view text) { console_.PrintLine(text); }

  // Reads an answer after a prompt of one blank; an answer that would break the control file's
  // line is refused with a beep and false, so the caller asks its question again.
  bool Answer(std::string& answer) {
    console_.Print(" ");
    answer = console_.LineInput();
    // The text is handed back even when it is refused, so callers must use it only after true.
    if (FitsTheLine(answer)) return true;
    console_.Beep();
    return false;
  }

  // The six questions for one conference, each asked until its answer fits.
  void Ask(const ConferenceNumberRecord& number, ConferenceRecord& record) {
    const std::string of = " Conference Number " + number.number + ", " + number.description;
    // Clears the whole record, then fills the four fields that come from the number file; the six
    // questions below supply the others.
    record = {};
    record[Field::kNumber] = number.number;
    record[Field::kUsersFile] = number.users_file;
    record[Field::kMessageFile] = number.message_file;
    record[Field::kDescription] = number.description;
    std::string answer;

    // The question stands inside the loop, so a refused answer brings back its full text. Only
    // this first question clears the screen; the later ones repeat below what is already there.
    do {
      console_.Cls();
      console_.Color(kHeading);
      Line(" " + number.users_file);
      Line(" " + number.message_file);
      Line(" Input CONF NAME for Conference Number " + number.number);
      Line(" " + number.description);
      console_.Color(kExplanation);
      Line(" This is the name of the suboard or conference. It is the name you");
      Line(" would type in at the J)oin Conference command.");
    } while (!Answer(answer));
    record[Field::kName] = platform::AsciiUpper(answer);
    Line("");

    do {
      console_.Color(kHeading);
      Line(" Input AREATAG NAME for TOSSx.LOG ");
      Line(" For Conference number " + number.number + ", " + number.description);
      console_.Color(kExplanation);
      Line(" This should match your AREAS.BBS name. If the conference is not");
      Line(" an echo Conference then just press ENTER to leave this parameter");
      Line(" Blank.");
    } while (!Answer(answer));
    // An empty answer fits as well and leaves the tag blank, as the text above offers.
    record[Field::kAreaTag] = platform::AsciiUpper(answer);
    Line("");

    do {
      Line(" Input Security level to Cross Post OUT of ");
      Line(of);
    } while (!Answer(answer));
    record[Field::kOutLevel] = answer;
    Line("");

    do {
      Line(" Input Security level to Cross Post INTO ");
      Line(of);
    } while (!Answer(answer));
    record[Field::kInLevel] = answer;

    for (;;) {
      console_.Color(kHeading);
      Line("");
      Line(" Input whether cross posted messages for ");
      Line(" Conference number " + number.number + ", " + number.description);
      console_.Color(kExplanation);
      Line(" Can be pUblic only or both pUblic and pRivate ");
      Line(" Set to 'R' for private AND public or just 'U' for Public only");
      // Answer has already beeped, so the loop starts over without a second beep; the beep below
      // is for an answer that fits the line but is not one of the two letters.
      if (!Answer(answer)) continue;
      answer = platform::AsciiUpper(answer);
      // The whole answer must be the one letter: r passes as R, while RU or an empty answer is
      // asked again.
      if (answer == "R" || answer == "U") break;
      console_.Beep();
    }
    record[Field::kCrossPostType] = answer;

    for (;;) {
      console_.Color(kHeading);
      Line("");
      Line(" Input setting for ECHOMAIL search of users name when entering");
      Line(" a message in Conference number " + number.number + ", " + number.description);
      console_.Color(kExplanation);
      Line(" Input a 'Y' if this IS a Echomail conference and you DO NOT want");
      Line(" to search for the users name. Enter 'N' if this IS NOT a Echomail");
      Line(" Conference and you DO want to search for the receipient of the ");
      Line(" message");
      if (!Answer(answer)) continue;
      answer = platform::AsciiUpper(answer);
      if (answer == "Y" || answer == "N") break;
      console_.Beep();
    }
    record[Field::kEchoFlag] = answer;
  }

  // The ten fields for checking: true for Enter (take them), false for ESC (ask again).
  bool Review(const ConferenceRecord& record) {
    // The same index picks the label and the field, so the labels must keep the order of the
    // record's fields. A label too few would still compile and leave a null pointer at the end.
    static constexpr const char* kLabels[conference::kFieldCount] = {
        " Conference Number... ", " Conference Name..... ", " AreaTag Name........ ", " Xpost OUT Level..... ",
        " Xpost IN Level...... ", " Public/Private post. ", " Echomail Conf/Sub... ", " Users File.......... ",
        " Message File........ ", " Description......... ",
    };
    console_.Cls();
    console_.Color(kExplanation);
    Line("");
    Line(" Please Check settings ");
    console_.Color(kHeading);
    Line("");
    for (int i = 0; i < conference::kFieldCount; ++i)
      Line(kLabels[i] + record.fields[static_cast<std::size_t>(i)]);
    Line("");
    console_.Color(kExplanation);
    Line(" Press Enter to go onto next conference");
    Line(" Press ESCape to re-enter settings ");
    // Clears waiting keys before the review is answered, so that an Enter pressed once too often
    // at the last question does not take the settings unread.
    console_.FlushKeys();
    // Only Enter (13) and ESC (27) leave the loop with a result; other keys are passed over
    // without a beep.
    for (;;) {
      const platform::console::Key key = console_.ReadKey();
      if (key.ch == 13) return true;
      if (key.ch == 27) return false;
    }
  }

  platform::Machine& machine_;
  platform::console::Console& console_;
};

}  // namespace

// Blanks in front do not hide a quote: two blanks and "A are refused, while A"B fits because its
// quote is not in front. An empty or all-blank answer gives npos and fits; that test must come
// first, since npos is no valid index.
bool FitsTheLine(std::string_view answer) {
  if (answer.find(',') != std::string_view::npos) return false;
  const std::size_t first = answer.find_first_not_of(' ');
  return first == std::string_view::npos || answer[first] != '"';
}

// Reads until the reader reports the end and stops at the first bad record, so the caller gets
// either all the records or an exception.
std::vector<ConferenceNumberRecord> ReadNumberFile(std::string_view bytes, std::string_view name) {
  static constexpr const char* kItems[] = {"number", "users file", "message file", "description"};
  conference::ConferenceReader reader(NumberFileText(bytes));
  std::vector<ConferenceNumberRecord> records;
  for (;;) {
    ConferenceNumberRecord record;
    const conference::ReadResult result = reader.Next(record);
    if (result == conference::ReadResult::kEnd) return records;
    // Counts records from 1, not lines: with two records stored, the next one is reported as
    // record 3.
    const std::string at = std::string(name) + ": record " + std::to_string(records.size() + 1);
    // Tested before the items are looked at, because a partial record has not had all four filled
    // in.
    if (result == conference::ReadResult::kPartial)
      throw std::runtime_error(at + " is cut short: each needs four items (number, users file, message file, "
                                    "description)");
    // Must stay in the order of kItems, since the same index picks the name for the message.
    const std::string* items[] = {&record.number, &record.users_file, &record.message_file, &record.description};
    // A quoted item may hold a comma here, but it would stand unquoted in the control file: One,
    // two as a description would make eleven fields of ten.
    for (std::size_t i = 0; i < 4; ++i)
      if (items[i]->find(',') != std::string::npos)
        throw std::runtime_error(at + "'s " + kItems[i] + " holds a comma, which would split its conference line: " +
                                 *items[i]);
    records.push_back(std::move(record));
  }
}

int run(std::span<const std::string> /*args*/, platform::Machine& machine) { return Confbld(machine).Run(); }

}  // namespace confbld
