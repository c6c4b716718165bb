#include "desctools/dirappnd.h"

int main(int argc, char** argv) {
  // A failure's exit code is its DOS error number, fixed by the run before it lets the failure out.
  return platform::RunMain(argc, argv, "DIRAPPND", &dirappnd::run);
}
