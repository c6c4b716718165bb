#include "venddesc/venddesc.h"

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "platform/board_lock.h"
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
  // An error ends the run: on the screen as the package's tools show it, and once on stderr.
  const auto fail = [&console](std::string_view line) {
    console.PrintLine(line);
    console.SetExitMessage("VENDDESC: " + std::string(line));
    return 1;
  };
  // A failed check leaves the description written, with a warning for the shell or cron.
  const auto warn = [&console](std::string_view line) {
    console.PrintLine(line);
    console.SetExitMessage("VENDDESC: warning: " + std::string(line));
  };

  if (args.size() != 2) throw platform::UsageError(std::string(kUsage));
  const std::string& diz = args[0];
  const std::string& output = args[1];

  // The work files are made and removed by the run itself: a DIZ or an output of that name
  // would be overwritten or deleted under the sysop's hands.
  for (const std::string* name : {&diz, &output}) {
    for (std::string_view work : {kTempZipName, kVendDataName}) {
      if (SameDosFile(dos, *name, work)) {
        return fail("ERROR: " + *name + " is a work file of VENDDESC (" + std::string(work) + ")");
      }
    }
  }
  if (SameDosFile(dos, diz, output)) {
    return fail("ERROR: Output file " + output + " is the DIZ file " + diz);
  }

  // The output is replaced whole and the work files made beside it: where that would take the
  // host's access away, nothing is begun.
  for (std::string_view name : {std::string_view(output), kTempZipName, kVendDataName}) {
    if (const std::string refusal = dos.ReplaceRefusal(name); !refusal.empty()) {
      return fail("ERROR: " + refusal);
    }
  }

  const platform::BoardLocks locks = platform::BoardLocks::Take(
      machine, "VENDDESC", {{output}, {std::string(kTempZipName)}, {std::string(kVendDataName)}});
  VendReader reader(dos);
  switch (reader.ReadDiz(diz)) {
    case kDizOk:
      break;
    case kDizUnreadable:
      return fail(UnableToRead(diz));
    case kDizTempFailed:
      return fail(kTempUnwritable);
    default:
      dos.Delete(kTempZipName);
      return fail(NotVendinfo(diz));
  }

  // A VENDDATA that cannot be removed would be read as this package's record.
  const dos::Error removed = dos.Delete(kVendDataName);
  if (removed != dos::kOk && removed != dos::kFileNotFound && removed != dos::kPathNotFound) {
    dos.Delete(kTempZipName);
    return fail(UnableToRead(diz));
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
      return fail(UnableToRead(diz));
    case kVendNotVendinfo:
      return fail(NotVendinfo(diz));
    case kVendLaterVersion:
      return fail(kLaterVersion);
    case kVendTextWrong:
      warn(kTextFailed);
      break;
    case kVendDataWrong:
      warn(kDataFailed);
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
    return fail(CannotOpenOutput(output));
  }
  return 0;
}

}  // namespace venddesc
