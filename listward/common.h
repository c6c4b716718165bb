// The text and path routines that LISTWARD's phases share, and the empty-line printer.
// Positions are counted from 1, as the phases that call these count them.
#pragma once

#include <string>
#include <string_view>

namespace platform::console { class Console; }

namespace listward {

// Removes leading and trailing blanks (only the blank, code 32).
void TrimBoth(std::string& text);
std::string Trimmed(std::string_view text);

// Removes every copy of `c` from the end of the text.
void StripTrailing(std::string& text, char c);

// ASCII upper-casing, the only kind DOS knows.
std::string Upper(std::string_view text);

// Splits a DOS file specification. The specification is upper-cased and loses its trailing
// backslashes in place. The name and extension come from the text behind the last "\" only, so a
// dotted directory (C:\AREA.1\FOO.ZIP) never lends its dot to the file. Without normalising,
// C:\FILES\UTIL\ARJ.EXE gives C:\FILES\UTIL, ARJ and EXE; with it C:\FILES\UTIL\, ARJ and .EXE;
// C:README.TXT gives the directory C, or C: normalised.
void SplitPath(std::string& spec, std::string& directory, std::string& name, std::string& extension,
               bool normalise);

// Occurrences of `pattern` in `text`, overlapping ones included, and the position of the last;
// 0 and 0 when there is none (or the pattern is empty).
void CountOccurrences(std::string_view text, std::string_view pattern, int& last_position, int& count);

// Position of the first character at or after `start` (below 1 counts as 1) that is not in `set`;
// 0 when the text ends first.
int SkipCharacters(std::string_view text, int start, std::string_view set);

// `count` line ends (none for 0 or less): with the cursor at the start of a row each gives an
// empty line, with the cursor inside a row the first one ends it.
void PrintBlankLines(platform::console::Console& console, int count);

// A number as BASIC's STR$ writes it, with a blank where a minus would stand, and one blank
// behind: the form of every running count on the screen.
std::string CountText(long long n);

}  // namespace listward
