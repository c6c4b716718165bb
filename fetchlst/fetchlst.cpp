/*
 * Turns the file requests in a log into entries of a count list. The command tail names the log,
 * the list and the magic name file; each log line with the request mark yields a name, which is
 * translated through the magic records and written with a count of 1. The list is locked before it
 * is opened and committed only after the whole log is read, so a stop halfway never reaches the
 * commit.
 */
#include "fetchlst/fetchlst.h"

#include <algorithm>

#include "hostfiles/count_list.h"
#include "platform/board_lock.h"
#include "platform/command_line.h"
#include "platform/command_tail.h"
#include "platform/dos/file.h"
#include "platform/text.h"

namespace fetchlst {

namespace dos = platform::dos;

// Cuts the tail at its slashes, so "/A.LOG /B.LST /C.DAT" gives three names with the blanks around
// them trimmed. Text before the first slash and anything from a fourth slash on goes into no
// field. Names not given stay empty, and the caller has to test for that.
std::optional<Arguments> ParseTail(std::string_view tail) {
  const std::size_t slash = tail.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  Arguments arguments;
  arguments.text = std::string(tail.substr(slash));
  std::string* fields[] = {&arguments.infile, &arguments.outfile, &arguments.magicfile};
  std::size_t at = slash;
  for (std::string* field : fields) {
    if (at == std::string_view::npos) break;
    const std::size_t next = tail.find('/', at + 1);
    const std::string_view piece =
        tail.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
    *field = std::string(platform::TrimBlanks(piece));
    at = next;
  }
  return arguments;
}

// Has three outcomes: found is false for a line without the mark, found is true with no name when
// the ")" is missing, and otherwise the name runs up to the first ")" after the mark.
std::optional<std::string> RequestedName(std::string_view line, bool& found) {
  const std::size_t mark = line.find(kRequestMark);
  found = mark != std::string_view::npos;
  if (!found) return std::nullopt;
  const std::string_view rest = line.substr(mark + kRequestMark.size());
  const std::size_t close = rest.find(')');
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(rest.substr(0, close));
}

MagicNames MagicNames::Parse(std::string_view bytes, std::string_view file_name) {
  MagicNames magic;
  tally::PairReader reader(bytes);
  std::string from, to;
  for (;;) {
    const tally::PairReader::Result result = reader.Next(from, to);
    if (result == tally::PairReader::Result::kEnd) break;
    if (result == tally::PairReader::Result::kUnpaired)
      throw Stop("the magic name file " + std::string(file_name) + " is malformed: its last record \"" +
                 from + "\" has no file name");
    // The index is taken before the record is added, so it is that record's own position. Each
    // name's list therefore grows in ascending order, which the binary search in Translate depends
    // on.
    magic.by_name_[from].push_back(magic.records_.size());
    magic.records_.emplace_back(from, to);
  }
  return magic;
}

// Makes one forward pass through the records. With A to B followed by B to C, the name A ends as
// C; with the two records swapped, A ends as B, because B's record lies behind the point reached.
// As next only grows, records that map names in a circle cannot loop forever.
std::string MagicNames::Translate(std::string name) const {
  // The first record of the name at or after the one reached turns it; the records between hold
  // other names, which leave it as it is.
  for (std::size_t next = 0;;) {
    const auto own = by_name_.find(name);
    if (own == by_name_.end()) return name;
    const auto at = std::lower_bound(own->second.begin(), own->second.end(), next);
    if (at == own->second.end()) return name;
    next = *at + 1;
    name = records_[*at].second;
  }
}

int run(std::span<const std::string> args, platform::Machine& machine) {
  platform::console::Console& console = machine.console();
  dos::Dos& dos = machine.dos();

  const std::string tail = platform::CommandTail(args);
  if (tail.empty()) {
    console.PrintLine(kUsage);
    throw platform::UsageError("no request log, output file or magic name file is given");
  }
  const std::optional<Arguments> arguments = ParseTail(tail);
  if (!arguments) throw platform::UsageError("the command line holds no \"/\": " + std::string(kUsage));
  console.PrintLine("CmdLine = " + arguments->text);
  console.PrintLine("INFILE    = " + arguments->infile);
  console.PrintLine("OUTFILE   = " + arguments->outfile);
  console.PrintLine("MAGICFILE = " + arguments->magicfile);

  if (arguments->infile.empty()) throw platform::UsageError("no request log given: " + std::string(kUsage));
  if (arguments->outfile.empty()) throw platform::UsageError("no output file given: " + std::string(kUsage));
  // Both comparisons come before the writer is opened, so an input file is never also opened as
  // the output.
  if (dos.SameFile(arguments->outfile, arguments->infile))
    throw Stop("the output file " + arguments->outfile + " is the request log " + arguments->infile);
  if (dos.SameFile(arguments->outfile, arguments->magicfile))
    throw Stop("the output file " + arguments->outfile + " is the magic name file " + arguments->magicfile);

  // Declared before the writer, so it is destroyed after it when run returns or throws.
  const platform::BoardLocks locks = platform::BoardLocks::Take(machine, "FETCHLST", {{arguments->outfile}});
  dos::TextReader log(dos, arguments->infile);
  tally::CountListWriter out(dos, arguments->outfile);
  // Read once, at the first request: a missing magic file matters only when a name needs it.
  std::optional<MagicNames> magic;
  std::vector<std::string> skipped;
  std::string line;
  // The count advances on lines without a request too, so the numbers in messages are true line
  // numbers of the log.
  for (std::size_t number = 1; log.ReadLine(line); ++number) {
    bool found = false;
    std::optional<std::string> name = RequestedName(line, found);
    if (!found) continue;
    if (!name)
      throw Stop("line " + std::to_string(number) + " of " + arguments->infile +
                 " is a file request without \")\"; " + arguments->outfile + " is kept as it was");
    if (!magic) {
      if (arguments->magicfile.empty()) throw platform::UsageError("no magic name file given: " + std::string(kUsage));
      std::string bytes;
      const dos::Error error = dos::ReadWholeFile(dos, arguments->magicfile, bytes);
      if (error != dos::kOk)
        throw dos::DosFailure("cannot read the magic name file", arguments->magicfile, error);
      magic = MagicNames::Parse(bytes, arguments->magicfile);
    }
    const std::string final_name = magic->Translate(std::move(*name));
    // Tested after translation, so a magic record can turn a name into one with "*" and drop it,
    // or turn such a name into a plain one that is kept. These requests are left out without a
    // message.
    if (final_name.find('*') != std::string::npos) continue;
    if (!tally::ReadsBack(final_name)) {
      skipped.push_back("FETCHLST: skipped the request for \"" + final_name + "\" on line " +
                        std::to_string(number) + " of " + arguments->infile +
                        ": a name with \",\" or a leading double quote would not read back");
      continue;
    }
    // Each kept request is written on its own: a name asked for three times is passed three times
    // with "1".
    out.Write(final_name, "1");
  }
  out.Commit();

  // Skipped requests do not fail the run: the list is already committed, the exit code stays 0,
  // and the messages are joined with one on each line.
  if (!skipped.empty()) {
    std::string message;
    for (const std::string& s : skipped) {
      if (!message.empty()) message += '\n';
      message += s;
    }
    console.SetExitMessage(std::move(message));
  }
  return 0;
}

}  // namespace fetchlst
