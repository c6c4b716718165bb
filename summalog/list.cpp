/*
 * Sorts the work file through QSORT and turns it into the finished list. SortWorkFile must have
 * run before WriteList, which relies on the lines coming back grouped by category index.
 * ListWriter then walks the category table and the sorted file side by side, cutting the sort
 * prefix off each line, and checks the order and the number of lines as it goes. The output goes
 * to a replacement file that is committed last, so a Stop thrown earlier never reaches the commit.
 */
#include "summalog/list.h"

#include "platform/cp437.h"
#include "platform/dos/file.h"
#include "summalog/console_lines.h"
#include "summalog/progress.h"
#include "summalog/quiet_shell.h"
#include "summalog/texts.h"

namespace summalog {

namespace {

using platform::cp437;

// Bytes in front of the text: a three-column category index, then the name. A date-sorted work
// file carries nine more for the date, hence 25.
constexpr std::size_t kPrefix = 16;
constexpr std::size_t kDatePrefix = 25;

std::string Repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

std::string Boxed(std::string_view left, std::string_view middle, std::string_view right) {
  return std::string(left) + std::string(middle) + std::string(right);
}

std::string DoubleTop() { return Boxed(cp437<"╔">(), Repeat(cp437<"═">(), 77), cp437<"╗">()); }
std::string DoubleBottom() { return Boxed(cp437<"╚">(), Repeat(cp437<"═">(), 77), cp437<"╝">()); }
std::string DoubleRow(std::string_view text) { return Boxed(cp437<"║">(), text, cp437<"║">()); }

// The category index in front of a work line; 0 when it holds none.
std::int64_t IndexOf(std::string_view line) { return ReadNumber(line.substr(0, std::min<std::size_t>(3, line.size()))); }

// Gives an empty view where substr would throw on a line shorter than the prefix.
std::string_view From(std::string_view line, std::size_t at) { return at < line.size() ? line.substr(at) : std::string_view(); }

class ListWriter {
 public:
  // out_ takes its file name from s_, so s_ has to stay declared before out_.
  explicit ListWriter(RunState& run) : run_(run), s_(run.settings), out_(run.machine.dos(), s_.output_file) {}

  void Write() {
    platform::dos::Dos& dos = run_.machine.dos();
    if (!s_.header_file.empty()) {
      platform::dos::TextReader header(dos, s_.header_file);
      std::string line;
      while (header.ReadLine(line)) out_.WriteLine(line);
    }
    if (!s_.directory_file.empty()) {
      platform::dos::TextReader text(dos, s_.directory_file);
      std::string line;
      while (text.ReadLine(line)) {
        StripMacros(line);
        out_.WriteLine(line);
      }
    }

    const int n = static_cast<int>(run_.table.size());
    ProgressWindow window(run_.screen, s_.output_file, n);
    platform::dos::TextReader work(dos, run_.work_file);
    // The sorted file is read one line ahead: a line of a later category stays in held, with
    // holding true, until k reaches its index.
    std::string held;
    bool holding = false;
    std::int64_t read = 0;
    for (int k = 1; k <= n; ++k) {
      window.Category(k);
      const Category& category = run_.table[static_cast<std::size_t>(k - 1)];
      // The pass writes no lines for a category that counts no files, so there is nothing to skip
      // in the work file.
      if (category.files == 0) continue;
      out_.WriteLine("");
      out_.WriteLine(DoubleTop());
      out_.WriteLine(DoubleRow(HeadingLine1(category)));
      out_.WriteLine(DoubleRow(HeadingLine2(category, s_)));
      out_.WriteLine(DoubleBottom());
      out_.WriteLine(Boxed(cp437<"┌">(), Repeat(cp437<"─">(), 77), cp437<"┐">()));
      out_.WriteLine(s_.has_count()
                         ? cp437<"│ Filename     Size   Date           Description                   Times DL'd │">().str()
                         : cp437<"│ Filename     Size   Date               Description                          │">().str());
      out_.WriteLine(Boxed(cp437<"└">(), Repeat(cp437<"─">(), 77), cp437<"┘">()));
      for (;;) {
        if (!holding) {
          if (!work.ReadLine(held)) break;
          ++read;
          holding = true;
        }
        const std::int64_t index = IndexOf(held);
        // Also catches a line without a category number, whose index is 0.
        if (index < k) OutOfOrder();
        if (index > k) break;  // the next category's first line
        holding = false;
        Entry(held);
      }
    }
    // Whatever is left belongs to no category the table has.
    if (holding || work.ReadLine(held)) OutOfOrder();
    // Lost lines can leave the order intact, so the count is compared as well.
    if (read != run_.totals.work_lines)
      throw Stop(" " + run_.work_file + " came back from QSORT with " + std::to_string(read) + " of its " +
                     std::to_string(run_.totals.work_lines) + " lines",
                 kFailureExitCode);

    const platform::DateTime now = run_.machine.clock().Now();
    out_.WriteLine("");
    out_.WriteLine(DoubleTop());
    out_.WriteLine(DoubleRow(EndLine1(now)));
    out_.WriteLine(DoubleRow(EndLine2(run_.totals)));
    out_.WriteLine(DoubleRow(std::string(77, ' ')));
    out_.WriteLine(DoubleRow(BannerText77()));
    out_.WriteLine(DoubleBottom());
    out_.Commit();
    window.Close();
  }

