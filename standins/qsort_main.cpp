// QSORT, a host program: its file is a DOS path on the drives of ZORV_DRIVES, as the programs
// that start it see them.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/dos/file.h"
#include "platform/dos/process_dos.h"
#include "standins/qsort.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string error;
  int code = standins::qsort::kFileFailed;
  try {
    const platform::Environment env = platform::Environment::FromProcess();
    const auto dos = platform::dos::ProcessDos(env);
    code = standins::qsort::Run(args, *dos, error, env.Get(platform::dos::kWorkFileVariable).value_or(""));
  } catch (const std::exception& failure) {
    error = failure.what();
    code = standins::qsort::kFileFailed;
  }
  if (code != standins::qsort::kSorted) std::fprintf(stderr, "QSORT: %s\n", error.c_str());
  return code;
}
