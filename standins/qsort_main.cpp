// QSORT, a host program: its file is a DOS path on the drives of ZORV_DRIVES, as the programs
// that start it see them.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dos/dos.h"
#include "standins/qsort.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string error;
  int code = standins::qsort::kFileFailed;
  try {
    const char* drives = std::getenv("ZORV_DRIVES");
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) cwd = "/";
    fs::path locks;
    if (const char* dir = std::getenv("ZORV_LOCKDIR"); dir && *dir) {
      locks = dir;
    } else {
      locks = fs::temp_directory_path(ec);
      if (ec) locks = "/tmp";
    }
    platform::dos::Dos dos(platform::dos::DriveMap::Parse(drives ? drives : ""), cwd, locks);
    code = standins::qsort::Run(args, dos, error);
  } catch (const std::exception& failure) {
    error = failure.what();
    code = standins::qsort::kFileFailed;
  }
  if (code != standins::qsort::kSorted) std::fprintf(stderr, "QSORT: %s\n", error.c_str());
  return code;
}
