/*
 * Packs the list through PKZIP into a temporary archive beside the target, then copies that over
 * the target. MakeArchive sets the order: a stale temporary goes first, QuietShell runs PKZIP,
 * PutInPlace replaces the target, and the temporary and, with kill_output, the list are deleted
 * last. A PKZIP failure throws before the target is touched.
 */
#include "summalog/archive.h"

#include "platform/dos/file.h"
#include "summalog/console_lines.h"
#include "summalog/quiet_shell.h"
#include "summalog/checks.h"

namespace summalog {

namespace dos = platform::dos;

namespace {

std::string_view DirectoryPart(std::string_view path) {
  // The separator stays in the result, so a file name can be appended directly: "C:\BBS\LIST.ZIP"
  // gives "C:\BBS\", "C:LIST.ZIP" gives "C:", and a bare name gives an empty part.
  const std::size_t cut = path.find_last_of("\\:/");
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
}

// Copies the made archive into ZIPNAME's place whole: written beside it and renamed over it.
void PutInPlace(dos::Dos& d, const std::string& made, const std::string& target) {
  dos::File in = dos::File::Open(d, made);
  dos::ReplaceFile out(d, target);
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    const std::size_t n = in.Read(buffer.data(), buffer.size());
    if (n == 0) break;
    out.Write(std::string_view(buffer.data(), n));
  }
  in.Close();
  out.Commit();
}

}  // namespace

std::string TemporaryArchiveName(std::string_view zip_name) {
  const std::string_view dir = DirectoryPart(zip_name);
  const std::string_view own = zip_name.substr(dir.size());
  // Never ZIPNAME itself, whatever it is called.
  return std::string(dir) + (own == "SUMMALOG.$$Z" ? "SUMMALOG.$$Y" : "SUMMALOG.$$Z");
}

std::vector<std::string> ArchiveArguments(const Settings& settings, const std::string& archive) {
  std::vector<std::string> args{archive, settings.output_file};
  if (!settings.include_in_zip.empty()) args.push_back(settings.include_in_zip);
  return args;
}

void MakeArchive(RunState& run) {
  const Settings& s = run.settings;
  dos::Dos& d = run.machine.dos();
  const std::string made = TemporaryArchiveName(s.zip_name);
  // A temporary archive left by an earlier run must not lend its members to this one.
  if (Exists(d, made)) {
    if (const dos::Error e = d.Delete(made); e != dos::kOk) throw dos::DosFailure("cannot delete", made, e);
  }

  SettingsLine(run.machine.console(), " Zipping up ", s.zip_name, kCounterColour);
  const std::string failure = QuietShell(run.machine, run.pkzip, ArchiveArguments(s, made));
  // An empty failure text is not enough: without the file, PutInPlace would have nothing to copy.
  const bool made_it = failure.empty() && Exists(d, made);
  if (!made_it) {
    // A partial archive is removed first; this delete's result is dropped so that Stop reports the
    // PKZIP failure.
    if (Exists(d, made)) d.Delete(made);
    throw Stop(" PKZIP failed, " + s.zip_name + " was left as it was: " +
                   (failure.empty() ? made + " was not written" : failure),
               kFailureExitCode);
  }
  PutInPlace(d, made, s.zip_name);
  if (const dos::Error e = d.Delete(made); e != dos::kOk) throw dos::DosFailure("cannot delete", made, e);

  // Must stay last: until the target has been replaced, the list may be the only copy of this
  // run's result.
  if (s.kill_output) {
    if (const dos::Error e = d.Delete(s.output_file); e != dos::kOk)
      throw dos::DosFailure("cannot delete", s.output_file, e);
  }
}

}  // namespace summalog
