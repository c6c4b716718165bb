#include "conference/forumist.h"

int main(int argc, char** argv) {
  return platform::RunMain(argc, argv, "FORUMIST", &forumist::run, forumist::kFailureExitCode);
}
