#include "desctools/batchdsc.h"

int main(int argc, char** argv) {
  return platform::RunMain(argc, argv, "BATCHDSC", &batchdsc::run, batchdsc::kFailureExitCode);
}
