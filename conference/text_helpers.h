// The short text and file routines that the conference tools share: trimming, padding, splitting
// a line at a delimiter, splitting a file specification, finding the last occurrence of a text,
// testing that a file exists, and the numeric value of a text as BASIC's VAL reads it.
//
// Positions count from 1, as the tools' own texts count them; 0 means "not there".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace conference {

// The text without the blanks in front and behind (platform::TrimBlanks under the tools' own names).
void TrimBoth(std::string& text);
std::string Trimmed(std::string_view text);

// The text followed by blanks up to `width`; a text at least that long comes back as it is.
std::string PadRight(std::string_view text, int width);

// The fields of a text split at every `delimiter`: k delimiters give k + 1 fields (a delimiter at
// either end leaves an empty field there); a text without the delimiter gives no fields at all.
std::vector<std::string> SplitFields(std::string_view text, char delimiter);

// The position of the last occurrence of `pattern` in `text` (0 when there is none) and the
// number of occurrences, overlapping ones counted ("aa" occurs twice in "aaa"). An empty pattern
// occurs nowhere.
void FindLast(std::string_view text, std::string_view pattern, int& position, int& count);

// A file specification in upper case, split into its drive and directory (ending in "\" or ":",
// or empty), its name and its extension (with its dot, or empty). With keep 0 a path taken from
// more than one backslash loses its closing backslash and the extension its dot.
struct PathParts {
  std::string path;
  std::string name;
  std::string extension;
};
PathParts SplitPath(std::string_view specification, int keep);

// Whether an ordinary file (not hidden, system or a directory) matches the name, found by the
// directory search on a fresh search text; wildcards match any such file.
bool FileFound(platform::dos::Dos& dos, std::string_view name);

// The text's decimal value as BASIC's VAL gives it: blanks, tabs and line feeds are passed over
// anywhere, then an optional sign, digits with at most one decimal point and an optional
// exponent (E or D) are read up to the first character that does not fit; a text that does not
// start with a number is 0. A value beyond the range of a double is an infinity of its sign.
double NumericValue(std::string_view text);

// A value rounded to the nearest whole number, halves to the even one (12.5 is 12, 13.5 is 14).
double RoundHalfEven(double value);

}  // namespace conference
