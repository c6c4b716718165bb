/*
 * Turns names, search patterns, attribute texts and times into the fixed forms DOS keeps, and
 * back, without touching the host's files. Names and patterns both become 11 upper-case,
 * blank-padded bytes, so a directory search is a plain byte-by-byte comparison of a SearchTemplate
 * result with a ToShortName or DotEntry result. Input that has no DOS form gives an empty
 * optional, while times outside the DOS range are clamped instead. The functions share no state
 * and can be called in any order.
 */
#include "platform/dos/names.h"

#include <algorithm>
#include <cstdio>

namespace platform::dos {

// The sizes are compared first, so that b[i] stays in range in the loop.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

namespace {

// Characters DOS refuses in a file name (the control characters and blank too).
bool NameChar(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would fall under the test for blanks
  // and control characters; the cast keeps them allowed.
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20) return false;
  switch (c) {
    case '"': case '*': case '+': case ',': case '.': case '/': case ':': case ';':
    case '<': case '=': case '>': case '?': case '[': case '\\': case ']': case '|':
      return false;
    default:
      return true;
  }
}

}  // namespace

// The name is split at its first dot. A second dot ends up in the extension, where NameChar
// refuses it, so "a.b.c" has no short form.
std::optional<ShortName> ToShortName(std::string_view host_name) {
  const std::size_t dot = host_name.find('.');
  const std::string_view name = host_name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : host_name.substr(dot + 1);
  if (name.empty() || name.size() > 8 || ext.size() > 3) return std::nullopt;
  // A trailing dot is refused because the 11 bytes cannot record it: "trail." would become the
  // same entry as "trail".
  if (dot != std::string_view::npos && ext.empty()) return std::nullopt;
  ShortName result;
  result.fill(' ');
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!NameChar(name[i])) return std::nullopt;
    result[i] = AsciiUpper(name[i]);
  }
  for (std::size_t i = 0; i < ext.size(); ++i) {
    if (!NameChar(ext[i])) return std::nullopt;
    result[8 + i] = AsciiUpper(ext[i]);
  }
  return result;
}

std::string DisplayName(const ShortName& name) {
  // Room for the longest result: 8 characters, the dot and 3 more.
  char text[12];
  std::size_t length = 0;
  for (int i = 0; i < 8 && name[i] != ' '; ++i) text[length++] = name[i];
  if (name[8] != ' ') {
    text[length++] = '.';
    for (int i = 8; i < 11 && name[i] != ' '; ++i) text[length++] = name[i];
  }
  return std::string(text, length);
}

// ToShortName can never give these entries, as it refuses an empty name part, so they cannot be
// confused with a host file's name.
ShortName DotEntry(bool dot_dot) {
  ShortName name;
  name.fill(' ');
  name[0] = '.';
  if (dot_dot) name[1] = '.';
  return name;
}

// "F*X.*" becomes F and seven question marks, then three more: whatever follows a star in its part
// is dropped. Characters are not checked here, so a pattern DOS would refuse in a name still gives
// a template.
ShortName SearchTemplate(std::string_view pattern) {
  if (pattern == ".") return DotEntry(false);
  if (pattern == "..") return DotEntry(true);
  ShortName result;
  result.fill(' ');
  auto fill = [&result](std::string_view part, std::size_t at, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (std::size_t j = i; j < width; ++j) result[at + j] = '?';
        return;
      }
      result[at + i] = AsciiUpper(part[i]);
    }
  };
  const std::size_t dot = pattern.find('.');
  fill(pattern.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) {
    std::string_view ext = pattern.substr(dot + 1);
    // Only the text up to a second dot counts as the extension.
    ext = ext.substr(0, ext.find('.'));
    fill(ext, 8, 3);
  }
  return result;
}

