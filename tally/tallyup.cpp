/*
 * Puts the counts of a download count list into FMS directory lists, read as fixed-length records.
 * Run reads the settings, takes the board locks and has CheckLayout choose the mode from the
 * length of the first line; the mode, record length and field widths set there govern the passes
 * that follow. Pass checks and rewrites one list through a replacement file, looking names up in
 * the work file that BuildWorkFile fills. In update mode Pass also returns the next list of the
 * chain, and FollowChain repeats it from there. A Stop thrown before a pass commits leaves that
 * pass's target as it was.
 */
#include "tally/tallyup.h"

#include <optional>
#include <vector>

#include "dosserv/dosserv.h"
#include "hostfiles/count_list.h"
#include "hostfiles/fms_line.h"
#include "platform/board_lock.h"
#include "platform/console/backend.h"
#include "platform/dos/file.h"
#include "platform/text.h"
#include "tally/config.h"
#include "tally/outcome.h"
#include "tally/random_file.h"
#include "tally/screen.h"
#include "tally/tool.h"
#include "tally/work_file.h"

namespace tallyup {

namespace {

namespace dos = platform::dos;
using tally::Stop;

constexpr tally::Tool kTool{"TALLYUP", kBanner,
                            "TALLYUP filename.ext      (filename.ext = TALLYUP config file)", "TALLYUP.CFG",
                            kFailureExitCode};
// The DOS end-of-file character. It ends the search for a first line, and may stand alone behind
// the last record of a list.
constexpr char kCtrlZ = '\x1A';

// The lists TALLYUP handles have the standard download count and category widths.
constexpr int kCountWidth = fms::kStandardCount;
constexpr int kCategoryWidth = fms::kStandardCategory;

// kAdd inserts a field into lines that lack it and writes the output file; kUpdate adds to the
// field already there, replaces the list itself and goes on down the chain.
enum class Mode { kAdd, kUpdate };

// The configuration name is set by Run before ReadSettings fills in the rest. In update mode the
// output name is still read and locked, but nothing is written to it.
struct Settings {
  std::string config;  // the configuration file's name as given (or the default)
  std::string list;    // line 1
  int width = 0;       // line 2: N, the description width
  std::string data;    // line 3 as written: the download count list or NONE
  bool none = false;
  std::string output;  // line 4
};

// What a list looked like when it was read, to see that nobody changed it before the rename.
struct Stamp {
  std::uint32_t size = 0;
  dos::PackedDateTime time;
  friend bool operator==(const Stamp& a, const Stamp& b) {
    // A packed DOS time moves in steps of two seconds, so the size is compared too: it shows a
    // line appended within the same step.
    return a.size == b.size && a.time.date == b.time.date && a.time.time == b.time.time;
  }
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

class TallyUp {
 public:
  // Members are initialised in the order of their declaration, so console_ must stay declared
  // ahead of poll_ and draws_, which are built from it.
  explicit TallyUp(platform::Machine& machine)
      : machine_(machine),
        dos_(machine.dos()),
        console_(machine.console()),
        services_(machine),
        poll_(console_),
        draws_(console_.backend().draws()) {}

  int Run(std::span<const std::string> args);

 private:
  void ReadSettings();
  std::uint8_t Shared() const { return dos::kOpenRead | tally::SharingMode(services_); }
  std::optional<std::string> FirstLine(std::string_view name);
  void CheckLayout(std::size_t first_line_length);
  void DrawScreen();
  void BuildWorkFile();
  std::string CountFieldFor(const tally::WorkRecord& found, std::string_view record, const std::string& list,
                            std::uint32_t m) const;
  Stamp StampOf(std::string_view name);
  std::optional<std::string> Pass(const std::string& list);
  void FollowChain(const std::string& first_list, std::optional<std::string> next);

  platform::Machine& machine_;
  dos::Dos& dos_;
  platform::console::Console& console_;
  platform::BoardLocks locks_;  // what this run writes, from its settings on
  dosserv::DosServices services_;
  tally::AbortPoll poll_;
  const bool draws_;  // the per-entry trace goes to a terminal only

