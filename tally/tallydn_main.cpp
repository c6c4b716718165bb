#include "tally/tallydn.h"

int main(int argc, char** argv) {
  return platform::RunMain(argc, argv, "TALLYDN", &tallydn::run, tallydn::kFailureExitCode);
}