 private:
  void Entry(std::string_view line) {
    if (!s_.date_sort) {
      out_.WriteLine(From(line, kPrefix));
      return;
    }
    // With a cutoff of 33970 an entry of day 33970 is left out and one of 33971 stays. Offline
    // markers and extended description lines carry their entry's prefix, so they go or stay with
    // it.
    if (s_.selects_recent() && DayNumber(From(line, kPrefix).substr(0, kDatePrefix - kPrefix)) <= s_.cutoff) return;
    out_.WriteLine(From(line, kDatePrefix));
  }

  [[noreturn]] void OutOfOrder() {
    throw Stop(" " + run_.work_file + " came back from QSORT out of category order", kFailureExitCode);
  }

  RunState& run_;
  const Settings& s_;
  platform::dos::ReplaceFile out_;
};

}  // namespace

std::vector<std::string> SortArguments(const Settings& settings, const std::string& work_file) {
  // Columns count from 1, so the date starts at 17: for 12-24-93 the key 23:2 holds 93 and 17:5
  // holds 12-24.
  if (settings.date_sort) return {work_file, "/+1:3", "/-23:2Y", "/-17:5"};
  return {work_file, "/1:16"};
}

void SortWorkFile(RunState& run) {
  platform::console::Console& console = run.machine.console();
  SettingsLine(console, " Sorting Output file ", "\x0F", 31);
  // The row the line stands on now, also when printing it scrolled the screen.
  run.sorting_row = console.CsrLin() - 1;
  // QSORT is told the file is this run's work file, which it may sort in place, unflushed; no
  // program started later is.
  std::string failure;
  {
    const platform::dos::NamedWorkFile named(run.machine.env(), run.work_file);
    failure = QuietShell(run.machine, run.qsort, SortArguments(run.settings, run.work_file));
  }
  if (!failure.empty()) throw Stop(" QSORT failed: " + failure, kFailureExitCode);
  console.Locate(run.sorting_row, 1);
  SettingsLine(console, " Sorting Output file ", "Done", kCounterColour);
}

std::string HeadingLine1(const Category& c) {
  std::string text = "* Directory " + c.directory + " * " + c.description + " *";
  // With a 3-character directory and a 60-character description the text is 80 long; the cut to 76
  // takes the closing star off first.
  if (text.size() > 76) text.resize(76);
  return Centre77(text);
}

std::string HeadingLine2(const Category& c, const Settings& s) {
  if (s.selects_recent()) {
    // A minus sign takes the place of the blank: 30 gives "last 30 days", -5 gives "last-5 days".
    // Zero does not get here, as selects_recent() excludes it.
    const std::string days = s.files_since < 0 ? std::to_string(s.files_since) : " " + std::to_string(s.files_since);
    return Centre77(" Latest files in the last" + days + " days");
  }
  return Centre77("* Total files " + Thousands(c.files) + " *  Total bytes  " + Thousands(c.bytes) + " *");
}

std::string EndLine1(const platform::DateTime& now) {
  std::string month;
  const std::string date = SystemDate(now);
  // SystemDate puts the month first: from 04-03-1994 come the day 03 and the year 1994.
  return Centre77("* Updated " + WeekdayName("", "N", now) + ", " + MonthName(month, "N", now) + " " +
                  date.substr(3, 2) + ", " + date.substr(6, 4) + " *");
}

void WriteList(RunState& run) { ListWriter(run).Write(); }

std::string EndLine2(const PassTotals& totals) {
  return Centre77("* Total Files " + Thousands(totals.files) + " * Total Bytes " + Thousands(totals.bytes) + " *");
}

}  // namespace summalog
