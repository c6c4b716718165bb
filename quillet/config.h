// QUILLET's settings and its configuration file (QUILLET.CFG by default).
//
// A configuration line starts with its key, compared without regard to case, and the value is
// the rest of the line (there is no "="): TEXTFILE and LANGUAGEFILE name the prompt text file
// and the prompt record file (upper-cased and trimmed), RAWTEXTFOREGROUND the raw view's colour,
// and each macro code but RC its descriptive name (trimmed, its case kept) or, for a colour code,
// its colour value. Empty lines and lines beginning "*" or ";" are skipped; a later line for the
// same key wins. The macro code table itself never changes: the per-code values live here.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "dosserv/dosserv.h"
#include "hostfiles/macro_codes.h"
#include "platform/dos/dos.h"

namespace quillet {

inline constexpr std::string_view kDefaultConfigFile = "QUILLET.CFG";
inline constexpr std::string_view kDefaultTextFile = "ZORV-PC.TXT";
inline constexpr std::string_view kDefaultRecordFile = "ZORV-PC.LNG";
inline constexpr int kDefaultRawColour = 11;

// The keys of the files and the raw view's colour; the other keys are the macro codes' own.
inline constexpr std::string_view kTextFileKey = "TEXTFILE";
inline constexpr std::string_view kRecordFileKey = "LANGUAGEFILE";
inline constexpr std::string_view kRawColourKey = "RAWTEXTFOREGROUND";

struct Settings {
  Settings();  // every value at its default

  std::string text_file{kDefaultTextFile};
  std::string record_file{kDefaultRecordFile};  // LANGUAGEFILE
  // Kept as read (any 16-bit value); masked into an attribute's range where it is used.
  int raw_colour = kDefaultRawColour;

  // Code number k (1-151): its descriptive name and its colour value, as configured.
  const std::string& name(int code) const { return names_[static_cast<std::size_t>(code - 1)]; }
  int colour(int code) const { return colours_[static_cast<std::size_t>(code - 1)]; }
  void set_name(int code, std::string name) { names_[static_cast<std::size_t>(code - 1)] = std::move(name); }
  void set_colour(int code, int value) { colours_[static_cast<std::size_t>(code - 1)] = value; }

 private:
  std::array<std::string, kMacroCount> names_;
  std::array<int, kMacroCount> colours_{};
};

// Removes leading and trailing blanks in place.
void TrimBoth(std::string& text);

// The number a text begins with, as BASIC's VAL reads it (leading blanks skipped, a sign,
// digits, a fraction, an exponent; no number gives 0), rounded to the nearest integer and held
// within 16 bits.
int NumberValue(std::string_view text);

// Applies one configuration line to the settings (skipped lines change nothing).
void ApplyConfigLine(std::string_view line, Settings& settings);

// Reads the configuration file; a file FindFirst does not find leaves every setting as it is.
// A file that is found but cannot be read throws platform::dos::DosFailure.
void ReadConfig(dosserv::DosServices& services, platform::dos::Dos& dos, std::string_view name,
                Settings& settings);

}  // namespace quillet
