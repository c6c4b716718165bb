// What TALLYUP and TALLYDN read before their passes: the configuration's positional lines, with
// the number reading of the host's BASIC.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace tally {

// BASIC's VAL: leading blanks passed over, then the longest prefix that reads as a number (sign,
// digits, one decimal point, an E or D exponent); 0 when there is none.
double Val(std::string_view text);
// BASIC's CINT: the nearest integer, a half to the even neighbour; none outside -32768..32767.
std::optional<int> Cint(double value);

// Whether a name line says NONE (any case, blanks around it allowed): no download count list.
bool IsNone(std::string_view line);

// The first `count` lines of a configuration file, opened with `mode` (read access and the
// sharing mode); none when the file holds fewer lines. Lines end at CR LF or LF and the text at
// Ctrl-Z. Open and read failures throw DosFailure.
std::optional<std::vector<std::string>> ReadConfigLines(platform::dos::Dos& dos, std::string_view name,
                                                        std::uint8_t mode, std::size_t count);

// Reads a whole file opened with `mode`; failures throw DosFailure.
std::string ReadWhole(platform::dos::Dos& dos, std::string_view name, std::uint8_t mode);

}  // namespace tally
