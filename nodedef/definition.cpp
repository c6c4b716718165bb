/*
 * Turns the bytes of a definition file into typed items that are known by position alone.
 * ReadDefinitionItems loads the whole file and passes it to ParseDefinitionItems, which walks
 * kReadPlan in step with one item reader and stores each value in the array of its type, at its
 * own position. When a group ends, AfterGroup derives the extra texts from what is stored so far.
 * The walk relies on a plan without gaps, which is checked at compile time.
 */
#include "nodedef/definition.h"

#include <stdexcept>

#include "nodedef/split_path.h"
#include "platform/dos/file.h"

namespace nodedef {

namespace {

// `next` is the position the coming run must start at, so a gap or an overlap fails: after items
// 1-6 it is 7, which the run 7-12 meets. The group number may stay or rise by one.
constexpr bool PlanIsWhole() {
  int next = 1, group = 1;
  int texts = 0, integers = 0, singles = 0;
  for (const TypeRun& run : kReadPlan) {
    if (run.first != next || run.last < run.first) return false;
    if (run.group != group && run.group != group + 1) return false;
    group = run.group;
    const int n = run.last - run.first + 1;
    (run.type == ItemType::kText ? texts : run.type == ItemType::kInteger ? integers : singles) += n;
    next = run.last + 1;
  }
  return next == kPlanItems + 1 && group == kPlanGroups && texts == 121 && integers == 194 &&
         singles == 1;
}
static_assert(PlanIsWhole(), "the read plan covers items 1-316 in 30 groups: 121 text, 194 integer, 1 single");

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// For item 7 holding abc the message ends: item 7 "abc" is not a whole number from -32768 to
// 32767.
[[noreturn]] void BadItem(std::string_view name, std::size_t position, std::string_view text,
                          std::string_view expected) {
  throw std::runtime_error(std::string(name) + ": item " + std::to_string(position) + " " +
                           Quoted(text) + " is not " + std::string(expected));
}

// The group steps: what HANDOVER takes from a group once the group is read.
void AfterGroup(int group, DefinitionItems& items) {
  // Items 35 and 226 belong to groups 2 and 16, so their texts are stored by the time these steps
  // run.
  if (group == 2) {
    if (!handover::SplitPath(items.text(35), 0).name.empty()) items.line30 = items.text(35);
  } else if (group == 16) {
    if (!items.text(226).empty()) items.line45 = items.text(226);
  }
}

}  // namespace

DefinitionItems ParseDefinitionItems(std::string_view bytes, std::string_view name) {
  DefinitionItems items;
  platform::ItemReader reader(bytes, kDefinitionItemOptions);
  std::string value;
  int group = kReadPlan[0].group;
  // Reading stops with the plan, so items after 316 are not looked at.
  for (const TypeRun& run : kReadPlan) {
    // A new group number means the group before is complete; its step runs before the next item is
    // read.
    if (run.group != group) {
      AfterGroup(group, items);
      group = run.group;
    }
    for (int k = run.first; k <= run.last; ++k) {
      const std::size_t at = static_cast<std::size_t>(k);
      const bool read = run.type == ItemType::kText ? reader.NextText(value) : reader.NextNumber(value);
      if (!read) {
        // Item k could not be read, so k - 1 were: a file of three items fails at k = 4 and is
        // reported as holding 3.
        throw std::runtime_error(std::string(name) + ": holds " + std::to_string(k - 1) +
                                 " items, " + std::to_string(kPlanItems) + " are needed");
      }
      switch (run.type) {
        case ItemType::kText:
          items.texts[at] = value;
          break;
        case ItemType::kInteger: {
          auto number = platform::ParseInteger16(value);
          if (!number) BadItem(name, at, value, "a whole number from -32768 to 32767");
          items.integers[at] = *number;
          break;
        }
        case ItemType::kSingle: {
          auto number = platform::ParseReal(value);
          if (!number) BadItem(name, at, value, "a decimal number");
          items.singles[at] = *number;
          break;
        }
      }
    }
  }
  // The loop runs a step only when the group changes, so the last group needs its call here.
  AfterGroup(group, items);
  return items;
}

DefinitionItems ReadDefinitionItems(platform::Machine& machine, std::string_view name) {
  namespace dos = platform::dos;
  // The file is opened before "Reading" is shown: a name that opens nothing shows no such line.
  dos::File file;
  try {
    file = dos::File::Open(machine.dos(), name);
  } catch (const dos::DosFailure& failure) {
    throw dos::DosFailure("cannot read the definition file", std::string(name), failure.code());
  }
  machine.console().PrintLine("Reading " + std::string(name) + "...");
  std::string bytes;
  char buffer[64 * 1024];
  try {
    // Only the n bytes just read are appended; a read of 0 bytes marks the end of the file.
    for (std::size_t n; (n = file.Read(buffer, sizeof buffer)) != 0;) bytes.append(buffer, n);
    file.Close();
  } catch (const dos::DosFailure& failure) {
    throw dos::DosFailure("cannot read the definition file", std::string(name), failure.code());
  }
  return ParseDefinitionItems(bytes, name);
}

}  // namespace nodedef
