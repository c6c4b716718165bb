/*
 * Prints the fixed-form console lines: settings lines, whose value can be put again in place, and
 * the banner box. Both settings functions leave the cursor below the line and colour 11 set, which
 * lets SettingsValueAgain be called repeatedly for one line.
 */
#include "summalog/console_lines.h"

#include "platform/cp437.h"
#include "summalog/texts.h"

namespace summalog {

namespace {

constexpr std::string_view kBanner = "SUMMALOG v4.0  *  ZORV all-files list by category  *  totals, sorting, ZIP";
// Text longer than the width would wrap the unsigned subtraction in Centred.
static_assert(kBanner.size() <= 76);

std::string Centred(std::string_view text, std::size_t width) {
  // An odd blank goes to the right: the 74-character banner gets 1 and 1 in a width of 76, 1 and 2
  // in 77.
  const std::size_t left = (width - text.size()) / 2;
  std::string out(left, ' ');
  out += text;
  out.resize(width, ' ');
  return out;
}

}  // namespace

std::string BannerText76() { return Centred(kBanner, 76); }
std::string BannerText77() { return Centred(kBanner, 77); }

void SettingsLine(platform::console::Console& console, std::string_view label, std::string_view value,
                  int value_colour) {
  console.Color(11, 0);
  console.Print(label);
  console.Color(8);
  console.Print(DotLeader(label));
  console.Color(value_colour);
  console.PrintLine(value);
  console.Color(11);
}

void SettingsValueAgain(platform::console::Console& console, std::string_view label, std::string_view value,
                        int value_colour) {
  console.Locate(console.CsrLin() - 1, 1 + static_cast<int>(label.size() + DotLeader(label).size()));
  console.Color(value_colour);
  console.PrintLine(value);
  console.Color(11);
}

void BannerBox(platform::console::Console& console) {
  console.Color(15, 1);
  console.PrintLine(platform::cp437<"╔">().str() + std::string(76, '\xCD') + platform::cp437<"╗">().str());
  console.Print(platform::cp437<"║">().view());
  console.Color(12, 1);
  console.Print(BannerText76());
  console.Color(15, 1);
  console.PrintLine(platform::cp437<"║">().view());
  console.PrintLine(platform::cp437<"╚">().str() + std::string(76, '\xCD') + platform::cp437<"╝">().str());
}

}  // namespace summalog
