#include "summalog/summalog.h"

int main(int argc, char** argv) {
  return platform::RunMain(argc, argv, "SUMMALOG", &summalog::run, summalog::kFailureExitCode);
}
