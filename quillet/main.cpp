#include "quillet/quillet.h"

int main(int argc, char** argv) {
  return platform::RunMain(argc, argv, "QUILLET", &quillet::run, quillet::kFailureExitCode);
}
