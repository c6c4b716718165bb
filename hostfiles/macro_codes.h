// The host's macro codes: "{" and two characters standing for a value the host fills in, a colour
// change, or a fixed text. One table in the host's own order; a code's number is its place there.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quillet {

enum class MacroKind : std::uint8_t {
  kName,        // a host value, shown by its descriptive name
  kForeground,  // sets the foreground, keeps the background
  kBackground,  // sets the background, keeps the foreground
  kWhiteOn,     // CO: white on the code's background value
  kReset,       // RC: 7 on 0, fixed
  kFixedText,   // SP and EX: a fixed text (their name setting is never shown)
};

struct MacroCode {
  std::string_view code;          // two characters
  MacroKind kind;
  std::string_view default_name;  // descriptive name (or the unused setting of SP and EX)
  int default_colour;             // colour value of the colour codes
};

inline constexpr int kMacroCount = 151;
// SUMMALOG knows the first 149 codes only (all but UN and TG).
inline constexpr int kMacroCountWithoutUserCodes = 149;

// The table text: the 151 codes in order, each followed by one blank (453 characters).
extern const std::string_view kMacroTableText;
extern const std::array<MacroCode, kMacroCount> kMacroCodes;

// The code number (1-151) of two characters, or 0: 0 when either is a blank or the pair is
// not in the table; the comparison is exact (lower-case letters are no code).
int LookupMacro(char first, char second);
// As LookupMacro, limited to the first `count` codes of the table.
int LookupMacro(char first, char second, int count);

// The fixed texts of SP and EX in the formatted view.
inline constexpr std::string_view kSpaceText = " ";
inline constexpr std::string_view kExpertText = " ([ENTER] Quits)";

inline const MacroCode& Macro(int number) { return kMacroCodes[static_cast<std::size_t>(number - 1)]; }

}  // namespace quillet
