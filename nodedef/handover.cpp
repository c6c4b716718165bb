#include "nodedef/handover.h"

#include <algorithm>
#include <stdexcept>

#include "nodedef/pcboard_dat.h"
#include "platform/board_lock.h"
#include "platform/command_line.h"
#include "platform/dos/file.h"
#include "platform/text.h"

namespace handover {

namespace {

constexpr std::string_view kBanner = "HandOver (v1.11) - PCBORED 14.x ZORV-PC.DEF -> PCBOARD.DAT ";
constexpr std::string_view kSyntax =
    "Syntax :  HANDOVER [/zorv-pc.def file] [/path to pcboard.dat] [/node #]";
constexpr std::string_view kExample = "Example:  HANDOVER /zorv1pc.def /c:\\zorv /1";

// Names this host's node files may not carry: sysop surnames in item 6, board names in item 137.
struct DeniedName {
  int item;
  std::string_view word;
};
constexpr DeniedName kDeniedNames[] = {
    {6, "BRACKWOOD"},
    {6, "TEMPLESON"},
    {137, "GREY HOLLOW"},
    {137, "PLOVEN"},
};

std::string JoinTail(std::span<const std::string> args) {
  std::string tail;
  for (const std::string& arg : args) {
    if (!tail.empty()) tail += ' ';
    tail += arg;
  }
  return tail;
}

void WritePcboardDat(platform::Machine& machine, const std::string& output,
                     const nodedef::DefinitionItems& items, std::string_view node) {
  machine.console().PrintLine("Writing " + output + "...");
  // Written beside the old file and renamed over it: a door never reads half a file, and a
  // failure leaves the old one whole.
  platform::dos::ReplaceFile file(machine.dos(), output);
  std::string bytes;
  for (const std::string& line : PcboardDatLines(items, node)) {
    bytes += line;
    bytes += "\r\n";
  }
  file.Write(bytes);
  file.Commit();
}

}  // namespace

Arguments ParseTail(std::string_view tail) {
  std::string text(tail.substr(std::min(tail.find_first_not_of(' '), tail.size())));
  text = platform::AsciiUpper(text);
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos)
    throw platform::UsageError("the command tail \"" + text + "\" holds no \"/\" setting");
  Arguments arguments;
  std::string* settings[] = {&arguments.definition, &arguments.directory, &arguments.node};
  int number = 0;
  for (char c : std::string_view(text).substr(slash)) {
    if (c == '/') {
      ++number;
    } else if (number <= 3) {
      settings[number - 1]->push_back(c);
    }
  }
  platform::TrimBlanksInPlace(arguments.definition);
  platform::TrimBlanksInPlace(arguments.node);
  platform::TrimBlanksInPlace(arguments.directory);
  return arguments;
}

std::string OutputName(std::string_view directory) {
  std::string name(directory);
  if (name.empty() || name.back() != '\\') name += '\\';
  return name + "PCBOARD.DAT";
}

bool DenyCheck(nodedef::DefinitionItems& items) {
  items.text(137) = platform::AsciiUpper(items.text(137));
  items.text(6) = platform::AsciiUpper(items.text(6));
  for (const DeniedName& denied : kDeniedNames)
    if (items.text(denied.item).find(denied.word) != std::string::npos) return true;
  return false;
}

int run(std::span<const std::string> args, platform::Machine& machine) {
  platform::console::Console& console = machine.console();
  console.PrintLine(kBanner);

  std::string tail = JoinTail(args);
  tail.erase(0, std::min(tail.find_first_not_of(' '), tail.size()));
  if (tail.empty() || tail == "?") {
    console.PrintLine(kSyntax);
    console.PrintLine(kExample);
    // "?" asks for the syntax; an empty tail leaves the node's batch file without its PCBOARD.DAT.
    if (tail.empty()) throw platform::UsageError("no definition file, directory or node is given");
    return 0;
  }

  const Arguments arguments = ParseTail(tail);
  const std::string output = OutputName(arguments.directory);
  console.PrintLine("Node       : " + arguments.node);
  console.PrintLine("Input File : " + arguments.definition);
  console.PrintLine("OutPut File: " + output);

  if (arguments.definition.empty()) throw platform::UsageError("no definition file is named");
  // A door reads the node from PCBOARD.DAT as a number; a word there would send it to another node.
  if (arguments.node.find_first_not_of("0123456789") != std::string::npos)
    throw platform::UsageError("the node \"" + arguments.node + "\" is not a number");
  if (machine.dos().SameFile(arguments.definition, output))
    throw std::runtime_error("the definition file " + arguments.definition +
                             " is the PCBOARD.DAT to be written");

  nodedef::DefinitionItems items = nodedef::ReadDefinitionItems(machine, arguments.definition);
  if (DenyCheck(items)) {
    console.PrintLine("Program Terminated!");
    // The node's batch file sees the refusal in its exit code, and a sysop reading the output sees why.
    console.SetExitMessage("HANDOVER: Program Terminated! " + arguments.definition +
                           " names a sysop or board that is refused; PCBOARD.DAT is left as it was");
    return kRefusedExitCode;
  }
  const platform::BoardLocks locks = platform::BoardLocks::Take(machine, "HANDOVER", {{output}});
  WritePcboardDat(machine, output, items, arguments.node);
  console.Print("Done!");
  return 0;
}

}  // namespace handover
