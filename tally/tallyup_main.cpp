#include "tally/tallyup.h"

int main(int argc, char** argv) {
  return platform::RunMain(argc, argv, "TALLYUP", &tallyup::run, tallyup::kFailureExitCode);
}
