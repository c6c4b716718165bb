#include "nodedef/handover.h"

int main(int argc, char** argv) {
  return platform::RunMain(argc, argv, "HANDOVER", &handover::run, handover::kFailureExitCode);
}
