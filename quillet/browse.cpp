#include "quillet/browse.h"

#include <string>

namespace quillet {
namespace {

// The prompt number in the blanks that end a box title: its digits, then blanks up to 4.
std::string PromptNumberText(int n) {
  std::string text = std::to_string(n);
  if (text.size() < 4) text.resize(4, ' ');
  return text;
}

void ShowPrompt(Quillet& q, int n) {
  platform::console::Console& console = q.machine.console();
  q.view.ResetColours();
  const PromptRecord record = q.records.Read(n);

  console.Color(10);
  console.Locate(3, 29);
  console.Print(PromptNumberText(n));
  console.Color(7);
  for (int row : {5, 6}) {
    console.Locate(row, 8);
    console.Print(std::string(67, ' '));
  }
  console.Locate(5, 8);
  q.view.RenderPrompt(record.Text(), static_cast<int>(PromptRecord::kTextLength), n);

  console.Color(10, 0);
  console.Locate(10, 31);
  console.Print(PromptNumberText(n));

  // The raw view: the record's bytes as glyphs, in the raw-view colour as a whole attribute.
  std::string_view raw = record.Text();
  raw = raw.substr(0, raw.find_last_not_of(' ') + 1).substr(0, 65);
  q.video.PutText(raw, 12, 8, q.settings.raw_colour & 0xFF, 0, 0);
  console.Color(q.settings.raw_colour & 31);
  console.Locate(12, 8 + static_cast<int>(raw.size()));
  console.Print(std::string(67 - raw.size(), ' '));
  console.Locate(12, 8);
}

}  // namespace

void BrowseLoop(Quillet& q) {
  ShowPrompt(q, 1);
  platform::console::Console& console = q.machine.console();
  for (;;) {
    const platform::console::Key key = console.ReadKey();
    if ((key.extended() ? key.scan : key.ch) == 27) return;
  }
}

}  // namespace quillet
