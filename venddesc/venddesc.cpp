#include "venddesc/venddesc.h"

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/file.h"
#include "platform/machine.h"
#include "venddesc/field_query.h"
#include "venddesc/vend_record.h"

namespace venddesc {

namespace {

namespace dos = platform::dos;

constexpr std::string_view kUsage = "USAGE: <vendinfo.diz> <file_id.diz>";
constexpr std::string_view kNoMemory = "ERROR: unable to allocate memory for data record";
constexpr std::string_view kTempUnwritable = "ERROR: Unable to write temporary VI_TEMP.ZIP file";
constexpr std::string_view kLaterVersion = "ERROR: VENDINFO file is later version than this software";
constexpr std::string_view kTextFailed = "VALIDATION FAILED: Text portion of file has wrong size or CRC";
constexpr std::string_view kDataFailed = "VALIDATION FAILED: Data portion of file has wrong size or CRC";
constexpr std::string_view kNoKeys = "VALIDATION WARNING: No author authentication keys present";

// The extractor's command line: nothing in it comes from the archive.
constexpr std::string_view kExtract = "pkunzip -o VI_TEMP.ZIP VENDDATA > nul";

constexpr int kDescriptionWidth = 45;
constexpr int kDescriptionLines = 10;

std::string UnableToRead(std::string_view diz) {
  return "ERROR: Unable to read DIZ file: " + std::string(diz);
}
std::string NotVendinfo(std::string_view diz) {
  return "ERROR: " + std::string(diz) + " is not a VENDINFO.DIZ file, or is corrupted";
}
std::string CannotOpenOutput(std::string_view output) {
  return "OUTPUT ERROR: Could not open output file " + std::string(output);
}

// The full DOS name, without the "." that DOS drops from a name ending in one.
std::string NormalName(const dos::Dos& dos, std::string_view path) {
  std::string full;
  if (dos.FullName(path, full) != dos::kOk) return {};
  if (!full.empty() && full.back() == '.') full.pop_back();
  return full;
}

bool SameDosFile(const dos::Dos& dos, std::string_view a, std::string_view b) {
  if (dos.SameFile(a, b)) return true;
  const std::string full_a = NormalName(dos, a);
  return !full_a.empty() && full_a == NormalName(dos, b);
}

}  // namespace

int run(std::span<const std::string> args, platform::Machine& machine) {
  auto& console = machine.console();
  dos::Dos& dos = machine.dos();
  const auto say = [&console](std::string_view line) { console.PrintLine(line); };

  if (args.size() != 2) throw platform::UsageError(std::string(kUsage));
  const std::string& diz = args[0];
  const std::string& output = args[1];

  // The work files are made and removed by the run itself: a DIZ or an output of that name
  // would be overwritten or deleted under the sysop's hands.
  for (const std::string* name : {&diz, &output}) {
    for (std::string_view work : {kTempZipName, kVendDataName}) {
      if (SameDosFile(dos, *name, work)) {
        say("ERROR: " + *name + " is a work file of VENDDESC (" + std::string(work) + ")");
        return 1;
      }
    }
  }
  if (SameDosFile(dos, diz, output)) {
    say("ERROR: Output file " + output + " is the DIZ file " + diz);
    return 1;
  }

  // The output is replaced whole and the work files made beside it: where that would take the
  // host's access away, nothing is begun.
  for (std::string_view name : {std::string_view(output), kTempZipName, kVendDataName}) {
    if (const std::string refusal = dos.ReplaceRefusal(name); !refusal.empty()) {
      say("ERROR: " + refusal);
      return 1;
    }
  }

  VendReader reader(dos);
  switch (reader.ReadDiz(diz)) {
    case kDizOk:
      break;
    case kDizUnreadable:
      say(UnableToRead(diz));
      return 1;
    case kDizTempFailed:
      say(kTempUnwritable);
      return 1;
    default:
      dos.Delete(kTempZipName);
      say(NotVendinfo(diz));
      return 1;
  }

  // A VENDDATA that cannot be removed would be read as this package's record.
  const dos::Error removed = dos.Delete(kVendDataName);
  if (removed != dos::kOk && removed != dos::kFileNotFound && removed != dos::kPathNotFound) {
    dos.Delete(kTempZipName);
    say(UnableToRead(diz));
    return 1;
  }
  // The extractor's status says little (real packages make it report errors on members it
  // extracts well); the record it leaves is checked on its own.
  machine.exec().Run(kExtract);
  dos.Delete(kTempZipName);

  std::unique_ptr<VendRecord> record(new (std::nothrow) VendRecord());
  if (!record) {
    console.SetExitMessage(std::string(kNoMemory));
    return 1;
  }
  std::array<std::uint8_t, kBlockSize> block{};
  int result = reader.ReadVendData(std::nullopt, *record);
  while (result == kVendContinued) result = reader.ReadVendData(block);
  switch (result) {
    case kVendMissing:
      say(UnableToRead(diz));
      return 1;
    case kVendNotVendinfo:
      say(NotVendinfo(diz));
      return 1;
    case kVendLaterVersion:
      say(kLaterVersion);
      return 1;
    case kVendTextWrong:
      say(kTextFailed);
      break;
    case kVendDataWrong:
      say(kDataFailed);
      break;
    case kVendNoAuthorKey:
      say(kNoKeys);
      break;
    default:
      break;
  }
  dos.Delete(kVendDataName);

  try {
    dos::ReplaceFile out(dos, output);
    FieldQuery query;
    for (auto line = query.GetField("pd", *record, kDescriptionWidth, kDescriptionLines); line;
         line = query.GetField(std::nullopt, *record, kDescriptionWidth, kDescriptionLines))
      out.WriteLine(*line);
    out.Commit();
  } catch (const dos::DosFailure&) {
    // The old output, if any, is left as it was.
    say(CannotOpenOutput(output));
    return 1;
  }
  return 0;
}

}  // namespace venddesc
