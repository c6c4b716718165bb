#include "nodedef/descconv.h"

int main(int argc, char** argv) {
  return platform::RunMain(argc, argv, "DESCCONV", &descconv::run, descconv::kStoppedExitCode);
}