// Compares bytes exactly, so both sides must already be upper-case and padded, as SearchTemplate
// and ToShortName leave them.
bool TemplateMatches(const ShortName& pattern, const ShortName& name) {
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

bool HasWildcards(std::string_view component) {
  return component.find_first_of("*?") != std::string_view::npos;
}

Device DeviceOf(std::string_view component) {
  // The whole name part has to be equal, so "nul.txt" is a device but "CONFIG.SYS" is not.
  const std::string base = AsciiUpper(component.substr(0, component.find('.')));
  if (base == "NUL") return Device::kNul;
  static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "COM1", "COM2",  "COM3",
                                                  "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (std::string_view device : kDevices)
    if (base == device) return Device::kOther;
  return Device::kNone;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The caller makes sure that four bytes are there from `at` on. The casts to unsigned keep a byte
// of 0x80 or more from spreading its sign over the higher bits.
std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

}  // namespace

std::optional<std::uint8_t> ParseDosAttrib(std::string_view value) {
  constexpr std::uint8_t kKept = kHidden | kSystem | kArchive;
  if (value.size() >= 3 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    std::uint32_t bits = 0;
    std::size_t i = 2;
    // Takes at most eight digits, which just fill the 32 bits, and stops at the first other byte,
    // such as the zero byte before a binary part.
    for (; i < value.size() && i < 10 && HexDigit(value[i]) >= 0; ++i)
      bits = bits << 4 | static_cast<std::uint32_t>(HexDigit(value[i]));
    if (i == 2) return std::nullopt;
    // Bits outside the mask are dropped, not refused: "0x32" gives 0x22.
    return static_cast<std::uint8_t>(bits & kKept);
  }
  // The binary form: an empty text (its zero byte), a 16-bit version at offset 2, the version
  // again as the union's level, then the information aligned to 4 bytes: version 1 starts with
  // the attribute, later versions with a flags word before it.
  if (value.size() >= 8 && value[0] == '\0') {
    const unsigned version =
        static_cast<unsigned char>(value[2]) | static_cast<unsigned>(static_cast<unsigned char>(value[3])) << 8;
    const std::size_t at = version == 1 ? 8 : 12;
    // The size is checked against the version's own offset before Le32 reads: version 3 has its
    // attribute at offset 12 and so needs 16 bytes, version 1 needs 12.
    if (version < 1 || version > 5 || value.size() < at + 4) return std::nullopt;
    return static_cast<std::uint8_t>(Le32(value, at) & kKept);
  }
  return std::nullopt;
}

std::string FormatDosAttrib(std::uint8_t attribute) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(attribute));
  return text;
}

PackedDateTime PackTime(std::time_t seconds) {
  std::tm local{};
  PackedDateTime packed;
  const PackedDateTime kEarliest{0, (0 << 9) | (1 << 5) | 1};
  const PackedDateTime kLatest{(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
  // localtime_r fails when the year does not fit its field, so the sign of the time tells which
  // end of the range is nearer.
  if (localtime_r(&seconds, &local) == nullptr) return seconds < 0 ? kEarliest : kLatest;
  const int year = local.tm_year + 1900;
  if (year < 1980) return kEarliest;
  if (year > 2107) return kLatest;
  // A leap second of 60 would be stored as 30, which stands for no valid second, so it counts as
  // 59 and is stored as 29.
  const int second = std::min(local.tm_sec, 59);
  // Hours take the top 5 bits, minutes 6 and half seconds 5, so an odd second is lost: 33 is
  // stored as 16 and comes back as 32.
  packed.time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | second / 2);
  packed.date = static_cast<std::uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  return packed;
}

std::time_t UnpackTime(PackedDateTime when) {
  std::tm local{};
  local.tm_year = (when.date >> 9) + 1980 - 1900;
  // Only a month outside 1 to 12 and a day of 0 are corrected here. Other excess is carried over
  // by mktime, so 31 February 1994 becomes 3 March.
  local.tm_mon = std::clamp((when.date >> 5) & 15, 1, 12) - 1;
  local.tm_mday = std::max(when.date & 31, 1);
  local.tm_hour = when.time >> 11;
  local.tm_min = (when.time >> 5) & 63;
  local.tm_sec = (when.time & 31) * 2;
  // Leaves it to mktime to find out whether summer time was in force on that date.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace platform::dos