  Settings settings_;
  Mode mode_ = Mode::kAdd;
  std::uint32_t record_length_ = 0;  // L: the first list's first line and CR LF
  fms::Widths widths_;               // the fields of a list record (the count field in update mode)
  tally::WorkFile work_;
};

// Gives the first line without its line end, or nothing when the file holds no line. The open file
// is confined to the lambda, so just the bytes read remain when the line is split off.
std::optional<std::string> TallyUp::FirstLine(std::string_view name) {
  const std::string bytes = [&] {
    dos::File file = dos::File::Open(dos_, name, Shared());
    std::string head;
    char buffer[4096];
    // A line is short; read until its end is in hand.
    while (head.find('\n') == std::string::npos && head.find(kCtrlZ) == std::string::npos) {
      const std::size_t n = file.Read(buffer, sizeof buffer);
      if (n == 0) break;
      head.append(buffer, n);
    }
    return head;
  }();
  // The last block usually reaches past the first line. Cutting behind the line feed hands the
  // splitter one whole line and not the start of others.
  const std::size_t end = bytes.find('\n');
  std::vector<std::string> lines = dos::SplitTextLines(
      end == std::string::npos ? std::string_view(bytes) : std::string_view(bytes).substr(0, end + 1));
  if (lines.empty()) return std::nullopt;
  return lines.front();
}

void TallyUp::ReadSettings() {
  const auto lines = tally::ReadConfigLines(dos_, settings_.config, Shared(), 4);
  if (!lines) throw Stop("the configuration file " + settings_.config + " has fewer than four lines");
  settings_.list = (*lines)[0];
  // This rejects a width that does not fit an int. Whether it suits the list, and that it is not
  // negative, is checked in CheckLayout, once the first line is known.
  const std::optional<int> width = tally::Cint(tally::Val((*lines)[1]));
  if (!width)
    throw Stop("the description width " + Quoted((*lines)[1]) + " in " + settings_.config +
               " is out of range");
  settings_.width = *width;
  settings_.data = (*lines)[2];
  settings_.none = tally::IsNone(settings_.data);
  settings_.output = (*lines)[3];
}

// Chooses the mode and sets record_length_ and widths_, so it must run before DrawScreen and Pass.
// With width 46, a first line of 82 characters gives L = 84 and add mode, since 85 < 84 is false;
// one of 87 gives L = 89 and update mode.
void TallyUp::CheckLayout(std::size_t first_line_length) {
  record_length_ = static_cast<std::uint32_t>(first_line_length + 2);
  // The wider signed type keeps n + 39 from overflowing for any int width and the comparison with
  // l signed.
  const long long n = settings_.width;
  const long long l = record_length_;
  mode_ = n + 39 < l ? Mode::kUpdate : Mode::kAdd;
  const fms::Widths without{settings_.width, 0, kCategoryWidth};
  const fms::Widths with{settings_.width, kCountWidth, kCategoryWidth};
  // Add mode needs the exact length. Update mode accepts longer lines, whose extra characters stay
  // behind the known fields. For width 46, lengths 83 to 86 fall between the two and are refused.
  const bool fits = settings_.width >= 0 && (mode_ == Mode::kAdd ? first_line_length == without.line_length()
                                                                 : first_line_length >= with.line_length());
  if (!fits) {
    throw Stop("the list " + settings_.list + " does not fit the description width " + std::to_string(n) +
               ": its first line has " + std::to_string(first_line_length) + " characters, " +
               std::to_string(n + 36) + " without a download count field or " + std::to_string(n + 41) +
               " and more with one");
  }
  widths_ = mode_ == Mode::kAdd ? without : with;
}

void TallyUp::DrawScreen() {
  // Update mode shows the list as its own output, because that is the file it replaces.
  tally::SettingsScreen(console_, kBanner, settings_.config, settings_.list,
                        mode_ == Mode::kAdd ? settings_.output : settings_.list, settings_.data);
  console_.Color(2, 0);
  console_.Print("SearchName");
  // Pass prints matched names at this same column 15, so heading and trace have to move together.
  console_.Locate(console_.CsrLin(), 15);
  console_.Color(3);
  console_.PrintLine("MatchName");
  console_.Color(15);
  console_.PrintLine(std::string(26, '-'));
}

// Reads the count list into the work file and stops at the first malformed record. Pass calls it
// before it opens its replacement file, so a bad count list is found before any line is written.
void TallyUp::BuildWorkFile() {
  tally::EndRow(console_);
  console_.Color(15);
  console_.PrintLine("WorkDLList$=" + tally::DollarName(settings_.data));
  console_.PrintLine("DLList$=" + platform::AsciiUpper(settings_.data));

  // Pass runs this once for each list of a chain; without the clearing, the records would pile up
  // from list to list.
  work_.Clear();
  const std::string bytes = tally::ReadWhole(dos_, settings_.data, Shared());
  tally::PairReader reader(bytes);
  std::string name, count;
  for (;;) {
    const tally::PairReader::Result result = reader.Next(name, count);
    if (result == tally::PairReader::Result::kEnd) break;
    if (result == tally::PairReader::Result::kUnpaired)
      throw Stop("the download count list " + settings_.data + " is malformed: its last record " +
                 Quoted(name) + " has no count");
    // A count is one to five digits or nothing; anything else would be cut or copied into the
    // field as text.
    const std::string_view text = platform::TrimBlanks(count);
    // The size test comes on top of the digit test: 000012 is refused although its value is 12. A
    // blank count passes here, and CountFieldFor decides what it means.
    if (!text.empty() && (text.size() > 5 || !fms::CountValue(text)))
      throw Stop("the download count list " + settings_.data + " is malformed: record " +
                 std::to_string(reader.pairs_read()) + " (" + name + ") has the count " + Quoted(count) +
                 ", not one to five digits");
    work_.Append(tally::WorkRecord::From(name, text));
  }
}

// The download count field a found record gives line m: its count (add mode) or its count added
// to the field's own (update mode), five digits.
std::string TallyUp::CountFieldFor(const tally::WorkRecord& found, std::string_view record,
                                   const std::string& list, std::uint32_t m) const {
  const std::string name(platform::TrimBlanks(record.substr(0, fms::kNameWidth)));
  const std::string_view text = platform::TrimBlanks(found.count());
  if (mode_ == Mode::kAdd) {
    if (text.empty())
      throw Stop("the download count list " + settings_.data + " gives " + name + " an empty count");
    // Both values can be taken unchecked: BuildWorkFile let through nothing but one to five
    // digits, and the empty text has just been turned away. A count of 12 becomes 00012.
    return *fms::CountField(*fms::CountValue(text), kCountWidth);
  }
  const std::string_view current = record.substr(widths_.count_offset(), kCountWidth);
  // The field is judged here, when a name matches. A wrong description width puts the offset on
  // other text, which then fails as not being five digits.
  const std::optional<std::uint32_t> value = fms::CountValue(current);
  if (!value)
    throw Stop("the list " + list + " is malformed: line " + std::to_string(m) + " has " + Quoted(current) +
               " in its download count field, not five digits: the description width " +
               std::to_string(settings_.width) + " does not match the list");
  // An empty count adds nothing. Two five-digit numbers reach at most 199998, far inside 32 bits,
  // so overflow shows in the field width: 99990 + 12 = 100002 has no five-digit form and stops the
  // run.
  const std::uint32_t sum = *value + (text.empty() ? 0 : *fms::CountValue(text));
  const std::optional<std::string> field = fms::CountField(sum, kCountWidth);
  if (!field)
    throw Stop("the count of " + name + " in " + list + " adds up to " + std::to_string(sum) +
               ", more than 99999; the list is kept as it was");
  return *field;
}

// Opens the file by name again, so it sees whatever stands under that name now, which may no
// longer be the file that Pass read.
Stamp TallyUp::StampOf(std::string_view name) {
  dos::File file = dos::File::Open(dos_, name, Shared());
  Stamp stamp;
  stamp.size = file.Size();
  const dos::Error error = dos_.GetFileTime(file.handle(), stamp.time);
  if (error != dos::kOk) throw dos::DosFailure("cannot read the date of", std::string(name), error);
  return stamp;
}

// One list: read as records of L bytes, written whole beside its place (update mode: the list
// itself; add mode: the output file) and renamed in. Gives the list the header's chain mark
// names (update mode).
std::optional<std::string> TallyUp::Pass(const std::string& list) {
  tally::RandomFile channel;
  std::uint32_t records = 0;
  tally::OpenRandomCount(services_, dos_, channel, list, records, record_length_, tally::Access::kRead);
  // Taken before any record is read, so a change made at any time during the pass shows against
  // it.
  const Stamp stamp{channel.Size(), channel.Time()};

  // A lone Ctrl-Z behind the last line is the end-of-file mark; any other rest is half a line.
  bool ctrl_z = false;
  if (stamp.size % record_length_ != 0) {
    // The record count includes a partial last record, so Read(records) fetches just the rest.
    // With L = 89 and a size of 891, record 11 is one byte; if that is Ctrl-Z, ten records remain.
    if (channel.Read(records) != std::string(1, kCtrlZ))
      throw Stop("the list " + list + " is malformed: its length " + std::to_string(stamp.size) +
                 " is no multiple of its line length " + std::to_string(record_length_) +
                 " (the first line and CR LF)");
    ctrl_z = true;
    --records;
  }

  std::optional<std::string> next;
  if (mode_ == Mode::kUpdate && records > 0) {
    const std::string first = channel.Read(1);
    // The view points into first, which must therefore stay a named variable. The cut removes CR
    // LF, which is not part of the line.
    const std::string_view line = std::string_view(first).substr(0, record_length_ - 2);
    // Only the sysop's header carries a chain mark; a description an upload wrote never does.
    if (fms::BeginsHeader(line)) next = fms::ChainMark(line);
  }

  if (!settings_.none) BuildWorkFile();

  // Nothing reaches the named file before Commit, so any Stop thrown in the loop below leaves it
  // alone.
  dos::ReplaceFile out(dos_, mode_ == Mode::kAdd ? settings_.output : list);
  // In add mode widths_ has a count width of 0, so this is where the category begins and the new
  // field goes in; in update mode it is where the field already stands.
  const std::size_t count_at = widths_.count_offset();
  std::string written;
  poll_.Restart();
  constexpr std::uint32_t kAhead = 8;  // entries whose search is prepared ahead of their turn
  const auto prepare = [&](std::uint32_t n, bool record) {
    if (settings_.none) return;
    // Near the end of the list n runs past the last record and the view may be empty, so that is
    // tested before its first character. The blank test matches the one before Find, so no search
    // is prepared for a line that never makes one.
    const std::string_view ahead = channel.Peek(n);
    if (!ahead.empty() && ahead[0] != ' ') work_.Prefetch(ahead.substr(0, fms::kNameWidth), record);
  };
  for (std::uint32_t m = 1; m <= records; ++m) {
    poll_.Check();
    // This is a view, not a copy, and it is used after the Peek calls in prepare, so those must
    // leave its bytes alone.
    const std::string_view record = channel.View(m);
    prepare(m + 2 * kAhead, false);
    prepare(m + kAhead, true);
    if (record.size() != record_length_ || !record.ends_with("\r\n"))
      throw Stop("the list " + list + " is malformed: line " + std::to_string(m) + " is not " +
                 std::to_string(record_length_ - 2) + " characters long like the first");

    if (mode_ == Mode::kAdd) {
      const bool marked = record[0] == ' ' || record[0] == '\\';
      // For width 46 this copies 79 characters, then five for the field, then category and CR LF
      // from the old offset 79: 84 bytes become 89. A matched count later overwrites the zeros.
      written.assign(record, 0, count_at);
      written += marked ? fms::CountMark(kCountWidth) : fms::ZeroCount(kCountWidth);
      written.append(record, count_at);
    } else {
      written = record;
    }

    // The length check above guarantees that there is a first character. Lines that begin with a
    // blank are passed over; one that begins with a backslash is looked up like an entry.
    if (record[0] != ' ') {
      const std::string_view name_field = std::string_view(record).substr(0, fms::kNameWidth);
      const tally::WorkRecord* found = settings_.none ? nullptr : work_.Find(name_field);
      if (draws_) {
        console_.Locate(console_.CsrLin(), 1);
        console_.Color(10);
        console_.Print(name_field);
        console_.Locate(console_.CsrLin(), 15);
        console_.Color(11);
        // Thirteen blanks wipe the match left by the entry before, since the trace keeps to one
        // row.
        console_.Print(found ? found->name() : std::string_view("             "));
      }
      if (found) written.replace(count_at, kCountWidth, CountFieldFor(*found, record, list, m));
    }
    out.Write(written);
  }
  // The end-of-file mark was taken off the record count, so it must be put back by hand. In add
  // mode it is not carried over.
  if (mode_ == Mode::kUpdate && ctrl_z) out.Write(std::string(1, kCtrlZ));
  // In update mode this is the very file about to be replaced, so the handle is given up before
  // the commit.
  channel.Close();

  // The list is read shared: the host may have written it meanwhile, and its change must win.
  if (mode_ == Mode::kUpdate && !(StampOf(list) == stamp))
    throw Stop("the list " + list + " changed while it was being updated; it is kept as the host left it");
  out.Commit();
  return next;
}

// Updates the lists behind the first one. Each is committed by its own Pass, so a stop further
// down leaves the earlier lists with their counts already added.
void TallyUp::FollowChain(const std::string& first_list, std::optional<std::string> next) {
  std::vector<std::string> done{first_list};
  std::string from = first_list;
  while (next) {
    const std::string list = *next;
    // A chain that leads back ends here: each list gains its counts once.
    for (const std::string& earlier : done)
      if (dos_.SameFile(list, earlier)) return;
    std::optional<std::string> first;
    try {
      first = FirstLine(list);
    } catch (const dos::DosFailure& failure) {
      throw Stop("the chain mark of " + from + " names " + list +
                 ", which cannot be read: " + platform::FailureLine(failure));
    }
    // Pass goes on using the record length and widths found for the first list, so a list with
    // another line length cannot be read with them.
    if (!first || first->size() != record_length_ - 2)
      throw Stop("the chain mark of " + from + " names " + list +
                 ", which is not a list whose first line has " + std::to_string(record_length_ - 2) +
                 " characters like " + first_list + "'s");
    // Run made this check for the first list; later names come from chain marks and must be tested
    // as they turn up.
    if (!settings_.none && dos_.SameFile(settings_.data, list))
      throw Stop("the list " + list + " is the download count list " + settings_.data);
    next = Pass(list);
    done.push_back(list);
    from = list;
  }
}

// Returns 0 when the passes are done and the failure code when no configuration is found. A Stop
// thrown in the callback is left to RunPasses.
int TallyUp::Run(std::span<const std::string> args) {
  std::optional<std::string> config = tally::FindConfig(kTool, args, services_, console_);
  if (!config) return kTool.failure_exit_code;
  settings_.config = std::move(*config);

  return tally::RunPasses(kTool, console_, [this] {
    ReadSettings();
    // The names come from the settings, so the lock cannot be taken sooner. It covers both files
    // because the mode, and with it the one to be written, is not known until the list's first
    // line has been read.
    locks_ = platform::BoardLocks::Take(machine_, "TALLYUP", {{settings_.list}, {settings_.output}});
    if (!settings_.none) {
      int error = 0;
      services_.FindFirst(settings_.data, 0, error);
      if (error != 0) {
        tally::NotFound(console_, " ERROR! DATA File ", settings_.data);
        return tally::Fail(console_, kTool, "the download count list " + settings_.data + " was not found");
      }
    }

    const std::optional<std::string> first = FirstLine(settings_.list);
    if (!first) throw Stop("the list " + settings_.list + " is empty");
    CheckLayout(first->size());

    // Nothing is written over an input (the configuration included) or onto another output.
    if (mode_ == Mode::kAdd) {
      if (dos_.SameFile(settings_.output, settings_.list))
        throw Stop("the output file " + settings_.output + " is the list " + settings_.list);
      if (dos_.SameFile(settings_.output, settings_.config))
        throw Stop("the output file " + settings_.output + " is the configuration file " + settings_.config);
      if (!settings_.none && dos_.SameFile(settings_.output, settings_.data))
        throw Stop("the output file " + settings_.output + " is the download count list " + settings_.data);
    } else if (!settings_.none && dos_.SameFile(settings_.data, settings_.list)) {
      // Update mode writes to the list alone, so its clash with the count list is the one that
      // matters and the output name is not compared.
      throw Stop("the list " + settings_.list + " is the download count list " + settings_.data);
    }

    DrawScreen();
    std::optional<std::string> next = Pass(settings_.list);
    if (mode_ == Mode::kUpdate) FollowChain(settings_.list, std::move(next));
    return 0;
  });
}

}  // namespace

int run(std::span<const std::string> args, platform::Machine& machine) {
  TallyUp program(machine);
  return program.Run(args);
}

}  // namespace tallyup
