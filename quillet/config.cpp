/*
 * Turns configuration text into the values a Settings object holds, starting from the macro
 * table's defaults. ReadConfig feeds each line of the file to ApplyConfigLine, which matches the
 * line's start against the file and colour keys and then its first two characters against the
 * macro codes. Numbers pass through NumberValue and names through Trimmed. A match overwrites the
 * earlier value, so the order of the lines matters.
 */
#include "quillet/config.h"

#include <charconv>
#include <cmath>

#include "platform/dos/file.h"
#include "platform/dos/names.h"
#include "platform/text.h"

namespace quillet {
namespace {

// RC's colours are fixed: it has no key.
constexpr int kResetCode = 149;

bool IsColourCode(const MacroCode& code) {
  return code.kind == MacroKind::kForeground || code.kind == MacroKind::kBackground ||
         code.kind == MacroKind::kWhiteOn;
}

// Returns a copy, so a value cut from a temporary upper-cased line outlives that line.
std::string Trimmed(std::string_view text) { return std::string(platform::TrimBlanks(text)); }

}  // namespace

Settings::Settings() {
  // Code numbers start at 1 and the arrays at 0, hence the k - 1.
  for (int k = 1; k <= kMacroCount; ++k) {
    names_[static_cast<std::size_t>(k - 1)] = std::string(Macro(k).default_name);
    colours_[static_cast<std::size_t>(k - 1)] = Macro(k).default_colour;
  }
}

void TrimBoth(std::string& text) { platform::TrimBlanksInPlace(text); }

int NumberValue(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  // Only digits or a fraction begin a number ("inf" and "nan" are none).
  auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  // The sign is already taken, and from_chars would accept a minus of its own, so "+-3" is turned
  // away here.
  if (!digit(i) && !(i < text.size() && text[i] == '.' && digit(i + 1))) return 0;
  double value = 0;
  const char* first = text.data() + i;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) value = 1e300;  // far beyond 16 bits either way
  else if (error != std::errc()) return 0;
  (void)end;
  if (negative) value = -value;
  // An integer variable takes the nearest value; 16 bits hold it.
  value = std::nearbyint(value);
  // The limits are applied while the value is still a double, since converting one outside int's
  // range is undefined.
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<int>(value);
}

void ApplyConfigLine(std::string_view line, Settings& settings) {
  if (line.empty() || line[0] == '*' || line[0] == ';') return;
  // Upper-casing keeps each character in its place, so offsets found in the copy also fit the line
  // itself, from which descriptive names are cut with their case kept.
  const std::string upper = platform::dos::AsciiUpper(line);
  const std::string_view key(upper);

  const bool text_file_line = key.starts_with(kTextFileKey);
  if (text_file_line) settings.text_file = Trimmed(key.substr(kTextFileKey.size()));
  if (key.starts_with(kRecordFileKey)) settings.record_file = Trimmed(key.substr(kRecordFileKey.size()));
  if (key.starts_with(kRawColourKey)) settings.raw_colour = NumberValue(line.substr(kRawColourKey.size()));

  // TEXTFILE begins like the code TE but is the text file's line only.
  if (text_file_line || line.size() < 2) return;
  const int code = LookupMacro(upper[0], upper[1]);
  if (code == 0 || code == kResetCode) return;
  if (IsColourCode(Macro(code))) settings.set_colour(code, NumberValue(line.substr(2)));
  else settings.set_name(code, Trimmed(line.substr(2)));
}

void ReadConfig(dosserv::DosServices& services, platform::dos::Dos& dos, std::string_view name,
                Settings& settings) {
  int error = 0;
  services.FindFirst(name, 0, error);
  if (error != 0) return;
  platform::dos::TextReader reader(dos, name);
  std::string line;
  while (reader.ReadLine(line)) ApplyConfigLine(line, settings);
}

}  // namespace quillet
