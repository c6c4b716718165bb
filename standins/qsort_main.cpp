// QSORT, a host program: its file is a DOS path on the drives of ZORV_DRIVES, as the programs
// that start it see them.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/dos/process_dos.h"
#include "standins/qsort.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string error;
  int code = standins::qsort::kFileFailed;
  try {
    const auto dos = platform::dos::ProcessDos(platform::Environment::FromProcess());
    code = standins::qsort::Run(args, *dos, error);
  } catch (const std::exception& failure) {
    error = failure.what();
    code = standins::qsort::kFileFailed;
  }
  if (code != standins::qsort::kSorted) std::fprintf(stderr, "QSORT: %s\n", error.c_str());
  return code;
}
