// The name rules of the DOS view, apart from any host access: 8.3 names in their 11-byte
// blank-padded form, search patterns, device names, the DOS attribute extended attribute and
// packed times. Only platform/dos and its tests use this header.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/text.h"

namespace platform::dos {

using platform::AsciiUpper;
bool EqualNoCase(std::string_view a, std::string_view b);

// An 8.3 name as a directory entry holds it: 8 bytes of name and 3 of extension, blank-filled,
// upper-case.
using ShortName = std::array<char, 11>;

// The short form of a host name, or nothing when DOS could not have named the file so (too
// long, two dots, an empty name part, a character DOS refuses). "." and ".." are not names here.
std::optional<ShortName> ToShortName(std::string_view host_name);

// "NAME.EXT" (no blanks; no dot without an extension).
std::string DisplayName(const ShortName& name);

// The 11-byte template of a search pattern: `*` fills the rest of its part with `?`, a part is
// cut at 8 or 3 characters, no dot means no extension. "." and ".." stand for themselves.
ShortName SearchTemplate(std::string_view pattern);

// `?` matches any byte, the blank padding included; so "?" at the end of a part also matches no
// character, and "*.*" matches names without a dot.
bool TemplateMatches(const ShortName& pattern, const ShortName& name);

// The short form of "." and ".." as directory entries hold them.
ShortName DotEntry(bool dot_dot);

bool HasWildcards(std::string_view component);

// DOS's character devices. A component whose name part (before the first dot) is one of them
// names the device, whatever its extension.
enum class Device { kNone, kNul, kOther };
Device DeviceOf(std::string_view component);

// The hidden, system and archive bits of a `user.DOSATTRIB` value, in either of its common
// forms: the hex text "0x20" (with or without a zero byte and a binary part behind it) or the
// binary form behind an empty text. Nothing when the value is neither.
std::optional<std::uint8_t> ParseDosAttrib(std::string_view value);
// The text form, which every reader of the attribute understands.
std::string FormatDosAttrib(std::uint8_t attribute);

// Packing a host time the DOS way: local time, seconds even, clamped to 1980-01-01 00:00:00 ..
// 2107-12-31 23:59:58.
PackedDateTime PackTime(std::time_t seconds);
// The local time a packed date and time stands for (fields out of range are brought in range).
std::time_t UnpackTime(PackedDateTime when);

}  // namespace platform::dos
