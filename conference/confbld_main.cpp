#include "conference/confbld.h"

int main(int argc, char** argv) {
  return platform::RunMain(argc, argv, "CONFBLD", &confbld::run, confbld::kFailureExitCode);
}
