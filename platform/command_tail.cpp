/*
 * Joins the arguments first, then upper-cases and trims the whole, so blanks inside it survive.
 */
#include "platform/command_tail.h"

#include "platform/text.h"

namespace platform {

std::string CommandTail(std::span<const std::string> args) {
  std::string tail;
  for (const std::string& arg : args) {
    if (!tail.empty()) tail += ' ';
    tail += arg;
  }
  return std::string(TrimBlanks(AsciiUpper(tail)));
}

}  // namespace platform
