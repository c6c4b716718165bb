#include "fetchlst/fetchlst.h"

int main(int argc, char** argv) {
  return platform::RunMain(argc, argv, "FETCHLST", &fetchlst::run, fetchlst::kFailureExitCode);
}
