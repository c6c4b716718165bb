#include "nodedef/descconv.h"

#include <cstdint>
#include <exception>

#include "nodedef/definition.h"
#include "platform/board_lock.h"
#include "platform/dos/file.h"
#include "platform/items.h"
#include "platform/text.h"

namespace descconv {

namespace {

namespace dos = platform::dos;
using platform::console::Console;

constexpr std::string_view kTitle = "               Config to Description Converter V3.1              ";
constexpr std::string_view kStars = "   ************************************************************* ";
constexpr std::string_view kAskDefinition = "What ZORV/Mosgd Config Def file to convert.....";
constexpr std::string_view kAskOutput = "Name of Output File........................... ";
constexpr std::string_view kLabelFile = "LINEDESC.DAT";
// The one label the program knows: its value greets the sysop at the end.
constexpr std::string_view kFirstNameLabel = "Sysop's Public First Name..:";
constexpr std::string_view kWhoops = "Whoops!, we have an error please retry ";

// The closing tone after the beep.
constexpr int kToneHz = 1200;
constexpr int kToneTicks = 2;

bool Missing(dos::Error error) {
  return error == dos::kFileNotFound || error == dos::kPathNotFound || error == dos::kInvalidDrive;
}

// One run: the two questions, the checks in their order, the listing and the closing message.
class Converter {
 public:
  explicit Converter(platform::Machine& machine) : machine_(machine), console_(machine.console()) {}

  int Run() {
    console_.Color(15, 1);
    console_.Locate(2, 10);
    console_.Print(kTitle);
    console_.Locate(4, 10);
    console_.Print(kStars);

    console_.Color(15, 0);
    console_.Locate(10, 1);
    console_.Print(kAskDefinition);
    // A whole line each: a comma belongs to the name.
    const std::string definition_name = platform::AsciiUpper(console_.LineInput());
    console_.Color(14);
    console_.Locate(11, 1);
    console_.Print(kAskOutput);
    const std::string output_name = platform::AsciiUpper(console_.LineInput());

    if (output_name.empty() || definition_name.size() < 2) {
      console_.PrintLine("Nothing to do...");
      return 0;
    }
    if (definition_name == output_name)
      return ErrorScreen("the definition file " + definition_name + " is the output file");

    std::string definition;
    dos::Error error = dos::ReadWholeFile(machine_.dos(), definition_name, definition);
    if (Missing(error)) return Stop("Cannot find " + definition_name);
    if (error) throw dos::DosFailure("cannot read the definition file", definition_name, error);

    std::string labels;
    error = dos::ReadWholeFile(machine_.dos(), kLabelFile, labels);
    if (Missing(error)) return Stop("Cannot find LINEDESC.DAT ");
    if (error) throw dos::DosFailure("cannot read the label file", std::string(kLabelFile), error);

    // Taken before the look for an earlier listing, so two runs never both find none and write.
    const platform::BoardLocks locks = platform::BoardLocks::Take(machine_, "DESCCONV", {{output_name}});
    std::uint8_t attribute = 0;
    if (machine_.dos().GetAttributes(output_name, attribute) == dos::kOk)
      return Stop("Already have " + output_name + " Please Delete/Rename before running");

    WriteListing(definition, labels, output_name);
    return 0;
  }

  int ErrorScreen(const std::string& what_failed) {
    console_.Color(13);
    console_.Cls();
    console_.Beep();
    console_.Locate(12, 6);
    console_.Print(kWhoops);
    console_.Color(7, 0);
    // The screen does not say what failed; the line on stderr does.
    console_.SetExitMessage("DESCCONV: " + what_failed);
    return kStoppedExitCode;
  }

 private:
  // A check that stops the run before it begins: shown between two beeps, and said once on
  // stderr for a shell or cron.
  int Stop(const std::string& message) {
    console_.Beep();
    console_.PrintLine(message);
    console_.Beep();
    std::string line = message;
    platform::TrimBlanksInPlace(line);
    console_.SetExitMessage("DESCCONV: " + line);
    return kStoppedExitCode;
  }

  void WriteListing(std::string_view definition, std::string_view labels, const std::string& output_name) {
    // Written under a temporary name in the output's directory and renamed once complete, so a
    // failed run leaves no partial listing behind.
    dos::ReplaceFile listing(machine_.dos(), output_name);
    platform::ItemReader items(definition, nodedef::kDefinitionItemOptions);
    platform::ItemReader label_items(labels, nodedef::kDefinitionItemOptions);
    std::string item, label, next_label, first_name;
    const std::string blank_row(Console::kColumns, ' ');
    while (items.NextText(item)) {
      console_.Color(14, 0);
      // Behind the last label, the remaining items all stand behind it.
      if (label_items.NextText(next_label)) label = next_label;
      console_.Locate(12, 1);
      console_.Print(blank_row);
      console_.Locate(12, 1);
      console_.PrintLine(item);
      const std::string_view shown = ShownValue(item);
      if (label == kFirstNameLabel) first_name = shown;
      std::string line(platform::TrimTrailingBlanks(label));
      line += ' ';
      line += platform::TrimTrailingBlanks(shown);
      listing.WriteLine(line);
    }
    listing.Commit();

    console_.Color(13, 0);
    console_.Beep();
    console_.BeginSound();
    console_.Tone(kToneHz, kToneTicks);
    console_.EndSound();
    console_.PrintLine("ALL DONE! " + first_name);
    console_.Color(7, 0);
  }

  platform::Machine& machine_;
  Console& console_;
};

}  // namespace

std::string_view ShownValue(std::string_view item) {
  if (item == "-1") return "Yes";
  if (item == "0") return "No";
  if (item.empty()) return "<None>";
  return item;
}

int run(std::span<const std::string>, platform::Machine& machine) {
  machine.console().Cls();
  Converter converter(machine);
  try {
    return converter.Run();
  } catch (const platform::console::NoMoreInput&) {
    // The answers ran out: the console's own report, not a file error.
    throw;
  } catch (const platform::BoardBusy&) {
    throw;  // another run's file: its one line and 75, no error screen
  } catch (const std::exception& failure) {
    return converter.ErrorScreen(platform::FailureLine(failure));
  }
}

}  // namespace descconv
