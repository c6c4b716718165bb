// The alphabetical listing (FMSALPHA): the entries of the list at hand in file-name order under
// the FMSALPHAHEADER line, each with its extended lines below it, laid out at the configured
// widths. It is made afresh for every list, so after the run it holds the last list's entries
// and its backup the list's before.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hostfiles/fms_line.h"

namespace listward {

struct RunState;

// The listing's header line from the FMSALPHAHEADER text: its characters 1-13, 14-22 and 23-33
// as the name, size and date fields, the rest as the description (cut or padded to its width),
// and the non-file marks.
std::string AlphaHeader(std::string_view text, const fms::Widths& widths);

// Phase 11 for list k (from 0), its last step: the listing of that list written whole beside
// the old one and renamed into place; does nothing unless FMSALPHA is set, and leaves the
// listing alone when its backup could not be made.
void WriteAlphaListing(RunState& run, std::size_t k);

}  // namespace listward
