/*
 * Checks a conference control file on screen, one line at a time, without changing it.
 * CheckingPass reads the whole file, ControlFileLines cuts it into lines, and each line must split
 * into the right number of fields before Display prints them with their warnings. A wrong count
 * ends the pass at that line, while a doubtful field value only draws a warning and the pass goes
 * on.
 */
#include "conference/checking_pass.h"

#include "conference/conference_line.h"
#include "conference/screen_services.h"
#include "conference/text_helpers.h"
#include "platform/dos/file.h"
#include "platform/text.h"

namespace forumist {

namespace {

// A number as BASIC prints it: its sign's place (a blank for 0 and up) and a blank behind it.
std::string Number(int n) { return (n >= 0 ? " " : "") + std::to_string(n) + " "; }

// Whether the name holds its letter before the dot: the first "U." (or "M.") stands at
// position 2 or later.
bool LetterBeforeDot(std::string_view name, std::string_view letter_dot) {
  // For "U.", GENU.DAT matches at index 3 and passes, U.DAT matches at index 0 and fails, and a
  // name without "U." fails too.
  const std::size_t at = name.find(letter_dot);
  return at != std::string_view::npos && at >= 1;
}

// Holds references to the session and its console, so it must not outlive them. Label, Value and
// Warning leave the cursor on the row, which lets a warning follow its value; End closes the row.
class Display {
 public:
  explicit Display(Session& session) : s_(session), console_(session.console) {}

  void Label(std::string_view label) {
    s_.Color(14, 0);
    console_.Print(label);
  }
  void Value(std::string_view value) {
    s_.Color(15, 0);
    console_.Print(value);
  }
  void Warning(std::string_view warning, int colour = 14) {
    s_.Color(colour, 0);
    console_.Print(warning);
  }
  void End() { console_.PrintLine(""); }

  // Indexes f[0] to f[9] unchecked, so the caller must have matched the field count first.
  void Fields(const std::vector<std::string>& f) {
    console_.Locate(8, 1);
    Label(" Conference Number............ ");
    Value(f[0]);
    End();

    Label(" Conference Name.............. ");
    Value(f[1]);
    if (f[1].size() > 7) Warning(" << Should be 7 Characters or less");
    End();

    Label(" AreaTag name for TOSSx.LOG... ");
    Value(f[2]);
    if (f[2].find(' ') != std::string::npos) Warning(" << Should not contain Spaces");
    End();

    Label(" Security Level to XPost OUT.. ");
    Value(f[3]);
    End();

    Label(" Security Level to Xpost IN... ");
    Value(f[4]);
    End();

    Label(" Public or Private XPosts .... ");
    // Upper case serves the comparison only; the field is shown as it was written.
    const std::string type = platform::AsciiUpper(f[5]);
    if (type == "U") Value(f[5] + " = Public Only");
    else if (type == "R") Value(f[5] + "= Public and Private Allowed");
    else Value(f[5] + " Needs to be either an R or U");
    End();

    Label(" Search for User when Posting. ");
    const std::string echo = platform::AsciiUpper(f[6]);
    if (echo == "Y") Value("No");
    else if (echo == "N") Value("Yes");
    else Value(f[6] + ", Should be either a Y or N");
    End();

    FileLine(" Users Control Filename....... ", f[7], "U.", " << Should be a 'U' before the dot");
    FileLine(" Message Base File ........... ", f[8], "M.", " << Should be a 'M' before the dot");

    Label(" Conference Description....... ");
    Value(f[9]);
    End();
    // Only warns: f[9] was printed in full and is not shortened here.
    if (f[9].size() > conference::kDescriptionLength) {
      Warning(" Description Length over 30, Will Truncate", 13);
      End();
    }
  }

 private:
  void FileLine(std::string_view label, const std::string& name, std::string_view letter_dot,
                std::string_view dot_warning) {
    Label(label);
    Value(name);
    if (conference::FileFound(s_.machine.dos(), name)) Warning(" << Found it ", 11);
    else Warning(" << Not Found !");
    End();
    // Independent of the search above: a file that was found can still get this warning, on a row
    // of its own.
    if (!LetterBeforeDot(name, letter_dot)) {
      Warning(dot_warning);
      End();
    }
  }

  Session& s_;
  platform::console::Console& console_;
};

}  // namespace

std::vector<std::string> ControlFileLines(std::string_view bytes) {
  // A Ctrl-Z byte ends the text as in DOS files; without one, find gives npos and everything is
  // kept.
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    // CR LF counts as one line end. In "A\r\nB" the LF is skipped and start becomes 3; otherwise
    // an empty line would appear between A and B.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Keeps a last line that has no line end; text that ends with one gets no extra empty line.
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

CheckResult CheckingPass(Session& session) {
  platform::console::Console& console = session.console;
  std::string bytes;
  if (const platform::dos::Error e = platform::dos::ReadWholeFile(session.machine.dos(), session.control_file, bytes))
    throw platform::dos::DosFailure("cannot read", session.control_file, e);
  const std::vector<std::string> lines = ControlFileLines(bytes);
  Display display(session);
  // Esc clears this, and the remaining lines are still counted, but without field display or key
  // wait.
  bool shown = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    session.Color(7, 0);
    console.Cls();
    Banner(session);
    session.Color(15, 0);
    console.Locate(4, 1);
    console.Print(" Checking file for proper number of parameters");

    const std::vector<std::string> fields = conference::SplitFields(lines[i], ',');
    const int count = static_cast<int>(fields.size());
    console.Locate(6, 1);
    if (count != conference::kFieldCount) {
      session.Color(14, 0);
      console.PrintLine(" WHOOPS !, Line" + Number(n) + " Does not have the proper number of comma's");
      console.PrintLine(" Should have 10 and has" + Number(count));
      console.PrintLine(" Please Manually repair and rerun");
      console.Beep();
      session.Color(7, 0);
      // Lines after the first bad one are not examined; n is its number, counted from 1.
      return {false, n, count};
    }
    session.Color(15, 0);
    console.Print(" Line" + Number(n));
    session.Color(14, 0);
    console.Print(" Has" + Number(count) + "Parameters, which is correct");

    if (shown) {
      display.Fields(fields);
      // Drops keys typed earlier, so that they cannot answer the prompt before the fields are
      // read.
      console.FlushKeys();
      session.Color(13, 0);
      session.At(24, 20, " Press Enter to continue checking, ESC Quits ");
      for (;;) {
        const std::uint8_t ch = console.ReadKey().ch;
        if (ch == 13) break;
        if (ch == 27) {
          shown = false;
          break;
        }
      }
    }
    session.screen.RetracePause(30);
  }
  return {};
}

}  // namespace forumist
