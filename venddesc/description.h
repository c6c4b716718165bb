// The word wrap of a product description and the choice of the description that fits a
// FILE_ID.DIZ.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "venddesc/vend_record.h"

namespace venddesc {

inline constexpr int kUnlimitedLines = 9999;  // what a line limit of 0 stands for

// Wraps one text at a time into lines of at most `width` characters. The text ends at its
// first 00h or 1Ah, or at the end of the view it is given.
class Wrapper {
 public:
  // With a text: starts wrapping it; without: continues the current one. None at its end.
  // A line broken at a run of blanks, tabs and line ends keeps one blank at its end, and the
  // next line starts behind the whole run; a run holding a second CR ends the line there, and
  // the next call gives the empty line of the paragraph break.
  std::optional<std::string> WrapNext(std::optional<std::string_view> text, int width);

  // Moves `place` over blanks, tabs, CR and LF; stops at a second CR of the run and tells so.
  bool SkipBlanks(std::size_t& place) const;

 private:
  bool AtEnd(std::size_t place) const;

  std::string_view text_;
  std::size_t place_ = 0;
};

// The first line (first = true) or the next line of a product description. Choice 1-6 takes
// that description; 0 takes the longest that wraps into at most `line_limit` lines (0: no
// limit), else description 1.
std::optional<std::string> ChooseDescription(Wrapper& wrapper, const VendRecord& record, int choice,
                                             int line_limit, int width, bool first);

}  // namespace venddesc
